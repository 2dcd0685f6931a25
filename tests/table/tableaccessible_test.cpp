// The table as a screen reader sees it: a table of plain-text cells under named column
// headers, whose current cell and texts are reported as they change.
#include "support/accessibility.h"
#include "tablefixture.h"

#include "platform/strings.h"
#include "table/tableaccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>

namespace {

// Drives a table widget through its QAccessible interface and checks both what the interface
// answers and which events it sends. Queries go through Iface() and Table(), which look the
// interface up anew on each use. Events are sent late, so a test changes the table, calls Flush()
// to let the reports out, and then reads the shared record with EventsOf().
// CAccessibilityOn::Take() empties that record between steps; without it the counts of one step
// would include the events of the step before.
class TableAccessibleTest : public TableTest
{
protected:
    // The member m_on is constructed with the fixture, before this runs. A fatal failure here
    // keeps the test body from running, where empty event lists would otherwise look like correct
    // results.
    void SetUp() override { ASSERT_TRUE(CAccessibilityOn::IsOn()); }

    // Null when the widget's interface is of another class. Table() dereferences the result, so a
    // test has to make its table before it uses either of them.
    CTableAccessible *Iface() const
    {
        return dynamic_cast<CTableAccessible *>(
            QAccessible::queryAccessibleInterface(m_table.get()));
    }
    QAccessibleTableInterface *Table() const { return Iface()->tableInterface(); }

    // The window has to be active before setFocus() can give the table the keyboard focus. Showing
    // and focusing cause reports of their own; Flush() brings them out and Take() drops them, so
    // that a test counts only what it does afterwards.
    void ShowFocused()
    {
        m_table->show();
        m_table->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_table.get()));
        m_table->setFocus();
        Flush();
        CAccessibilityOn::Take();
    }

    // Returns copies in the order of recording and leaves the record as it is, so one batch can be
    // asked for several types and a result stays valid after Take().
    static std::vector<CRecordedAccessibleEvent> EventsOf(QAccessible::Event type)
    {
        std::vector<CRecordedAccessibleEvent> found;
        for (const auto &event : CAccessibilityOn::Events()) {
            if (event.m_type == type)
                found.push_back(event);
        }
        return found;
    }

    CAccessibilityOn m_on;
};

TEST_F(TableAccessibleTest, TableHasItsCountsAndNamedColumnHeaders)
{
    Make({{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
    ASSERT_NE(Iface(), nullptr);
    EXPECT_EQ(Iface()->role(), QAccessible::Table);
    EXPECT_EQ(Iface()->text(QAccessible::Name), QStringLiteral("Question sets"));
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->rowCount(), 3);
    EXPECT_EQ(Table()->columnCount(), 4);
    // Headers first, then the cells row by row.
    EXPECT_EQ(Iface()->childCount(), 4 * (3 + 1));
    const QStringList titles = {QStringLiteral("Question"), QStringLiteral("Answer"),
                                QStringLiteral("Hint"), QStringLiteral("Supplement")};
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(Table()->columnDescription(col), titles[col]);
        QAccessibleInterface *header = Iface()->child(col);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(header->text(QAccessible::Name), titles[col]);
        // The cell has to name the very object that the table gives as its child, not an equal
        // one, since a reader compares the two by pointer.
        const QList<QAccessibleInterface *> headers =
            Table()->cellAt(1, col)->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers[0], header);
    }
    // Row descriptions count from 1 while the indexes count from 0, so row 2 is read as "3".
    EXPECT_EQ(Table()->rowDescription(2), QStringLiteral("3"));
    // A cell's child index is the 4 headers, plus 4 for each row above it, plus its column: row 2,
    // column 0 gives 4 + 8 + 0 = 12. indexOfChild() has to reverse this for cells and headers
    // alike.
    QAccessibleInterface *cell = Iface()->child(4 + 2 * 4 + 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell, Table()->cellAt(2, 0));
    EXPECT_EQ(Iface()->indexOfChild(cell), 4 + 2 * 4);
    EXPECT_EQ(Iface()->indexOfChild(Iface()->child(3)), 3);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("c"));
    EXPECT_EQ(cell->parent(), Iface());
    // One past the last row and one past the last column: the answer is null, not a cell of a
    // neighbouring row.
    EXPECT_EQ(Table()->cellAt(3, 0), nullptr);
    EXPECT_EQ(Table()->cellAt(0, 4), nullptr);
}

