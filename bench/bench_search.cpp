// Sorting, searching and checking the largest workbook, without a window and in the table.
#include "support/benchdata.h"

#include "table/tablectrl.h"
#include "workbook/duplicateindex.h"
#include "workbook/sortorder.h"
#include "workbook/workbook.h"

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

// The order of the Sort command ascending, keys computed afresh: by Question, whose texts
// end in " <number>" (only the Shell sort is exact), and by Answer, words without numbers
// (a strict total order, merge-sorted). The counter says which method ran.
void SortPermutationOf(benchmark::State &state, int nCol)
{
    CWorkbook &book = LargestWorkbook();
    SortMethod method = SortMethod::ShellSort;
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeSortPermutation(book, nCol, true, &method));
    state.counters["merge"] = method == SortMethod::MergeSort ? 1 : 0;
}

void SortPermutation(benchmark::State &state)
{
    SortPermutationOf(state, 0);
}
BENCHMARK(SortPermutation)->Unit(benchmark::kMillisecond)->Iterations(3);

void SortPermutationWords(benchmark::State &state)
{
    SortPermutationOf(state, 1);
}
BENCHMARK(SortPermutationWords)->Unit(benchmark::kMillisecond)->Iterations(3);

// Grouping a whole column by its folded texts, as one duplicate check does.
void DuplicateIndexOfColumn(benchmark::State &state)
{
    CWorkbook &book = LargestWorkbook();
    for (auto _ : state)
        benchmark::DoNotOptimize(CDuplicateIndex(book, 0).HasDuplicate(0));
}
BENCHMARK(DuplicateIndexOfColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {
// Computing both sort keys of every Question, the first step of each sort.
void SortKeysOfColumn(benchmark::State &state)
{
    CWorkbook &book = LargestWorkbook();
    for (auto _ : state) {
        for (const auto &set : book.GetQSets())
            benchmark::DoNotOptimize(set->MakeKanaKey(0));
    }
}
BENCHMARK(SortKeysOfColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

// The table's own operations on the largest workbook, as the commands run them.
namespace {

// A table of its own over its own workbook (these benchmarks change it), set up as the
// main view does. The Supplement column holds a different text in every row, so that the
// duplicate check walks the whole column without finding anything, and each of them
// begins with "#" and the row number, a text present once in every row.
CTableCtrl &LargestTable()
{
    static std::unique_ptr<CWorkbook> workbook = [] {
        auto book = MakeWorkbook(kLargestWorkbook);
        for (int row = 0; row < book->GetCount(); ++row)
            book->GetQSet(row).SetText(3,
                                       u'#' + QString::number(row) + u' ' + MakeCellText(row, 3));
        return book;
    }();
    static std::unique_ptr<CTableCtrl> table = [] {
        auto t = std::make_unique<CTableCtrl>(workbook.get());
        t->resize(1600, 700);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        t->SetFont(font, false);
        for (int id = 5100; id <= 5103; ++id)
            t->AddColumn(id, 200);
        t->LoadRows(0, 0, false);
        return t;
    }();
    return *table;
}

void SetSearch(CTableCtrl &table, const QString &text)
{
    table.ClearFind();
    table.m_strFind = text;
    table.m_nFindColumns = -1;
    table.m_bIgnoreCase = true;
    table.m_bWholeWord = false;
}

// The Sort command by Question ascending on the workbook's own order (each sort is undone
// outside the measurement, so every run sorts the same unsorted rows).
void Sort(benchmark::State &state)
{
    CTableCtrl &table = LargestTable();
    for (auto _ : state) {
        table.Sort(0, true);
        state.PauseTiming();
        table.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(Sort)->Unit(benchmark::kMillisecond)->Iterations(3);

// Find Next from the first row to the only match, in the last row: every cell on the way
// gets its match list computed.
void FindNextToEnd(benchmark::State &state)
{
    CTableCtrl &table = LargestTable();
    const int last = table.GetRowCount() - 1;
    bool bHeight = false;
    table.SetCellText(last, 1, QStringLiteral("needle qzxjv here"), true, bHeight);
    bool bFound = false;
    for (auto _ : state) {
        state.PauseTiming();
        SetSearch(table, QStringLiteral("QZXJV"));
        table.MoveToCell(0, 0);
        state.ResumeTiming();
        bFound = table.FindNext(true);
    }
    if (!bFound || table.m_nCurRow != last)
        state.SkipWithError("the match in the last row was not found");
    table.ClearFind();
}
BENCHMARK(FindNextToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// Replace All, searching every column, of a text present once in every row ("#"), or of
// one present several times in most cells (the space between words), as one undo step;
// undone outside the measurement.
void ReplaceAllOf(benchmark::State &state, const QString &find, const QString &replace)
{
    CTableCtrl &table = LargestTable();
    bool bReplaced = false;
    for (auto _ : state) {
        state.PauseTiming();
        SetSearch(table, find);
        state.ResumeTiming();
        bReplaced = table.Replace(replace, true);
        state.PauseTiming();
        state.counters["cells"] = double(table.GetOpe(table.m_nOpeIndex).m_pData
                                             ? std::get<CTableCtrl::COpe::CModCellArray>(
                                                   *table.GetOpe(table.m_nOpeIndex).m_pData)
                                                   .m_arr.size()
                                             : 0);
        table.Undo();
        state.ResumeTiming();
    }
    if (!bReplaced)
        state.SkipWithError("nothing was replaced");
    table.ClearFind();
}

void ReplaceAll(benchmark::State &state)
{
    ReplaceAllOf(state, QStringLiteral("#"), QStringLiteral("No."));
}
BENCHMARK(ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReplaceAllSpaces(benchmark::State &state)
{
    ReplaceAllOf(state, QStringLiteral(" "), QStringLiteral("_"));
}
BENCHMARK(ReplaceAllSpaces)->Unit(benchmark::kMillisecond)->Iterations(3);

// Check Duplicate Items over the Supplement column, which has none: the whole column is
// examined.
void DuplicateCheck(benchmark::State &state)
{
    CTableCtrl &table = LargestTable();
    bool bFound = true;
    for (auto _ : state) {
        state.PauseTiming();
        table.MoveToCell(0, 3);
        state.ResumeTiming();
        QString text;
        bFound = table.FindDuplicateCell(3, true, text);
    }
    if (bFound)
        state.SkipWithError("a duplicate was found in a column without duplicates");
}
BENCHMARK(DuplicateCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
