// Reading and writing the largest workbook the format allows, against the floor of just
// reading its bytes and decoding them; and its export to and import from TSV (as
// tovarel-cli export and import do), to compare with Save and Load.
#include "support/benchdata.h"

#include "workbook/atomicfile.h"
#include "workbook/delimitedsets.h"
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
        m_pBook->SetPath(m_dir.path() + QStringLiteral("/large.html"));
        CChangedInfoArray q, a, h, s;
        QString error;
        if (!m_pBook->Save(q, a, h, s, error, BenchOptions()))
            qFatal("cannot write the benchmark workbook: %s", qPrintable(error));
        m_nBytes = QFile(m_pBook->GetPath()).size();
        m_strTsvPath = m_dir.path() + QStringLiteral("/large.tsv");
        WriteFileAtomically(m_strTsvPath, MakeDelimitedSets(*m_pBook, TsvOptions()));
        m_nTsvBytes = QFile(m_strTsvPath).size();
    }
    // The flash-card form, so that the bookmarks travel too.
    static CSetExportOptions TsvOptions()
    {
        CSetExportOptions options;
        options.m_bFlashcards = true;
        return options;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<CWorkbook> m_pBook;
    qint64 m_nBytes = 0;
    QString m_strTsvPath;
    qint64 m_nTsvBytes = 0;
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
    book.SetPath(file.m_pBook->GetPath());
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
    book.SetPath(file.m_dir.path() + QStringLiteral("/saved.html"));
    for (auto _ : state) {
        CChangedInfoArray q, a, h, s;
        QString error;
        if (!book.Save(q, a, h, s, error, BenchOptions()))
            state.SkipWithError(qPrintable(error));
    }
    book.SetPath(file.m_dir.path() + QStringLiteral("/large.html"));
    state.SetBytesProcessed(state.iterations() * file.m_nBytes);
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

// Before a zip save the window asks which linked files lie outside the workbook's folders;
// on the largest workbook, whose cells hold tags but link to nothing, that must cost about
// as much as the check for local links that decides the zip question.
void ListOutsideLinkedFiles(benchmark::State &state)
{
    const CWorkbook &book = *BenchFile().m_pBook;
    for (auto _ : state) {
        if (!book.ListOutsideLinkedFiles().isEmpty())
            state.SkipWithError("the generated workbook links to files");
    }
}
BENCHMARK(ListOutsideLinkedFiles)->Unit(benchmark::kMillisecond);

void HasLocalLinks(benchmark::State &state)
{
    const CWorkbook &book = *BenchFile().m_pBook;
    for (auto _ : state) {
        if (book.HasLocalLinks())
            state.SkipWithError("the generated workbook links to files");
    }
}
BENCHMARK(HasLocalLinks)->Unit(benchmark::kMillisecond);

// What any reader has to do at least: read the bytes and decode them from UTF-8.
void ReadDecodeFloor(benchmark::State &state)
{
    CBenchFile &file = BenchFile();
    for (auto _ : state) {
        QFile in(file.m_pBook->GetPath());
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the benchmark workbook");
        const QString text = QString::fromUtf8(in.readAll());
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * file.m_nBytes);
}
BENCHMARK(ReadDecodeFloor)->Unit(benchmark::kMillisecond);

// The file written as export writes it: the rows built, then replaced atomically like Save.
void ExportTsv(benchmark::State &state)
{
    CBenchFile &file = BenchFile();
    const QString path = file.m_dir.path() + QStringLiteral("/exported.tsv");
    for (auto _ : state) {
        try {
            WriteFileAtomically(path, MakeDelimitedSets(*file.m_pBook, CBenchFile::TsvOptions()));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
        }
    }
    state.SetBytesProcessed(state.iterations() * file.m_nTsvBytes);
}
BENCHMARK(ExportTsv)->Unit(benchmark::kMillisecond);

// The file read into question sets as import reads it, to compare with Load.
void ImportTsv(benchmark::State &state)
{
    CBenchFile &file = BenchFile();
    const std::vector<int> columns = {0, 1, 2, 3};
    size_t count = 0;
    for (auto _ : state) {
        QFile in(file.m_strTsvPath);
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the exported workbook");
        const CSetImport read = ReadDelimitedSets(in.readAll(), u'\t', columns);
        if (read.m_error != CSetImport::NoError)
            state.SkipWithError("the exported workbook did not read back");
        count = read.m_arrQSet.size();
        benchmark::DoNotOptimize(count);
    }
    if (count != size_t(kLargestWorkbook))
        state.SkipWithError("the exported workbook did not read back completely");
    state.SetBytesProcessed(state.iterations() * file.m_nTsvBytes);
}
BENCHMARK(ImportTsv)->Unit(benchmark::kMillisecond);

} // namespace
