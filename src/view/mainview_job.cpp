// Long work (reading and writing files) as jobs: the work runs on a thread of its own, the
// window keeps painting with the busy cursor, and the job's end comes back to this thread
// as a queued signal. No event loop runs nested inside a command, so nothing that arrives
// meanwhile (a drop, a posted command, a close, a signal) can run in the middle of the work.
#include "view/mainview.h"

#include "table/tablectrl.h"
#include "view/busyinputblocker.h"
#include "view/commandmanager.h"

#include <QApplication>
#include <QThread>

#include <memory>

void CMainView::StartJob(std::function<bool()> work, std::function<void(bool)> done,
                         bool bWritesWorkbook)
{
    Q_ASSERT(!IsBusy());
    if (m_bJobsInline) {
        // The session is ending: nobody waits for a painted window, and no event may run
        // before the work is done.
        done(work());
        return;
    }
    struct CJob
    {
        std::function<bool()> m_work;
        bool m_bResult = false;
    };
    auto job = std::make_shared<CJob>(CJob{std::move(work)});
    QThread *thread = QThread::create([job] { job->m_bResult = job->m_work(); });
    m_pJob = thread;
    SetBusyState(true, bWritesWorkbook);
    connect(
        thread, &QThread::finished, this,
        [this, thread, job, done] {
            thread->wait();
            delete thread;
            m_pJob = nullptr;
            SetBusyState(false, false);
            done(job->m_bResult);
            RunIdleWaiters();
        },
        Qt::QueuedConnection);
    thread->start();
    if (thread->isRunning() || thread->isFinished())
        return;
    // No thread could be started (the system is out of them): the work is done here, with
    // the window frozen meanwhile, rather than not at all.
    disconnect(thread, &QThread::finished, this, nullptr);
    delete thread;
    m_pJob = nullptr;
    const bool bResult = job->m_work();
    SetBusyState(false, false);
    done(bResult);
    RunIdleWaiters();
}

void CMainView::SetBusyState(bool bBusy, bool bWritesWorkbook)
{
    m_pCommands->SetBusy(bBusy);
    if (bBusy) {
        m_pInputBlocker = std::make_unique<CBusyInputBlocker>();
        // The table paints from the workbook; while a save may rewrite its links the
        // table keeps the picture it has.
        if (bWritesWorkbook)
            m_wndTable->setUpdatesEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        m_wndTable->setUpdatesEnabled(true);
        m_pInputBlocker.reset();
        m_pCommands->Invalidate();
    }
    Q_EMIT busyChanged(bBusy);
}

void CMainView::WhenIdle(std::function<void()> fn)
{
    if (!IsBusy()) {
        fn();
        return;
    }
    m_arrIdleWaiters.push_back(std::move(fn));
}

void CMainView::RunIdleWaiters()
{
    // Each waiter may start a job of its own; the rest wait for that one too.
    while (!IsBusy() && !m_arrIdleWaiters.empty()) {
        std::function<void()> fn = std::move(m_arrIdleWaiters.front());
        m_arrIdleWaiters.erase(m_arrIdleWaiters.begin());
        fn();
    }
}

void CMainView::WaitForJob()
{
    // Only for the end of the window's life: what the job reads must outlive it.
    if (m_pJob)
        m_pJob->wait();
}
