// Import and Export: delimited text of spreadsheets and flash-card programs read as a new
// workbook, and the workbook written as such text, each as a job.
#include "document/documenthost.h"
#include "document/documenttext.h"
#include "document/workbookdocument.h"
#include "recovery/journalformat.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace DocumentText;

namespace {

// LoadString() finds the texts by these numbers, so they must agree with the string table.
enum : int {
    IDS_EXPORT_DONE = 5622,
    IDS_EXPORT_FAILED = 5623,
    IDS_EXPORT_MEDIA_NOT_MADE = 5624,
    IDS_EXPORT_MISSING_PICTURES = 5625,
    IDS_IMPORT_UNCLOSED_QUOTE = 5626,
    IDS_IMPORT_NOT_TEXT = 5627,
    IDS_IMPORT_UNKNOWN_SEPARATOR = 5628,
    IDS_IMPORT_CANNOT_READ = 5629,
    IDS_IMPORT_MEDIA_MISSING = 5630,
    IDS_IMPORT_TOO_MANY_ROWS = 5631,
    IDS_IMPORT_DONE = 5632,
    IDS_IMPORT_SKIPPED_HEADERS = 5633,
    IDS_EXCHANGE_BAD_EXTENSION = 5634,
};

QString NativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Empty for NoError. Too many rows is not handled here, because such an import still succeeds and
// is reported by ImportWorkbook() itself.
QString ImportErrorText(const CImportRequest &request, const CImportResult &result)
{
    const QString in = NativePath(request.m_strInPath);
    switch (result.m_error) {
    case CImportResult::NoError:
        break;
    case CImportResult::BadExtension:
        return LoadString(IDS_EXCHANGE_BAD_EXTENSION);
    case CImportResult::MediaFolderMissing:
        return LoadString(IDS_IMPORT_MEDIA_MISSING).arg(NativePath(request.m_strMediaFolder));
    case CImportResult::CannotRead:
        return LoadString(IDS_IMPORT_CANNOT_READ).arg(in, result.m_strError);
    case CImportResult::BadInput: {
        const CSetImport &read = result.m_read;
        // Bad input that is neither NotText nor UnknownSeparator is reported as an unclosed quote;
        // another kind of error would need its own branch here.
        const int id = read.m_error == CSetImport::NotText            ? IDS_IMPORT_NOT_TEXT
                       : read.m_error == CSetImport::UnknownSeparator ? IDS_IMPORT_UNKNOWN_SEPARATOR
                                                                      : IDS_IMPORT_UNCLOSED_QUOTE;
        return LoadString(id).arg(in).arg(read.m_nLine);
    }
    }
    return {};
}

// Empty for NoError. A failed picture copy and a failed write share one message, and m_strError
// tells them apart.
QString ExportErrorText(const CExportRequest &request, const CExportResult &result)
{
    switch (result.m_error) {
    case CExportResult::NoError:
        break;
    case CExportResult::BadExtension:
        return LoadString(IDS_EXCHANGE_BAD_EXTENSION);
    case CExportResult::MediaFolderNotMade:
        return LoadString(IDS_EXPORT_MEDIA_NOT_MADE).arg(NativePath(request.m_strMediaFolder));
    case CExportResult::CopyFailed:
    case CExportResult::WriteFailed:
        return LoadString(IDS_EXPORT_FAILED).arg(result.m_strError);
    }
    return {};
}

} // namespace

