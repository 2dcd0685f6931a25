/*
 * Takes the user through a file choice and an options dialog, then hands the resulting request to
 * the document. Import passes both steps to the document as a callback, while export runs them
 * itself and calls the document last. In both, the chosen name must yield a separator before the
 * options dialog opens, and cancelling at either step ends the command without a request. The
 * view's host may supply its own file choosers; without them the Qt dialogs are used.
 */
#include "view/exchangecommands.h"

#include "dialogs/exportdialog.h"
#include "dialogs/importdialog.h"
#include "dialogs/linkdialog.h"
#include "document/workbookdocument.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "view/commandmanager.h"
#include "view/mainview.h"
#include "view/mainviewhost.h"
#include "workbook/exchange.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

constexpr int kStrExportFilter = 5620;
constexpr int kStrImportFilter = 5621;
constexpr int kStrBadExtension = 5634;

// The export's file beside the workbook, named after it, as flash-card text.
QString DefaultExportPath(const QString &workbookPath)
{
    // completeBaseName drops just the last extension, so words.v2.abc becomes words.v2.txt in the
    // same folder. A workbook without a path gets a bare file name.
    if (workbookPath.isEmpty())
        return LoadString(IDS_UNTITLED) + QStringLiteral(".txt");
    const QFileInfo info(workbookPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".txt"));
}

QString ChooseExportFile(QWidget *parent, const QString &strInitial, const QString &strFilter)
{
    QFileDialog dialog(parent, QString(), strInitial, strFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the one of the filter chosen.
    auto suffixOfFilter = [&dialog](const QString &filter) {
        // Takes what follows the last "*." and cuts the closing bracket: "Text (*.txt)" leaves
        // "txt)" and then "txt". Of several patterns the last one counts, and a filter without
        // "*." sets no suffix.
        const qsizetype dot = filter.lastIndexOf(QLatin1String("*."));
        dialog.setDefaultSuffix(dot < 0 ? QString() : filter.mid(dot + 2).chopped(1));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixOfFilter);
    // filterSelected comes only when the user picks a filter, so the one shown at the start is
    // applied by hand.
    suffixOfFilter(dialog.selectedNameFilter());
    dialog.selectFile(strInitial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

CExchangeCommands::CExchangeCommands(CMainView &view, CCommandManager *pCommands)
    : QObject(&view), m_view(view), m_pCommands(pCommands)
{
}

void CExchangeCommands::BindCommands()
{
    // Both run whenever no job does (the command layer sees to that); a read-only workbook
    // is exported too.
    m_pCommands->Bind(ID_FILE_IMPORT, this, &CExchangeCommands::OnFileImport);
    m_pCommands->Bind(ID_FILE_EXPORT, this, &CExchangeCommands::OnFileExport);
}

void CExchangeCommands::OnFileImport()
{
    // As a callback, the dialogs open when the document asks for them; nullopt tells it that there
    // is nothing to import.
    m_view.Document().ImportWorkbook([this]() -> std::optional<CImportRequest> {
        const QString filter = CLinkDialog::ToDialogFilter(LoadString(kStrImportFilter));
        const QString chosen =
            m_view.Host().m_fnChooseOpenFile
                ? m_view.Host().m_fnChooseOpenFile(&m_view, QString(), filter)
                : QFileDialog::getOpenFileName(&m_view, QString(), QString(), filter);
        if (chosen.isEmpty())
            return std::nullopt;
        // A null character means that no separator belongs to this name.
        if (DelimitedSeparatorOf(chosen).isNull()) {
            QMessageBox::warning(&m_view, LoadString(IDS_APP_TITLE), LoadString(kStrBadExtension));
            return std::nullopt;
        }
        CImportDialog dialog(QFileInfo(chosen).absoluteFilePath(), &m_view);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetRequest();
    });
}

void CExchangeCommands::OnFileExport()
{
    const QString initial = DefaultExportPath(m_view.Document().GetWorkbook().GetPath());
    const QString filter = CLinkDialog::ToDialogFilter(LoadString(kStrExportFilter));
    const QString chosen = m_view.Host().m_fnChooseSaveFile
                               ? m_view.Host().m_fnChooseSaveFile(&m_view, initial, filter)
                               : ChooseExportFile(&m_view, initial, filter);
    if (chosen.isEmpty())
        return;
    // Needed despite the default suffix, because the user can type another extension and the
    // host's chooser can return whatever it likes.
    if (DelimitedSeparatorOf(chosen).isNull()) {
        QMessageBox::warning(&m_view, LoadString(IDS_APP_TITLE), LoadString(kStrBadExtension));
        return;
    }
    // The absolute path keeps the request independent of the current directory.
    CExportDialog dialog(QFileInfo(chosen).absoluteFilePath(), &m_view);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_view.Document().ExportWorkbook(dialog.GetRequest());
}
