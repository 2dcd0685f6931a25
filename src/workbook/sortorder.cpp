#include "workbook/sortorder.h"

#include "text/textmatch.h"
#include "workbook/workbook.h"

#include <QHash>

#include <cstdint>
#include <numeric>

namespace {

// The first eight code units of a kana key as the case-ignoring NaturalCompare sees them,
// packed into two numbers so that comparing them orders like comparing the characters (a
// key shorter than eight is padded with zeros, which order first as an ended key does).
// Valid only when the window holds no ASCII digit and no U+0000: a number needs digits on
// both sides, so up to the first difference of two valid windows every position compares
// as a plain character (spaces skipped before a number would have to run past the window
// on both sides, which makes the windows equal). Two valid, different prefixes decide the
// first level without reading the keys.
struct KanaPrefix
{
    uint64_t high = 0;
    uint64_t low = 0;
    bool valid = false;

    KanaPrefix() = default;
    explicit KanaPrefix(QStringView kana)
    {
        const qsizetype length = qMin<qsizetype>(kana.size(), 8);
        for (qsizetype k = 0; k < 8; ++k) {
            char16_t c = 0;
            if (k < length) {
                c = kana[k].unicode();
                if (c == 0 || (c >= u'0' && c <= u'9'))
                    return;
                if (c >= u'A' && c <= u'Z')
                    c += 0x20;
            }
            uint64_t &half = k < 4 ? high : low;
            half = (half << 16) | c;
        }
        valid = true;
    }

    // -1 or 1 when both are valid and differ, 0 when the keys must decide.
    int Compare(const KanaPrefix &other) const
    {
        if (!valid || !other.valid || (high == other.high && low == other.low))
            return 0;
        if (high != other.high)
            return high < other.high ? -1 : 1;
        return low < other.low ? -1 : 1;
    }
};

// What the comparison reads of one row, kept together so that sorting touches one
// contiguous record per row instead of chasing the set, its key pointers and their data.
struct SortEntry
{
    KanaPrefix kanaPrefix;
    QStringView kana;
    QStringView plain;
    QStringView raw;
    unsigned textId; // equal for rows whose texts are identical, which tie at every level
    unsigned row;
};

// An entry whose text id is its row: the caller gives identical texts one id if it wants.
SortEntry EntryOf(CQSet &set, unsigned row, int nCol)
{
    const QString &kana = set.GetKanaKey(nCol);
    return {KanaPrefix(kana), kana, set.GetPlainKey(nCol), set.GetText(nCol), row, row};
}

// -1 or 1: kana keys (numbers by value, ASCII case ignored), then plain keys, then the raw
// texts; rows equal at every level keep their order whatever the direction.
int CompareEntries(const SortEntry &a, const SortEntry &b, bool bAscending)
{
    if (a.textId == b.textId)
        return a.row < b.row ? -1 : 1;
    int r = a.kanaPrefix.Compare(b.kanaPrefix);
    if (r == 0)
        r = NaturalCompare(a.kana, b.kana, true);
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
    QHash<QStringView, unsigned> textIds;
    textIds.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        a[i] = EntryOf(*workbook.m_arrQSet[perm[i]], perm[i], nCol);
        auto known = textIds.constFind(a[i].raw);
        if (known == textIds.constEnd())
            known = textIds.insert(a[i].raw, unsigned(textIds.size()));
        a[i].textId = known.value();
    }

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
