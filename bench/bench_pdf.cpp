// A handout of 20000 sets as a PDF, made the ways a user makes one: `tovarel-cli pdf` (start,
// reading, laying out and printing every slice in the web engine, joining and numbering the
// pages), and, beside it in the same run, LibreOffice's CSV to PDF of the same sets (a
// spreadsheet's printout; skipped when soffice is not installed). Both report pages per
// second.
#include "support/benchdata.h"

#include "workbook/exchange.h"
#include "workbook/workbook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int kSets = 20000;

// The workbook as an HTML file and as CSV, written once for every benchmark of the run.
struct CHandoutFiles
{
    QTemporaryDir dir;
    QString book = dir.filePath(QStringLiteral("sets.html"));
    QString csv = dir.filePath(QStringLiteral("sets.csv"));
    QString error;

    CHandoutFiles()
    {
        const std::unique_ptr<CWorkbook> workbook = MakeWorkbook(kSets);
        workbook->SetPath(book);
        CChangedInfoArray changed[kColumnCount];
        if (!workbook->Save(changed[0], changed[1], changed[2], changed[3], error,
                            CWorkbook::CSaveOptions()))
            return;
        CExportRequest request;
        request.m_strOutPath = csv;
        request.m_arrColumn = {0, 1, 2, 3};
        request.m_bKeepEmpty = true;
        const CExportResult result = ExportDelimited(*workbook, request);
        if (result.m_error != CExportResult::NoError)
            error = QStringLiteral("the CSV could not be written: ") + result.m_strError;
    }
};

CHandoutFiles &Files()
{
    static CHandoutFiles files;
    return files;
}

int PdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(QString::fromUtf8(info.readAllStandardOutput()))
        .captured(1)
        .toInt();
}

// Runs program with args once per iteration and counts the pages of pdf.
void RunToPdf(benchmark::State &state, const QString &program, const QStringList &args,
              const QString &pdf, const QProcessEnvironment &env)
{
    int pages = 0;
    for (auto _ : state) {
        QFile::remove(pdf);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForFinished(-1) || process.exitCode() != 0 || !QFile::exists(pdf)) {
            state.SkipWithError((program + QStringLiteral(": ") +
                                 QString::fromLocal8Bit(process.readAllStandardError()))
                                    .toStdString()
                                    .c_str());
            return;
        }
        state.PauseTiming();
        pages += PdfPages(pdf);
        state.ResumeTiming();
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
    state.counters["pages_per_second"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

void CliPdfOf20000Sets(benchmark::State &state)
{
    CHandoutFiles &files = Files();
    if (!files.error.isEmpty()) {
        state.SkipWithError(files.error.toStdString().c_str());
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As root (a test machine) the engine runs only without its sandbox.
    if (geteuid() == 0 && !env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    const QString pdf = files.dir.filePath(QStringLiteral("handout.pdf"));
    RunToPdf(state, QStringLiteral(TOVAREL_CLI_PATH),
             {QStringLiteral("pdf"), files.book, pdf, QStringLiteral("--page-size"),
              QStringLiteral("A4")},
             pdf, env);
}
BENCHMARK(CliPdfOf20000Sets)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

void LibreOfficeCsvPdfOf20000Sets(benchmark::State &state)
{
    CHandoutFiles &files = Files();
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    if (!files.error.isEmpty()) {
        state.SkipWithError(files.error.toStdString().c_str());
        return;
    }
    // A profile of its own, so that a running LibreOffice of the user is not asked instead;
    // its PDF is named after the CSV.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString profile =
        QUrl::fromLocalFile(files.dir.filePath(QStringLiteral("lo"))).toString();
    RunToPdf(state, soffice,
             {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
              QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
              QStringLiteral("pdf"), QStringLiteral("--outdir"), files.dir.path(), files.csv},
             files.dir.filePath(QStringLiteral("sets.pdf")), env);
}
BENCHMARK(LibreOfficeCsvPdfOf20000Sets)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace
