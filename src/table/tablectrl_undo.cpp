// Table edits and the undo list: every change to the workbook is one step that can be
// undone and redone, and the position of the last save keeps the modified state right.
#include "table/tablectrl.h"

#include "table/tableaccessible.h"
#include "workbook/changedinfo.h"
#include "workbook/workbook.h"

#include <algorithm>

namespace {

quint64 CellKey(int nRow, int nCol)
{
    return (quint64(quint32(nRow)) << 32) | quint32(nCol);
}

} // namespace

CTableCtrl::COpe::COpe(int nKind) : m_nKind(nKind)
{
    switch (nKind) {
    case OPE_INSERT:
        m_pData = std::make_unique<CData>(CInsertRange{});
        break;
    case OPE_DELETE:
        m_pData = std::make_unique<CData>(CDelItemArray{});
        break;
    case OPE_MODIFY:
        m_pData = std::make_unique<CData>(CModCellArray{});
        break;
    default:
        m_pData = std::make_unique<CData>(CIndexArray{});
        break;
    }
}

bool CTableCtrl::COpe::IsEmpty() const
{
    return std::visit(
        [](const auto &data) {
            using T = std::decay_t<decltype(data)>;
            if constexpr (std::is_same_v<T, CInsertRange>)
                return data.m_nFirst == -1;
            else if constexpr (std::is_same_v<T, CModCellArray>)
                return data.m_arr.empty();
            else
                return data.empty();
        },
        *m_pData);
}

void CTableCtrl::COpe::AddModCell(int nRow, int nCol, const QString &strBefore,
                                  const QString &strAfter)
{
    CModCellArray &cells = ModCells();
    const quint64 key = CellKey(nRow, nCol);
    // Steps that change many cells (Replace All, pasting, clearing) mostly visit them in
    // row order: while every entry came in ascending order, a cell past the last one cannot
    // be in the step yet, and the index is built only when the order breaks.
    if (cells.m_bAscending) {
        if (cells.m_arr.empty() || key > cells.m_nLastKey) {
            cells.m_nLastKey = key;
            cells.m_arr.push_back(
                std::make_unique<CModCell>(CModCell{nRow, nCol, strBefore, strAfter}));
            return;
        }
        cells.m_bAscending = false;
        cells.m_index.reserve(qsizetype(cells.m_arr.size()) + 1);
        for (size_t i = 0; i < cells.m_arr.size(); ++i)
            cells.m_index.insert(CellKey(cells.m_arr[i]->m_nRow, cells.m_arr[i]->m_nCol), int(i));
    }
    auto it = cells.m_index.constFind(key);
    if (it != cells.m_index.constEnd()) {
        // The entry keeps the text the cell had before the step.
        cells.m_arr[size_t(*it)]->m_strAfter = strAfter;
        return;
    }
    cells.m_index.insert(key, int(cells.m_arr.size()));
    cells.m_arr.push_back(std::make_unique<CModCell>(CModCell{nRow, nCol, strBefore, strAfter}));
}

void CTableCtrl::SaveState(int &nScrollX, int &nScrollY, int &nCurRow, int &nCurCol,
                           std::vector<CTablePos> &arrSel) const
{
    nScrollX = m_nScrollX;
    nScrollY = m_nScrollY;
    nCurRow = m_nCurRow;
    nCurCol = m_nCurCol;
    arrSel.clear();
    const int nCols = GetColumnCount();
    for (int row = m_cells.SelectionFirstRow(); row <= m_cells.SelectionLastRow(); ++row) {
        const CCellInfo *pCells = m_cells.Row(row);
        for (int col = 0; col < nCols; ++col) {
            if (pCells[col].m_bSelected)
                arrSel.push_back({row, col});
        }
    }
}

void CTableCtrl::BeginOpe(int nKind)
{
    m_pOpe = std::make_unique<COpe>(nKind);
    SaveState(m_pOpe->m_nScrollXBefore, m_pOpe->m_nScrollYBefore, m_pOpe->m_nCurRowBefore,
              m_pOpe->m_nCurColBefore, m_pOpe->m_arrSelBefore);
}

