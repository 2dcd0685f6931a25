/*
 * Presents the table to assistive technology as a Qt accessible table whose headers and cells are
 * small objects made on request and registered with Qt. Queries reach them through Cell, which
 * makes and caches them, and each object reads its text and state back from the table by position.
 * Events run the other way: text, row and focus changes are noted in members of the table's
 * interface, and one queued Flush sends them after the operation. A move of the current cell is
 * sent directly. Because cells are known by position alone, the cached ones are dropped whenever
 * rows may have moved.
 */
#include "table/tableaccessible.h"

#include "platform/resource.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "text/htmlscan.h"
#include "workbook/workbook.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// A cell as a person reads it: every "<br>" a line break as the workbook reader makes it,
// tags gone and entities decoded, and each line break one "\n".
QString CellPlainText(QString text)
{
    text.replace(QLatin1String("<br>"), QLatin1String("\n"), Qt::CaseInsensitive);
    text = HtmlToPlainText(text);
    // The pair must go before the single "\r": in the other order "a\r\nb" would become "a\n\nb",
    // two line breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Packs a position into one hash key, the row in the upper 32 bits and the column in the lower, so
// that indexOfChild can mask the column out again. Row 2, column 3 gives 0x0000000300000003, and
// the header of column 3 gives just 3.
quint64 CellKey(int nRow, int nCol)
{
    // Row -1 (the column headers) becomes key row 0; data rows follow from 1.
    return (quint64(quint32(nRow + 1)) << 32) | quint32(nCol);
}

// One cell of the table (nRow >= 0) or one column header (nRow == -1). It holds only its
// position: its text and states are read from the table whenever they are asked for.
class CTableCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CTableCellAccessible(CTableCtrl *pTable, int nRow, int nCol)
        : m_pTable(pTable), m_nRow(nRow), m_nCol(nCol)
    {
    }

    bool IsHeader() const { return m_nRow < 0; }

    // QAccessibleInterface
    bool isValid() const override
    {
        // A cell object may still be asked after the table has shrunk or gone. The pointer is then
        // null or the position fails against the current counts, which are read anew at each call.
        return m_pTable && m_nCol >= 0 && m_nCol < m_pTable->GetColumnCount() && m_nRow >= -1 &&
               m_nRow < m_pTable->GetRowCount();
    }
    // No QObject stands behind a cell; Qt finds it by the id it was registered under.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_pTable ? m_pTable->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        // Qt keeps one interface per object and returns that same one each time, which is what
        // lets indexOfChild compare parents by pointer.
        return QAccessible::queryAccessibleInterface(m_pTable.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid() || type != QAccessible::Name)
            return {};
        if (IsHeader())
            return m_pTable->GetColumn(m_nCol).m_strTitle;
        return CellPlainText(m_pTable->GetCellText(m_nRow, m_nCol));
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect rc;
        if (IsHeader()) {
            // Headers scroll sideways with their columns but stay at the top, so only the
            // horizontal scroll enters. With row numbers 40 wide, a scroll of 100 and a column
            // that starts at 150, the left edge is 40 - 100 + 150 = 90.
            const int left = m_pTable->m_nRowHeaderWidth - m_pTable->m_nScrollX +
                             m_pTable->GetColumnLeft(m_nCol);
            rc = QRect(left, 0, m_pTable->GetColumn(m_nCol).m_nWidth, m_pTable->m_nHeaderHeight);
        } else {
            rc = m_pTable->GetCellRect(m_nRow, m_nCol, m_nRow, m_nCol);
        }
        // Accessibility rectangles are in screen coordinates, while everything above is relative
        // to the table.
        return QRect(m_pTable->mapToGlobal(rc.topLeft()), rc.size());
    }

    QAccessible::Role role() const override
    {
        return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        // Cells scrolled out of the cell area are there but not shown.
        const QRect local = QRect(m_pTable->mapFromGlobal(rect().topLeft()), rect().size());
        // A header is tested against the strip that begins right of the row numbers, so one
        // scrolled wholly beneath them counts as offscreen.
        const QRect area = IsHeader()
                               ? QRect(m_pTable->m_nRowHeaderWidth, 0,
                                       m_pTable->GetClientRect().width(), m_pTable->m_nHeaderHeight)
                               : m_pTable->GetCellAreaRect();
        if (!local.intersects(area) || !m_pTable->isVisible())
            st.offscreen = true;
        // Headers can be neither selected nor focused, so they take none of the states below.
        if (IsHeader())
            return st;
        st.selectable = true;
        st.focusable = true;
        st.multiSelectable = true;
        st.extSelectable = true;
        st.selected = m_pTable->IsCellSelected(m_nRow, m_nCol);
        const bool bCurrent = m_pTable->m_nCurRow == m_nRow && m_pTable->m_nCurCol == m_nCol;
        // The same two conditions under which focusChild of the table returns this cell; the two
        // must agree, or a reader would be told of a focus it cannot find.
        st.focused = bCurrent && m_pTable->hasFocus();
        // Cells change through the edit pane, never by typing into them.
        st.readOnly = true;
        st.multiLine = true;
        return st;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must name the exact base class: the caller turns the void pointer straight back
        // into that type, and with two base classes its address differs from that of the whole
        // object. Headers do not offer this interface, so indexOfChild has to find their column
        // another way.
        if (type == QAccessible::TableCellInterface && !IsHeader())
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        return isValid() && m_pTable->IsCellSelected(m_nRow, m_nCol);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        if (!isValid())
            return {};
        // The header comes from the table interface's own cache, so a client gets the same object
        // here as through child().
        auto *pTable = dynamic_cast<CTableAccessible *>(parent());
        return pTable ? QList<QAccessibleInterface *>{pTable->HeaderAt(m_nCol)}
                      : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_nCol; }
    int rowIndex() const override { return m_nRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // Turns null by itself when the table is destroyed, so a late call can be answered as invalid.
    QPointer<CTableCtrl> m_pTable;
    int m_nRow;
    int m_nCol;
};

