// The preview: building the page of the largest workbook, showing pages in the web engine
// from ShowPage until the page (or, for a page of many rows, the slice of rows shown first)
// has loaded, and moving to a far row of such a page.
#include "support/benchdata.h"

#include "preview/browserwnd.h"
#include "preview/pageslices.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <map>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

const CWorkbook &Workbook(int nCount)
{
    static std::map<int, std::unique_ptr<CWorkbook>> books;
    auto &book = books[nCount];
    if (!book)
        book = MakeWorkbook(nCount);
    return *book;
}

// The generated workbook (cells of mixed length, a 195 MB page at the largest size), or
// with bShort one short question and answer per set, as a vocabulary workbook has.
QString Page(int nCount, bool bShort)
{
    if (!bShort)
        return Workbook(nCount).MakePreviewPage(QStringLiteral("Workbook"), QStringLiteral("Sans"),
                                                9, 0xD5EAFF, 96);
    CWorkbook book;
    for (int i = 0; i < nCount; ++i) {
        book.AppendReadQSet(std::make_unique<CQSet>(QStringLiteral("Question %1").arg(i + 1),
                                                         QStringLiteral("Answer %1").arg(i + 1),
                                                         QString(), QString()));
    }
    return book.MakePreviewPage(QStringLiteral("Workbook"), QStringLiteral("Sans"), 9, 0xD5EAFF,
                                96);
}

void BM_MakePreviewPage(benchmark::State &state)
{
    const CWorkbook &book = Workbook(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        const QString page = book.MakePreviewPage(QStringLiteral("Workbook"),
                                                  QStringLiteral("Sans"), 9, 0xD5EAFF, 96);
        size = page.size();
        benchmark::DoNotOptimize(page.constData());
    }
    state.counters["page_MB"] = double(size) * 2 / (1024 * 1024);
}
BENCHMARK(BM_MakePreviewPage)->Arg(kLargestWorkbook)->Unit(benchmark::kMillisecond);

// What ShowPage does with the largest page before the engine sees anything: the page as
// UTF-8, its rows found, and the slice around its middle row cut out.
void BM_SliceLargestPage(benchmark::State &state)
{
    const QString page = Page(kLargestWorkbook, state.range(0) != 0);
    qsizetype size = 0;
    for (auto _ : state) {
        CPageSlices slices;
        slices.SetPage(page.toUtf8());
        const QByteArray slice = slices.Text(slices.Around(kLargestWorkbook / 2));
        size = slice.size();
        benchmark::DoNotOptimize(slice.constData());
    }
    state.counters["slice_MB"] = double(size) / (1024 * 1024);
}
BENCHMARK(BM_SliceLargestPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One pane for every run: the engine starts once. It goes before the application does.
std::unique_ptr<QWidget> g_pFrame;
CBrowserWnd *g_pBrowser = nullptr;

CBrowserWnd &Browser()
{
    if (!g_pBrowser) {
        g_pFrame = std::make_unique<QWidget>();
        g_pFrame->resize(1024, 768);
        g_pBrowser = new CBrowserWnd;
        if (!g_pBrowser->CreateWnd(g_pFrame.get()))
            qFatal("the web engine cannot start");
        g_pBrowser->setGeometry(0, 0, 1024, 768);
        g_pFrame->show();
        g_pBrowser->show();
    }
    return *g_pBrowser;
}

// Runs action and waits until the pane reports the page it loads; false when it failed.
// The milliseconds it took go to pElapsed.
bool UntilLoaded(CBrowserWnd &browser, const std::function<void()> &action, qint64 *pElapsed)
{
    QEventLoop loop;
    bool ok = false;
    const auto connection =
        QObject::connect(&browser, &CBrowserWnd::pageLoaded, &loop, [&](bool loaded) {
            ok = loaded;
            loop.quit();
        });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    action();
    loop.exec();
    *pElapsed = timer.elapsed();
    QObject::disconnect(connection);
    return ok;
}

// ShowPage until the page has loaded: the whole page (its last row is in the document by
// then), or the first slice of a page of many rows. The second argument 1 takes short
// cells; the third 1 asks for the middle row's anchor as the HTML view does.
void BM_ShowPageUntilLoaded(benchmark::State &state)
{
    CBrowserWnd &browser = Browser();
    const int nRows = int(state.range(0));
    const QString page = Page(nRows, state.range(1) != 0);
    const QString anchor = state.range(2) ? QStringLiteral("L%1").arg(nRows / 2) : QString();
    state.counters["page_MB"] = double(page.toUtf8().size()) / (1024 * 1024);
    for (auto _ : state) {
        qint64 elapsed = 0;
        if (!UntilLoaded(
                browser, [&] { browser.ShowPage(page, QStringLiteral("Workbook"), anchor); },
                &elapsed)) {
            state.counters["failed_after_ms"] = double(elapsed);
            state.SkipWithError("the page did not load");
            break;
        }
    }
    const auto shown = browser.GetShownRows();
    state.counters["rows_shown"] = shown ? shown->m_nLast - shown->m_nFirst : nRows;
}
BENCHMARK(BM_ShowPageUntilLoaded)
    ->Args({2500, 1, 0})
    ->Args({5000, 1, 0})
    ->Args({5000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ShowPageUntilLoaded)
    ->Args({131072, 1, 0})
    ->Args({kLargestWorkbook, 1, 0})
    ->Args({kLargestWorkbook, 1, 1})
    ->Args({kLargestWorkbook, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// On the largest page shown in slices: ScrollToAnchor of a row far from the shown ones,
// until its slice has loaded.
void BM_ScrollToFarRowUntilLoaded(benchmark::State &state)
{
    CBrowserWnd &browser = Browser();
    const QString page = Page(kLargestWorkbook, true);
    qint64 elapsed = 0;
    if (!UntilLoaded(
            browser,
            [&] { browser.ShowPage(page, QStringLiteral("Workbook"), QStringLiteral("L1")); },
            &elapsed)) {
        state.SkipWithError("the page did not load");
        return;
    }
    bool far = true;
    for (auto _ : state) {
        const QString anchor = far ? QStringLiteral("L400000") : QStringLiteral("L100");
        far = !far;
        if (!UntilLoaded(
                browser, [&] { browser.ScrollToAnchor(anchor); }, &elapsed)) {
            state.SkipWithError("the slice did not load");
            break;
        }
    }
}
BENCHMARK(BM_ScrollToFarRowUntilLoaded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Benchmark machines may run as root, where the engine needs its sandbox off; only this
    // measuring program does that, never the editor.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pFrame.reset();
    return 0;
}