void CTableCtrl::EndOpe()
{
    if (!m_pOpe)
        return;
    if (m_pOpe->IsEmpty()) {
        // An operation that changed nothing leaves no step.
        m_pOpe.reset();
        return;
    }
    if (m_nOpeIndex < int(m_arrOpe.size()) - 1)
        m_arrOpe.erase(m_arrOpe.begin() + (m_nOpeIndex + 1), m_arrOpe.end());
    // The saved state was among the redo steps just thrown away.
    if (m_nOpeIndex < m_nSavedIndex)
        m_nSavedIndex = -999;
    COpe &ope = *m_pOpe;
    SaveState(ope.m_nScrollXAfter, ope.m_nScrollYAfter, ope.m_nCurRowAfter, ope.m_nCurColAfter,
              ope.m_arrSelAfter);
    m_arrOpe.push_back(std::shared_ptr<COpe>(std::move(m_pOpe)));
    m_nOpeIndex = int(m_arrOpe.size()) - 1;
    ++m_nChangeCount;
    // The step's first change to a set made the workbook modified, which the set cannot
    // tell the workbook's observer itself.
    m_pWorkbook->ReportModified();
    NotifyStep(StepEvent::Done, m_nOpeIndex);
}

void CTableCtrl::NotifyStep(StepEvent event, int nIndex)
{
    if (m_stepObserver)
        m_stepObserver(event, m_arrOpe[size_t(nIndex)]);
}

void CTableCtrl::Undo()
{
    if (m_nOpeIndex < 0)
        return;
    ApplyOpe(m_nOpeIndex, true);
    --m_nOpeIndex;
    ++m_nChangeCount;
    SyncModified();
    NotifyStep(StepEvent::Undone, m_nOpeIndex + 1);
}

void CTableCtrl::Redo()
{
    if (m_nOpeIndex >= int(m_arrOpe.size()) - 1)
        return;
    ++m_nOpeIndex;
    ApplyOpe(m_nOpeIndex, false);
    ++m_nChangeCount;
    SyncModified();
    NotifyStep(StepEvent::Redone, m_nOpeIndex);
}

void CTableCtrl::SyncModified()
{
    // With the saved position thrown away (-999) every position counts as modified.
    const bool bWanted = m_nOpeIndex != m_nSavedIndex;
    if (m_pWorkbook->IsModified() != bWanted)
        m_pWorkbook->SetModified(bWanted);
    // A first edit made the set modified, and so the workbook, without a word to the window.
    m_pWorkbook->ReportModified();
}

void CTableCtrl::RestoreState(int nScrollX, int nScrollY, int nCurRow, int nCurCol,
                              const std::vector<CTablePos> &arrSel)
{
    ScrollVert(nScrollY - m_nScrollY);
    ScrollHorz(nScrollX - m_nScrollX);
    if (nCurRow >= 0)
        SetCurrentCell(nCurRow, nCurCol, false);
    DeselectAll(false);
    // Cells that no longer exist are skipped by the range check.
    for (const CTablePos &pos : arrSel)
        SelectRange(pos.m_nRow, pos.m_nCol, pos.m_nRow, pos.m_nCol, 0, false);
}

