// Rows mirroring the workbook, the current cell, the selection and the notifications.
#include "table/tablectrl.h"

#include "platform/strings.h"
#include "spelling/spellnotifier.h"
#include "table/tableaccessible.h"
#include "text/textarena.h"
#include "workbook/workbook.h"

#include <QPalette>
#include <QScrollBar>

#include <algorithm>


// Red is in the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128 and blue
// 255. The highest byte is ignored.
QColor ColorFromColorRef(unsigned cr)
{
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// The inverse of ColorFromColorRef; the color's alpha is not kept.
unsigned ColorRefFromColor(const QColor &color)
{
    return unsigned(color.red()) | (unsigned(color.green()) << 8) | (unsigned(color.blue()) << 16);
}

CTableCtrl::CTableCtrl(CWorkbook *pWorkbook, QWidget *parent)
    : QWidget(parent), m_pWorkbook(pWorkbook)
{
    // Everything is painted by the table itself, every pixel of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_crText = palette().color(QPalette::Text);
    m_pHorzBar = new QScrollBar(Qt::Horizontal, this);
    m_pVertBar = new QScrollBar(Qt::Vertical, this);
    m_pHorzBar->hide();
    m_pVertBar->hide();
    m_pHorzBar->setSingleStep(20);
    m_pVertBar->setSingleStep(20);
    // The bars only report where the user moved them; the table scrolls its own pixels.
    connect(m_pHorzBar, &QScrollBar::valueChanged, this,
            [this](int value) { ScrollHorz(value - m_nScrollX); });
    // A bar gives an absolute position while the scroll calls take a distance: moving from 100 to
    // 120 passes 20, and a bar set to where the table already stands passes 0.
    connect(m_pVertBar, &QScrollBar::valueChanged, this,
            [this](int value) { ScrollVert(value - m_nScrollY); });
    m_font = font();
    SetFontMetrics();
    MeasureHeaders();
    InitInput();
    InitClipboard();
    InstallTableAccessibleFactory();
    // A word ignored or added, or the spelling options changed: the marks are painted anew.
    connect(&CSpellNotifier::Instance(), &CSpellNotifier::changed, this,
            qOverload<>(&QWidget::update));
}

CTableCtrl::~CTableCtrl() = default;

void CTableCtrl::NotifyParent(int nCode)
{
    // Posted, never sent: the receiver runs after the current operation has finished.
    QMetaObject::invokeMethod(
        this,
        [this, nCode] {
            // Reads the current cell at delivery, not at posting, so after several quick moves
            // only the last position is reported.
            if (nCode == TBLN_CURCELLCHANGE)
                TableAccessibility::CurrentCellChanged(*this);
            Q_EMIT tableNotify(nCode);
        },
        Qt::QueuedConnection);
}

void CTableCtrl::AddColumn(int nTitleId, int nWidth)
{
    QString title = LoadString(nTitleId);
    if (title.isEmpty())
        title = QStringLiteral("?");
    m_arrColumn.push_back({title, std::max(nWidth, 0)});
    // Rows made before this column keep one cell per column.
    const int nCols = GetColumnCount();
    m_cells.SetCellsPerRow(nCols);
    // Child indexes depend on the column count, so a new column shifts those of the cells even
    // though no row has moved.
    TableAccessibility::RowsChanged(*this);
    if (GetRowCount() > 0) {
        for (int row = 0; row < GetRowCount(); ++row)
            MeasureCell(row, nCols - 1);
        UpdateScrollBars();
    }
    update();
}

// Clears the rows together with the members set below that refer to them by number, so that none
// points into rows that no longer exist. Here -1 stands for none. It neither notifies nor
// repaints; that is left to the caller.
void CTableCtrl::ResetRows()
{
    m_cells.Reset(0, GetColumnCount());
    m_rowTops.Clear();
    m_nCurRow = m_nCurCol = -1;
    m_nShiftRow = m_nShiftCol = -1;
    m_nDragRow1 = m_nDragCol1 = m_nDragRow2 = m_nDragCol2 = -1;
    m_nDragMode = 0;
    m_nScrollX = m_nScrollY = 0;
}

// Rebuilds all rows from the workbook, makes the given cell current and selected, and drops the
// undo steps. A position outside the table, such as (-1, -1), loads the rows with no current cell
// and no selection.
void CTableCtrl::LoadRows(int nRow, int nCol, bool bReadOnly)
{
    ResetRows();
    const int nCount = m_pWorkbook ? m_pWorkbook->GetCount() : 0;
    // The cells must exist before the loop, which hands each row's cells to the measuring; the
    // heights are collected first and given to m_rowTops in one go.
    m_cells.Reset(nCount, GetColumnCount());
    std::vector<int> arrHeight;
    arrHeight.reserve(size_t(nCount));
    for (int row = 0; row < nCount; ++row)
        arrHeight.push_back(MeasureRowCells(row, m_cells.Row(row)));
    m_rowTops.Assign(std::move(arrHeight));
    TableAccessibility::RowsChanged(*this);

    UpdateScrollBars();
    EnsureVisible(nRow, nCol);
    if (nRow >= 0 && nRow < GetRowCount() && nCol >= 0 && nCol < GetColumnCount()) {
        m_nCurRow = nRow;
        m_nCurCol = nCol;
        // Posted, so the receiver runs only after the undo state below has been reset too.
        NotifyParent(TBLN_CURCELLCHANGE);
    }
    SelectRange(nRow, nCol, nRow, nCol, 0, false);
    m_bReadOnly = bReadOnly;

    m_arrOpe.clear();
    m_pOpe.reset();
    // The undo steps may have held the last texts of blocks of a workbook read before.
    CTextArena::Sweep();
    m_nOpeIndex = -1;
    m_nSavedIndex = -1;
    m_bRecord = true;
    ++m_nChangeCount;
    update();
}

QString CTableCtrl::GetCellText(int nRow, int nCol) const
{
    if (nRow < 0 || nRow >= GetRowCount() || !m_pWorkbook)
        return {};
    return m_pWorkbook->GetQSet(nRow).GetText(nCol);
}

// A position outside the table changes nothing and notifies nobody. Setting the same cell again
// still notifies; SendCurrentCellEvents filters that case for assistive technology.
void CTableCtrl::SetCurrentCell(int nRow, int nCol, bool bRedraw)
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return;
    if (nRow != m_nCurRow || nCol != m_nCurCol) {
        // Must come before the members change, or the old cell would keep its current look on
        // screen.
        if (bRedraw)
            InvalidateCell(m_nCurRow, m_nCurCol);
        m_nCurRow = nRow;
        m_nCurCol = nCol;
    }
    if (bRedraw)
        InvalidateCell(nRow, nCol);
    NotifyParent(TBLN_CURCELLCHANGE);
}

