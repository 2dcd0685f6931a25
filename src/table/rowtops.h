// Heights of the table's rows with their running sums, so that the top of a row and the
// row under a given y are found in O(log n) even with half a million rows (a Fenwick tree
// over the heights). Inserting or removing rows rebuilds the sums lazily, on the next query.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class CRowTops
{
public:
    // Replaces all rows by the given heights.
    void Assign(std::vector<int> arrHeight);
    void Clear();

    int GetCount() const { return int(m_arrHeight.size()); }
    int GetHeight(int nRow) const { return m_arrHeight[size_t(nRow)]; }
    void SetHeight(int nRow, int nHeight);
    void Insert(int nRow, int nHeight);
    void Remove(int nRow);
    // Many rows in one pass: removes the rows whose flag is set; inserts (index, height)
    // pairs with strictly ascending indices, each the row's index in the result.
    void RemoveMany(const std::vector<bool> &arrRemove);
    void InsertMany(const std::vector<std::pair<int, int>> &arrInsert);
    // Reorders the heights: new row i takes the height of old row arrIndex[i] (bGather), or
    // new row arrIndex[i] takes the height of old row i.
    void Permute(const std::vector<unsigned> &arrIndex, bool bGather);

    // Sum of the heights of the rows before nRow (0 <= nRow <= count).
    int GetTop(int nRow) const;
    int GetTotal() const { return GetTop(GetCount()); }
    // The row whose span [top, top + height) holds y: -1 for y < 0, the count when y lies at
    // or below the total height.
    int RowAt(int y) const;

private:
    void Build() const;

    std::vector<int> m_arrHeight;
    mutable std::vector<int> m_arrTree; // 1-based Fenwick tree over m_arrHeight
    mutable bool m_bDirty = false;
};
