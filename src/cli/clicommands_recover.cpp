// tovarel-cli recover: the editor's recovery journals listed, and one rebuilt into a new file
// without the editor.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"
#include "platform/errortext.h"
#include "platform/pathutil.h"
#include "recovery/journalfolder.h"
#include "workbook/workfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString RefusalText(CJournalInfo::Refusal refusal)
{
    switch (refusal) {
    case CJournalInfo::Refusal::Link:
        return QStringLiteral("refused: a symbolic link");
    case CJournalInfo::Refusal::OtherUser:
        return QStringLiteral("refused: another user's");
    case CJournalInfo::Refusal::NotAFile:
        return QStringLiteral("refused: its log is no regular file");
    case CJournalInfo::Refusal::None:
        break;
    }
    return {};
}

int ListRecoveryJournals()
{
    QString error;
    if (!CheckRecoveryFolder(error)) {
        Print(stderr, QStringLiteral("tovarel-cli: %1\n").arg(error));
        return ExitFailed;
    }
    for (const CJournalInfo &info : ListJournals()) {
        if (info.m_refusal != CJournalInfo::Refusal::None) {
            // Nothing of it is read: it may be someone else's, planted to be rebuilt here.
            Print(stdout, QStringLiteral("%1\t-\t-\t-\t%2\n")
                              .arg(OneLine(info.m_strId), RefusalText(info.m_refusal)));
            continue;
        }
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

// Whether anything at all is at path, a symbolic link (even one leading nowhere) included.
bool SomethingIsAt(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

int PrintExists(const QString &out)
{
    Print(stderr,
          QStringLiteral("tovarel-cli: '%1' exists; recover writes a new file only\n").arg(out));
    return ExitFailed;
}

// Saves book as the new file out, which no one else can put there meanwhile: out is created
// first, exclusively and never through a link, and the save then replaces that empty file.
int SaveAsNewFile(CWorkbook &book, const QString &out, const QString &shownOut)
{
    if (const int code = CreateFolderTree(PathFolderOf(out))) {
        Print(stderr,
              QStringLiteral("tovarel-cli: %1\n").arg(CFileException(out, code).GetErrorMessage()));
        return ExitFailed;
    }
    const QByteArray native = QFile::encodeName(out);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return PrintExists(shownOut);
        Print(
            stderr,
            QStringLiteral("tovarel-cli: %1\n").arg(CFileException(out, errno).GetErrorMessage()));
        return ExitFailed;
    }
    struct stat made;
    const bool bStat = ::fstat(fd, &made) == 0;
    ::close(fd);
    CWorkbook::CSaveOptions options = CWorkbook::CSaveOptions::FromSettings();
    options.m_bBackup = false; // the file replaced is the empty one just made
    const int code = SaveWorkbookAs(book, out, options);
    struct stat now;
    // A failed save leaves nothing behind, but only the file made here is removed.
    if (code != ExitOk && bStat && ::lstat(native.constData(), &now) == 0 &&
        now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlink(native.constData());
    return code;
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
    if (info.m_refusal != CJournalInfo::Refusal::None) {
        Print(stderr, QStringLiteral("tovarel-cli: the recovery journal '%1' is not read (%2)\n")
                          .arg(args[0], RefusalText(info.m_refusal)));
        return ExitFailed;
    }
    const QString out = QFileInfo(args[1]).absoluteFilePath();
    if (!HasWorkbookExtension(out))
        return UsageError(QStringLiteral("OUT must end in .html, .htm or .zip"));
    // A new file only: the rebuilt workbook never replaces the one the journal began from
    // (the user compares them and decides) nor anything else.
    if (SomethingIsAt(out) || out == QFileInfo(info.m_header.m_strPath).absoluteFilePath())
        return PrintExists(args[1]);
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
    return SaveAsNewFile(book, out, args[1]);
}