// Qt offers the class name of the object, then those of its base classes, to the installed
// factories until one returns an interface. Null for other names lets Qt go on looking, and the
// name test is what makes the static_cast hold.
QAccessibleInterface *TableFactory(const QString &classname, QObject *object)
{
    if (classname == QLatin1String("CTableCtrl"))
        return new CTableAccessible(static_cast<CTableCtrl *>(object));
    return nullptr;
}

// The table's interface when assistive technology is active; null otherwise, so that
// nothing is made while none is.
CTableAccessible *ActiveInterface(CTableCtrl &table)
{
    if (!QAccessible::isActive())
        return nullptr;
    // The first query makes the interface through TableFactory and later ones return the same
    // object, which is why pending changes can wait in its members.
    return dynamic_cast<CTableAccessible *>(QAccessible::queryAccessibleInterface(&table));
}

} // namespace

void InstallTableAccessibleFactory()
{
    // Installing twice is harmless: the list of factories keeps one entry.
    QAccessible::installFactory(TableFactory);
}

QString CellEditAccessibleName(const CTableCtrl &table, int nRow, int nCol)
{
    // Without a usable column there is no title to insert, so the general name is returned. The
    // row is tested only from below because it enters the text as a number and no row is read.
    if (nRow < 0 || nCol < 0 || nCol >= table.GetColumnCount())
        return LoadString(IDS_ACC_CELL_EDIT);
    QString text = LoadString(IDS_ACC_CELL_EDIT_AT);
    text.replace(QStringLiteral("%s"), table.GetColumn(nCol).m_strTitle);
    // Rows count from 0 in the code and from 1 for the user, so row 2 is named 3.
    text.replace(QStringLiteral("%d"), QString::number(nRow + 1));
    return text;
}

// --- CTableAccessible ---

CTableAccessible::CTableAccessible(CTableCtrl *pTable)
    : QAccessibleWidget(pTable, QAccessible::Table)
{
}

// The cells are registered with Qt on their own and would not go away with this object, so they
// are deleted here by id.
CTableAccessible::~CTableAccessible()
{
    ForgetCells();
}

CTableCtrl *CTableAccessible::Table() const
{
    // The cast holds because the constructor accepts only a CTableCtrl.
    return static_cast<CTableCtrl *>(widget());
}

void *CTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role CTableAccessible::role() const
{
    return QAccessible::Table;
}

QAccessible::State CTableAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.multiSelectable = true;
    st.extSelectable = true;
    return st;
}

QString CTableAccessible::text(QAccessible::Text type) const
{
    // A name set on the widget wins; the built-in one only fills in for an empty name.
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
        return LoadString(IDS_ACC_TABLE);
    return QAccessibleWidget::text(type);
}