// Runs in stages: SaveModified() settles the open workbook's changes, choose() asks what to
// import, a job reads it, and the last callback puts it in place. done gets false when the user
// backs out, the save fails or the file cannot be read, and true once the new content is shown.
void CWorkbookDocument::ImportWorkbook(std::function<std::optional<CImportRequest>()> choose,
                                       Done done)
{
    if (!done)
        done = [](bool) {};
    // The save may itself be a job that ends after this method has returned, so choose and done
    // are moved into the callback instead of being referred to.
    SaveModified([this, choose = std::move(choose), done = std::move(done)](bool bGoOn) {
        if (!bGoOn) {
            done(false);
            return;
        }
        const std::optional<CImportRequest> request = choose();
        if (!request) {
            done(false);
            return;
        }
        // Read into a workbook of its own: a file that cannot be read leaves the open one
        // exactly as it was.
        struct CImportJob
        {
            CWorkbook m_book;
            CImportResult m_result;
        };
        // Shared by the job and its end callback: the first fills it, the second reads it
        // afterwards, and it goes away with the last of them.
        auto job = std::make_shared<CImportJob>();
        m_jobs.Start(
            [job, request = *request] {
                job->m_result = ImportDelimited(request, job->m_book);
                // A file with too many rows also counts as read: the rows that fit are kept and
                // the rest are reported at the end.
                return job->m_result.m_error == CImportResult::NoError;
            },
            [this, job, request = *request, done](bool bRead) {
                if (!bRead) {
                    m_host.ShowError(ImportErrorText(request, job->m_result));
                    done(false);
                    return;
                }
                // Done before AdoptContent(), while m_workbook is still the workbook being left.
                NoteCurrentFile();
                // Override cursors stack up, so a return added before the matching restore would
                // leave the wait cursor on.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                CWorkbook &book = job->m_book;
                // Pictures travel with a workbook only in a zip.
                book.SetUntitledZip(book.HasLocalLinks());
                m_workbook.AdoptContent(book);
                ShowNewContent(0, 0, false);
                // In no file yet: modified, and no undo reaches a saved state.
                m_host.ForgetTableSaved();
                m_workbook.SetModified(true);
                // The journal starts from the sets as read, so that a crash before the first
                // save loses nothing of the import.
                JournalWorkbookReplaced(CJournalOrigin::Untitled(0));
                // The journal was restarted with a count of 0 because the rows come with this
                // snapshot. It is encoded here, not inside the callback, since its size decides
                // whether it can be recorded at all: one above kMaxRecordSize is skipped and the
                // import goes on. The callback then holds finished bytes and does not touch the
                // workbook.
                const QByteArray snapshot = Journal::EncodeSnapshot(m_workbook, 1, 0, 0);
                if (quint64(snapshot.size()) <= Journal::kMaxRecordSize)
                    m_pJournal->Record(Journal::Snapshot, [snapshot] { return snapshot; });
                m_host.ContentShown();
                QApplication::restoreOverrideCursor();
                SetReadOnly(false);
                // Emitted after the modified and read-only states are set, so that a title built
                // from them is current.
                Q_EMIT titleChanged();

                const CSetImport &read = job->m_result.m_read;
                QString status = LoadString(IDS_IMPORT_DONE)
                                     .arg(m_workbook.GetCount())
                                     .arg(QFileInfo(request.m_strInPath).fileName());
                if (!read.m_arrSkippedHeader.empty()) {
                    QStringList lines;
                    for (const int line : read.m_arrSkippedHeader)
                        lines << QString::number(line);
                    status += LoadString(IDS_IMPORT_SKIPPED_HEADERS).arg(lines.join(u", "));
                }
                m_host.ShowStatus(status);
                if (read.m_error == CSetImport::TooManyRows)
                    m_host.ShowInformation(LoadString(IDS_IMPORT_TOO_MANY_ROWS)
                                               .arg(NativePath(request.m_strInPath))
                                               .arg(read.m_nLine)
                                               .arg(kMaxQSetCount)
                                               .arg(read.m_nDroppedRows));
                done(true);
            },
            false);
    });
}

// Writes a copy as text and is not a save: the workbook's path, modified mark and journal origin
// are not set here. The request is copied into both callbacks, because the caller's object may be
// gone before the job ends.
void CWorkbookDocument::ExportWorkbook(const CExportRequest &request, Done done)
{
    if (!done)
        done = [](bool) {};
    // The file gets what the user sees, also the text still in the edit pane.
    m_host.CommitPane();
    // The job fills the result and returns whether it succeeded; the end callback then takes the
    // counts or the error text from the same object.
    auto result = std::make_shared<CExportResult>();
    // The job only reads the workbook: the window may paint it meanwhile.
    m_jobs.Start(
        [this, result, request] {
            *result = ExportDelimited(m_workbook, request);
            return result->m_error == CExportResult::NoError;
        },
        [this, result, request, done = std::move(done)](bool bWritten) {
            if (!bWritten) {
                m_host.ShowError(ExportErrorText(request, *result));
                done(false);
                return;
            }
            // Missing pictures do not fail the export: the text is written, their number is added
            // to the status, and done still gets true.
            QString status = LoadString(IDS_EXPORT_DONE)
                                 .arg(result->m_nSets)
                                 .arg(result->m_nPictures)
                                 .arg(QFileInfo(request.m_strOutPath).fileName());
            if (!result->m_arrMissing.isEmpty())
                status += LoadString(IDS_EXPORT_MISSING_PICTURES).arg(result->m_arrMissing.size());
            m_host.ShowStatus(status);
            done(true);
        },
        false);
}
