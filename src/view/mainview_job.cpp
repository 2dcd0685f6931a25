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
#include <utility>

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
        bool m_bEnded = false; // its end was delivered (by FinishJob, ahead of the signal)
    };
    auto job = std::make_shared<CJob>(CJob{std::move(work)});
    QThread *thread = QThread::create([job] { job->m_bResult = job->m_work(); });
    m_pJob = thread;
    SetBusyState(true, bWritesWorkbook);
    m_fnEndJob = [this, thread, job, done = std::move(done)] {
        job->m_bEnded = true;
        thread->wait();
        delete thread;
        m_pJob = nullptr;
        SetBusyState(false, false);
        done(job->m_bResult);
    };
    connect(
        thread, &QThread::finished, this,
        [this, job] {
            if (job->m_bEnded)
                return;
            EndJob();
            RunIdleWaiters();
        },
        Qt::QueuedConnection);
    thread->start();
    if (thread->isRunning() || thread->isFinished())
        return;
    // No thread could be started (the system is out of them): the work is done here, with
    // the window frozen meanwhile, rather than not at all.
    disconnect(thread, &QThread::finished, this, nullptr);
    job->m_bResult = job->m_work();
    EndJob();
    RunIdleWaiters();
}

void CMainView::EndJob()
{
    // Taken out first: the end may start the next job, which sets its own.
    const std::function<void()> fnEnd = std::exchange(m_fnEndJob, {});
    fnEnd();
}

void CMainView::FinishJob()
{
    if (!IsBusy())
        return;
    // Waiting here runs no event: the job's thread is joined and its end delivered as the
    // queued signal would deliver it. An end may start another job (the open that follows
    // a save); that one is finished too.
    while (IsBusy())
        EndJob();
    // What waited for the job (a close, a drop) runs from the event loop, after the caller.
    QMetaObject::invokeMethod(
        this, [this] { RunIdleWaiters(); }, Qt::QueuedConnection);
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