void CTableCtrl::ApplyOpe(int nIndex, bool bUndo)
{
    COpe &ope = *m_arrOpe[size_t(nIndex)];
    m_bRecord = false;
    // Recording comes back on however the step ends.
    struct CRecordOn
    {
        bool &m_b;
        ~CRecordOn() { m_b = true; }
    } recordOn{m_bRecord};

    switch (ope.m_nKind) {
    case OPE_INSERT: {
        const COpe::CInsertRange range = ope.InsertRange();
        const int nEnd = range.m_nFirst + range.m_nCount;
        if (bUndo && range.m_nFirst >= 0 && nEnd <= GetRowCount()) {
            // The rows first + count - 1 down to first, in one pass.
            std::vector<bool> arrRemove(static_cast<size_t>(GetRowCount()), false);
            std::fill(arrRemove.begin() + range.m_nFirst, arrRemove.begin() + nEnd, true);
            DeleteRows(arrRemove);
        } else if (!bUndo && range.m_nFirst >= 0 && range.m_nFirst <= GetRowCount()) {
            InsertBlankRows(range.m_nFirst, range.m_nCount);
        }
        UpdateScrollBars();
        break;
    }
    case OPE_DELETE: {
        // The entries were recorded bottom row first, so each index is valid when used; in
        // that order the rows go and come back in one pass each.
        const COpe::CDelItemArray &items = ope.DelItems();
        const bool bBottomFirst =
            std::adjacent_find(items.begin(), items.end(), [](const auto &a, const auto &b) {
                return a->m_nRow <= b->m_nRow;
            }) == items.end();
        if (bUndo && bBottomFirst) {
            InsertDeletedRows(items);
        } else if (bUndo) {
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                InsertRow((*it)->m_nRow, &(*it)->m_arrText, (*it)->m_bBookmark);
        } else if (bBottomFirst && (items.empty() || items.front()->m_nRow < GetRowCount())) {
            std::vector<bool> arrRemove(static_cast<size_t>(GetRowCount()), false);
            for (const auto &item : items)
                arrRemove[size_t(item->m_nRow)] = true;
            DeleteRows(arrRemove);
        } else {
            for (const auto &item : items)
                DeleteRow(item->m_nRow);
        }
        UpdateScrollBars();
        break;
    }
    case OPE_MODIFY: {
        int nTopOffset = 0;
        const int nTopRow = TopRow(nTopOffset);
        bool bHeightChanged = false;
        bool bTextChanged = false;
        const auto &cells = ope.ModCells().m_arr;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            const COpe::CModCell &cell = **it;
            bTextChanged |=
                SetCellText(cell.m_nRow, cell.m_nCol, bUndo ? cell.m_strBefore : cell.m_strAfter,
                            true, bHeightChanged);
        }
        if (bHeightChanged)
            RelayoutAfterHeightChange(nTopRow, nTopOffset);
        if (bTextChanged)
            NotifyParent(TBLN_TEXTCHANGE);
        break;
    }
    case OPE_BOOKMARK:
        for (unsigned row : ope.Indices()) {
            if (int(row) < GetRowCount())
                ToggleRowBookmark(int(row));
        }
        break;
    case OPE_SORT:
        ApplyPermutation(ope.Indices(), !bUndo);
        break;
    }

    if (bUndo)
        RestoreState(ope.m_nScrollXBefore, ope.m_nScrollYBefore, ope.m_nCurRowBefore,
                     ope.m_nCurColBefore, ope.m_arrSelBefore);
    else
        RestoreState(ope.m_nScrollXAfter, ope.m_nScrollYAfter, ope.m_nCurRowAfter,
                     ope.m_nCurColAfter, ope.m_arrSelAfter);
    update();
}

bool CTableCtrl::SetCellText(int nRow, int nCol, const QString &strText, bool bDropMatches,
                             bool &bHeightChanged)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= kColumnCount)
        return false;
    CQSet &set = m_pWorkbook->GetQSet(nRow);
    const QString strBefore = set.GetText(nCol);
    if (!set.SetText(nCol, strText))
        return false;
    NoteCellChange(nRow, nCol, strBefore, strText, bDropMatches, bHeightChanged);
    return true;
}

void CTableCtrl::NoteCellChange(int nRow, int nCol, const QString &strBefore,
                                const QString &strAfter, bool bDropMatches, bool &bHeightChanged)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return;
    if (bDropMatches)
        m_cells.ForgetMatches(nRow, nCol);
    if (m_bRecord && m_pOpe && m_pOpe->m_nKind == OPE_MODIFY)
        m_pOpe->AddModCell(nRow, nCol, strBefore, strAfter);
    TableAccessibility::CellTextChanged(*this, nRow, nCol);
    if (MeasureCell(nRow, nCol))
        bHeightChanged = true; // the caller relays out the table once at the end
    else
        InvalidateCell(nRow, nCol);
}

void CTableCtrl::SetSelectedCellsText(const QString &strText)
{
    COpeScope scope(*this, OPE_MODIFY);
    int nTopOffset = 0;
    const int nTopRow = TopRow(nTopOffset);
    bool bHeightChanged = false;
    bool bTextChanged = false;
    const int nCols = GetColumnCount();
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < nCols; ++col) {
            if (m_cells.At(row, col).m_bSelected)
                bTextChanged |= SetCellText(row, col, strText, true, bHeightChanged);
        }
    }
    if (bHeightChanged)
        RelayoutAfterHeightChange(nTopRow, nTopOffset);
    if (bTextChanged)
        NotifyParent(TBLN_TEXTCHANGE);
}

