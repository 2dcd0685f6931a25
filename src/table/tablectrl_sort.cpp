// Sorting all rows by one column as one undo step. The order itself lives with the workbook
// (sortorder.h), so that tovarel-cli sorts exactly as the editor does.
#include "table/tablectrl.h"

#include "platform/errortext.h"
#include "platform/strings.h"
#include "workbook/sortorder.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {
constexpr int kProgramTitle = 57344;
constexpr int kStrSortFailed = 5334;
} // namespace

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
    // The order is found before anything changes: a sort that runs out of memory says so
    // and leaves the rows, and the undo list, as they were.
    std::vector<unsigned> arrIndex;
    try {
        arrIndex = MakeSortPermutation(*m_pWorkbook, nCol, bAscending);
    } catch (const std::exception &e) {
        const QString title = LoadString(kProgramTitle);
        QMessageBox::warning(this, title.isEmpty() ? QApplication::applicationDisplayName() : title,
                             LoadString(kStrSortFailed).arg(GetExceptionText(e)));
        return;
    }
    COpeScope scope(*this, OPE_SORT);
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
