// The preview: building the page of the largest workbook, and showing pages in the web
// engine from ShowPage until the page has loaded.
#include "support/benchdata.h"

#include "preview/browserwnd.h"
#include "workbook/workbook.h"

#include <QApplication>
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
        book.m_arrQSet.push_back(std::make_unique<CQSet>(QStringLiteral("Question %1").arg(i + 1),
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

// ShowPage until the page has loaded (its last row is in the document by then). The
// second argument 1 takes short cells.
void BM_ShowPageUntilLoaded(benchmark::State &state)
{
    CBrowserWnd &browser = Browser();
    const QString page = Page(int(state.range(0)), state.range(1) != 0);
    state.counters["page_MB"] = double(page.toUtf8().size()) / (1024 * 1024);
    for (auto _ : state) {
        QEventLoop loop;
        bool ok = false;
        const auto connection =
            QObject::connect(&browser, &CBrowserWnd::pageLoaded, &loop, [&](bool loaded) {
                ok = loaded;
                loop.quit();
            });
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        browser.ShowPage(page, QStringLiteral("Workbook"));
        loop.exec();
        QObject::disconnect(connection);
        if (!ok) {
            state.SkipWithError("the page did not load");
            break;
        }
    }
}
BENCHMARK(BM_ShowPageUntilLoaded)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ShowPageUntilLoaded)
    ->Args({131072, 1})
    ->Args({kLargestWorkbook, 1})
    ->Args({kLargestWorkbook, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
