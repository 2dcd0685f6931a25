#include "workbook/sortorder.h"

#include "text/textmatch.h"
#include "workbook/workbook.h"

#include <QHashFunctions>
#include <QThread>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <numeric>
#include <thread>

namespace {

// Below this many rows the work is too small to be worth a second thread.
constexpr size_t kParallelRows = 16384;

// The full keys of one row, looked up through the row when the packed window of a record
// cannot decide a comparison: its kana and plain keys, made for this sort, and its text.
struct SortKeys
{
    QString kana;
    QString plain;
    QStringView raw;
};

// One row as the sort moves it: one cache line, so that an insertion chain walks memory
// with a fixed stride and most comparisons never leave the record.
struct alignas(64) SortRecord
{
    static constexpr int kWindow = 24;
    static constexpr uint8_t kUnusable = 0xff;

    // The first kWindow code units of the kana key with ASCII letters lowered (as the
    // case-ignoring comparison sees them), zero-padded.
    char16_t window[kWindow];
    uint32_t digits; // bit k: window[k] is an ASCII digit
    uint8_t length;  // code units of the key in the window, or kUnusable
    bool complete;   // the whole kana key is in the window
    uint32_t textId; // equal for rows whose texts are identical, which tie at every level
    uint32_t row;    // the row before the sort, the final tie-break
};
static_assert(sizeof(SortRecord) == 64);

char16_t LowerAsciiUnit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
}

bool IsDigitUnit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

void FillWindow(SortRecord &record, QStringView kana)
{
    std::memset(record.window, 0, sizeof record.window);
    record.digits = 0;
    const qsizetype length = qMin<qsizetype>(kana.size(), SortRecord::kWindow);
    record.complete = kana.size() <= SortRecord::kWindow;
    record.length = uint8_t(length);
    for (qsizetype k = 0; k < length; ++k) {
        const char16_t c = LowerAsciiUnit(kana[k].unicode());
        if (c == 0) {
            // A NUL could not be told from the padding: such keys are always compared in full.
            record.length = SortRecord::kUnusable;
            record.complete = false;
            return;
        }
        record.window[k] = c;
        if (IsDigitUnit(c))
            record.digits |= 1u << k;
    }
}

// What the windows of two records say about their kana keys under the case-ignoring
// NaturalCompare.
enum class WindowOrder { Less, Greater, Equal, Unknown };

WindowOrder OrderOf(bool bLess)
{
    return bLess ? WindowOrder::Less : WindowOrder::Greater;
}

// The value of the run of digits of record's window that starts at from, as NaturalCompare
// computes it, or false when the window cannot tell where the run ends.
bool RunValue(const SortRecord &record, int from, double &value)
{
    int k = from;
    value = 0;
    for (; k < record.length && IsDigitUnit(record.window[k]); ++k)
        value = value * 10 + (record.window[k] - u'0');
    return k < record.length || record.complete;
}

