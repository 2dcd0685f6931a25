// tovarel-cli recover: the editor's recovery journals listed, and one rebuilt into a new file
// without the editor.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"
#include "recovery/journalfolder.h"

#include <QFileInfo>

namespace {

int ListRecoveryJournals()
{
    for (const CJournalInfo &info : ListJournals()) {
        const QString file = info.m_header.m_strPath.isEmpty() ? QStringLiteral("Untitled")
                                                               : info.m_header.m_strPath;
        Print(stdout, QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                          .arg(info.m_strId, OneLine(file),
                               info.m_lastChange.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                          .arg(info.m_nChanges)
                          .arg(info.m_bHeld ? QStringLiteral("held") : QStringLiteral("free")));
    }
    return ExitOk;
}

} // namespace

int RunRecover(const QStringList &args)
{
    if (args.size() == 1 && args[0] == QLatin1String("--list"))
        return ListRecoveryJournals();
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")))
        return UsageError(QStringLiteral("recover needs --list, or ID and OUT"));
    CJournalInfo info;
    if (!FindJournal(args[0], info)) {
        Print(stderr, QStringLiteral("tovarel-cli: there is no recovery journal '%1' "
                                     "(tovarel-cli recover --list shows them)\n")
                          .arg(args[0]));
        return ExitFailed;
    }
    const QString out = QFileInfo(args[1]).absoluteFilePath();
    if (!HasWorkbookExtension(out))
        return UsageError(QStringLiteral("OUT must end in .html, .htm or .zip"));
    // A new file only: the rebuilt workbook never replaces the one the journal began from
    // (the user compares them and decides) nor anything else.
    if (QFileInfo::exists(out) || out == QFileInfo(info.m_header.m_strPath).absoluteFilePath()) {
        Print(stderr, QStringLiteral("tovarel-cli: '%1' exists; recover writes a new file only\n")
                          .arg(args[1]));
        return ExitFailed;
    }
    CWorkbook book;
    CRebuildResult result;
    QString error;
    if (!RebuildJournal(info, book, result, error)) {
        Print(stderr, QStringLiteral("tovarel-cli: %1\n").arg(error));
        return ExitFailed;
    }
    if (result.m_replay.m_nLost > 0)
        Print(stderr, QStringLiteral("tovarel-cli: warning: the journal is damaged; %1 of its "
                                     "changes could not be restored\n")
                          .arg(result.m_replay.m_nLost));
    if (result.m_bDiskChanged)
        Print(stderr, QStringLiteral("tovarel-cli: note: '%1' changed on disk since the journal "
                                     "began; the journal's own copy of it was used\n")
                          .arg(info.m_header.m_strPath));
    // OUT's extension chooses the kind, as for convert.
    return SaveWorkbookAs(book, out, CWorkbook::CSaveOptions::FromSettings());
}
