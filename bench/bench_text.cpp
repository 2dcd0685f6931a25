// Text primitives on the hot paths of sorting and highlighting large workbooks.
#include "support/benchdata.h"

#include "text/htmlscan.h"
#include "text/textmatch.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Sort keys of many short cells, compared pairwise the way the sort compares them.
void NaturalCompareFoldedKeys(benchmark::State &state)
{
    constexpr int kKeys = 4096;
    QStringList keys;
    for (int i = 0; i < kKeys; ++i)
        keys.append(KanaFold(WidthFold(HtmlToPlainText(MakeCellText(i, 0)))));
    int64_t comparisons = 0;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 1; i < kKeys; ++i)
            sum += NaturalCompare(keys[i - 1], keys[i], true);
        benchmark::DoNotOptimize(sum);
        comparisons += kKeys - 1;
    }
    state.SetItemsProcessed(comparisons);
}
BENCHMARK(NaturalCompareFoldedKeys);

// Building the two sort keys of a cell (plain text, width folding, kana folding).
void BuildSortKeys(benchmark::State &state)
{
    constexpr int kCells = 4096;
    QStringList cells;
    for (int i = 0; i < kCells; ++i)
        cells.append(MakeCellText(i, 0));
    for (auto _ : state) {
        for (const QString &cell : std::as_const(cells))
            benchmark::DoNotOptimize(KanaFold(WidthFold(HtmlToPlainText(cell))));
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BuildSortKeys);

// Every ignore-case match of a word in 1 MB of mixed Japanese and Latin text.
void FindMatchIgnoreCase1MB(benchmark::State &state)
{
    const QString text = MakeMixedText(1 << 20);
    const QString pattern = QStringLiteral("がッこウ");
    int64_t bytes = 0;
    for (auto _ : state) {
        int found = 0;
        for (int p = FindMatch(text, 0, pattern, true, false, true); p >= 0;
             p = FindMatch(text, p + 1, pattern, true, false, true))
            ++found;
        benchmark::DoNotOptimize(found);
        bytes += text.size() * 2;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(FindMatchIgnoreCase1MB)->Unit(benchmark::kMillisecond);

// The same with whole words, where every candidate also tests its neighbours' classes.
void FindMatchWholeWord1MB(benchmark::State &state)
{
    const QString text = MakeMixedText(1 << 20);
    const QString pattern = QStringLiteral("tokyo");
    int64_t bytes = 0;
    for (auto _ : state) {
        int found = 0;
        for (int p = FindMatch(text, 0, pattern, true, true, true); p >= 0;
             p = FindMatch(text, p + 1, pattern, true, true, true))
            ++found;
        benchmark::DoNotOptimize(found);
        bytes += text.size() * 2;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(FindMatchWholeWord1MB)->Unit(benchmark::kMillisecond);

} // namespace