// Up to the first code unit k where the windows differ, both keys hold the same text, so
// NaturalCompare has walked it in step on both sides: a number that ends before k had the
// same digits on both sides. What happens at k:
// - Neither unit is a digit: the step that reaches k compares the two units as characters
//   (spaces are skipped only towards a digit on both sides, and there is none here), and a
//   key that ends at k is the smaller one.
// - Both sides have a run of digits at the start d of the run that k is in (d <= k, the
//   same on both sides): the number step there, possibly after the same spaces, compares
//   the two runs by value. Different values decide; equal ones leave the keys in different
//   places, which the windows cannot follow.
// - Only one side has a digit at k = d: against a key that ends there it is the greater;
//   against a character other than a space it is compared as a character (no number can
//   start on the other side); against a space, what follows that space decides.
WindowOrder CompareWindows(const SortRecord &a, const SortRecord &b)
{
    if (a.length == SortRecord::kUnusable || b.length == SortRecord::kUnusable)
        return WindowOrder::Unknown;
    int k = SortRecord::kWindow;
    for (int w = 0; w < SortRecord::kWindow; w += 4) {
        uint64_t wa;
        uint64_t wb;
        std::memcpy(&wa, a.window + w, 8);
        std::memcpy(&wb, b.window + w, 8);
        if (wa != wb) {
            // Code unit w of the window sits in the low bits on this little-endian layout,
            // so the lowest differing bit marks the first differing unit.
            static_assert(std::endian::native == std::endian::little);
            k = w + std::countr_zero(wa ^ wb) / 16;
            break;
        }
    }
    if (k == SortRecord::kWindow) {
        if (a.complete && b.complete && a.length == b.length)
            return WindowOrder::Equal;
        return WindowOrder::Unknown;
    }
    const bool aDigit = (a.digits >> k) & 1u;
    const bool bDigit = (b.digits >> k) & 1u;
    if (!aDigit && !bDigit) {
        if (k >= a.length)
            return WindowOrder::Less;
        if (k >= b.length)
            return WindowOrder::Greater;
        return OrderOf(a.window[k] < b.window[k]);
    }
    int d = k;
    while (d > 0 && IsDigitUnit(a.window[d - 1]))
        --d;
    if (d < k || (aDigit && bDigit)) {
        double va;
        double vb;
        if (!RunValue(a, d, va) || !RunValue(b, d, vb) || va == vb)
            return WindowOrder::Unknown;
        return OrderOf(va < vb);
    }
    // One digit at k, at the start of its run; the other side has none there.
    const SortRecord &other = aDigit ? b : a;
    if (k >= other.length)
        return OrderOf(!aDigit); // the side that ended is the smaller
    if (other.window[k] == u' ')
        return WindowOrder::Unknown;
    return OrderOf(a.window[k] < b.window[k]);
}

// The order of two rows: kana keys (numbers by value, ASCII case ignored), then plain keys,
// then the raw texts, each reversed for descending order; rows equal at every level keep
// their order whatever the direction. Never 0.
class CRecordOrder
{
public:
    CRecordOrder(const std::vector<SortKeys> &keys, bool bAscending)
        : m_keys(keys), m_bAscending(bAscending)
    {
    }

    // Below 0, 0 or above 0: the texts of two rows by kana key, plain key and raw text,
    // ascending, without the tie-break.
    int CompareTexts(const SortRecord &a, const SortRecord &b) const
    {
        if (a.textId == b.textId)
            return 0;
        int r = 0;
        switch (CompareWindows(a, b)) {
        case WindowOrder::Less:
            return -1;
        case WindowOrder::Greater:
            return 1;
        case WindowOrder::Equal:
            break;
        case WindowOrder::Unknown:
            // Lowering a key's letters first changes nothing for the case-ignoring
            // comparison, so short keys are compared in their windows.
            r = a.complete && b.complete
                    ? NaturalCompare(QStringView(a.window, a.length),
                                     QStringView(b.window, b.length), true)
                    : NaturalCompare(m_keys[a.row].kana, m_keys[b.row].kana, true);
            if (r != 0)
                return r;
            break;
        }
        const SortKeys &ka = m_keys[a.row];
        const SortKeys &kb = m_keys[b.row];
        r = NaturalCompare(ka.plain, kb.plain, false);
        return r != 0 ? r : ka.raw.compare(kb.raw);
    }

    // -1 or 1, never 0: the texts in the sort's direction, then the rows before the sort.
    int Compare(const SortRecord &a, const SortRecord &b) const
    {
        const int r = CompareTexts(a, b);
        if (r != 0)
            return (r > 0) == m_bAscending ? 1 : -1;
        return a.row < b.row ? -1 : 1;
    }

    bool operator()(const SortRecord &a, const SortRecord &b) const { return Compare(a, b) < 0; }

private:
    const std::vector<SortKeys> &m_keys;
    bool m_bAscending;
};