// Searches only the rows between the bounds that m_cells keeps. Rows within them may be
// unselected, so the cells themselves decide.
bool CTableCtrl::HasSelection() const
{
    const int nCols = GetColumnCount();
    for (int row = m_cells.SelectionFirstRow(); row <= m_cells.SelectionLastRow(); ++row) {
        const CCellInfo *pCells = m_cells.Row(row);
        if (std::any_of(pCells, pCells + nCols, [](const CCellInfo &c) { return c.m_bSelected; }))
            return true;
    }
    return false;
}

// The rows come out in ascending order, each once however many of its cells are selected.
std::vector<int> CTableCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    const int nCols = GetColumnCount();
    for (int row = m_cells.SelectionFirstRow(); row <= m_cells.SelectionLastRow(); ++row) {
        const CCellInfo *pCells = m_cells.Row(row);
        if (std::any_of(pCells, pCells + nCols, [](const CCellInfo &c) { return c.m_bSelected; }))
            rows.push_back(row);
    }
    return rows;
}

bool CTableCtrl::IsCellSelected(int nRow, int nCol) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nCol < 0 || nCol >= GetColumnCount())
        return false;
    return m_cells.At(nRow, nCol).m_bSelected;
}

// Mode 0 selects, mode 1 deselects and any other mode toggles each cell. The corners may come in
// any order: rows 5 to 2 are taken as 2 to 5. Cells outside the rectangle keep their state, so
// callers that want a single selection call DeselectAll first.
void CTableCtrl::SelectRange(int nRow1, int nCol1, int nRow2, int nCol2, int nMode, bool bRedraw)
{
    if (nRow1 > nRow2)
        std::swap(nRow1, nRow2);
    if (nCol1 > nCol2)
        std::swap(nCol1, nCol2);
    // A rectangle only partly inside the table is ignored as a whole.
    if (nRow1 < 0 || nRow2 >= GetRowCount() || nCol1 < 0 || nCol2 >= GetColumnCount())
        return;
    bool bChanged = false;
    for (int row = nRow1; row <= nRow2; ++row) {
        for (int col = nCol1; col <= nCol2; ++col) {
            const bool bWas = m_cells.At(row, col).m_bSelected;
            const bool bNow = nMode == 0 ? true : nMode == 1 ? false : !bWas;
            m_cells.SetSelected(row, col, bNow);
            bChanged = bChanged || bNow != bWas;
        }
    }
    if (bRedraw && bChanged)
        update(GetCellRect(nRow1, nCol1, nRow2, nCol2));
}

