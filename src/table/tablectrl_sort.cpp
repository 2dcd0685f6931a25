// Sorting all rows by one column as one undo step. The order itself lives with the workbook
// (sortorder.h), so that tovarel-cli sorts exactly as the editor does.
#include "table/tablectrl.h"

#include "workbook/sortorder.h"
#include "workbook/workbook.h"

int CTableCtrl::CompareRows(int iA, int iB, int nCol, bool bAscending) const
{
    // Positions are the rows before the sort: the workbook is not reordered while the
    // permutation is being sorted.
    return CompareQSetsForSort(m_pWorkbook->GetQSet(iA), iA, m_pWorkbook->GetQSet(iB), iB, nCol,
                               bAscending);
}

void CTableCtrl::ShellSortRows(std::vector<unsigned> &arrIndex, int nCol, bool bAscending) const
{
    SortPermutation(*m_pWorkbook, arrIndex, nCol, bAscending);
}

void CTableCtrl::Sort(int nCol, bool bAscending)
{
    const int nCount = GetRowCount();
    if (nCount <= 1 || nCol < 0 || nCol >= kColumnCount)
        return;
    COpeScope scope(*this, OPE_SORT);
    std::vector<unsigned> arrIndex = MakeSortPermutation(*m_pWorkbook, nCol, bAscending);
    ApplyPermutation(arrIndex, true);

    // The question set that was current stays current at its new row.
    int nNewCur = -1;
    for (int j = 0; j < nCount; ++j) {
        if (int(arrIndex[size_t(j)]) == m_nCurRow) {
            nNewCur = j;
            break;
        }
    }
    if (m_bRecord && m_pOpe)
        m_pOpe->Indices() = std::move(arrIndex);
    if (nNewCur >= 0 && m_nCurCol >= 0 && m_nCurCol < GetColumnCount()) {
        m_nCurRow = nNewCur; // the whole window is repainted below
        NotifyParent(TBLN_CURCELLCHANGE);
    }
    EnsureVisible(m_nCurRow, m_nCurCol);
    update();
}