TEST_F(TableAccessibleTest, ColumnHeadersAreInTheUserInterfaceLanguage)
{
    // The language is global to the program, so the destructor sets it back even if the test
    // returns early; later tests expect the English titles.
    struct CJapanese
    {
        CJapanese() { SetUiLanguage(UiLanguage::Japanese); }
        ~CJapanese() { SetUiLanguage(UiLanguage::English); }
    } japanese;
    Make({{QStringLiteral("a")}});
    EXPECT_EQ(Table()->columnDescription(0), QStringLiteral("問題"));
    EXPECT_EQ(Iface()->child(1)->text(QAccessible::Name), QStringLiteral("答え"));
    EXPECT_EQ(Iface()->text(QAccessible::Name), QStringLiteral("問題セット"));
}

TEST_F(TableAccessibleTest, CellIsReadAsPlainTextWithItsPositionAndStates)
{
    struct Case
    {
        QString m_strCell;
        QString m_strRead;
    };
    // Tags vanish, a line break tag in either case and a CR LF pair each become one "\n", and
    // entities are decoded. An image leaves no text, so the space before it stays at the end of "a
    // < b && ".
    const std::vector<Case> cases = {
        {QStringLiteral("<b>bold</b> and <i>italic</i>"), QStringLiteral("bold and italic")},
        {QStringLiteral("one<br>two<BR>three"), QStringLiteral("one\ntwo\nthree")},
        {QStringLiteral("line\r\nnext"), QStringLiteral("line\nnext")},
        {QStringLiteral("a &lt; b &amp;&amp; <img src=\"x.png\">"), QStringLiteral("a < b && ")},
        {QString(), QString()},
    };
    std::vector<QStringList> rows;
    // Each case fills column 1 of its own row, so the row number below is also the index of the
    // case.
    for (const Case &c : cases)
        rows.push_back({QString(), c.m_strCell});
    Make(rows);
    for (int row = 0; row < int(cases.size()); ++row) {
        QAccessibleInterface *cell = Table()->cellAt(row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), cases[size_t(row)].m_strRead)
            << cases[size_t(row)].m_strCell.toStdString();
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 1);
    }

    // Moving selects the cell at once, but it counts as focused only while the table holds the
    // keyboard focus. The same cell object is therefore asked before and after ShowFocused().
    m_table->MoveToCell(2, 3);
    QAccessibleInterface *current = Table()->cellAt(2, 3);
    EXPECT_TRUE(current->state().selected);
    EXPECT_TRUE(current->tableCellInterface()->isSelected());
    EXPECT_FALSE(Table()->cellAt(0, 0)->state().selected);
    EXPECT_FALSE(current->state().focused) << "the table has no keyboard focus";
    ShowFocused();
    EXPECT_TRUE(current->state().focused);
    EXPECT_EQ(Iface()->focusChild(), current);
    EXPECT_FALSE(Table()->cellAt(0, 0)->state().focused);
    // The cell lies where the table draws it.
    const QRect drawn = m_table->GetCellRect(2, 3, 2, 3);
    // GetCellRect() answers in the widget's coordinates, while an accessible rect is in screen
    // coordinates. childAt() takes screen coordinates too, and the centre keeps the point off the
    // borders with other cells.
    EXPECT_EQ(current->rect(), QRect(m_table->mapToGlobal(drawn.topLeft()), drawn.size()));
    EXPECT_EQ(Iface()->childAt(current->rect().center().x(), current->rect().center().y()),
              current);
}

TEST_F(TableAccessibleTest, RowsAndColumnsAreSelectedWhenAllTheirCellsAre)
{
    MakeBlank(4);
    m_table->DeselectAll(false);
    // Rows 1 to 2 are selected over all 4 columns, which is 8 cells. Column 2 over rows 0 to 3
    // then adds only (0, 2) and (3, 2), as the overlap counts once: 10 cells in all.
    m_table->SelectRange(1, 0, 2, 3, 0, false);
    m_table->SelectRange(0, 2, 3, 2, 0, false);
    EXPECT_EQ(Table()->selectedRows(), QList<int>({1, 2}));
    EXPECT_EQ(Table()->selectedColumns(), QList<int>({2}));
    EXPECT_TRUE(Table()->isRowSelected(1));
    EXPECT_FALSE(Table()->isRowSelected(0));
    EXPECT_EQ(Table()->selectedCellCount(), 8 + 2);
    EXPECT_EQ(Table()->selectedCells().size(), 10);
    // The interface changes the table's own selection, which is why the widget is asked for the
    // outcome. Row 4 is one past the end and is refused.
    EXPECT_TRUE(Table()->unselectColumn(2));
    EXPECT_FALSE(m_table->IsCellSelected(1, 2));
    EXPECT_TRUE(Table()->selectRow(3));
    EXPECT_TRUE(m_table->IsCellSelected(3, 0) && m_table->IsCellSelected(3, 3));
    EXPECT_FALSE(Table()->selectRow(4));
}

