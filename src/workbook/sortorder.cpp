#include "workbook/sortorder.h"

#include "text/textmatch.h"
#include "workbook/workbook.h"

#include <numeric>

namespace {

// What the comparison reads of one row, kept together so that merging touches one
// contiguous record per row instead of chasing the set, its key pointers and their data.
struct SortEntry
{
    QStringView kana;
    QStringView plain;
    QStringView raw;
    unsigned row;
};

SortEntry EntryOf(CQSet &set, unsigned row, int nCol)
{
    return {set.GetKanaKey(nCol), set.GetPlainKey(nCol), set.GetText(nCol), row};
}

// -1 or 1: kana keys (numbers by value, ASCII case ignored), then plain keys, then the raw
// texts; rows equal at every level keep their order whatever the direction.
int CompareEntries(const SortEntry &a, const SortEntry &b, bool bAscending)
{
    int r = NaturalCompare(a.kana, b.kana, true);
    if (r == 0)
        r = NaturalCompare(a.plain, b.plain, false);
    if (r == 0)
        r = a.raw.compare(b.raw);
    if (r != 0)
        return (r > 0) == bAscending ? 1 : -1;
    return a.row < b.row ? -1 : 1;
}

} // namespace

int CompareQSetsForSort(CQSet &a, int posA, CQSet &b, int posB, int nCol, bool bAscending)
{
    return CompareEntries(EntryOf(a, unsigned(posA), nCol), EntryOf(b, unsigned(posB), nCol),
                          bAscending);
}

void ShellSortPermutation(const CWorkbook &workbook, std::vector<unsigned> &perm, int nCol,
                          bool bAscending)
{
    // The comparison may be intransitive (spaces before numbers are skipped only when both
    // sides have a number there), so only this exact sequence of comparisons gives the
    // order; it runs on contiguous records to keep each comparison cheap.
    const size_t count = perm.size();
    std::vector<SortEntry> a(count);
    for (size_t i = 0; i < count; ++i)
        a[i] = EntryOf(*workbook.m_arrQSet[perm[i]], perm[i], nCol);

    const long n = long(count);
    long h = 1;
    if (n / 9 > 1) {
        h = 4;
        while (h < n / 9)
            h = 3 * h + 1;
    }
    for (; h > 0; h /= 3) {
        for (long p = h; p < n; ++p) {
            const SortEntry e = a[size_t(p)];
            long j = p - h;
            while (j >= 0 && CompareEntries(a[size_t(j)], e, bAscending) > 0) {
                a[size_t(j + h)] = a[size_t(j)];
                j -= h;
            }
            a[size_t(j + h)] = e;
        }
    }
    for (size_t i = 0; i < count; ++i)
        perm[i] = a[i].row;
}

std::vector<unsigned> MakeSortPermutation(const CWorkbook &workbook, int nCol, bool bAscending)
{
    for (const auto &set : workbook.m_arrQSet)
        set->ClearSortKeys();
    std::vector<unsigned> perm(size_t(workbook.GetCount()));
    std::iota(perm.begin(), perm.end(), 0u);
    ShellSortPermutation(workbook, perm, nCol, bAscending);
    return perm;
}
