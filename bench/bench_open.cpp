// Opening the largest workbook the format allows in the editor's main window: from the main
// view's open command (the path a dropped file or `tovarel FILE` takes) until the table and
// the edit pane have painted, so the user sees the workbook and can edit it. Reports the
// process's peak resident memory beside the time.
#include "support/benchdata.h"

#include "app/mainframe.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/mainview.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The main frame holds the preview's web engine, which shares OpenGL contexts with the
// widgets (set before the application object exists) and, as root on a test machine, runs
// without its sandbox. Neither changes the measured work.
const bool g_bEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    return true;
}();

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Notes the first paint of a widget after Reset that happens once fnReady holds (the opened
// workbook is in place), so that a repaint during the open itself does not count.
class CPaintWatch : public QObject
{
public:
    CPaintWatch(QWidget *pWidget, std::function<bool()> fnReady) : m_fnReady(std::move(fnReady))
    {
        pWidget->installEventFilter(this);
    }
    void Reset() { m_bPainted = false; }
    bool Painted() const { return m_bPainted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_fnReady())
            m_bPainted = true;
        return false;
    }

private:
    std::function<bool()> m_fnReady;
    bool m_bPainted = false;
};

// The saved workbook, written by a child process: generating it holds a second copy of every
// set in memory, which would otherwise stand in this process's peak resident memory.
bool WriteLargestWorkbook(const QString &path)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::unique_ptr<CWorkbook> pBook = MakeWorkbook(kLargestWorkbook);
        pBook->SetPath(path);
        CWorkbook::CSaveOptions options;
        options.m_bBackup = false;
        CChangedInfoArray q, a, h, s;
        QString error;
        _exit(pBook->Save(q, a, h, s, error, options) ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void OpenToEditable(benchmark::State &state)
{
    QTemporaryDir dir;
    // The editor's settings (placement, recent files) go to a folder of this run.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QString path = dir.filePath(QStringLiteral("largest.html"));
    if (!WriteLargestWorkbook(path)) {
        state.SkipWithError("cannot write the benchmark workbook");
        return;
    }

    CMainFrame frame;
    if (!frame.Create()) {
        state.SkipWithError("the main frame could not be created");
        return;
    }
    frame.resize(1280, 800);
    frame.show();
    CMainView *view = frame.GetView();
    const auto opened = [view] { return view->GetTable()->GetRowCount() == kLargestWorkbook; };
    CPaintWatch tableWatch(view->GetTable(), opened);
    CPaintWatch editWatch(view->GetEdit()->viewport(), opened);
    QCoreApplication::processEvents();
    state.counters["start_peak_rss_MiB"] = PeakResidentMiB();

    double paintMs = 0; // the part after the open command returned
    double firstPeak = 0;
    for (auto _ : state) {
        // Every open starts from a new untitled workbook that has been drawn.
        state.PauseTiming();
        frame.GetCommands()->Execute(ID_FILE_NEW);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tableWatch.Reset();
        editWatch.Reset();
        state.ResumeTiming();

        view->Document().OpenDroppedFile(path);
        QElapsedTimer waited;
        waited.start();
        while (!(tableWatch.Painted() && editWatch.Painted()) && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        if (!tableWatch.Painted() || !editWatch.Painted()) {
            state.SkipWithError("the table or the edit pane did not paint within 60 s");
            return;
        }
        paintMs += double(waited.nsecsElapsed()) / 1e6;
        if (firstPeak == 0)
            firstPeak = PeakResidentMiB();
    }
    if (view->GetTable()->GetRowCount() != kLargestWorkbook) {
        state.SkipWithError("the workbook did not open completely");
        return;
    }
    state.counters["paint_after_open_ms"] =
        benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
    state.counters["sets"] = view->GetTable()->GetRowCount();
    // After one open, and after all: later opens free the previous workbook meanwhile.
    state.counters["first_open_peak_rss_MiB"] = firstPeak;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(OpenToEditable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
