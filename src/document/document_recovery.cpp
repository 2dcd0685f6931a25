// The recovery journal of the open workbook, and Recover Workbooks at start. The window
// hands the table's steps and the edit pane's text to the journal (CMainView); here the
// journal follows the workbook through open, New, save and restore.
#include "document/documenthost.h"
#include "document/workbookdocument.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "view/commandmanager.h"

#include <QApplication>

#include <map>

void CWorkbookDocument::StartJournal()
{
    m_pJournal = std::make_unique<CRecoveryJournal>();
    // Said once per workbook: from then on its unsaved changes are not safe from a crash.
    m_pJournal->SetFailureHandler([this](const QString &reason) {
        QMetaObject::invokeMethod(
            this, [this, reason] { m_host.ShowError(LoadString(IDS_JOURNAL_FAILED).arg(reason)); },
            Qt::QueuedConnection);
    });
    JournalWorkbookReplaced(CJournalOrigin::Untitled(m_workbook.GetCount()));
}

void CWorkbookDocument::JournalWorkbookReplaced(const CJournalOrigin &origin)
{
    m_pJournal->Restart(origin);
    Q_EMIT journalRestarted();
}

void CWorkbookDocument::JournalWorkbookSaved(const CJournalOrigin &origin)
{
    // The save put the pane's text into its cell first.
    m_pJournal->Saved(origin);
    Q_EMIT journalRestarted();
}

void CWorkbookDocument::FlushJournal()
{
    // No journal when the window could not be built.
    if (m_pJournal)
        m_pJournal->Flush();
}

void CWorkbookDocument::OfferRecovery(std::function<void()> next)
{
    // The journals are read by a job: a log can be hundreds of megabytes, and the window
    // shows and paints meanwhile. Each journal offered is locked until the question is
    // answered, so an editor started meanwhile does not offer it too.
    struct CListJob
    {
        std::vector<CJournalInfo> m_arrOffered;
        std::map<QString, CJournalLock> m_locks;
    };
    auto job = std::make_shared<CListJob>();
    m_jobs.Start(
        [job] {
            // Copies of workbooks that editors read and then ended without a change.
            RemoveUnusedJournalFolders();
            for (CJournalInfo &info : ListJournals()) {
                if (info.m_bHeld || !info.m_bReadable)
                    continue;
                CJournalLock lock;
                if (!lock.TryLock(info.m_strFolder, false))
                    continue;
                if (info.m_nChanges == 0 && info.m_nLost == 0) {
                    // Saved just before the editor ended: nothing to recover.
                    RemoveJournalFolder(info.m_strFolder);
                    continue;
                }
                job->m_locks.emplace(info.m_strId, std::move(lock));
                job->m_arrOffered.push_back(std::move(info));
            }
            return !job->m_arrOffered.empty();
        },
        [this, job, next = std::move(next)](bool bAny) mutable {
            if (bAny)
                AskWhichJournalToRestore(std::move(job->m_arrOffered), job->m_locks,
                                         std::move(next));
            else
                next();
        },
        false);
}

void CWorkbookDocument::AskWhichJournalToRestore(std::vector<CJournalInfo> offered,
                                                 std::map<QString, CJournalLock> &locks,
                                                 std::function<void()> next)
{
    const std::optional<CJournalInfo> chosen =
        m_host.ChooseJournal(std::move(offered), [&locks](const CJournalInfo &info) {
            RemoveJournalFolder(info.m_strFolder);
            locks.erase(info.m_strId);
        });
    if (!chosen) {
        locks.clear(); // all of them stay for the next start
        next();
        return;
    }
    CJournalLock lock = std::move(locks[chosen->m_strId]);
    locks.clear(); // the others stay for the next start
    RestoreJournal(*chosen, std::move(lock), std::move(next));
}

void CWorkbookDocument::RestoreJournal(const CJournalInfo &info, CJournalLock lock,
                                       std::function<void()> next)
{
    struct CRestoreJob
    {
        CWorkbook m_book;
        CRebuildResult m_result;
        QString m_strError;
        CJournalLock m_lock;
    };
    auto job = std::make_shared<CRestoreJob>();
    job->m_lock = std::move(lock);
    m_jobs.Start(
        [job, info] { return RebuildJournal(info, job->m_book, job->m_result, job->m_strError); },
        [this, job, info, next = std::move(next)](bool bRebuilt) {
            if (!bRebuilt) {
                // The journal stays for another try (tovarel-cli recover, say).
                m_host.ShowError(LoadString(IDS_RECOVER_FAILED).arg(job->m_strError));
                next();
                return;
            }
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const Journal::CReplayResult &replay = job->m_result.m_replay;
            // Text that was left in the edit pane is put into its cell below, as an edit
            // of its own that can be undone.
            const CJournalPending &pending = replay.m_pending;
            if (pending.m_nRow >= 0)
                job->m_book.GetQSet(pending.m_nRow)
                    .SetText(pending.m_nCol, replay.m_strPendingBefore);
            m_workbook.AdoptContent(job->m_book);
            ShowNewContent(std::max(replay.m_nCurRow, 0), std::max(replay.m_nCurCol, 0), false);
            // Nothing of it is in any file yet: modified, and no undo reaches a saved
            // state.
            m_host.ForgetTableSaved();
            m_workbook.SetModified(true);
            m_pJournal->Adopt(info, std::move(job->m_lock), job->m_result.m_nSoundLength);
            // The journal goes on after the pane text record, so this edit follows it
            // there too.
            if (pending.m_nRow >= 0)
                m_host.EditCell(pending.m_nRow, pending.m_nCol, pending.m_strText);
            m_host.ContentShown();
            QApplication::restoreOverrideCursor();
            SetReadOnly(false);
            Q_EMIT titleChanged();
            m_pCommands->Invalidate();
            if (job->m_result.m_bDiskChanged)
                m_host.ShowInformation(
                    LoadString(IDS_RECOVER_DISK_CHANGED).arg(info.m_header.m_strPath));
            if (replay.m_nLost > 0)
                m_host.ShowError(LoadString(IDS_RECOVER_DAMAGED).arg(replay.m_nLost));
            next();
        },
        false);
}