int WorkerCount(size_t count)
{
    if (count < kParallelRows)
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

// Runs job(part) for part 0 .. parts-1, the first on this thread and the others on their own.
// A thread that cannot be started (too many threads, too little memory) leaves its part to
// this thread; a part that throws (out of memory) makes RunParts throw the first such
// exception once every part has ended, as the reader reports its failures.
template <typename Job> void RunParts(int parts, const Job &job)
{
    std::vector<std::exception_ptr> errors(size_t(std::max(parts, 1)));
    const auto run = [&job, &errors](int part) {
        try {
            job(part);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    int started = 1;
    try {
        others.reserve(size_t(std::max(parts - 1, 0)));
        for (; started < parts; ++started)
            others.emplace_back(run, started);
    } catch (const std::exception &) {
        // The parts without a thread run here below.
    }
    run(0);
    for (int part = started; part < parts; ++part)
        run(part);
    for (std::thread &t : others)
        t.join();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Gives each record the index of the first record with the same raw text. The texts are
// shared out among the workers by hash, each with a table of its own.
void AssignTextIds(std::vector<SortRecord> &records, const std::vector<SortKeys> &keys,
                   const std::vector<uint32_t> &hashes, int workers)
{
    const size_t count = records.size();
    size_t slots = 16;
    while (slots < 2 * count / size_t(workers) + 1)
        slots *= 2;
    RunParts(workers, [&](int part) {
        // Each slot holds a record index + 1, 0 for an empty slot.
        std::vector<uint32_t> table(slots, 0);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t hash = hashes[i];
            if (hash % uint32_t(workers) != uint32_t(part))
                continue;
            size_t slot = (hash / uint32_t(workers)) & (slots - 1);
            for (;; slot = (slot + 1) & (slots - 1)) {
                const uint32_t first = table[slot];
                if (first == 0) {
                    table[slot] = uint32_t(i + 1);
                    records[i].textId = uint32_t(i);
                    break;
                }
                if (hashes[first - 1] == hash &&
                    keys[records[first - 1].row].raw == keys[records[i].row].raw) {
                    records[i].textId = first - 1;
                    break;
                }
            }
        }
    });
}

// A space directly before a digit is the one thing that lets NaturalCompare skip spaces on
// one side only, which is what can make it intransitive.
bool HasSpaceBeforeDigit(QStringView key)
{
    for (qsizetype k = key.indexOf(u' '); k >= 0 && k + 1 < key.size();
         k = key.indexOf(u' ', k + 1)) {
        if (IsDigitUnit(key[k + 1].unicode()))
            return true;
    }
    return false;
}

// The records and keys of perm's rows for column nCol, computed on all workers (each row's
// keys are its own, so the rows of different parts never share anything), and whether any
// key of the column holds a space directly before a digit.
bool PrepareRecords(const CWorkbook &workbook, const std::vector<unsigned> &perm, int nCol,
                    int workers, std::vector<SortRecord> &records, std::vector<SortKeys> &keys)
{
    const size_t count = perm.size();
    records.resize(count);
    keys.resize(workbook.GetQSets().size());
    std::vector<char> spaceBeforeDigit(size_t(workers), 0);
    std::vector<uint32_t> hashes(count);
    RunParts(workers, [&](int part) {
        const size_t begin = count * size_t(part) / size_t(workers);
        const size_t end = count * size_t(part + 1) / size_t(workers);
        bool found = false;
        for (size_t i = begin; i < end; ++i) {
            const unsigned row = perm[i];
            const CQSet &set = *workbook.GetQSets()[row];
            SortKeys &rowKeys = keys[row];
            const QString &plain = rowKeys.plain = set.MakePlainKey(nCol);
            const QString &kana = rowKeys.kana = KanaFold(plain);
            rowKeys.raw = set.GetText(nCol);
            if (!found)
                found = HasSpaceBeforeDigit(kana) || HasSpaceBeforeDigit(plain);
            hashes[i] = uint32_t(qHash(set.GetText(nCol)));
            SortRecord &record = records[i];
            FillWindow(record, kana);
            record.row = row;
        }
        spaceBeforeDigit[size_t(part)] = found;
    });

    AssignTextIds(records, keys, hashes, workers);
    return std::find(spaceBeforeDigit.begin(), spaceBeforeDigit.end(), 1) != spaceBeforeDigit.end();
}

// The Shell sort of gaps 1, 4, 13, 40, ... (each gap a third of the one before). The h
// chains of one gap, positions r, r + h, r + 2h, ..., are insertion-sorted independently
// of each other, so the chains are shared out among the workers: each chain sees exactly
// the comparisons it would see alone, and the result is the single-threaded one.
void ShellSortRecords(std::vector<SortRecord> &a, const CRecordOrder &order, int workers)
{
    const long n = long(a.size());
    long h = 1;
    if (n / 9 > 1) {
        h = 4;
        while (h < n / 9)
            h = 3 * h + 1;
    }
    SortRecord *data = a.data();
    auto sortChains = [&](long h, long firstChain, long endChain) {
        for (long r = firstChain; r < endChain; ++r) {
            for (long p = r + h; p < n; p += h) {
                const SortRecord e = data[p];
                long j = p - h;
                while (j >= 0 && order.Compare(data[j], e) > 0) {
                    data[j + h] = data[j];
                    j -= h;
                }
                data[j + h] = e;
            }
        }
    };
    for (; h > 0; h /= 3) {
        const int parts = int(std::min<long>(workers, h));
        if (parts <= 1) {
            sortChains(h, 0, h);
            continue;
        }
        RunParts(parts, [&](int part) { sortChains(h, h * part / parts, h * (part + 1) / parts); });
    }
}

// Merge sort of n records in a, with buffer room for n more: sorted blocks of a few records
// merged pairwise, back and forth between the two. (The library's stable sort takes a buffer
// of its own that ignores the records' alignment.)
void MergeSortRun(SortRecord *a, SortRecord *buffer, size_t n, const CRecordOrder &order)
{
    constexpr size_t kBlock = 16;
    for (size_t begin = 0; begin < n; begin += kBlock) {
        const size_t end = std::min(begin + kBlock, n);
        for (size_t p = begin + 1; p < end; ++p) {
            const SortRecord e = a[p];
            size_t j = p;
            for (; j > begin && order(e, a[j - 1]); --j)
                a[j] = a[j - 1];
            a[j] = e;
        }
    }
    SortRecord *from = a;
    SortRecord *to = buffer;
    for (size_t width = kBlock; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, order);
        }
        std::swap(from, to);
    }
    if (from != a)
        std::copy(from, from + n, a);
}

// Any correct sort of a strict total order gives its one sorted sequence: the records are
// cut into one run per worker, each run merge-sorted on its own thread, and the runs merged
// pairwise. (Merge sorts, because they stay within bounds whatever the comparison does.)
void MergeSortRecords(std::vector<SortRecord> &a, const CRecordOrder &order, int workers)
{
    const size_t count = a.size();
    std::vector<size_t> bounds;
    for (int part = 0; part <= workers; ++part)
        bounds.push_back(count * size_t(part) / size_t(workers));
    std::vector<SortRecord> buffer(count);
    RunParts(workers, [&](int part) {
        const size_t begin = bounds[size_t(part)];
        MergeSortRun(a.data() + begin, buffer.data() + begin, bounds[size_t(part) + 1] - begin,
                     order);
    });
    while (bounds.size() > 2) {
        const int pairs = int(bounds.size() - 1) / 2;
        RunParts(pairs, [&](int pair) {
            const auto first = a.begin() + long(bounds[size_t(2 * pair)]);
            const auto middle = a.begin() + long(bounds[size_t(2 * pair) + 1]);
            const auto last = a.begin() + long(bounds[size_t(2 * pair) + 2]);
            std::merge(first, middle, middle, last, buffer.begin() + long(bounds[size_t(2 * pair)]),
                       order);
        });
        // A run left without a partner is carried over unchanged.
        if ((bounds.size() - 1) % 2 == 1)
            std::copy(a.begin() + long(bounds[bounds.size() - 2]), a.end(),
                      buffer.begin() + long(bounds[bounds.size() - 2]));
        a.swap(buffer);
        std::vector<size_t> merged;
        for (size_t k = 0; k < bounds.size(); k += 2)
            merged.push_back(bounds[k]);
        if (merged.back() != count)
            merged.push_back(count);
        bounds.swap(merged);
    }
}

} // namespace

