// Save and Save As: the questions before a save (zip or HTML, the files from outside the
// workbook's folders, someone else's changes on disk), the save itself as a job, and what
// follows it.
#include "document/documenthost.h"
#include "document/documenttext.h"
#include "document/workbookdocument.h"
#include "view/commandmanager.h"
#include "view/outsidefiles.h"

#include <QFileInfo>

using namespace DocumentText;

namespace {

using Answer = CDocumentHost::Answer;

// Whether two paths name one file (through links, or spelled differently).
bool IsSameFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

void CWorkbookDocument::SaveModified(Done done)
{
    m_host.CommitPane();
    if (!m_workbook.IsModified()) {
        done(true);
        return;
    }
    const Answer answer =
        m_host.Ask(Format(IDS_SAVE_MODIFIED, DisplayName(m_workbook.GetPath())), true);
    if (answer == Answer::Yes) {
        SaveWorkbook(true, std::move(done));
        return;
    }
    done(answer == Answer::No);
}

void CWorkbookDocument::SaveWorkbook(bool bUseCurrentPath, Done done)
{
    if (!done)
        done = [](bool) {};
    const bool bLinks = m_workbook.HasLocalLinks();
    if (bLinks != m_workbook.IsZip()) {
        // Pictures need a zip to travel with the workbook; a zip without them need not be one.
        const Answer answer =
            m_host.Ask(LoadString(bLinks ? IDS_CHANGE_TO_ZIP : IDS_CHANGE_TO_HTML), true);
        if (answer == Answer::Cancel) {
            done(false);
            return;
        }
        if (answer == Answer::Yes) {
            if (bLinks)
                m_workbook.ChangeToZip();
            else
                m_workbook.ChangeToHtml();
        }
    }
    if (!bUseCurrentPath || m_workbook.GetPath().isEmpty()) {
        const bool bZip = m_workbook.IsZip();
        const QString initial = m_workbook.GetPath().isEmpty()
                                    ? LoadString(IDS_UNTITLED) +
                                          (bZip ? QStringLiteral(".zip") : QStringLiteral(".html"))
                                    : m_workbook.GetPath();
        const QString chosen = m_host.ChooseSaveFile(initial, bZip);
        if (chosen.isEmpty()) {
            done(false);
            return;
        }
        m_workbook.SetPath(QFileInfo(chosen).absoluteFilePath());
        Q_EMIT titleChanged();
    }
    // Writing over the file this window read or wrote last first makes sure nobody else
    // has written it since; any other file is the file dialog's question.
    const bool bCheckDisk = IsSameFile(m_workbook.GetPath(), m_workbook.GetFileStamp().m_strPath);
    // Files from elsewhere on the disk go into an archive that may be handed to others
    // only when the user agrees to each of them.
    bool bGatherOutside = false;
    if (m_workbook.IsZip()) {
        const QStringList outside = m_workbook.ListOutsideLinkedFiles();
        if (!outside.isEmpty()) {
            const Answer answer =
                m_host.Ask(OutsideFilesQuestion(IDS_OUTSIDE_FILES_QUESTION, outside), true);
            if (answer == Answer::Cancel) {
                done(false);
                return;
            }
            bGatherOutside = answer == Answer::Yes;
        }
    }
    RunSave(bGatherOutside, bCheckDisk, std::move(done));
}

void CWorkbookDocument::RunSave(bool bGatherOutside, bool bCheckDisk, Done done)
{
    struct CSaveJob
    {
        CChangedInfoArray m_arrChanged[kColumnCount];
        QString m_strError;
        bool m_bChangedOnDisk = false; // nothing was written: someone else wrote the file
        CWorkbook::CSaveOptions m_options;
        CJournalOrigin m_written; // the file as the save left it
    };
    auto job = std::make_shared<CSaveJob>();
    // The options are read here: the settings belong to this thread.
    job->m_options = CWorkbook::CSaveOptions::FromSettings();
    job->m_options.m_bGatherOutside = bGatherOutside;
    // The worker only reads the workbook; the cells whose links it moved change here once
    // the file is safely written, so the table may paint the workbook meanwhile.
    job->m_options.m_bUpdateWorkbook = false;
    m_jobs.Start(
        [this, job, bCheckDisk] {
            // The journal takes its copy of the file the last save wrote on its own thread;
            // that copy must be whole before this save replaces the file, or the journal
            // would find another file than the one it was told of.
            if (m_pJournal)
                m_pJournal->Flush();
            // Looked at in the job: telling a file apart may mean reading all of it.
            if (bCheckDisk && m_workbook.GetFileStamp().ChangedOnDisk()) {
                job->m_bChangedOnDisk = true;
                return false;
            }
            const bool bSaved =
                m_workbook.Save(job->m_arrChanged[0], job->m_arrChanged[1], job->m_arrChanged[2],
                                job->m_arrChanged[3], job->m_strError, job->m_options);
            if (bSaved)
                job->m_written = CJournalOrigin::OfFile(m_workbook.GetPath(), m_workbook.IsZip());
            return bSaved;
        },
        [this, job, bGatherOutside, done = std::move(done)](bool bSaved) mutable {
            Q_EMIT titleChanged();
            if (job->m_bChangedOnDisk) {
                AskChangedOnDisk(bGatherOutside, std::move(done));
                return;
            }
            if (!bSaved) {
                m_host.ShowError(job->m_strError);
                done(false);
                return;
            }
            const CChangedInfoArray *arr = job->m_arrChanged;
            m_workbook.AcceptSave(arr[0], arr[1], arr[2], arr[3]);
            m_host.MarkTableSaved();
            // The journal starts again from the file just written, before the step of the
            // links the save moved, which belongs to the new log.
            JournalWorkbookSaved(job->m_written);
            if (!arr[0].IsEmpty() || !arr[1].IsEmpty() || !arr[2].IsEmpty() || !arr[3].IsEmpty())
                m_host.RecordSaveChanges(arr);
            m_pCommands->Invalidate();
            Q_EMIT titleChanged();
            done(true);
        },
        false);
}

void CWorkbookDocument::AskChangedOnDisk(bool bGatherOutside, Done done)
{
    // At the session's end the answer is needed before this returns; otherwise it comes
    // back through the event loop like a job's end, with no loop of its own running inside
    // whatever delivered that end.
    m_host.AskChangedOnDisk(
        Format(IDS_CHANGED_ON_DISK, DisplayName(m_workbook.GetPath())), m_jobs.IsInline(),
        [this, bGatherOutside, done = std::move(done)](CDocumentHost::DiskAnswer answer) mutable {
            switch (answer) {
            case CDocumentHost::DiskAnswer::Overwrite:
                RunSave(bGatherOutside, false, std::move(done));
                return;
            case CDocumentHost::DiskAnswer::SaveAs:
                SaveWorkbook(false, std::move(done));
                return;
            case CDocumentHost::DiskAnswer::Cancel:
                done(false);
                return;
            }
        });
}

void CWorkbookDocument::OnFileSave()
{
    m_host.CommitPane();
    SaveWorkbook(true, [this](bool bSaved) {
        if (!bSaved)
            return;
        NoteCurrentFile();
        Q_EMIT titleChanged();
    });
}

void CWorkbookDocument::OnFileSaveAs()
{
    // The edit pane's text reaches its cell when the first prompt or the file dialog takes
    // the focus away from it.
    SaveWorkbook(false, [this](bool bSaved) {
        if (!bSaved)
            return;
        NoteCurrentFile();
        Q_EMIT titleChanged();
    });
}

void CWorkbookDocument::OnUpdateFileSave(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_bReadOnly || m_workbook.IsModified());
}
