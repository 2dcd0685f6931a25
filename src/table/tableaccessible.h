// What assistive technology (a screen reader through AT-SPI) learns of the table: a table
// with its column headers and one cell per field of every question set, each cell read as
// plain text. Cells are made only when asked for and forgotten when the rows change, so a
// workbook of half a million sets builds nothing per row; while no assistive technology is
// active the table calls nothing here but the QAccessible::isActive() test.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <climits>
#include <vector>

class CTableCtrl;

// Installs the factory that makes the table's interface (once per process; the table's
// constructor calls it).
void InstallTableAccessibleFactory();

// The accessible name of the edit pane while it edits the cell (nRow, nCol): the column's
// title and the row's number as the row numbers show it ("Question, row 3").
QString CellEditAccessibleName(const CTableCtrl &table, int nRow, int nCol);

// The table's events for assistive technology. Each returns at once while none is active.
namespace TableAccessibility {
// The current cell was set (the table's TBLN_CURCELLCHANGE): focus and selection events for
// the new current cell when it moved.
void CurrentCellChanged(CTableCtrl &table);
// The table got the keyboard focus: the current cell is focused with it, right after.
void FocusIn(CTableCtrl &table);
// A cell's text changed; reported, with the other changes of the same operation, once the
// operation has returned.
void CellTextChanged(CTableCtrl &table, int nRow, int nCol);
// Rows were inserted, removed, reordered or rebuilt: every cell made so far is forgotten at
// once (its position may now be another set's) and the change is reported once the
// operation has returned.
void RowsChanged(CTableCtrl &table);
} // namespace TableAccessibility

class CTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit CTableAccessible(CTableCtrl *pTable);
    ~CTableAccessible() override;

    CTableCtrl *Table() const;

    // QAccessibleInterface
    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int nIndex) const override;
    int indexOfChild(const QAccessibleInterface *pChild) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int nRow, int nCol) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int nCol) const override;
    QString rowDescription(int nRow) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int nCol) const override;
    bool isRowSelected(int nRow) const override;
    bool selectRow(int nRow) override;
    bool selectColumn(int nCol) override;
    bool unselectRow(int nRow) override;
    bool unselectColumn(int nCol) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The column header nCol's interface.
    QAccessibleInterface *HeaderAt(int nCol) const;
    // How many cell and header interfaces exist now (tests look at it).
    int MadeCellCount() const { return int(m_cellIds.size()); }

    // Most cells kept at once: the cells a screen reader read are kept, and past this many
    // they are all dropped once the current call has returned (a reader asks again for
    // what it needs). A list of selected cells names at most this many.
    static constexpr int kMaxKeptCells = 4096;

private:
    friend void TableAccessibility::CurrentCellChanged(CTableCtrl &);
    friend void TableAccessibility::FocusIn(CTableCtrl &);
    friend void TableAccessibility::CellTextChanged(CTableCtrl &, int, int);
    friend void TableAccessibility::RowsChanged(CTableCtrl &);

    QAccessibleInterface *Cell(int nRow, int nCol) const;
    void ForgetCells();
    void SendCurrentCellEvents(bool bOnlyWhenMoved);
    void ScheduleFlush();
    void Flush();
    void ReportChanges();

    // (row, column) to the id of the cell's interface; row -1 holds the column headers.
    mutable QHash<quint64, QAccessible::Id> m_cellIds;
    // The current cell as last reported; (-1, -1) when none was or the rows changed since.
    int m_nReportedRow = -1;
    int m_nReportedCol = -1;
    // Changes waiting for the end of the operation that made them.
    struct CChangedCell
    {
        int m_nRow;
        int m_nCol;
    };
    std::vector<CChangedCell> m_arrChanged;
    bool m_bManyChanged = false;
    int m_nFirstChangedRow = INT_MAX;
    int m_nLastChangedRow = -1;
    bool m_bTrimCells = false;
    bool m_bReportFocus = false;
    bool m_bRowsChanged = false;
    bool m_bFlushPosted = false;
};