void CTableCtrl::DeselectAll(bool bRedraw)
{
    // Cells out of view need no repaint request: only the visible rows are invalidated.
    int nFirst = 0, nLast = -1;
    // Without a redraw the range stays 0 to -1, which contains no row, so the loop invalidates
    // nothing.
    if (bRedraw)
        VisibleRows(nFirst, nLast);
    const int nCols = GetColumnCount();
    for (int row = m_cells.SelectionFirstRow(); row <= m_cells.SelectionLastRow(); ++row) {
        CCellInfo *pCells = m_cells.Row(row);
        for (int col = 0; col < nCols; ++col) {
            if (!pCells[col].m_bSelected)
                continue;
            pCells[col].m_bSelected = false;
            if (row >= nFirst && row <= nLast)
                InvalidateCell(row, col);
        }
    }
    // The flags were cleared directly in the cells, so m_cells has to be told. This must follow
    // the loop, which reads the row bounds at every step.
    m_cells.NoteSelectionCleared();
}

void CTableCtrl::MoveToCell(int nRow, int nCol)
{
    InvalidateCell(m_nCurRow, m_nCurCol);
    DeselectAll(true);
    EnsureVisible(nRow, nCol);
    SelectRange(nRow, nCol, nRow, nCol, 0, true);
    if (nRow >= 0)
        SetCurrentCell(nRow, nCol, true);
}

void CTableCtrl::GoToRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount() || GetColumnCount() == 0)
        return;
    SetCurrentCell(nRow, 0, true);
    // Must precede SelectRange, or it would clear the newly selected cell as well.
    DeselectAll(true);
    SelectRange(nRow, 0, nRow, 0, 0, true);
    EnsureVisible(nRow, 0);
}

bool CTableCtrl::GoToBookmark(bool bNext)
{
    if (!m_pWorkbook)
        return false;
    const int nCount = GetRowCount();
    // Without a current cell the move would find the row but select nothing; column 0
    // makes the found row current.
    const int nCol = std::max(m_nCurCol, 0);
    if (bNext) {
        // Starts below the current row, so a bookmark on that row is not found again; without a
        // current cell, -1 + 1 starts at row 0. The search ends at the last row and does not wrap
        // around.
        for (int row = std::max(m_nCurRow + 1, 0); row < nCount; ++row) {
            if (m_pWorkbook->GetQSet(row).m_bBookmark) {
                MoveToCell(row, nCol);
                return true;
            }
        }
    } else {
        // Starts above the current row. Without a current cell the start is -1 - 1 = -2, so
        // nothing is searched and false is returned.
        for (int row = std::min(m_nCurRow, nCount) - 1; row >= 0; --row) {
            if (m_pWorkbook->GetQSet(row).m_bBookmark) {
                MoveToCell(row, nCol);
                return true;
            }
        }
    }
    return false;
}

void CTableCtrl::ApplyPermutation(const std::vector<unsigned> &arrIndex, bool bForward)
{
    // The workbook checks that this is a permutation and changes nothing otherwise.
    m_pWorkbook->Reorder(arrIndex, bForward);
    // Cells and row tops are parallel to the workbook's rows, so all three need the same
    // permutation and direction, or rows would be drawn with the selection and height of others.
    m_cells.Permute(arrIndex, bForward);
    m_rowTops.Permute(arrIndex, bForward);
    TableAccessibility::RowsChanged(*this);
    // The current find match travels with its row, as the match lists do.
    if (m_nFoundRow >= 0 && size_t(m_nFoundRow) < arrIndex.size()) {
        // Going forward, the new row is the place where the old number stands in arrIndex: with
        // {2, 0, 1}, row 2 moves to row 0. Going backward the entry itself is the new row, so row
        // 0 returns to row 2.
        if (bForward) {
            const auto it = std::find(arrIndex.begin(), arrIndex.end(), unsigned(m_nFoundRow));
            m_nFoundRow = int(it - arrIndex.begin());
        } else {
            m_nFoundRow = int(arrIndex[size_t(m_nFoundRow)]);
        }
    }
}
