// Search in the table. Until the search lands, painting asks here and no cell has matches.
#include "table/tablectrl.h"

bool CTableCtrl::CellMatches(int nRow, int nCol)
{
    Q_UNUSED(nRow);
    Q_UNUSED(nCol);
    return false;
}