// Children: the column headers first, then the cells row by row.
int CTableAccessible::childCount() const
{
    const CTableCtrl *pTable = Table();
    // The added 1 is the header row: 3 columns and 10 rows give 33 children, of which 0 to 2 are
    // headers.
    return pTable->GetColumnCount() * (pTable->GetRowCount() + 1);
}

QAccessibleInterface *CTableAccessible::child(int nIndex) const
{
    const int nCols = Table()->GetColumnCount();
    if (nIndex < 0 || nIndex >= childCount() || nCols == 0)
        return nullptr;
    // Subtracting 1 skips the header row. With 3 columns, child 7 is row 7 / 3 - 1 = 1, column 7 %
    // 3 = 1, while child 2 falls in row -1 and is the header of column 2.
    return Cell(nIndex / nCols - 1, nIndex % nCols);
}

int CTableAccessible::indexOfChild(const QAccessibleInterface *pChild) const
{
    if (!pChild || pChild->parent() != this)
        return -1;
    // A header has no cell interface to ask for its column, so the cached ids are searched for
    // this very object and the column is taken from the low half of its key. As headers come
    // first, the column is also the child index. The search takes longer the more cells are kept.
    if (pChild->role() == QAccessible::ColumnHeader) {
        const auto it = std::find_if(m_cellIds.cbegin(), m_cellIds.cend(), [&](QAccessible::Id id) {
            return QAccessible::accessibleInterface(id) == pChild;
        });
        return it == m_cellIds.cend() ? -1 : int(it.key() & 0xFFFFFFFFu);
    }
    // tableCellInterface() is not a const method, hence the cast; the cell is only read.
    auto *pCell = const_cast<QAccessibleInterface *>(pChild)->tableCellInterface();
    if (!pCell)
        return -1;
    // The inverse of child(): with 3 columns, row 1, column 1 gives (1 + 1) * 3 + 1 = 7. Both must
    // change together if the order of the children does.
    return (pCell->rowIndex() + 1) * Table()->GetColumnCount() + pCell->columnIndex();
}

QAccessibleInterface *CTableAccessible::childAt(int x, int y) const
{
    CTableCtrl *pTable = Table();
    const QPoint local = pTable->mapFromGlobal(QPoint(x, y));
    if (!pTable->rect().contains(local))
        return nullptr;
    int nRow = -1, nCol = -1;
    // A hit without a column is refused, but row -1 with a valid column passes, and Cell answers
    // it with the column header.
    if (!pTable->HitTestCell(local.x(), local.y(), nRow, nCol) || nCol < 0)
        return nullptr;
    return Cell(nRow, nCol);
}

QAccessibleInterface *CTableAccessible::focusChild() const
{
    const CTableCtrl *pTable = Table();
    if (!pTable->hasFocus())
        return nullptr;
    // Without a current cell the row is -1, for which cellAt returns null where Cell would return
    // a header.
    return cellAt(pTable->m_nCurRow, pTable->m_nCurCol);
}

// Returns the interface for a position, making and registering it at the first request; the same
// position then gives the same object until ForgetCells runs. Row -1 means the headers, and
// positions outside the table give null. It is const because Qt's query methods are, so the hash
// it fills is mutable.
QAccessibleInterface *CTableAccessible::Cell(int nRow, int nCol) const
{
    CTableCtrl *pTable = Table();
    if (nCol < 0 || nCol >= pTable->GetColumnCount() || nRow < -1 || nRow >= pTable->GetRowCount())
        return nullptr;
    const quint64 key = CellKey(nRow, nCol);
    // A missing key yields 0, which Qt does not use as an id, so 0 means that the cell has not
    // been made yet.
    if (const QAccessible::Id id = m_cellIds.value(key))
        return QAccessible::accessibleInterface(id);
    // The limit is soft: with 4096 cells kept, the next one is still made below, and the hash may
    // go on growing until the queued Flush drops them all.
    if (m_cellIds.size() >= kMaxKeptCells) {
        // Not now: the caller may be one of the cells. Once the current call has returned.
        auto *pSelf = const_cast<CTableAccessible *>(this);
        pSelf->m_bTrimCells = true;
        pSelf->ScheduleFlush();
    }
    auto *pCell = new CTableCellAccessible(pTable, nRow, nCol);
    // From here on Qt owns the object, and it must be deleted through its id, as ForgetCells does.
    m_cellIds.insert(key, QAccessible::registerAccessibleInterface(pCell));
    return pCell;
}

