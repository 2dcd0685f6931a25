// Several cells changed by one command (the spelling check's Change All) as one table step.
#include "table/tablectrl.h"

void CTableCtrl::SetCellTexts(const std::vector<CCellText> &arrCells)
{
    if (arrCells.empty())
        return;
    COpeScope scope(*this, OPE_MODIFY);
    int nTopOffset = 0;
    const int nTopRow = TopRow(nTopOffset);
    bool bHeightChanged = false;
    bool bTextChanged = false;
    for (const CCellText &cell : arrCells)
        bTextChanged |= SetCellText(cell.m_nRow, cell.m_nCol, cell.m_strText, true, bHeightChanged);
    if (bHeightChanged)
        RelayoutAfterHeightChange(nTopRow, nTopOffset);
    if (bTextChanged)
        NotifyParent(TBLN_TEXTCHANGE);
}
