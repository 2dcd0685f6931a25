// Reading and writing the largest workbook the format allows, against the floor of just
// reading its bytes and decoding them.
#include "support/benchdata.h"

#include "workbook/workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

CWorkbook::CSaveOptions BenchOptions()
{
    CWorkbook::CSaveOptions options; // description, "<br>", no byte order mark
    options.m_bBackup = false;
    return options;
}

// The generated workbook, saved once for the reading benchmarks.
struct CBenchFile
{
    CBenchFile()
    {
        m_pBook = MakeWorkbook(kLargestWorkbook);
        m_pBook->m_strPath = m_dir.path() + QStringLiteral("/large.html");
        CChangedInfoArray q, a, h, s;
        QString error;
        if (!m_pBook->Save(q, a, h, s, error, BenchOptions()))
            qFatal("cannot write the benchmark workbook: %s", qPrintable(error));
        m_nBytes = QFile(m_pBook->m_strPath).size();
    }
    QTemporaryDir m_dir;
    std::unique_ptr<CWorkbook> m_pBook;
    qint64 m_nBytes = 0;
};

CBenchFile &BenchFile()
{
    static CBenchFile file;
    return file;
}

void Load(benchmark::State &state)
{
    CBenchFile &file = BenchFile();
    CWorkbook book;
    book.m_strPath = file.m_pBook->m_strPath;
    for (auto _ : state) {
        QString error;
        if (!book.Load(error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(book.GetCount());
    }
    if (book.GetCount() != kLargestWorkbook)
        state.SkipWithError("the workbook did not read back completely");
    state.SetBytesProcessed(state.iterations() * file.m_nBytes);
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Save(benchmark::State &state)
{
    CBenchFile &file = BenchFile();
    CWorkbook &book = *file.m_pBook;
    book.m_strPath = file.m_dir.path() + QStringLiteral("/saved.html");
    for (auto _ : state) {
        CChangedInfoArray q, a, h, s;
        QString error;
        if (!book.Save(q, a, h, s, error, BenchOptions()))
            state.SkipWithError(qPrintable(error));
    }
    book.m_strPath = file.m_dir.path() + QStringLiteral("/large.html");
    state.SetBytesProcessed(state.iterations() * file.m_nBytes);
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

// What any reader has to do at least: read the bytes and decode them from UTF-8.
void ReadDecodeFloor(benchmark::State &state)
{
    CBenchFile &file = BenchFile();
    for (auto _ : state) {
        QFile in(file.m_pBook->m_strPath);
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the benchmark workbook");
        const QString text = QString::fromUtf8(in.readAll());
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * file.m_nBytes);
}
BENCHMARK(ReadDecodeFloor)->Unit(benchmark::kMillisecond);

} // namespace