// Every cell pointer handed out earlier dangles after this, so it must not run while a caller is
// still using one. That is why Cell only asks for a trim and leaves the deleting to Flush.
void CTableAccessible::ForgetCells()
{
    // The hash is emptied before the first deletion, so a lookup made in the meantime cannot find
    // an id that is already gone.
    const QHash<quint64, QAccessible::Id> ids = std::exchange(m_cellIds, {});
    for (const QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *CTableAccessible::HeaderAt(int nCol) const
{
    return Cell(-1, nCol);
}

// Callers of Qt's table interface expect data cells only, so the header row that Cell accepts as
// -1 is kept out here.
QAccessibleInterface *CTableAccessible::cellAt(int nRow, int nCol) const
{
    return nRow < 0 ? nullptr : Cell(nRow, nCol);
}

// Visits every cell and has no limit, unlike selectedCells: with 5000 cells selected this returns
// 5000, while the list holds 4096.
int CTableAccessible::selectedCellCount() const
{
    const CTableCtrl *pTable = Table();
    int nCount = 0;
    for (int row = 0; row < pTable->GetRowCount(); ++row) {
        for (int col = 0; col < pTable->GetColumnCount(); ++col)
            nCount += pTable->IsCellSelected(row, col) ? 1 : 0;
    }
    return nCount;
}

QList<QAccessibleInterface *> CTableAccessible::selectedCells() const
{
    // A whole selected workbook would make millions of cells: the first ones stand for it,
    // as many as are kept at once.
    const CTableCtrl *pTable = Table();
    QList<QAccessibleInterface *> cells;
    for (int row = 0; row < pTable->GetRowCount(); ++row) {
        for (int col = 0; col < pTable->GetColumnCount(); ++col) {
            if (!pTable->IsCellSelected(row, col))
                continue;
            if (cells.size() >= kMaxKeptCells)
                return cells;
            // Cell may ask for a trim during this loop, but the trim is queued, so the pointers
            // already in the list stay valid while it is built.
            cells.append(Cell(row, col));
        }
    }
    return cells;
}

QString CTableAccessible::columnDescription(int nCol) const
{
    const CTableCtrl *pTable = Table();
    return nCol >= 0 && nCol < pTable->GetColumnCount() ? pTable->GetColumn(nCol).m_strTitle
                                                        : QString();
}

QString CTableAccessible::rowDescription(int nRow) const
{
    // The row numbers as the row-number column shows them.
    return nRow >= 0 && nRow < Table()->GetRowCount() ? QString::number(nRow + 1) : QString();
}

int CTableAccessible::columnCount() const
{
    return Table()->GetColumnCount();
}

int CTableAccessible::rowCount() const
{
    return Table()->GetRowCount();
}

bool CTableAccessible::isRowSelected(int nRow) const
{
    const CTableCtrl *pTable = Table();
    // Without columns the loop below would find no unselected cell and call the row selected, so
    // that case is answered first.
    if (nRow < 0 || nRow >= pTable->GetRowCount() || pTable->GetColumnCount() == 0)
        return false;
    for (int col = 0; col < pTable->GetColumnCount(); ++col) {
        if (!pTable->IsCellSelected(nRow, col))
            return false;
    }
    return true;
}

bool CTableAccessible::isColumnSelected(int nCol) const
{
    const CTableCtrl *pTable = Table();
    // The same holds for a column of a table without rows.
    if (nCol < 0 || nCol >= pTable->GetColumnCount() || pTable->GetRowCount() == 0)
        return false;
    for (int row = 0; row < pTable->GetRowCount(); ++row) {
        if (!pTable->IsCellSelected(row, nCol))
            return false;
    }
    return true;
}

// Tests row after row, each only up to its first unselected cell. A wholly selected table is
// therefore read in full, and selectedRowCount costs the same because it counts this list.
QList<int> CTableAccessible::selectedRows() const
{
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (isRowSelected(row))
            rows.append(row);
    }
    return rows;
}

QList<int> CTableAccessible::selectedColumns() const
{
    QList<int> cols;
    for (int col = 0; col < columnCount(); ++col) {
        if (isColumnSelected(col))
            cols.append(col);
    }
    return cols;
}

int CTableAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

int CTableAccessible::selectedColumnCount() const
{
    return int(selectedColumns().size());
}

bool CTableAccessible::selectRow(int nRow)
{
    CTableCtrl *pTable = Table();
    if (nRow < 0 || nRow >= pTable->GetRowCount())
        return false;
    // Mode 0 adds the row to the selection: nothing is deselected first, and the current cell
    // stays where it is.
    pTable->SelectRange(nRow, 0, nRow, pTable->GetColumnCount() - 1, 0, true);
    return true;
}

bool CTableAccessible::selectColumn(int nCol)
{
    CTableCtrl *pTable = Table();
    if (nCol < 0 || nCol >= pTable->GetColumnCount() || pTable->GetRowCount() == 0)
        return false;
    pTable->SelectRange(0, nCol, pTable->GetRowCount() - 1, nCol, 0, true);
    return true;
}

bool CTableAccessible::unselectRow(int nRow)
{
    CTableCtrl *pTable = Table();
    if (nRow < 0 || nRow >= pTable->GetRowCount())
        return false;
    // Mode 1 clears only the cells of this row; the rest of the selection stays.
    pTable->SelectRange(nRow, 0, nRow, pTable->GetColumnCount() - 1, 1, true);
    return true;
}

bool CTableAccessible::unselectColumn(int nCol)
{
    CTableCtrl *pTable = Table();
    if (nCol < 0 || nCol >= pTable->GetColumnCount() || pTable->GetRowCount() == 0)
        return false;
    pTable->SelectRange(0, nCol, pTable->GetRowCount() - 1, nCol, 1, true);
    return true;
}

// Qt calls this while it handles a table model event, so the reset sent by ReportChanges comes
// back here and drops cells made since RowsChanged. A data change must keep the cells, because
// ReportChanges goes on using its cell pointer after sending one.
void CTableAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Cells are found by position: a change of the rows may have put another set there.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        ForgetCells();
}