TEST_F(TableAccessibleTest, CellsAreMadeOnlyWhenAskedForAndKeptWhileTheRowsStay)
{
    MakeBlank(50000);
    EXPECT_EQ(Table()->rowCount(), 50000);
    EXPECT_EQ(Iface()->childCount(), 4 * 50001);
    // At most the current cell, which was reported when the rows were loaded.
    const int nMade = Iface()->MadeCellCount();
    // The count is taken as a baseline because a cell may exist already; what matters below is
    // that two requests for one position add just one.
    EXPECT_LE(nMade, 1);
    QAccessibleInterface *last = Table()->cellAt(49999, 3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Table()->cellAt(49999, 3), last) << "the same cell, as a reader caches it";
    EXPECT_EQ(Iface()->MadeCellCount(), nMade + 1);
}

TEST_F(TableAccessibleTest, KeptCellsAreBoundedAndDroppedOnceTheCallHasReturned)
{
    // The loop asks for one cell more than the limit. The count may pass the limit meanwhile,
    // since a caller can still hold a pointer from an earlier call; the cells go only in Flush(),
    // and then all of them, not just the surplus.
    MakeBlank(CTableAccessible::kMaxKeptCells + 10);
    for (int row = 0; row <= CTableAccessible::kMaxKeptCells; ++row)
        ASSERT_NE(Table()->cellAt(row, 0), nullptr);
    EXPECT_EQ(Iface()->MadeCellCount(), CTableAccessible::kMaxKeptCells + 1);
    Flush();
    EXPECT_EQ(Iface()->MadeCellCount(), 0);
}

TEST_F(TableAccessibleTest, MovingTheCurrentCellReportsFocusAndSelection)
{
    MakeBlank(20);
    ShowFocused();
    m_table->MoveToCell(2, 1);
    EXPECT_TRUE(EventsOf(QAccessible::Focus).empty()) << "reported after the move returned";
    Flush();
    auto focus = EventsOf(QAccessible::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].m_role, QAccessible::Cell);
    EXPECT_EQ(focus[0].m_nRow, 2);
    EXPECT_EQ(focus[0].m_nCol, 1);
    auto selection = EventsOf(QAccessible::Selection);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].m_nRow, 2);
    CAccessibilityOn::Take();

    // By the keyboard, as a person moves.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent() handles the key before it returns, but the report still waits for Flush(). The
    // move goes from row 2 to row 3 and keeps column 1.
    QCoreApplication::sendEvent(m_table.get(), &down);
    Flush();
    focus = EventsOf(QAccessible::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].m_nRow, 3);
    EXPECT_EQ(focus[0].m_nCol, 1);
    CAccessibilityOn::Take();

    // Made current again where it is: nothing new to say.
    m_table->SetCurrentCell(3, 1, true);
    Flush();
    EXPECT_TRUE(EventsOf(QAccessible::Focus).empty());
}

TEST_F(TableAccessibleTest, CurrentCellMovedWithoutKeyboardFocusIsSelectedNotFocused)
{
    MakeBlank(5);
    // This test does not show the table, so the table has no keyboard focus to report. What
    // loading the rows recorded is dropped first.
    CAccessibilityOn::Take();
    m_table->MoveToCell(4, 2);
    Flush();
    EXPECT_TRUE(EventsOf(QAccessible::Focus).empty());
    const auto selection = EventsOf(QAccessible::Selection);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].m_nRow, 4);
    EXPECT_EQ(selection[0].m_nCol, 2);
}

