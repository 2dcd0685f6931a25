// Sorting and checking the largest workbook.
#include "support/benchdata.h"

#include "workbook/duplicateindex.h"
#include "workbook/sortorder.h"
#include "workbook/workbook.h"

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

CWorkbook &LargestWorkbook()
{
    static std::unique_ptr<CWorkbook> workbook = MakeWorkbook(kLargestWorkbook);
    return *workbook;
}

// The order of the Sort command by Question ascending, keys computed afresh.
void SortPermutation(benchmark::State &state)
{
    CWorkbook &book = LargestWorkbook();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeSortPermutation(book, 0, true));
}
BENCHMARK(SortPermutation)->Unit(benchmark::kMillisecond)->Iterations(3);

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
        for (const auto &set : book.m_arrQSet) {
            set->ClearSortKeys();
            benchmark::DoNotOptimize(set->GetKanaKey(0));
        }
    }
}
BENCHMARK(SortKeysOfColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