void CTableCtrl::ClearSelectedCells()
{
    if (HasSelection())
        SetSelectedCellsText(QString());
}

void CTableCtrl::InsertLines(int nCount)
{
    // Nothing to insert would otherwise leave an undo step that changes nothing.
    if (nCount < 1)
        return;
    int nPos = 0;
    int nCol = 0;
    if (GetRowCount() > 0) {
        if (m_nCurRow >= 0 && m_nCurCol >= 0) {
            nPos = m_nCurCol == 0 ? m_nCurRow : m_nCurRow + 1;
            nCol = m_nCurCol;
        } else {
            nPos = GetRowCount() - 1; // as if column 0 of the last row were current
        }
        // A current row left beyond the end by a deletion inserts at the end.
        nPos = std::min(nPos, GetRowCount());
    }
    COpeScope scope(*this, OPE_INSERT);
    // As InsertRow at nPos, nPos + 1, ..., in one pass over the rows.
    InsertBlankRows(nPos, nCount);
    if (m_bRecord && m_pOpe)
        m_pOpe->InsertRange() = {nPos, nCount};
    SetCurrentCell(nPos, nCol, false);
    DeselectAll(false);
    SelectRange(nPos, nCol, nPos, nCol, 0, false);
    UpdateScrollBars();
    EnsureVisible(nPos, nCol);
    update();
}

void CTableCtrl::InsertRow(int nIndex, const QStringList *pTexts, bool bBookmark)
{
    QString texts[kColumnCount];
    for (int i = 0; pTexts && i < kColumnCount && i < pTexts->size(); ++i)
        texts[i] = pTexts->at(i);
    auto set = std::make_unique<CQSet>(texts[0], texts[1], texts[2], texts[3]);
    set->m_bBookmark = bBookmark;
    m_pWorkbook->InsertQSet(nIndex, std::move(set));
    m_cells.InsertRow(nIndex);
    m_rowTops.Insert(nIndex, MeasureRowCells(nIndex, m_cells.Row(nIndex)));
    TableAccessibility::RowsChanged(*this);
}

void CTableCtrl::DeleteLines()
{
    if (!HasSelection())
        return;
    COpeScope scope(*this, OPE_DELETE);
    int nRow = m_nCurRow;
    const int nCols = GetColumnCount();
    std::vector<bool> arrRemove(static_cast<size_t>(GetRowCount()), false);
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        const CCellInfo *pCells = m_cells.Row(row);
        if (!std::any_of(pCells, pCells + nCols, [](const CCellInfo &c) { return c.m_bSelected; }))
            continue;
        // Recorded bottom row first, as deleting the rows one by one from the bottom would;
        // the rows themselves go in one pass, which keeps a large selection fast.
        if (m_bRecord && m_pOpe && m_pOpe->m_nKind == OPE_DELETE)
            RecordDeletedRow(row);
        arrRemove[size_t(row)] = true;
        if (row < nRow)
            --nRow;
    }
    DeleteRows(arrRemove);
    if (GetRowCount() == 0) {
        // The current cell keeps its old value and nothing is posted.
        UpdateScrollBars();
    } else {
        nRow = std::min(nRow, GetRowCount() - 1);
        if (nRow >= 0)
            SetCurrentCell(nRow, m_nCurCol, false);
        SelectRange(nRow, m_nCurCol, nRow, m_nCurCol, 0, false);
        UpdateScrollBars();
        EnsureVisible(nRow, m_nCurCol);
    }
    update();
}

void CTableCtrl::RecordDeletedRow(int nIndex)
{
    auto item = std::make_unique<COpe::CDelItem>();
    item->m_nRow = nIndex;
    for (int col = 0; col < GetColumnCount(); ++col)
        item->m_arrText.append(GetCellText(nIndex, col));
    // The bookmark comes back with the row on undo.
    item->m_bBookmark = m_pWorkbook->GetQSet(nIndex).m_bBookmark;
    m_pOpe->DelItems().push_back(std::move(item));
}

void CTableCtrl::DeleteRow(int nIndex)
{
    if (m_bRecord && m_pOpe && m_pOpe->m_nKind == OPE_DELETE)
        RecordDeletedRow(nIndex);
    m_pWorkbook->RemoveQSet(nIndex);
    m_cells.EraseRow(nIndex);
    m_rowTops.Remove(nIndex);
    TableAccessibility::RowsChanged(*this);
}

