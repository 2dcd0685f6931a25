// Which cells of one column hold a text that occurs again in that column, compared ignoring
// case, width and kana type. Built once per check by grouping the folded texts, so that a
// check of the whole column costs one pass instead of comparing every pair of rows.
#pragma once

#include <vector>

class CWorkbook;

class CDuplicateIndex
{
public:
    CDuplicateIndex(const CWorkbook &workbook, int nCol);

    // True when the cell of row nRow is not empty and another row has an equal text.
    bool HasDuplicate(int nRow) const;
    int GetRowCount() const { return int(m_arrGroup.size()); }

private:
    std::vector<int> m_arrGroup; // per row: its group, -1 for an empty cell
    std::vector<int> m_arrGroupSize;
};
