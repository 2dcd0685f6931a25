#include "document/jobrunner.h"

#include "document/busyinputblocker.h"

#include <QApplication>
#include <QThread>

#include <utility>

CJobRunner::CJobRunner(QObject *parent) : QObject(parent) {}

CJobRunner::~CJobRunner()
{
    // A job still running reads or writes what its owner keeps.
    WaitForJob();
}

void CJobRunner::Start(std::function<bool()> work, std::function<void(bool)> done,
                       bool bWritesWorkbook)
{
    Q_ASSERT(!IsBusy());
    if (m_bInline) {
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

void CJobRunner::EndJob()
{
    // Taken out first: the end may start the next job, which sets its own.
    const std::function<void()> fnEnd = std::exchange(m_fnEndJob, {});
    fnEnd();
}

void CJobRunner::FinishJob()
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

void CJobRunner::SetBusyState(bool bBusy, bool bWritesWorkbook)
{
    if (bBusy) {
        m_pInputBlocker = std::make_unique<CBusyInputBlocker>();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        m_pInputBlocker.reset();
    }
    Q_EMIT busyChanged(bBusy, bWritesWorkbook);
}

void CJobRunner::WhenIdle(std::function<void()> fn)
{
    if (!IsBusy()) {
        fn();
        return;
    }
    m_arrIdleWaiters.push_back(std::move(fn));
}

void CJobRunner::RunIdleWaiters()
{
    // Each waiter may start a job of its own; the rest wait for that one too.
    while (!IsBusy() && !m_arrIdleWaiters.empty()) {
        std::function<void()> fn = std::move(m_arrIdleWaiters.front());
        m_arrIdleWaiters.erase(m_arrIdleWaiters.begin());
        fn();
    }
}

void CJobRunner::WaitForJob()
{
    if (m_pJob)
        m_pJob->wait();
}
