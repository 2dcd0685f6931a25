/*
 * Runs the Print and Export as PDF commands. Both check the engine, commit the edit pane, gather
 * the destination and choices, ask about outside files, and then build the page and start a
 * CPrintJob. Cancelling at any of these questions ends the command before a job exists. A started
 * job goes to WatchPrintJob, which keeps it in m_pPrintJob; while that is set, both commands are
 * disabled. When the job finishes, the pointer is cleared and a failure is reported.
 */
#include "view/printcontroller.h"

#include "dialogs/linkdialog.h"
#include "dialogs/printoptionsdialog.h"
#include "dialogs/printoptionspanel.h"
#include "dialogs/workbookprintdialog.h"
#include "document/workbookdocument.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "preview/pdfwriter.h"
#include "preview/printjob.h"
#include "preview/printpage.h"
#include "preview/printprogress.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/mainview.h"
#include "view/outsidefiles.h"
#include "workbook/workbook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>

#include <optional>

namespace {

// Ids given to LoadString. The two failure texts are filled with an error through arg(), and the
// outside-files question with the list of names.
constexpr int kStrPdfFilter = 5606;
constexpr int kStrPdfFailed = 5610;
constexpr int kStrPrintFailed = 5611;
constexpr int kStrPrintOutsideFiles = 5614;

// The PDF beside the workbook, named after it; "Untitled.pdf" for an untitled one.
QString DefaultPdfPath(const QString &workbookPath)
{
    if (workbookPath.isEmpty())
        return LoadString(IDS_UNTITLED) + QStringLiteral(".pdf");
    const QFileInfo info(workbookPath);
    // completeBaseName drops just the last suffix: plan.v2.html gives plan.v2.pdf in the same
    // folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

// The local files the printed page may load: the workbook's own, and those from outside its
// folders only when the user agrees, as a zip save packs them. Nothing when the user cancels.
std::optional<CFileScope> AskPrintableFiles(QWidget *parent, const CWorkbook &workbook)
{
    // Starts from the workbook's own files; the outside ones join this scope below only after a
    // Yes.
    CFileScope files = workbook.GetOwnFiles();
    const QStringList outside = workbook.ListOutsideLinkedFiles();
    if (outside.isEmpty())
        return files;
    const auto answer = QMessageBox::question(
        parent, LoadString(IDS_APP_TITLE), OutsideFilesQuestion(kStrPrintOutsideFiles, outside),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // No and Cancel differ for the caller: No returns the workbook's own files and the job goes
    // ahead without the others, while Cancel or Esc returns no scope and ends the command.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return std::nullopt;
    if (answer == QMessageBox::Yes) {
        for (const QString &file : outside)
            files.AddFile(file);
    }
    return files;
}

} // namespace

CPrintController::CPrintController(CMainView &view, CCommandManager *pCommands)
    : QObject(&view), m_view(view), m_pCommands(pCommands)
{
}

CPrintController::~CPrintController()
{
    // A Print or Export as PDF still running ends (leaving nothing on disk) while the view
    // is whole: closing its progress window moves the focus, which the view follows.
    delete m_pPrintJob.data();
}

void CPrintController::BindCommands()
{
    m_pCommands->Bind(ID_FILE_PRINT, this, &CPrintController::OnFilePrint,
                      &CPrintController::OnUpdatePrintCommand);
    m_pCommands->Bind(ID_FILE_EXPORT_PDF, this, &CPrintController::OnFileExportPdf,
                      &CPrintController::OnUpdatePrintCommand);
}

void CPrintController::OnUpdatePrintCommand(CCmdUI *pCmdUI)
{
    // Read-only workbooks print too; one job at a time, and none while a file is read or
    // written.
    pCmdUI->Enable(!m_view.Document().Jobs().IsBusy() && !m_pPrintJob);
}

// Shows the reason itself, so a caller just returns on false.
bool CPrintController::PrintEngineAvailable()
{
    QString reason;
    if (CPdfWriter::EngineAvailable(&reason))
        return true;
    QMessageBox::warning(&m_view, LoadString(IDS_APP_TITLE), reason);
    return false;
}

// Completes the user's choices with what the table knows at this moment: column widths and, if
// needed, the selected rows. It works on a copy, so the caller's choices stay unchanged. Call it
// after the edit pane is committed, or the page lacks the text still being typed.
CPrintDocument CPrintController::MakeDocument(const CPrintOptions &choices)
{
    const auto [strFontName, nFontSize] = m_view.PreviewFont();
    const CTableCtrl &table = *m_view.GetTable();
    CPrintOptions options = choices;
    // Bounded by both counts, as the width array and the table need not have the same number of
    // columns.
    for (int i = 0; i < kColumnCount && i < table.GetColumnCount(); ++i)
        options.m_arrColumnWidths[size_t(i)] = table.GetColumn(i).m_nWidth;
    // The selection matters for ChosenSets alone; with another choice the rows are left as they
    // came.
    if (options.m_sets == CPrintOptions::ChosenSets)
        options.m_arrChosenRows = table.GetSelectedRows();
    return MakePrintDocument(m_view.Document().GetWorkbook(), strFontName, nFontSize,
                             ColorRefFromColor(table.m_crBookmark), options);
}

bool CPrintController::HasSelectedRows() const
{
    return m_view.GetTable()->HasSelection();
}

// Call it directly after a successful start: finished is connected here, so a signal sent earlier
// would be missed and the commands would stay disabled.
void CPrintController::WatchPrintJob(CPrintJob *pJob, int nErrorId)
{
    m_pPrintJob = pJob;
    m_pCommands->Invalidate();
    connect(pJob, &CPrintJob::finished, this,
            [this, pJob, nErrorId](int result, const QString &error) {
                // The handler runs inside the job's own signal, so the job may not be deleted on
                // the spot; deleteLater waits for the event loop.
                pJob->deleteLater();
                // Cleared by hand because the job object still exists until the deferred delete,
                // and the update handlers would go on seeing a running job.
                m_pPrintJob = nullptr;
                m_pCommands->Invalidate();
                // Other results, such as a job the user cancelled, end without a message.
                if (result == CPdfWriter::Failed)
                    QMessageBox::warning(&m_view, LoadString(IDS_APP_TITLE),
                                         LoadString(nErrorId).arg(error));
            });
}

void CPrintController::OnFileExportPdf()
{
    // Comes first, so the user is not led through the dialogs when nothing could be printed.
    if (!PrintEngineAvailable())
        return;
    // Text typed in the pane is not in its cell yet; without this it would be missing from the
    // PDF.
    if (m_view.EditHasFocus())
        m_view.CommitEdit();
    const QString initial = DefaultPdfPath(m_view.Document().GetWorkbook().GetPath());
    const QString filter = CLinkDialog::ToDialogFilter(LoadString(kStrPdfFilter));
    QString chosen;
    if (m_fnChoosePdfFile) {
        chosen = m_fnChoosePdfFile(&m_view, initial, filter);
    } else {
        QFileDialog dialog(&m_view, QString(), initial, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(initial);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return;
    // The stored choices are the starting values. The replacement function edits them in place and
    // returns false to cancel; the dialog's panel is copied back only once accepted.
    CPrintOptions choices = LoadPrintChoices();
    if (m_fnChoosePdfOptions) {
        if (!m_fnChoosePdfOptions(&m_view, choices))
            return;
    } else {
        CPrintOptionsDialog dialog(choices, HasSelectedRows(),
                                   m_view.Document().GetWorkbook().HasBookmarks(), chosen, &m_view);
        if (dialog.exec() != QDialog::Accepted)
            return;
        dialog.GetPanel()->ApplyTo(choices);
    }
    const std::optional<CFileScope> files =
        AskPrintableFiles(&m_view, m_view.Document().GetWorkbook());
    if (!files)
        return;
    // Created after the last question, so the returns above have no job to clean up. The view is
    // its parent, but until WatchPrintJob takes it this function deletes it when the start fails.
    auto *job = new CPrintJob(&m_view);
    job->GetWriter()->SetWebPictures(m_view.Document().WebPicturesAllowed());
    const QPageLayout layout =
        MakePrintLayout(PaperOfLocale(QLocale::system()), QPageLayout::Portrait);
    const CPrintDocument document = MakeDocument(choices);
    // The absolute path fixes the target now, even if a bare name such as Untitled.pdf was chosen.
    if (!job->StartPdf(document.m_strPage, *files, layout, QFileInfo(chosen).absoluteFilePath(),
                       document.m_columns)) {
        delete job;
        return;
    }
    WatchPrintJob(job, kStrPdfFailed);
}

void CPrintController::OnFilePrint()
{
    if (!PrintEngineAvailable())
        return;
    if (m_view.EditHasFocus())
        m_view.CommitEdit();
    // The local pointer owns the printer through the dialogs, so a cancelled command frees it;
    // StartPrint takes it over by move.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(PaperOfLocale(QLocale::system())));
    printer->setDocName(QFileInfo(m_view.Document().GetWorkbook().GetPath()).fileName());
    CPrintOptions choices = LoadPrintChoices();
    bool accepted = false;
    if (m_fnSetUpPrinter) {
        accepted = m_fnSetUpPrinter(&m_view, printer.get(), choices);
    } else {
        auto *panel = new CPrintOptionsPanel(choices, HasSelectedRows(),
                                             m_view.Document().GetWorkbook().HasBookmarks());
        CWorkbookPrintDialog dialog(printer.get(), panel,
                                    DefaultPdfPath(m_view.Document().GetWorkbook().GetPath()),
                                    &m_view);
        accepted = dialog.exec() == QDialog::Accepted;
        // The panel is read inside this block, while the dialog it was given to still exists.
        if (accepted)
            panel->ApplyTo(choices);
    }
    if (!accepted)
        return;
    const std::optional<CFileScope> files =
        AskPrintableFiles(&m_view, m_view.Document().GetWorkbook());
    if (!files)
        return;
    auto *job = new CPrintJob(&m_view);
    job->GetWriter()->SetWebPictures(m_view.Document().WebPicturesAllowed());
    const CPrintDocument document = MakeDocument(choices);
    // The printer is moved away in this call, so it must not be used afterwards, not even on
    // failure.
    if (!job->StartPrint(document.m_strPage, *files, std::move(printer), document.m_columns)) {
        delete job;
        // StartPrint returns no reason, so the error's place in the text is filled with nothing.
        QMessageBox::warning(&m_view, LoadString(IDS_APP_TITLE),
                             LoadString(kStrPrintFailed).arg(QString()));
        return;
    }
    WatchPrintJob(job, kStrPrintFailed);
}
