#include "table/cellgrid.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<CCellInfo>, "rows move as plain bytes");
static_assert(sizeof(CCellInfo) == 8, "half a million rows of four cells in 16 MiB");

void CCellGrid::Reset(int nRows, int nCellsPerRow)
{
    m_nCellsPerRow = std::max(nCellsPerRow, 1);
    // A new block, so that a large one goes when a small workbook follows.
    std::vector<CCellInfo>(size_t(std::max(nRows, 0)) * size_t(m_nCellsPerRow)).swap(m_arrCell);
    m_arrMatchList.clear();
    NoteSelectionCleared();
}

void CCellGrid::WidenSelectionToAll()
{
    if (m_nSelFirst <= m_nSelLast) {
        m_nSelFirst = 0;
        m_nSelLast = INT_MAX;
    }
}

void CCellGrid::SetCellsPerRow(int nCellsPerRow)
{
    nCellsPerRow = std::max(nCellsPerRow, 1);
    if (nCellsPerRow == m_nCellsPerRow)
        return;
    const int nRows = GetRowCount();
    const int nKept = std::min(nCellsPerRow, m_nCellsPerRow);
    std::vector<CCellInfo> arrCell(size_t(nRows) * size_t(nCellsPerRow));
    for (int row = 0; row < nRows; ++row)
        std::copy_n(Row(row), nKept, arrCell.data() + size_t(row) * size_t(nCellsPerRow));
    m_arrCell.swap(arrCell);
    m_nCellsPerRow = nCellsPerRow;
}

void CCellGrid::InsertRow(int nIndex)
{
    m_arrCell.insert(m_arrCell.begin() + std::ptrdiff_t(Offset(nIndex)), size_t(m_nCellsPerRow),
                     CCellInfo());
    if (m_nSelFirst >= nIndex && m_nSelFirst != INT_MAX)
        ++m_nSelFirst;
    if (m_nSelLast >= nIndex && m_nSelLast != INT_MAX)
        ++m_nSelLast;
}

void CCellGrid::EraseRow(int nIndex)
{
    const auto first = m_arrCell.begin() + std::ptrdiff_t(Offset(nIndex));
    m_arrCell.erase(first, first + m_nCellsPerRow);
    if (m_nSelFirst > nIndex && m_nSelFirst != INT_MAX)
        --m_nSelFirst;
    if (m_nSelLast >= nIndex && m_nSelLast != INT_MAX)
        --m_nSelLast;
}

void CCellGrid::RemoveRows(const std::vector<bool> &arrRemove)
{
    const int nRows = GetRowCount();
    int kept = 0;
    for (int row = 0; row < nRows; ++row) {
        if (size_t(row) < arrRemove.size() && arrRemove[size_t(row)])
            continue;
        if (kept != row)
            std::memcpy(Row(kept), Row(row), sizeof(CCellInfo) * size_t(m_nCellsPerRow));
        ++kept;
    }
    m_arrCell.resize(Offset(kept));
    WidenSelectionToAll();
}

void CCellGrid::InsertRows(const std::vector<int> &arrIndex)
{
    const int nOld = GetRowCount();
    const int nNew = nOld + int(arrIndex.size());
    for (size_t i = 0; i < arrIndex.size(); ++i) {
        if (arrIndex[i] < 0 || arrIndex[i] >= nNew || (i > 0 && arrIndex[i] <= arrIndex[i - 1]))
            throw std::invalid_argument("CCellGrid::InsertRows: indices out of order or range");
    }
    // From the end backwards in place: every old row moves down by the number of new rows
    // before its place in the result.
    m_arrCell.resize(Offset(nNew));
    WidenSelectionToAll();
    int from = nOld - 1;
    size_t next = arrIndex.size();
    for (int to = nNew - 1; to >= 0; --to) {
        if (next > 0 && arrIndex[next - 1] == to) {
            std::fill_n(Row(to), m_nCellsPerRow, CCellInfo());
            --next;
        } else {
            if (from != to)
                std::memcpy(Row(to), Row(from), sizeof(CCellInfo) * size_t(m_nCellsPerRow));
            --from;
        }
    }
}

void CCellGrid::Permute(const std::vector<unsigned> &arrIndex, bool bGather)
{
    const int nRows = GetRowCount();
    if (arrIndex.size() != size_t(nRows))
        throw std::invalid_argument("CCellGrid::Permute: not one index per row");
    // Rows move in place, so every index is checked first: each row once.
    std::vector<bool> seen(size_t(nRows), false);
    for (const unsigned index : arrIndex) {
        if (index >= unsigned(nRows) || seen[index])
            throw std::invalid_argument("CCellGrid::Permute: not a permutation");
        seen[index] = true;
    }
    // Along each cycle of the permutation, with one row held aside: no second block of
    // all cells, and each row is read and written once.
    const auto copyRow = [this](const CCellInfo *from, CCellInfo *to) {
        std::memcpy(to, from, sizeof(CCellInfo) * size_t(m_nCellsPerRow));
    };
    WidenSelectionToAll();
    std::vector<CCellInfo> held(static_cast<size_t>(m_nCellsPerRow));
    std::vector<bool> &done = seen; // every entry is true; cleared as rows are placed
    for (int start = 0; start < nRows; ++start) {
        if (!done[size_t(start)] || arrIndex[size_t(start)] == unsigned(start))
            continue;
        copyRow(Row(start), held.data());
        for (int at = start;;) {
            done[size_t(at)] = false;
            const int other = int(arrIndex[size_t(at)]);
            if (bGather) {
                // New row at is old row other; the old row start is the one held.
                copyRow(other == start ? held.data() : Row(other), Row(at));
            } else {
                // Old row at (held) goes to other, whose old row is held next.
                std::swap_ranges(held.begin(), held.end(), Row(other));
            }
            if (other == start)
                break;
            at = other;
        }
    }
}

const std::vector<unsigned> *CCellGrid::GetMatches(int nRow, int nCol) const
{
    static const std::vector<unsigned> none;
    const std::uint32_t list = At(nRow, nCol).m_nMatches;
    if (list == 0)
        return nullptr;
    return list == CCellInfo::kNoMatches ? &none : &m_arrMatchList[list - 1];
}

const std::vector<unsigned> &CCellGrid::SetMatches(int nRow, int nCol,
                                                   std::vector<unsigned> matches)
{
    ForgetMatches(nRow, nCol);
    CCellInfo &cell = At(nRow, nCol);
    if (matches.empty()) {
        cell.m_nMatches = CCellInfo::kNoMatches;
        return *GetMatches(nRow, nCol);
    }
    // The lists of forgotten cells stay until all go; should they ever fill every index,
    // all go now (the lists are recomputed as cells are looked at again).
    if (m_arrMatchList.size() >= CCellInfo::kNoMatches - 1)
        ForgetAllMatches();
    m_arrMatchList.push_back(std::move(matches));
    cell.m_nMatches = std::uint32_t(m_arrMatchList.size());
    return m_arrMatchList.back();
}

void CCellGrid::ForgetMatches(int nRow, int nCol)
{
    CCellInfo &cell = At(nRow, nCol);
    if (cell.m_nMatches != 0 && cell.m_nMatches != CCellInfo::kNoMatches)
        std::vector<unsigned>().swap(m_arrMatchList[cell.m_nMatches - 1]);
    cell.m_nMatches = 0;
}

void CCellGrid::ForgetAllMatches()
{
    for (CCellInfo &cell : m_arrCell)
        cell.m_nMatches = 0;
    m_arrMatchList.clear();
}