void CTableCtrl::DeleteRows(const std::vector<bool> &arrRemove)
{
    m_pWorkbook->RemoveQSets(arrRemove);
    m_cells.RemoveRows(arrRemove);
    m_rowTops.RemoveMany(arrRemove);
    TableAccessibility::RowsChanged(*this);
}

void CTableCtrl::InsertSets(std::vector<std::pair<int, std::unique_ptr<CQSet>>> arrSet)
{
    std::vector<int> arrIndex;
    arrIndex.reserve(arrSet.size());
    for (const auto &entry : arrSet)
        arrIndex.push_back(entry.first);
    // The workbook checks the indices and changes nothing when they do not fit.
    m_pWorkbook->InsertQSets(std::move(arrSet));
    m_cells.InsertRows(arrIndex);
    std::vector<std::pair<int, int>> arrHeight;
    arrHeight.reserve(arrIndex.size());
    for (const int row : arrIndex)
        arrHeight.emplace_back(row, MeasureRowCells(row, m_cells.Row(row)));
    m_rowTops.InsertMany(arrHeight);
    TableAccessibility::RowsChanged(*this);
}

void CTableCtrl::InsertBlankRows(int nIndex, int nCount)
{
    std::vector<std::pair<int, std::unique_ptr<CQSet>>> arrSet;
    arrSet.reserve(size_t(std::max(nCount, 0)));
    for (int i = 0; i < nCount; ++i) {
        arrSet.emplace_back(nIndex + i,
                            std::make_unique<CQSet>(QString(), QString(), QString(), QString()));
    }
    InsertSets(std::move(arrSet));
}

void CTableCtrl::InsertDeletedRows(const COpe::CDelItemArray &items)
{
    // The items run bottom row first; the rows come back in ascending order, each at the
    // index it had, which is its index once all are back.
    std::vector<std::pair<int, std::unique_ptr<CQSet>>> arrSet;
    arrSet.reserve(items.size());
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const QStringList &texts = (*it)->m_arrText;
        auto set =
            std::make_unique<CQSet>(texts.value(0), texts.value(1), texts.value(2), texts.value(3));
        set->m_bBookmark = (*it)->m_bBookmark;
        arrSet.emplace_back((*it)->m_nRow, std::move(set));
    }
    InsertSets(std::move(arrSet));
}

void CTableCtrl::ToggleBookmarks()
{
    COpeScope scope(*this, OPE_BOOKMARK);
    const int nCols = GetColumnCount();
    for (int row = 0; row < GetRowCount(); ++row) {
        const CCellInfo *pCells = m_cells.Row(row);
        if (std::any_of(pCells, pCells + nCols, [](const CCellInfo &c) { return c.m_bSelected; }))
            ToggleRowBookmark(row);
    }
    update();
}

void CTableCtrl::ToggleRowBookmark(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    m_pWorkbook->GetQSet(nRow).ToggleBookmark();
    if (m_bRecord && m_pOpe && m_pOpe->m_nKind == OPE_BOOKMARK)
        m_pOpe->Indices().push_back(unsigned(nRow));
}

void CTableCtrl::RecordCellChanges(const CChangedInfoArray &arrQuestion,
                                   const CChangedInfoArray &arrAnswer,
                                   const CChangedInfoArray &arrHint,
                                   const CChangedInfoArray &arrSupplement)
{
    COpeScope scope(*this, OPE_MODIFY);
    int nTopOffset = 0;
    const int nTopRow = TopRow(nTopOffset);
    bool bHeightChanged = false;
    const CChangedInfoArray *arrColumn[kColumnCount] = {&arrQuestion, &arrAnswer, &arrHint,
                                                        &arrSupplement};
    for (int col = 0; col < kColumnCount; ++col) {
        for (int i = 0; i < arrColumn[col]->GetSize(); ++i) {
            const CChangedInfo &info = arrColumn[col]->GetAt(i);
            NoteCellChange(info.m_nRow, col, info.m_strOld, info.m_strNew, true, bHeightChanged);
        }
    }
    if (bHeightChanged)
        RelayoutAfterHeightChange(nTopRow, nTopOffset);
    NotifyParent(TBLN_TEXTCHANGE);
}