int CompareQSetsForSort(CQSet &a, int posA, CQSet &b, int posB, int nCol, bool bAscending)
{
    // Two records whose rows index their own two keys.
    std::vector<SortKeys> keys(2);
    keys[0].plain = a.MakePlainKey(nCol);
    keys[0].kana = KanaFold(keys[0].plain);
    keys[0].raw = a.GetText(nCol);
    keys[1].plain = b.MakePlainKey(nCol);
    keys[1].kana = KanaFold(keys[1].plain);
    keys[1].raw = b.GetText(nCol);
    SortRecord ra;
    SortRecord rb;
    FillWindow(ra, keys[0].kana);
    FillWindow(rb, keys[1].kana);
    ra.row = 0;
    rb.row = 1;
    ra.textId = 0;
    rb.textId = keys[0].raw == keys[1].raw ? 0 : 1;
    const int r = CRecordOrder(keys, bAscending).CompareTexts(ra, rb);
    if (r != 0)
        return (r > 0) == bAscending ? 1 : -1;
    return posA < posB ? -1 : 1;
}

SortMethod SortPermutation(const CWorkbook &workbook, std::vector<unsigned> &perm, int nCol,
                           bool bAscending, SortMethod allowed)
{
    const int workers = WorkerCount(perm.size());
    std::vector<SortRecord> records;
    std::vector<SortKeys> keys;
    const bool bSpaceBeforeDigit = PrepareRecords(workbook, perm, nCol, workers, records, keys);
    const CRecordOrder order(keys, bAscending);

    // Without a space directly before a digit in any key of the column, NaturalCompare is
    // a total preorder on the column's keys. Read a key as a sequence of tokens, each a
    // maximal run of ASCII digits (a number, compared by value) or a single other
    // character (compared by its code, letters lowered when case is ignored); no space
    // run then ends at a digit, so NaturalCompare never skips a space and walks both keys
    // token by token: two characters by code, two numbers by value (the same value moves
    // both past their runs), a number against a character by the number's first digit,
    // and a key that ends first is the smaller. No character token is a digit, so every
    // character token lies wholly below "0" or wholly above "9", and every number lies
    // between them: the tokens are totally preordered, so the keys are, lexicographically.
    // The plain keys the same way without lowering; the raw texts and then the row are
    // total orders. The comparison is then a strict total order on the rows, which every
    // correct sort, the Shell sort included, puts into the one same sequence.
    SortMethod method = SortMethod::ShellSort;
    if (!bSpaceBeforeDigit && allowed == SortMethod::MergeSort) {
        method = SortMethod::MergeSort;
        MergeSortRecords(records, order, workers);
    } else {
        ShellSortRecords(records, order, workers);
    }
    // The keys go on the workers that made them, part by part as PrepareRecords shared the
    // rows out: a million strings freed on one thread would take a good part of the sort.
    RunParts(workers, [&](int part) {
        const size_t begin = perm.size() * size_t(part) / size_t(workers);
        const size_t end = perm.size() * size_t(part + 1) / size_t(workers);
        for (size_t i = begin; i < end; ++i) {
            keys[perm[i]].kana = QString();
            keys[perm[i]].plain = QString();
        }
    });
    for (size_t i = 0; i < records.size(); ++i)
        perm[i] = records[i].row;
    return method;
}

std::vector<unsigned> MakeSortPermutation(const CWorkbook &workbook, int nCol, bool bAscending,
                                          SortMethod *pMethod)
{
    std::vector<unsigned> perm(size_t(workbook.GetCount()));
    std::iota(perm.begin(), perm.end(), 0u);
    const SortMethod method =
        SortPermutation(workbook, perm, nCol, bAscending, SortMethod::MergeSort);
    if (pMethod)
        *pMethod = method;
    return perm;
}
