// The table's view data of every cell (text height, selection, find matches) in one block,
// row after row. Half a million rows cost no allocation each, and inserting, removing or
// reordering rows moves plain bytes. Find match lists, which few cells hold, live in a list
// of their own that the cells index.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

struct CCellInfo
{
    int m_nHeight = 0; // pixels the text needs, margins included
    bool m_bSelected : 1 = false;
    // The cell's find matches: not computed (0), computed without a match (kNoMatches), or
    // the grid's match list m_nMatches - 1. Kept by CCellGrid only.
    std::uint32_t m_nMatches : 31 = 0;

    static constexpr std::uint32_t kNoMatches = (1u << 31) - 1;
};

class CCellGrid
{
public:
    int GetRowCount() const { return int(m_arrCell.size() / std::size_t(m_nCellsPerRow)); }
    int GetCellsPerRow() const { return m_nCellsPerRow; }
    CCellInfo *Row(int nRow) { return m_arrCell.data() + Offset(nRow); }
    const CCellInfo *Row(int nRow) const { return m_arrCell.data() + Offset(nRow); }
    CCellInfo &At(int nRow, int nCol) { return Row(nRow)[nCol]; }
    const CCellInfo &At(int nRow, int nCol) const { return Row(nRow)[nCol]; }

    // nRows blank rows of nCellsPerRow cells (at least one), and no match lists.
    void Reset(int nRows, int nCellsPerRow);
    // Rows of another width; the cells of the columns both widths share stay.
    void SetCellsPerRow(int nCellsPerRow);
    void InsertRow(int nIndex);
    void EraseRow(int nIndex);
    // Removes the rows whose flag is set (arrRemove as long as the rows).
    void RemoveRows(const std::vector<bool> &arrRemove);
    // Blank rows at strictly ascending indices, each the row's index in the result.
    void InsertRows(const std::vector<int> &arrIndex);
    // bGather: new row i = old row arrIndex[i]; otherwise new row arrIndex[i] = old row i.
    void Permute(const std::vector<unsigned> &arrIndex, bool bGather);

    // Selection. Every selected cell lies in the rows SelectionFirstRow to SelectionLastRow
    // (none when first > last); the range may be wider than the selection, never narrower,
    // so clearing or listing the selection reads only those rows, not half a million.
    void SetSelected(int nRow, int nCol, bool bSelected)
    {
        At(nRow, nCol).m_bSelected = bSelected;
        if (bSelected) {
            m_nSelFirst = std::min(m_nSelFirst, nRow);
            m_nSelLast = std::max(m_nSelLast, nRow);
        }
    }
    int SelectionFirstRow() const { return std::max(m_nSelFirst, 0); }
    int SelectionLastRow() const { return std::min(m_nSelLast, GetRowCount() - 1); }
    // The caller has just unselected every cell of the range.
    void NoteSelectionCleared() { m_nSelFirst = INT_MAX, m_nSelLast = -1; }

    // The cell's find matches as (start, end) pairs; null until set.
    const std::vector<unsigned> *GetMatches(int nRow, int nCol) const;
    const std::vector<unsigned> &SetMatches(int nRow, int nCol, std::vector<unsigned> matches);
    void ForgetMatches(int nRow, int nCol);
    void ForgetAllMatches();

private:
    std::size_t Offset(int nRow) const { return std::size_t(nRow) * std::size_t(m_nCellsPerRow); }

    // Rows that moved by other than one row at once: the selection may lie anywhere.
    void WidenSelectionToAll();

    std::vector<CCellInfo> m_arrCell;
    int m_nCellsPerRow = 1;
    int m_nSelFirst = INT_MAX;
    int m_nSelLast = -1;
    // Lists of cells with matches; a list whose cell forgot it stays, emptied, until all go.
    std::vector<std::vector<unsigned>> m_arrMatchList;
};
