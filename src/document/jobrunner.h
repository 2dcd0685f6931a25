// Long work (reading and writing files, the recovery journals) as jobs: the work runs on a
// thread of its own while the window keeps painting with the busy cursor and takes no
// input, and the job's end comes back to the window thread as a queued signal. No event
// loop runs nested inside a command, so nothing that arrives meanwhile (a drop, a posted
// command, a close, a signal) can run in the middle of the work. One job at a time.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class CBusyInputBlocker;
class QThread;

class CJobRunner : public QObject
{
    Q_OBJECT

public:
    explicit CJobRunner(QObject *parent = nullptr);
    ~CJobRunner() override;

    // Runs work on another thread; done gets what work returned, on this thread. No job may
    // be running. bWritesWorkbook: the work changes the open workbook, so nothing may paint
    // it meanwhile (busyChanged says so).
    void Start(std::function<bool()> work, std::function<void(bool)> done, bool bWritesWorkbook);
    bool IsBusy() const { return m_pJob != nullptr; }
    // Runs fn once no job runs (at once when none runs now): a close, the end of the
    // session or another editor's request that arrives during a job waits for its end.
    void WhenIdle(std::function<void()> fn);
    // Blocks until the running job (if any) has ended; only for the end of the owner's life.
    void WaitForJob();
    // Ends the running job (if any) before returning, as if it had ended on its own: for a
    // caller that must answer now, such as the session's end. What waited for it
    // (WhenIdle) runs later, from the event loop.
    void FinishJob();
    // While the session ends, jobs run to their end inside Start: nobody waits for a painted
    // window, and no event may run before the work is done.
    void SetInline(bool bInline) { m_bInline = bInline; }
    bool IsInline() const { return m_bInline; }

Q_SIGNALS:
    // A job started (true) or ended (false); the input blocker and the busy cursor are
    // already set or gone.
    void busyChanged(bool bBusy, bool bWritesWorkbook);

private:
    void SetBusyState(bool bBusy, bool bWritesWorkbook);
    void EndJob();
    void RunIdleWaiters();

    QThread *m_pJob = nullptr;        // the running job
    std::function<void()> m_fnEndJob; // joins the running job's thread and delivers its end
    std::unique_ptr<CBusyInputBlocker> m_pInputBlocker;
    std::vector<std::function<void()>> m_arrIdleWaiters;
    bool m_bInline = false;
};
