/*
 * Splits a range of rows or words into contiguous slices, runs one thread for each, and puts the
 * results together on the calling thread. Each slice writes only to storage of its own, so no lock
 * guards the results. The one checker is shared by all slices, so its FindMisspelled and Suggest
 * are called from several threads at once.
 */
#include "spelling/workbookspelling.h"

#include "spelling/spellchecker.h"
#include "workbook/workbook.h"

#include <QThread>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// One slice of work per core, and no more slices than items.
int SliceCount(int nCount)
{
    // An empty range still gives one slice, which keeps the bounds of clamp in order and the
    // division by the slice count valid.
    return std::clamp(QThread::idealThreadCount(), 1, std::max(1, nCount));
}

// Runs work(slice, first, end) over [0, nCount) cut into SliceCount slices, on threads of
// their own (the calling thread takes the last slice); returns when all are done.
void RunOnEveryCore(int nCount, const std::function<void(int, int, int)> &work)
{
    const int nSlices = SliceCount(nCount);
    std::vector<std::thread> threads;
    for (int slice = 0; slice < nSlices; ++slice) {
        // Multiplied in 64 bits, since rows times slices may pass the range of int. Ten items in
        // four slices give [0, 2), [2, 5), [5, 7) and [7, 10), without gap or overlap.
        const int first = int(qint64(nCount) * slice / nSlices);
        const int end = int(qint64(nCount) * (slice + 1) / nSlices);
        if (slice + 1 == nSlices)
            work(slice, first, end);
        else
            threads.emplace_back(work, slice, first, end);
    }
    // The work refers to locals of the caller, so no thread may outlive this call.
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

std::vector<CMisspelling> FindWorkbookMisspellings(const CWorkbook &book, CSpellChecker &checker,
                                                   const std::vector<int> &columns)
{
    const int nRows = book.GetCount();
    std::vector<std::vector<CMisspelling>> found(size_t(SliceCount(nRows)));
    RunOnEveryCore(nRows, [&](int slice, int first, int end) {
        std::vector<CMisspelling> &out = found[size_t(slice)];
        for (int row = first; row < end; ++row) {
            const CQSet &set = book.GetQSet(row);
            for (const int column : columns) {
                for (const CSpellWord &word : checker.FindMisspelled(set.GetText(column)))
                    out.push_back({row, column, word});
            }
        }
    });
    std::vector<CMisspelling> all;
    // Slices hold ascending row ranges, so joining them in slice order gives table order without
    // sorting.
    for (std::vector<CMisspelling> &part : found)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

QHash<QString, QStringList> SuggestForWords(CSpellChecker &checker, const QStringList &words,
                                            int nMax)
{
    QStringList distinct = words;
    distinct.removeDuplicates();
    // Sized beforehand so that threads fill separate elements; the hash, which cannot take inserts
    // from several threads, is filled after they are done.
    std::vector<QStringList> suggestions(size_t(distinct.size()));
    RunOnEveryCore(int(distinct.size()), [&](int, int first, int end) {
        for (int i = first; i < end; ++i)
            suggestions[size_t(i)] = checker.Suggest(distinct[i], nMax);
    });
    QHash<QString, QStringList> result;
    for (int i = 0; i < distinct.size(); ++i)
        result.insert(distinct[i], suggestions[size_t(i)]);
    return result;
}
