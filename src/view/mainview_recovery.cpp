// The recovery journal of the open workbook, and Recover Workbooks at start: the window
// thread hands every table step to the journal (sharing the step, never copying it) and the
// journal's own thread does the rest.
#include "view/mainview.h"

#include "dialogs/recoverdialog.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "table/journalstep.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"

#include <QApplication>
#include <QMessageBox>

#include <map>

void CMainView::StartJournal()
{
    m_pJournal = std::make_unique<CRecoveryJournal>();
    // Said once per workbook: from then on its unsaved changes are not safe from a crash.
    m_pJournal->SetFailureHandler([this](const QString &reason) {
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                                     LoadString(IDS_JOURNAL_FAILED).arg(reason));
            },
            Qt::QueuedConnection);
    });
    JournalWorkbookReplaced(CJournalOrigin::Untitled(m_workbook.GetCount()));
    // Not restarted by each keystroke: typing without a pause is journalled every second.
    m_pPaneJournalTimer = new QTimer(this);
    m_pPaneJournalTimer->setSingleShot(true);
    m_pPaneJournalTimer->setInterval(1000);
    connect(m_pPaneJournalTimer, &QTimer::timeout, this, &CMainView::JournalPaneText);
    connect(m_wndEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_pPaneJournalTimer->isActive())
            m_pPaneJournalTimer->start();
    });
    m_wndTable->SetStepObserver([this](CTableCtrl::StepEvent event,
                                       std::shared_ptr<const CTableCtrl::COpe> ope) {
        // An undo or redo carries its step too: the step may be older than the log
        // (done before the last save).
        const Journal::RecordType type = event == CTableCtrl::StepEvent::Done     ? Journal::Step
                                         : event == CTableCtrl::StepEvent::Undone ? Journal::Undo
                                                                                  : Journal::Redo;
        m_pJournal->Record(type, [ope = std::move(ope)] { return EncodeJournalStep(*ope); });
        // A step ends what a pane text record said; the pane may still differ from its
        // cell (the step was another one), which the timer looks at again.
        m_bPaneTextJournalled = false;
        m_pPaneJournalTimer->start();
    });
}

void CMainView::JournalWorkbookReplaced(const CJournalOrigin &origin)
{
    m_bPaneTextJournalled = false;
    m_pJournal->Restart(origin);
}

void CMainView::JournalWorkbookSaved(const CJournalOrigin &origin)
{
    // The save put the pane's text into its cell first.
    m_bPaneTextJournalled = false;
    m_pJournal->Saved(origin);
}

void CMainView::JournalPaneText()
{
    if (IsBusy()) {
        // A job may be reading the cells; the pane is looked at once it has ended.
        m_pPaneJournalTimer->start();
        return;
    }
    CJournalPending pending;
    if (GetPaneEdit(pending.m_strText)) {
        pending.m_nRow = m_wndEdit->m_nRow;
        pending.m_nCol = m_wndEdit->m_nCol;
    } else if (!m_bPaneTextJournalled) {
        return; // nothing typed, nothing to take back
    }
    m_bPaneTextJournalled = pending.m_nRow >= 0;
    m_pJournal->Record(Journal::Pending, [pending] { return Journal::EncodePending(pending); });
}

void CMainView::FlushJournal()
{
    // No journal when the window could not be built.
    if (m_pJournal)
        m_pJournal->Flush();
}

void CMainView::OfferRecovery(std::function<void()> next)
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
    m_pJobs->Start(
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

void CMainView::AskWhichJournalToRestore(std::vector<CJournalInfo> offered,
                                         std::map<QString, CJournalLock> &locks,
                                         std::function<void()> next)
{
    CRecoverDialog dialog(std::move(offered), this);
    dialog.m_fnConfirmDiscard = m_fnConfirmDiscardJournal;
    dialog.m_fnDiscard = [&locks](const CJournalInfo &info) {
        RemoveJournalFolder(info.m_strFolder);
        locks.erase(info.m_strId);
    };
    if (dialog.exec() != QDialog::Accepted) {
        locks.clear(); // all of them stay for the next start
        next();
        return;
    }
    const CJournalInfo chosen = dialog.GetChosen();
    CJournalLock lock = std::move(locks[chosen.m_strId]);
    locks.clear(); // the others stay for the next start
    RestoreJournal(chosen, std::move(lock), std::move(next));
}

void CMainView::RestoreJournal(const CJournalInfo &info, CJournalLock lock,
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
    m_pJobs->Start(
        [job, info] { return RebuildJournal(info, job->m_book, job->m_result, job->m_strError); },
        [this, job, info, next = std::move(next)](bool bRebuilt) {
            if (!bRebuilt) {
                // The journal stays for another try (tovarel-cli recover, say).
                QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                                     LoadString(IDS_RECOVER_FAILED).arg(job->m_strError));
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
            m_wndTable->LoadRows(std::max(replay.m_nCurRow, 0), std::max(replay.m_nCurCol, 0),
                                 false);
            // Nothing of it is in any file yet: modified, and no undo reaches a saved
            // state.
            m_wndTable->m_nSavedIndex = -999;
            m_workbook.SetModified(true);
            m_pJournal->Adopt(info, std::move(job->m_lock), job->m_result.m_nSoundLength);
            // The journal goes on after the pane text record, so this edit follows it
            // there too.
            if (pending.m_nRow >= 0)
                SetCellAsEdit(pending.m_nRow, pending.m_nCol, pending.m_strText);
            BindEditToCurrentCell();
            QApplication::restoreOverrideCursor();
            SetReadOnlyState(false);
            Q_EMIT titleChanged();
            m_pCommands->Invalidate();
            if (IsPreviewShown())
                ShowPreviewPage(QStringLiteral("Workbook"), {});
            if (job->m_result.m_bDiskChanged)
                QMessageBox::information(
                    this, LoadString(IDS_APP_TITLE),
                    LoadString(IDS_RECOVER_DISK_CHANGED).arg(info.m_header.m_strPath));
            if (replay.m_nLost > 0)
                QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                                     LoadString(IDS_RECOVER_DAMAGED).arg(replay.m_nLost));
            next();
        },
        false);
}