TEST_F(TableAccessibleTest, TableTakingTheFocusFocusesItsCurrentCell)
{
    MakeBlank(5);
    m_table->MoveToCell(3, 0);
    Flush();
    ShowFocused();
    // A second window takes the activation away, so that coming back is a real change of focus and
    // not a repeat of the state ShowFocused() left.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    CAccessibilityOn::Take();
    m_table->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_table.get()));
    m_table->setFocus();
    Flush();
    const auto focus = EventsOf(QAccessible::Focus);
    // Coming back may give more than one focus event. The last one is where a reader ends up, so
    // it has to be the current cell and not the table.
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().m_role, QAccessible::Cell);
    EXPECT_EQ(focus.back().m_nRow, 3);
}

TEST_F(TableAccessibleTest, EditedCellReportsItsNewTextOnceTheEditReturned)
{
    Make({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}});
    Table()->cellAt(1, 1); // a reader looked at it before
    CAccessibilityOn::Take();
    // BeginOpe() and EndOpe() enclose the edit as one step, which the Undo() below takes back as a
    // whole.
    m_table->BeginOpe(CTableCtrl::OPE_MODIFY);
    bool bHeightChanged = false;
    m_table->SetCellText(1, 1, QStringLiteral("<b>new</b>"), true, bHeightChanged);
    m_table->EndOpe();
    EXPECT_TRUE(CAccessibilityOn::Events().empty());
    Flush();
    auto names = EventsOf(QAccessible::NameChanged);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].m_nRow, 1);
    EXPECT_EQ(names[0].m_nCol, 1);
    // The event carries the text as it is read, without the markup that was stored.
    EXPECT_EQ(names[0].m_strName, QStringLiteral("new"));
    auto changes = EventsOf(QAccessible::TableModelChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_nChange, QAccessibleTableModelChangeEvent::DataChanged);
    EXPECT_EQ(changes[0].m_nRow, 1);
    EXPECT_EQ(changes[0].m_nCol, 1);
    CAccessibilityOn::Take();

    // Undo is a change of the text as well.
    m_table->Undo();
    Flush();
    names = EventsOf(QAccessible::NameChanged);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].m_strName, QStringLiteral("d"));
}

TEST_F(TableAccessibleTest, EditOfManyCellsIsReportedAsOneChangeOfTheirRows)
{
    MakeBlank(300);
    m_table->DeselectAll(false);
    // Rows 10 to 209 in two columns are 400 cells. Rather than 400 changes of name, a single data
    // change that spans the first and last row is expected.
    m_table->SelectRange(10, 0, 209, 1, 0, false);
    CAccessibilityOn::Take();
    m_table->SetSelectedCellsText(QStringLiteral("x"));
    Flush();
    EXPECT_TRUE(EventsOf(QAccessible::NameChanged).empty());
    const auto changes = EventsOf(QAccessible::TableModelChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_nChange, QAccessibleTableModelChangeEvent::DataChanged);
    EXPECT_EQ(changes[0].m_nRow, 10);
    EXPECT_EQ(changes[0].m_nLastRow, 209);
}

TEST_F(TableAccessibleTest, ChangedRowsForgetTheirCellsAndAreReportedOnce)
{
    Make({{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
    // Makes a cell before the deletion, so that there is one to forget.
    EXPECT_EQ(Table()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("a"));
    m_table->DeselectAll(false);
    m_table->SelectRange(0, 0, 0, 0, 0, false);
    CAccessibilityOn::Take();
    m_table->DeleteLines();
    // Checked before Flush(): the cells have to go at once, although the event comes later. A kept
    // cell at (0, 0) would otherwise stand for a set that is no longer there.
    EXPECT_EQ(Iface()->MadeCellCount(), 0) << "a cell made before may now be another set's";
    EXPECT_EQ(Table()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("b"));
    EXPECT_EQ(Table()->rowCount(), 2);
    Flush();
    const auto changes = EventsOf(QAccessible::TableModelChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_nChange, QAccessibleTableModelChangeEvent::ModelReset);

    // Sorting reorders the sets under the same positions.
    CAccessibilityOn::Take();
    // Passing false sorts in descending order: "b", "c" becomes "c", "b". An ascending sort would
    // leave the rows as they are and prove nothing.
    m_table->Sort(0, false);
    Flush();
    EXPECT_EQ(Table()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("c"));
    EXPECT_EQ(EventsOf(QAccessible::TableModelChanged).size(), 1u);
}

} // namespace
