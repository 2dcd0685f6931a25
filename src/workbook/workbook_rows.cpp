// Removing and inserting many question sets in one pass, so that deleting or restoring a
// large selection of rows costs time proportional to the workbook, not to its square.
#include "workbook/workbook.h"

#include <stdexcept>

void CWorkbook::RemoveQSets(const std::vector<bool> &arrRemove)
{
    if (arrRemove.size() != m_arrQSet.size())
        throw std::invalid_argument("one removal flag per question set is needed");
    // Read before any row moves, because NoteRowsChanged is handed the state from before the
    // change.
    const bool wasModified = IsModified();
    size_t kept = 0;
    // Kept sets slide down in order: flags 0,1,0 move set 2 into slot 1 and leave kept at 2. Until
    // the first removal a pointer is moved onto itself, which unique_ptr allows.
    for (size_t i = 0; i < m_arrQSet.size(); ++i) {
        if (!arrRemove[i])
            m_arrQSet[kept++] = std::move(m_arrQSet[i]);
    }
    if (kept == m_arrQSet.size())
        return;
    m_arrQSet.resize(kept);
    NoteRowsChanged(wasModified);
}

void CWorkbook::InsertQSets(std::vector<std::pair<int, std::unique_ptr<CQSet>>> arrInsert)
{
    if (arrInsert.empty())
        return;
    const size_t total = m_arrQSet.size() + arrInsert.size();
    int previous = -1;
    for (const auto &[index, set] : arrInsert) {
        // Indexes are positions in the finished list, strictly ascending: with three old sets, 1
        // and 4 give old, new, old, old, new. This is checked before anything moves, so a throw
        // leaves the workbook as it was.
        if (index <= previous || size_t(index) >= total || !set)
            throw std::invalid_argument("invalid question set insertion");
        previous = index;
    }
    const bool wasModified = IsModified();
    std::vector<std::unique_ptr<CQSet>> merged;
    merged.reserve(total);
    size_t next = 0;
    size_t old = 0;
    for (size_t i = 0; i < total; ++i) {
        if (next < arrInsert.size() && size_t(arrInsert[next].first) == i)
            merged.push_back(std::move(arrInsert[next++].second));
        else
            merged.push_back(std::move(m_arrQSet[old++]));
    }
    m_arrQSet = std::move(merged);
    NoteRowsChanged(wasModified);
}
