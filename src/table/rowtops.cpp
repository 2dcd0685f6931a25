/*
 * Keeps the row heights as the master data and derives a tree of partial sums from them. Changes
 * to the set or order of rows only mark the tree dirty, and the next GetTop or RowAt rebuilds it
 * in one pass. SetHeight updates a current tree in place. The const queries may therefore write to
 * the tree, so they are not plain reads when several threads share an object.
 */
#include "table/rowtops.h"

#include <bit>

void CRowTops::Assign(std::vector<int> arrHeight)
{
    m_arrHeight = std::move(arrHeight);
    m_bDirty = true;
}

void CRowTops::Clear()
{
    m_arrHeight.clear();
    m_arrTree.clear();
    m_bDirty = false;
}

// Node i sums as many heights as its lowest set bit, i & (~i + 1), ending with row i - 1. Going
// upwards, each node is complete before it is added to its parent. Heights 10, 20, 30, 40 give
// nodes 10, 30, 30, 100.
void CRowTops::Build() const
{
    const size_t n = m_arrHeight.size();
    m_arrTree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_arrTree[i] += m_arrHeight[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_arrTree[parent] += m_arrTree[i];
    }
    m_bDirty = false;
}

void CRowTops::SetHeight(int nRow, int nHeight)
{
    int &height = m_arrHeight[size_t(nRow)];
    const int delta = nHeight - height;
    height = nHeight;
    // A dirty tree may not even have the right size; the next Build picks up the new height.
    if (delta == 0 || m_bDirty)
        return;
    const size_t n = m_arrHeight.size();
    for (size_t i = size_t(nRow) + 1; i <= n; i += i & (~i + 1))
        m_arrTree[i] += delta;
}

void CRowTops::Insert(int nRow, int nHeight)
{
    m_arrHeight.insert(m_arrHeight.begin() + nRow, nHeight);
    m_bDirty = true;
}

void CRowTops::Remove(int nRow)
{
    m_arrHeight.erase(m_arrHeight.begin() + nRow);
    m_bDirty = true;
}

void CRowTops::RemoveMany(const std::vector<bool> &arrRemove)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_arrHeight.size(); ++i) {
        if (i >= arrRemove.size() || !arrRemove[i])
            m_arrHeight[kept++] = m_arrHeight[i];
    }
    m_arrHeight.resize(kept);
    m_bDirty = true;
}

void CRowTops::InsertMany(const std::vector<std::pair<int, int>> &arrInsert)
{
    const size_t total = m_arrHeight.size() + arrInsert.size();
    std::vector<int> arrNew;
    arrNew.reserve(total);
    size_t next = 0;
    size_t old = 0;
    for (size_t i = 0; i < total; ++i) {
        // Heights 10, 20 with the pair (1, 5) become 10, 5, 20. A pair out of order or range would
        // never be taken, and old would run past the end.
        if (next < arrInsert.size() && size_t(arrInsert[next].first) == i)
            arrNew.push_back(arrInsert[next++].second);
        else
            arrNew.push_back(m_arrHeight[old++]);
    }
    Assign(std::move(arrNew));
}

void CRowTops::Permute(const std::vector<unsigned> &arrIndex, bool bGather)
{
    std::vector<int> arrNew(m_arrHeight.size());
    for (size_t i = 0; i < arrIndex.size() && i < arrNew.size(); ++i) {
        if (bGather)
            arrNew[i] = m_arrHeight[arrIndex[i]];
        else
            arrNew[arrIndex[i]] = m_arrHeight[i];
    }
    Assign(std::move(arrNew));
}

int CRowTops::GetTop(int nRow) const
{
    if (m_bDirty)
        Build();
    int sum = 0;
    // Dropping the lowest bit steps to the block before: for nRow 3, nodes 3 and 2 give 30 + 30 =
    // 60.
    for (size_t i = size_t(nRow); i > 0; i -= i & (~i + 1))
        sum += m_arrTree[i];
    return sum;
}

int CRowTops::RowAt(int y) const
{
    if (y < 0)
        return -1;
    if (m_bDirty)
        Build();
    const size_t n = m_arrHeight.size();
    // Descends the tree: pos ends as the number of leading rows whose total is <= y.
    size_t pos = 0;
    int rest = y;
    // With the four heights above and y = 35, node 4 (100) is too much, node 2 (30) is taken
    // leaving 5, and node 3 (30) is too much: row 2. This needs heights that are not negative;
    // rows of height zero are passed over.
    for (size_t step = n ? std::bit_floor(n) : 0; step > 0; step >>= 1) {
        if (pos + step <= n && m_arrTree[pos + step] <= rest) {
            pos += step;
            rest -= m_arrTree[pos];
        }
    }
    return int(pos);
}