void CTableAccessible::SendCurrentCellEvents(bool bOnlyWhenMoved)
{
    CTableCtrl *pTable = Table();
    const int nRow = pTable->m_nCurRow, nCol = pTable->m_nCurCol;
    // Several notifications may be queued for one move; the first reports the cell and the others
    // end here. Flush passes false after a focus change, when an unmoved cell has to be announced
    // again.
    if (bOnlyWhenMoved && nRow == m_nReportedRow && nCol == m_nReportedCol)
        return;
    // Without a current cell this is null, and the position last reported is left as it was.
    QAccessibleInterface *pCell = cellAt(nRow, nCol);
    if (!pCell)
        return;
    m_nReportedRow = nRow;
    m_nReportedCol = nCol;
    // As Qt's own item views do: the focus moves with the current cell only while the table
    // has the keyboard focus; the selection event tells that the cell is now selected.
    if (pTable->hasFocus()) {
        QAccessibleEvent focus(pCell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    if (pTable->IsCellSelected(nRow, nCol)) {
        QAccessibleEvent selection(pCell, QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
    }
}

void CTableAccessible::ScheduleFlush()
{
    // All changes up to the next Flush share one queued call, so an operation that changes a
    // thousand cells posts once.
    if (m_bFlushPosted)
        return;
    m_bFlushPosted = true;
    // The interface lives no longer than the table; the table's own queue delivers this.
    QMetaObject::invokeMethod(
        Table(),
        [table = QPointer<CTableCtrl>(Table())] {
            // The interface is looked up on delivery rather than captured, so no pointer to one
            // has to stay valid while the call waits in the queue.
            if (CTableAccessible *pIface = table ? ActiveInterface(*table) : nullptr)
                pIface->Flush();
        },
        Qt::QueuedConnection);
}

void CTableAccessible::Flush()
{
    // Cleared first, so that a change noted while the events below go out posts a new Flush.
    m_bFlushPosted = false;
    // Trimming comes before the reports, because these fetch cells and hand them to events;
    // dropping them in between would leave the events with deleted objects.
    if (std::exchange(m_bTrimCells, false))
        ForgetCells();
    ReportChanges();
    // After the focus event of the table itself, which Qt sends once the table has taken
    // the focus: the reader ends on the cell.
    if (std::exchange(m_bReportFocus, false))
        SendCurrentCellEvents(false);
}

// Sends the broadest report that applies and only that one: a reset if rows changed, otherwise one
// range of rows for many cells, otherwise two events for each changed cell.
void CTableAccessible::ReportChanges()
{
    CTableCtrl *pTable = Table();
    // The pending members are all taken and set back before the first event, so that changes noted
    // while events are being sent are kept for the next Flush.
    const std::vector<CChangedCell> arrChanged = std::exchange(m_arrChanged, {});
    const bool bManyChanged = std::exchange(m_bManyChanged, false);
    const int nFirstRow = std::exchange(m_nFirstChangedRow, INT_MAX);
    const int nLastRow = std::exchange(m_nLastChangedRow, -1);
    // A reset makes the client read everything again. Cell positions noted before it may belong to
    // other rows by now, so they are discarded with it.
    if (std::exchange(m_bRowsChanged, false)) {
        QAccessibleTableModelChangeEvent reset(pTable,
                                               QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        return;
    }
    if (bManyChanged) {
        // Too many cells to name one by one: the rows they lie in changed.
        QAccessibleTableModelChangeEvent change(pTable,
                                                QAccessibleTableModelChangeEvent::DataChanged);
        // Only rows were tracked, so the range spans all columns: changes between rows 3 and 90
        // are reported as rows 3 to 90 in full.
        change.setFirstRow(nFirstRow);
        change.setLastRow(nLastRow);
        change.setFirstColumn(0);
        change.setLastColumn(pTable->GetColumnCount() - 1);
        QAccessible::updateAccessibility(&change);
        return;
    }
    for (const CChangedCell &changed : arrChanged) {
        // Makes the cell if nobody has asked for it yet, since the name event needs an object; a
        // position outside the table gives null and is passed over.
        QAccessibleInterface *pCell = cellAt(changed.m_nRow, changed.m_nCol);
        if (!pCell)
            continue;
        QAccessibleTableModelChangeEvent change(pTable,
                                                QAccessibleTableModelChangeEvent::DataChanged);
        change.setFirstRow(changed.m_nRow);
        change.setLastRow(changed.m_nRow);
        change.setFirstColumn(changed.m_nCol);
        change.setLastColumn(changed.m_nCol);
        QAccessible::updateAccessibility(&change);
        // The cell's name is its text; AT-SPI passes a name change on to the screen reader
        // (it drops value changes of objects that have no numeric value).
        QAccessibleEvent name(pCell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
}

// --- Events from the table ---

namespace TableAccessibility {

// Runs from the queued call in CTableCtrl::NotifyParent, thus already after the operation, and so
// needs no Flush of its own.
void CurrentCellChanged(CTableCtrl &table)
{
    if (CTableAccessible *pIface = ActiveInterface(table))
        pIface->SendCurrentCellEvents(true);
}

void FocusIn(CTableCtrl &table)
{
    if (CTableAccessible *pIface = ActiveInterface(table)) {
        pIface->m_bReportFocus = true;
        pIface->ScheduleFlush();
    }
}

void CellTextChanged(CTableCtrl &table, int nRow, int nCol)
{
    CTableAccessible *pIface = ActiveInterface(table);
    if (!pIface)
        return;
    // Past this many, one change of the rows they lie in says it better than a name each.
    constexpr size_t kMaxNamedChanges = 64;
    // The first 64 changes are listed; the 65th sets the flag that makes ReportChanges ignore the
    // list. A cell changed twice counts twice.
    if (pIface->m_arrChanged.size() < kMaxNamedChanges)
        pIface->m_arrChanged.push_back({nRow, nCol});
    else
        pIface->m_bManyChanged = true;
    // The row range is kept from the first change on, as nobody knows yet whether the limit will
    // be passed. It starts at INT_MAX and -1, so a first change in row 7 sets both ends to 7.
    pIface->m_nFirstChangedRow = std::min(pIface->m_nFirstChangedRow, nRow);
    pIface->m_nLastChangedRow = std::max(pIface->m_nLastChangedRow, nRow);
    pIface->ScheduleFlush();
}

void RowsChanged(CTableCtrl &table)
{
    CTableAccessible *pIface = ActiveInterface(table);
    if (!pIface)
        return;
    pIface->ForgetCells();
    // Makes the current cell count as moved even if its numbers stay the same, because another set
    // may lie there now.
    pIface->m_nReportedRow = pIface->m_nReportedCol = -1;
    pIface->m_bRowsChanged = true;
    pIface->ScheduleFlush();
}

} // namespace TableAccessibility
