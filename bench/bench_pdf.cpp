// `tovarel-cli pdf` on a workbook of 10000 sets, as a user runs it: the whole command (start,
// reading, laying out and printing every slice in the web engine, joining and numbering the
// pages), reported as pages written per second.
#include "support/benchdata.h"

#include "workbook/workbook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

void PdfOfTenThousandSets(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("sets.html"));
    const QString pdf = dir.filePath(QStringLiteral("sets.pdf"));
    {
        const std::unique_ptr<CWorkbook> workbook = MakeWorkbook(10000);
        workbook->SetPath(book);
        CChangedInfoArray changed[kColumnCount];
        QString error;
        if (!workbook->Save(changed[0], changed[1], changed[2], changed[3], error,
                            CWorkbook::CSaveOptions())) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As root (a test machine) the engine runs only without its sandbox.
    if (geteuid() == 0 && !env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    int pages = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TOVAREL_CLI_PATH),
                      {QStringLiteral("pdf"), book, pdf, QStringLiteral("--page-size"),
                       QStringLiteral("A4")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError(process.readAllStandardError().constData());
            return;
        }
        state.PauseTiming();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        pages += QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                     .match(QString::fromUtf8(info.readAllStandardOutput()))
                     .captured(1)
                     .toInt();
        state.ResumeTiming();
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
    state.counters["pages_per_second"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}
BENCHMARK(PdfOfTenThousandSets)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace
