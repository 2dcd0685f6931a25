// Mouse and keyboard input of the table, driven by simulated events.
#include "tablefixture.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

using Cells = std::vector<CTablePos>;

// Turns cells and headers into widget points and sends simulated mouse, key and wheel events
// there. The points follow the geometry of the moment, so a point kept from before a scroll or a
// width change may lie on another cell. Tests that use the mouse call Show() after building the
// table, and then compare the selection, the current cell and the drag members.
class TableInputTest : public TableTest
{
protected:
    void Show()
    {
        m_table->show();
        // Waits for the window system to show the window. ASSERT_TRUE returns from this function,
        // not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_table.get()));
    }
    QPoint CellPoint(int nRow, int nCol) const
    {
        // GetCellRect takes two corners of a block of cells, so one cell is given as both.
        return m_table->GetCellRect(nRow, nCol, nRow, nCol).center();
    }
    QPoint RowNumberPoint(int nRow) const
    {
        return QPoint(m_table->m_nRowHeaderWidth / 2, CellPoint(nRow, 0).y());
    }
    QPoint HeaderPoint(int nCol) const
    {
        // The x comes from the cell in row 0, as a column header stands right above it.
        return QPoint(CellPoint(0, nCol).x(), m_table->m_nHeaderHeight / 2);
    }
    QPoint CornerPoint() const
    {
        return QPoint(m_table->m_nRowHeaderWidth / 2, m_table->m_nHeaderHeight / 2);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        // The modifiers go with the press and the release; QTest::mouseMove takes none. With from
        // equal to to, the drag covers a single cell.
        QTest::mousePress(m_table.get(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(m_table.get(), to);
        QTest::mouseRelease(m_table.get(), Qt::LeftButton, modifiers, to);
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(m_table.get(), Qt::LeftButton, modifiers, at);
    }
    // Sends one key press and tells whether the table consumed it.
    bool Key(int nKey, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
        // sendEvent returns after the handler has run, so the accepted flag of the press is final
        // by then. The release is sent to complete the stroke, and its own flag is not looked at.
        QApplication::sendEvent(m_table.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, modifiers);
        QApplication::sendEvent(m_table.get(), &release);
        return press.isAccepted();
    }
    // Sends one wheel event and tells whether the table consumed it.
    bool Wheel(int nDelta, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF pos = CellPoint(0, 0);
        // The pixel delta stays empty and nDelta goes into the vertical angle delta. One notch of
        // a common wheel is 120, and a negative value scrolls down.
        QWheelEvent wheel(pos, m_table->mapToGlobal(pos), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(m_table.get(), &wheel);
        return wheel.isAccepted();
    }
    // A press that takes the platform's route, which also raises the context menu event.
    void RightPressThroughTheWindow(QPoint at)
    {
        // Goes to the QWindow rather than to the widget, so that Qt's own dispatching can make the
        // context menu event. windowHandle() is null until the native window exists, hence Show()
        // has to come first.
        QTest::mousePress(m_table->windowHandle(), Qt::RightButton, {}, at);
    }
    CTablePos Current() const { return {m_table->m_nCurRow, m_table->m_nCurCol}; }
    // Both corners are included, and the order is that of Selection(), so the two lists compare
    // with ==. Rect(2, 1, 4, 1) gives (2, 1), (3, 1) and (4, 1).
    static Cells Rect(int r1, int c1, int r2, int c2)
    {
        Cells cells;
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c)
                cells.push_back({r, c});
        }
        return cells;
    }
    // Cursors made from bitmaps share one shape value, Qt::BitmapCursor, so they can be told apart
    // by their pixels but not by shape().
    static QImage CursorImage(const QCursor &cursor) { return cursor.bitmap().toImage(); }
};

// One key stroke with the cell it starts from and the cell it must lead to. The table below lists
// the strokes, and TableKeyTest runs them one by one.
struct KeyCase
{
    // Also becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char *name;
    CTablePos start;
    int key;
    Qt::KeyboardModifiers modifiers;
    CTablePos target; // (-1, -1): the key is passed on
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from TableInputTest.
class TableKeyTest : public TableInputTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(TableKeyTest, NavigationKeyMovesToItsTargetOrIsPassedOn)
{
    const KeyCase &c = GetParam();
    // Seven rows and four columns put the last cell at (6, 3), which the edge cases in the table
    // of keys rely on.
    MakeBlank(7);
    m_table->MoveToCell(c.start.m_nRow, c.start.m_nCol);
    const bool bConsumed = Key(c.key, c.modifiers);
    // A key that is passed on must also leave the cell and the selection as they were; the flag
    // alone would not show a move made on the way.
    if (c.target.m_nRow < 0) {
        EXPECT_FALSE(bConsumed);
        EXPECT_EQ(Current(), c.start);
        EXPECT_EQ(Selection(), Cells{c.start});
    } else {
        EXPECT_TRUE(bConsumed);
        EXPECT_EQ(Current(), c.target);
        EXPECT_EQ(Selection(), Cells{c.target});
    }
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
// The negative row is what the test looks at; the column is there to complete the pair.
constexpr CTablePos kPassed = {-1, -1};

// Inner cells show the normal step and edge cells show that a key with nowhere to go is passed on.
// A page is ten rows cut off at the ends: PageUp from row 3 would reach -7 and stops at 0,
// PageDown would reach 13 and stops at 6. Home and End stay in the row, and with Ctrl they go to
// the corner cells (0, 0) and (6, 3).
INSTANTIATE_TEST_SUITE_P(
    Keys, TableKeyTest,
    ::testing::Values(KeyCase{"Up", {3, 1}, Qt::Key_Up, kNone, {2, 1}},
                      KeyCase{"UpAtTop", {0, 1}, Qt::Key_Up, kNone, kPassed},
                      KeyCase{"Down", {3, 1}, Qt::Key_Down, kNone, {4, 1}},
                      KeyCase{"DownAtBottom", {6, 1}, Qt::Key_Down, kNone, kPassed},
                      KeyCase{"Left", {3, 2}, Qt::Key_Left, kNone, {3, 1}},
                      KeyCase{"LeftAtFirstColumn", {3, 0}, Qt::Key_Left, kNone, kPassed},
                      KeyCase{"CtrlLeft", {3, 2}, Qt::Key_Left, kCtrl, {3, 0}},
                      KeyCase{"CtrlLeftAtFirstColumn", {3, 0}, Qt::Key_Left, kCtrl, kPassed},
                      KeyCase{"Right", {3, 1}, Qt::Key_Right, kNone, {3, 2}},
                      KeyCase{"RightAtLastColumn", {3, 3}, Qt::Key_Right, kNone, kPassed},
                      KeyCase{"CtrlRight", {3, 1}, Qt::Key_Right, kCtrl, {3, 3}},
                      KeyCase{"Home", {3, 2}, Qt::Key_Home, kNone, {3, 0}},
                      KeyCase{"HomeAtFirstColumn", {3, 0}, Qt::Key_Home, kNone, kPassed},
                      KeyCase{"CtrlHome", {3, 0}, Qt::Key_Home, kCtrl, {0, 0}},
                      KeyCase{"CtrlHomeAtStart", {0, 0}, Qt::Key_Home, kCtrl, kPassed},
                      KeyCase{"End", {3, 1}, Qt::Key_End, kNone, {3, 3}},
                      KeyCase{"EndAtLastColumn", {3, 3}, Qt::Key_End, kNone, kPassed},
                      KeyCase{"CtrlEnd", {3, 3}, Qt::Key_End, kCtrl, {6, 3}},
                      KeyCase{"CtrlEndAtEnd", {6, 3}, Qt::Key_End, kCtrl, kPassed},
                      KeyCase{"PageUpTenRowsAtMost", {3, 1}, Qt::Key_PageUp, kNone, {0, 1}},
                      KeyCase{"PageUpAtTop", {0, 1}, Qt::Key_PageUp, kNone, kPassed},
                      KeyCase{"CtrlPageUp", {5, 2}, Qt::Key_PageUp, kCtrl, {0, 2}},
                      KeyCase{"PageDownToLastRow", {3, 1}, Qt::Key_PageDown, kNone, {6, 1}},
                      KeyCase{"PageDownAtBottom", {6, 1}, Qt::Key_PageDown, kNone, kPassed},
                      KeyCase{"TypedLetter", {3, 1}, Qt::Key_A, kNone, kPassed},
                      KeyCase{"Delete", {3, 1}, Qt::Key_Delete, kNone, kPassed}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(TableInputTest, PageDownMovesTenRowsNotAScreen)
{
    // Thirty rows leave room for the full step, 3 + 10 = 13, so the end of the table does not cut
    // it short.
    MakeBlank(30);
    m_table->MoveToCell(3, 0);
    EXPECT_TRUE(Key(Qt::Key_PageDown));
    EXPECT_EQ(Current(), (CTablePos{13, 0}));
}

TEST_F(TableInputTest, CtrlUpAndDownScrollTwentyPixelsWithoutMoving)
{
    // A hundred rows are far higher than 300 pixels, so there is room to scroll and the offset
    // runs 0, 20, 40 and back to 20.
    MakeBlank(100, QSize(900, 300));
    m_table->MoveToCell(2, 1);
    EXPECT_TRUE(Key(Qt::Key_Down, kCtrl));
    EXPECT_EQ(m_table->m_nScrollY, 20);
    EXPECT_TRUE(Key(Qt::Key_Down, kCtrl));
    EXPECT_EQ(m_table->m_nScrollY, 40);
    EXPECT_TRUE(Key(Qt::Key_Up, kCtrl));
    EXPECT_EQ(m_table->m_nScrollY, 20);
    // Scrolling is separate from moving: after three strokes the current cell and the selection
    // are still those MoveToCell set.
    EXPECT_EQ(Current(), (CTablePos{2, 1}));
    EXPECT_EQ(Selection(), (Cells{{2, 1}}));
    EXPECT_TRUE(Key(Qt::Key_Up, kCtrl)) << "consumed even at the very top";
}

TEST_F(TableInputTest, NavigationPostsTheCurrentCellChange)
{
    MakeBlank(3);
    m_table->MoveToCell(0, 0);
    // Delivers whatever MoveToCell has posted before the spy is attached, so that the count of 1
    // below belongs to the key alone.
    Flush();
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    Key(Qt::Key_Down);
    EXPECT_TRUE(spy.isEmpty()) << "posted, not sent";
    Flush();
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(TableInputTest, ShiftExtendsTheSelectionFromTheAnchor)
{
    MakeBlank(7);
    m_table->MoveToCell(2, 1);
    // The Shift press itself records the anchor, which is the current cell at that moment, (2, 1).
    QTest::keyPress(m_table.get(), Qt::Key_Shift);
    EXPECT_EQ(m_table->m_nShiftRow, 2);
    EXPECT_EQ(m_table->m_nShiftCol, 1);
    // The current cell moves on to (4, 1) while the anchor stays, so the selection spans rows 2 to
    // 4 of column 1. The later Right widens the same block to column 2.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), Rect(2, 1, 4, 1));
    EXPECT_EQ(Current(), (CTablePos{4, 1}));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), Rect(2, 1, 4, 2));
    QTest::keyRelease(m_table.get(), Qt::Key_Shift);
    // Letting go of Shift resets the anchor to -1. The next plain key then selects a single cell
    // again, going from (4, 2) to (5, 2).
    EXPECT_EQ(m_table->m_nShiftRow, -1);
    Key(Qt::Key_Down);
    EXPECT_EQ(Selection(), (Cells{{5, 2}}));
}

TEST_F(TableInputTest, DraggingSelectsTheRectangleAndCtrlDraggingInvertsIt)
{
    MakeBlank(6);
    Show();
    Drag(CellPoint(1, 1), CellPoint(3, 2));
    EXPECT_EQ(Selection(), Rect(1, 1, 3, 2));
    // The current cell ends up where the button was released, not where the drag began.
    EXPECT_EQ(Current(), (CTablePos{3, 2}));
    // The release puts the drag members back to their idle values, DRAG_NONE and -1.
    EXPECT_EQ(m_table->m_nDragMode, CTableCtrl::DRAG_NONE);
    EXPECT_EQ(m_table->m_nDragRow1, -1);

    // Pressed and released on one cell, this toggles it: the six cells from before and (0, 0) make
    // seven.
    Drag(CellPoint(0, 0), CellPoint(0, 0), kCtrl);
    EXPECT_EQ(Selection().size(), 7u) << "Ctrl adds to the selection";
    // The same six cells are selected by now, so inverting the rectangle takes them out and leaves
    // (0, 0).
    Drag(CellPoint(1, 1), CellPoint(3, 2), kCtrl);
    EXPECT_EQ(Selection(), (Cells{{0, 0}})) << "Ctrl dragging over selected cells deselects them";

    // Dragged up and to the left. The corners are put in order for the selection, while the
    // current cell is still the end point, (2, 2).
    Drag(CellPoint(4, 3), CellPoint(2, 2));
    EXPECT_EQ(Selection(), Rect(2, 2, 4, 3)) << "without Ctrl the selection starts anew";
    EXPECT_EQ(Current(), (CTablePos{2, 2}));
}

TEST_F(TableInputTest, PendingRectangleShowsWhileDragging)
{
    MakeBlank(6);
    Show();
    // Press, move and release are sent separately here, so that the state between them can be
    // read.
    QTest::mousePress(m_table.get(), Qt::LeftButton, {}, CellPoint(1, 1));
    QTest::mouseMove(m_table.get(), CellPoint(2, 3));
    EXPECT_EQ(m_table->m_nDragMode, CTableCtrl::DRAG_CELLS);
    // Row2 and Col2 hold the corner that moves with the pointer.
    EXPECT_EQ(m_table->m_nDragRow2, 2);
    EXPECT_EQ(m_table->m_nDragCol2, 3);
    EXPECT_EQ(Current(), (CTablePos{2, 3})) << "the current cell follows the pointer";
    // Until the release the rectangle exists in the drag members alone, so code that asks for the
    // selection does not see it yet.
    EXPECT_FALSE(m_table->HasSelection()) << "only toggled in on release";
    QTest::mouseRelease(m_table.get(), Qt::LeftButton, {}, CellPoint(2, 3));
    EXPECT_EQ(Selection(), Rect(1, 1, 2, 3));
}

TEST_F(TableInputTest, ShiftClickSelectsFromTheAnchor)
{
    MakeBlank(6);
    Show();
    Click(CellPoint(1, 1));
    // The anchor is taken at this key press, from the cell just clicked, (1, 1). The modifier on
    // the next click then asks to extend from it.
    QTest::keyPress(m_table.get(), Qt::Key_Shift);
    Click(CellPoint(3, 2), Qt::ShiftModifier);
    QTest::keyRelease(m_table.get(), Qt::Key_Shift);
    EXPECT_EQ(Selection(), Rect(1, 1, 3, 2));
    EXPECT_EQ(Current(), (CTablePos{3, 2}));
}

TEST_F(TableInputTest, ARowNumberSelectsTheRowWithTheCurrentColumn)
{
    MakeBlank(6);
    Show();
    // Column 2 is made current first, to show that choosing a row changes the row of the current
    // cell and keeps its column.
    m_table->MoveToCell(0, 2);
    Click(RowNumberPoint(3));
    EXPECT_EQ(Selection(), Rect(3, 0, 3, 3));
    EXPECT_EQ(Current(), (CTablePos{3, 2}));
    // Dragging over row numbers takes whole rows: rows 1 and 2 with columns 0 to 3, and the
    // current cell goes to the row under the release.
    Drag(RowNumberPoint(1), RowNumberPoint(2));
    EXPECT_EQ(Selection(), Rect(1, 0, 2, 3));
    EXPECT_EQ(Current(), (CTablePos{2, 2}));
}

TEST_F(TableInputTest, AColumnHeaderSelectsTheColumnWithTheCurrentRow)
{
    MakeBlank(5);
    Show();
    // The counterpart for columns: row 3 has to survive the drag over the headers, while the
    // column becomes 2, where the drag ends.
    m_table->MoveToCell(3, 0);
    Drag(HeaderPoint(1), HeaderPoint(2));
    EXPECT_EQ(Selection(), Rect(0, 1, 4, 2));
    EXPECT_EQ(Current(), (CTablePos{3, 2}));
}

TEST_F(TableInputTest, TheCornerSelectsAllAndWithCtrlInvertsTheSelection)
{
    MakeBlank(4);
    Show();
    m_table->MoveToCell(1, 1);
    Click(CornerPoint());
    EXPECT_EQ(Selection(), Rect(0, 0, 3, 3));
    // The corner changes the selection and leaves the current cell alone.
    EXPECT_EQ(Current(), (CTablePos{1, 1}));
    m_table->MoveToCell(2, 2);
    Click(CornerPoint(), kCtrl);
    // One of the 4 x 4 = 16 cells was selected before the click, so inverting leaves the other 15.
    EXPECT_EQ(Selection().size(), 15u);
    EXPECT_FALSE(m_table->IsCellSelected(2, 2));
}

TEST_F(TableInputTest, ClickingBelowTheLastRowChangesNothing)
{
    MakeBlank(2);
    Show();
    m_table->MoveToCell(0, 0);
    // Row 1 is the last one, so 20 pixels under its bottom edge there is no cell to hit, although
    // the x is that of column 0.
    Click(QPoint(CellPoint(0, 0).x(), m_table->GetCellRect(1, 0, 1, 0).bottom() + 20));
    EXPECT_EQ(Selection(), (Cells{{0, 0}}));
    EXPECT_EQ(m_table->m_nDragMode, CTableCtrl::DRAG_NONE);
}

TEST_F(TableInputTest, ColumnBorderZonesReachIntoBothNeighbours)
{
    // Measured from the row header, the right borders lie at 200, 210, 410 and 610; the positions
    // below are built from these.
    Make(std::vector<QStringList>(2), QSize(900, 300), {200, 10, 200, 200});
    const int RW = m_table->m_nRowHeaderWidth;
    const int y = m_table->m_nHeaderHeight / 2;
    int nCol = -1, nWidth = 0;
    // The zone starts before the border: 5 pixels to its left still means column 0, and the call
    // also hands back that column's width.
    EXPECT_TRUE(m_table->HitTestColumnBorder(RW + 200 - 5, y, nCol, nWidth));
    EXPECT_EQ(nCol, 0);
    EXPECT_EQ(nWidth, 200);
    // The narrow column 1 limits the zone of column 0 to half its width on its side.
    EXPECT_TRUE(m_table->HitTestColumnBorder(RW + 204, y, nCol, nWidth));
    EXPECT_EQ(nCol, 0);
    // Half of the width 10 is 5, so offset 204 still belongs to the border at 200, and 205 is the
    // first that belongs to the one at 210.
    EXPECT_TRUE(m_table->HitTestColumnBorder(RW + 205, y, nCol, nWidth));
    EXPECT_EQ(nCol, 1);
    EXPECT_EQ(nWidth, 10);
    // The middle of column 0 is 100 pixels from either edge and belongs to no border.
    EXPECT_FALSE(m_table->HitTestColumnBorder(RW + 100, y, nCol, nWidth));
    // No column follows the last one, and its zone reaches 7 pixels past the border at 610: offset
    // 617 hits and 618 misses.
    EXPECT_TRUE(m_table->HitTestColumnBorder(RW + 610 + 7, y, nCol, nWidth)) << "past the last";
    EXPECT_EQ(nCol, 3);
    EXPECT_FALSE(m_table->HitTestColumnBorder(RW + 610 + 8, y, nCol, nWidth));
    // The header takes y from 0 to its height less one, so a y equal to the height is already in
    // the cells.
    EXPECT_FALSE(m_table->HitTestColumnBorder(RW + 200, m_table->m_nHeaderHeight, nCol, nWidth))
        << "only inside the header row";
}

TEST_F(TableInputTest, DraggingABorderResizesDownToWidthZeroWithItsCursors)
{
    MakeBlank(3);
    Show();
    const int RW = m_table->m_nRowHeaderWidth;
    const int y = m_table->m_nHeaderHeight / 2;
    // Column 1 runs from 200 to 400, and the press lands 2 pixels inside its right edge.
    const QPoint border(RW + 400 - 2, y); // right border of column 1
    QTest::mouseMove(m_table.get(), border);
    EXPECT_EQ(CursorImage(m_table->cursor()), CursorImage(m_table->m_hCursorSize));
    QTest::mousePress(m_table.get(), Qt::LeftButton, {}, border);
    EXPECT_EQ(m_table->m_nSizingCol, 1);
    QTest::mouseMove(m_table.get(), border + QPoint(30, 0));
    // The width grows by the distance from the press, 200 + 30. The 2 pixels between the press and
    // the border do not enter into it.
    EXPECT_EQ(m_table->GetColumn(1).m_nWidth, 230) << "the table follows the pointer";
    // Left of the column's own left edge: the width stops at 0.
    QTest::mouseMove(m_table.get(), QPoint(RW + 120, y));
    // The pointer is 278 pixels left of the press, which would give 200 - 278 = -78, so the limit
    // at 0 takes effect.
    EXPECT_EQ(m_table->GetColumn(1).m_nWidth, 0);
    QTest::mouseRelease(m_table.get(), Qt::LeftButton, {}, QPoint(RW + 120, y));
    EXPECT_EQ(m_table->m_nSizingCol, -1);
    EXPECT_EQ(m_table->GetColumn(1).m_nWidth, 0) << "the width stays as dragged";
    EXPECT_EQ(m_table->GetOpeCount(), 0) << "widths are not part of the undo list";

    // Its border, now on column 0's, shows the double-bar cursor on its right side.
    QTest::mouseMove(m_table.get(), QPoint(RW + 202, y));
    // With column 1 at width 0, the right borders of columns 0 and 1 both lie at 200. On the right
    // side of that spot column 1 answers, which makes it possible to pull a hidden column open
    // again.
    EXPECT_EQ(CursorImage(m_table->cursor()), CursorImage(m_table->m_hCursorSizeZero));
    // Three pixels to the left of the shared border column 0 answers, with the ordinary cursor.
    QTest::mouseMove(m_table.get(), QPoint(RW + 197, y));
    EXPECT_EQ(CursorImage(m_table->cursor()), CursorImage(m_table->m_hCursorSize));
    QTest::mouseMove(m_table.get(), CellPoint(1, 0));
    EXPECT_EQ(m_table->cursor().shape(), Qt::ArrowCursor) << "elsewhere the arrow";
    EXPECT_NE(CursorImage(m_table->m_hCursorSize), CursorImage(m_table->m_hCursorSizeZero));
    // Both cursors are drawn as bitmaps, so their pixels are checked roughly instead of against a
    // stored picture.
    for (const QCursor *pCursor : {&m_table->m_hCursorSize, &m_table->m_hCursorSizeZero}) {
        EXPECT_EQ(pCursor->hotSpot(), QPoint(9, 9));
        const QImage bitmap = CursorImage(*pCursor).convertToFormat(QImage::Format_RGB32);
        const QImage mask = pCursor->mask().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(bitmap.size(), QSize(32, 32));
        // Black strokes on a white outline, the rest of the square see-through.
        int nOpaque = 0, nBlack = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // A set bit of a QBitmap converts to black, so the dark pixels of the mask are the
                // opaque ones. Colours run from 0 to 255 and are split in the middle.
                const bool bOpaque = qGray(mask.pixel(x, y)) < 128;
                nOpaque += bOpaque;
                nBlack += bOpaque && qGray(bitmap.pixel(x, y)) < 128;
            }
        }
        // These limits leave the drawing some freedom: enough black for the strokes, further
        // opaque pixels for the outline, and fewer than 256 of the 1024 pixels covered.
        EXPECT_GT(nBlack, 30);
        EXPECT_GT(nOpaque, nBlack);
        EXPECT_LT(nOpaque, 32 * 32 / 4);
        EXPECT_LT(qGray(bitmap.pixel(9, 9)), 128) << "the hot spot is on the arrow";
    }
}

TEST_F(TableInputTest, WheelScrollsSixtyPixelsPerMessageWhateverTheDelta)
{
    MakeBlank(100, QSize(900, 300));
    // The sign of the delta gives the direction and its size is ignored: -240 is two notches and
    // -1 a small part of one, yet both move 60 pixels down.
    Wheel(-240);
    EXPECT_EQ(m_table->m_nScrollY, 60);
    Wheel(-1);
    EXPECT_EQ(m_table->m_nScrollY, 120);
    Wheel(120);
    EXPECT_EQ(m_table->m_nScrollY, 60);
}

// A touchpad marks the begin and the end of its scrolling with events of no delta; they and
// any other event without a vertical delta leave the table where it is.
TEST_F(TableInputTest, WheelEventsWithoutDeltaScrollNothing)
{
    MakeBlank(100, QSize(900, 300));
    // Starting at 200 leaves room both ways, so a wrong scroll up would show as well as one down.
    m_table->ScrollVert(200);
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollEnd,
                                  Qt::ScrollMomentum, Qt::NoScrollPhase}) {
        // Such an event has to stay unaccepted, which lets Qt offer it to a parent widget.
        EXPECT_FALSE(Wheel(0, phase)) << "phase " << phase;
        EXPECT_EQ(m_table->m_nScrollY, 200) << "phase " << phase;
    }
    // The updates between them scroll as the wheel does.
    EXPECT_TRUE(Wheel(-15, Qt::ScrollUpdate));
    // The fixed step applies here too: -15 leads from 200 to 260, and 8 leads back to 200.
    EXPECT_EQ(m_table->m_nScrollY, 260);
    EXPECT_TRUE(Wheel(8, Qt::ScrollUpdate));
    EXPECT_EQ(m_table->m_nScrollY, 200);
}

TEST_F(TableInputTest, ScrollBarsScrollByLinesPagesAndTracking)
{
    MakeBlank(100, QSize(900, 300));
    QScrollBar *bar = m_table->GetVertScrollBar();
    // triggerAction works through the scroll bar itself, so this also tests that the table follows
    // its bar. A line is 20 pixels.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_table->m_nScrollY, 20);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page is the height of the cell area, which leaves out the header.
    EXPECT_EQ(m_table->m_nScrollY, 20 + m_table->GetCellAreaRect().height());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(m_table->m_nScrollY, m_table->GetCellAreaRect().height());
    // A position of 333 is no multiple of the line step, so it shows that tracking takes the
    // slider's value as it is.
    bar->setSliderPosition(333);
    EXPECT_EQ(m_table->m_nScrollY, 333);
}

TEST_F(TableInputTest, RightClickSelectsAnUnselectedCellAndKeepsASelectedOne)
{
    MakeBlank(5);
    Show();
    // Four cells are selected with (0, 0) as the current one, so a right click on (1, 1) would
    // show if it moved the current cell.
    m_table->SelectRange(0, 0, 1, 1, 0, false);
    m_table->SetCurrentCell(0, 0, false);
    QTest::mouseClick(m_table.get(), Qt::RightButton, {}, CellPoint(1, 1));
    EXPECT_EQ(Selection(), Rect(0, 0, 1, 1));
    EXPECT_EQ(Current(), (CTablePos{0, 0}));
    // This cell lies outside the selection, so it replaces the four cells and becomes the current
    // one.
    QTest::mouseClick(m_table.get(), Qt::RightButton, {}, CellPoint(3, 2));
    EXPECT_EQ(Selection(), (Cells{{3, 2}}));
    EXPECT_EQ(Current(), (CTablePos{3, 2}));
}

// The context menu takes the mouse: a drag or a column resize must end when it opens, or it
// would go on under the hovering pointer after the menu closed and swallow the next press.
TEST_F(TableInputTest, RightClickDuringADragEndsItWhenTheContextMenuOpens)
{
    MakeBlank(6);
    Show();
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    m_table->SetContextMenu(&menu);
    QTest::mousePress(m_table.get(), Qt::LeftButton, {}, CellPoint(1, 1));
    QTest::mouseMove(m_table.get(), CellPoint(2, 2));
    // The left button is still down here. Opening the menu has to finish the drag as a release
    // would, putting the rectangle from (1, 1) to (2, 2) into the selection.
    RightPressThroughTheWindow(CellPoint(2, 2));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(m_table->m_nDragMode, CTableCtrl::DRAG_NONE);
    EXPECT_EQ(Selection(), Rect(1, 1, 2, 2)) << "the dragged cells, which the menu acts on";
    EXPECT_EQ(Current(), (CTablePos{2, 2}));
    menu.hide();

    // No left release has reached the table, so it must have left the drag by itself for this move
    // to change nothing.
    QTest::mouseMove(m_table.get(), CellPoint(4, 3));
    EXPECT_EQ(Selection(), Rect(1, 1, 2, 2)) << "no drag under the hovering pointer";
    Click(CellPoint(5, 0));
    EXPECT_EQ(Selection(), (Cells{{5, 0}})) << "the next press starts a new selection";

    // A menu opened from the keyboard ends a drag alike.
    QTest::mousePress(m_table.get(), Qt::LeftButton, {}, CellPoint(0, 0));
    QTest::mouseMove(m_table.get(), CellPoint(0, 2));
    // Sent straight to the table with Keyboard as the reason, so no mouse button takes part in
    // ending this drag.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            m_table->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(m_table.get(), &event);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(m_table->m_nDragMode, CTableCtrl::DRAG_NONE);
    EXPECT_EQ(Selection(), Rect(0, 0, 0, 2));
    menu.hide();
}

TEST_F(TableInputTest, RightClickDuringAColumnResizeEndsItWhenTheContextMenuOpens)
{
    MakeBlank(6);
    Show();
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    m_table->SetContextMenu(&menu);
    // Two pixels inside the right border of column 0, which is 200 wide.
    const QPoint border(m_table->m_nRowHeaderWidth + 200 - 2, m_table->m_nHeaderHeight / 2);
    QTest::mousePress(m_table.get(), Qt::LeftButton, {}, border);
    QTest::mouseMove(m_table.get(), border + QPoint(40, 0));
    // Asserted, because the rest means nothing unless a resize is under way: 200 + 40 = 240.
    ASSERT_EQ(m_table->GetColumn(0).m_nWidth, 240);
    RightPressThroughTheWindow(CellPoint(3, 1));
    EXPECT_TRUE(menu.isVisible());
    // No column is being sized any more, which -1 stands for.
    EXPECT_EQ(m_table->m_nSizingCol, -1);
    menu.hide();

    // A resize still running would make the column 200 + 100 = 300 wide at this move.
    QTest::mouseMove(m_table.get(), border + QPoint(100, 0));
    EXPECT_EQ(m_table->GetColumn(0).m_nWidth, 240) << "the width stays as dragged";
    Click(CellPoint(4, 2));
    EXPECT_EQ(Selection(), (Cells{{4, 2}})) << "the next press is not swallowed";
}

TEST_F(TableInputTest, ContextMenuFromTheKeyboardOpensAtTheCurrentCell)
{
    MakeBlank(5);
    Show();
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    m_table->SetContextMenu(&menu);
    m_table->MoveToCell(2, 1);
    const QRect cell = m_table->GetCellRect(2, 1, 2, 1);
    // Worked out by hand, since QRect::center() rounds down: in a cell 200 wide it lies 99 pixels
    // from the left edge, while half the width is 100.
    const QPoint expected = m_table->mapToGlobal(
        QPoint(cell.left() + cell.width() / 2, cell.top() + cell.height() / 2));
    // With the keyboard flag set, the point passed in is not used; without it, the mouse position
    // comes back unchanged.
    EXPECT_EQ(m_table->ContextMenuPoint(QPoint(-1, -1), true), expected);
    const QPoint mouse(321, 123);
    EXPECT_EQ(m_table->ContextMenuPoint(mouse, false), mouse);

    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            m_table->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(m_table.get(), &event);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    // Out of view, or without a current cell, the client area's top-left corner.
    m_table->LoadRows(-1, -1, false);
    EXPECT_EQ(m_table->ContextMenuPoint(QPoint(-1, -1), true), m_table->mapToGlobal(QPoint(0, 0)));
}

TEST_F(TableInputTest, AutoScrollStartsAfterHalfASecondThenRunsEveryFiftyMilliseconds)
{
    MakeBlank(100, QSize(900, 300));
    Show();
    const QRect client = m_table->GetClientRect();
    QTest::mousePress(m_table.get(), Qt::LeftButton, {}, CellPoint(1, 1));
    // A period of 0 means that no timer runs; pressing the button alone does not start one.
    EXPECT_EQ(m_table->m_nTimerPeriod, 0);
    // Ten pixels above the bottom edge is inside the band with the larger step, 40 pixels.
    const QPoint nearBottom(CellPoint(1, 1).x(), client.bottom() - 10);
    QTest::mouseMove(m_table.get(), nearBottom);
    EXPECT_EQ(m_table->AutoScrollY(nearBottom.y()), 40);
    EXPECT_EQ(m_table->m_nTimerPeriod, 500);
    // The first period is the waiting time, so nothing has scrolled right after the move.
    EXPECT_EQ(m_table->m_nScrollY, 0);
    // qWaitFor keeps the event loop running, without which the timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_table->m_nScrollY > 0; }, 5000));
    // Several steps may have run before the check, so it asks for a multiple of 40 and not for an
    // exact offset.
    EXPECT_EQ(m_table->m_nScrollY % 40, 0);
    EXPECT_EQ(m_table->m_nTimerPeriod, 50);
    // The current row has followed the pointer near the bottom edge. A hundred pixels above it is
    // outside the 60 pixel band that scrolls.
    QTest::mouseMove(m_table.get(), CellPoint(m_table->m_nCurRow, 1) - QPoint(0, 100));
    EXPECT_EQ(m_table->m_nTimerPeriod, 0) << "away from the edge the timer stops";
    QTest::mouseRelease(m_table.get(), Qt::LeftButton, {}, m_table->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(m_table->m_nDragMode, CTableCtrl::DRAG_NONE);
}

TEST_F(TableInputTest, AutoScrollStepsDependOnTheDistanceToTheEdges)
{
    // Four columns of 300 pixels and a hundred rows exceed the window both ways, so there is
    // something to scroll in either direction.
    Make(std::vector<QStringList>(100), QSize(500, 400), {300, 300, 300, 300});
    const QRect client = m_table->GetClientRect();
    const int L = m_table->m_nRowHeaderWidth;
    const int T = m_table->m_nHeaderHeight;
    const int right = client.width();
    const int bottom = client.height();
    EXPECT_EQ(m_table->AutoScrollX(0), 0) << "no drag, no scrolling";
    // Set by hand so that the steps can be asked for without a real drag.
    m_table->m_nDragMode = CTableCtrl::DRAG_CELLS;
    // Going inwards from the left edge the step is 50 outside the cells, 20 in the first 30
    // pixels, 10 in the next 30 and then 0. The right side mirrors this: right - 60 is still
    // neutral and right - 59 scrolls.
    const std::pair<int, int> xSteps[] = {{L - 1, -50},     {L, -20},        {L + 30, -10},
                                          {L + 60, 0},      {right - 60, 0}, {right - 59, 10},
                                          {right - 29, 20}, {right + 1, 50}};
    for (auto [x, step] : xSteps)
        EXPECT_EQ(m_table->AutoScrollX(x), step) << "x " << x;
    // The bands are as wide as the horizontal ones, but the steps are 200, 40 and 10.
    const std::pair<int, int> ySteps[] = {{T - 1, -200},    {T, -40},          {T + 30, -10},
                                          {T + 60, 0},      {bottom - 59, 10}, {bottom - 29, 40},
                                          {bottom + 1, 200}};
    for (auto [y, step] : ySteps)
        EXPECT_EQ(m_table->AutoScrollY(y), step) << "y " << y;
    m_table->m_nDragMode = CTableCtrl::DRAG_ROWS;
    EXPECT_EQ(m_table->AutoScrollX(0), 0) << "rows scroll only vertically";
    m_table->m_nDragMode = CTableCtrl::DRAG_COLUMNS;
    EXPECT_EQ(m_table->AutoScrollY(0), 0) << "columns scroll only horizontally";
    // No button release ends this drag, so the mode is put back by hand.
    m_table->m_nDragMode = CTableCtrl::DRAG_NONE;
}

TEST_F(TableInputTest, LosingTheFocusPostsKillFocus)
{
    MakeBlank(3);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    // The table needs a neighbour that can take the focus from it, so both are placed in one
    // window.
    m_table->setParent(&window);
    layout->addWidget(m_table.get());
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    // Widgets receive the focus only in an active window, so the test cannot go on without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    m_table->setFocus();
    // Notifications from taking the focus are delivered before the spy starts to count.
    Flush();
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    edit->setFocus();
    EXPECT_TRUE(spy.isEmpty()) << "posted, not sent";
    Flush();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), TBLN_KILLFOCUS);
    // A QWidget deletes its children, and the fixture's unique_ptr owns the table. Without a
    // parent it is deleted once, by the fixture.
    m_table->setParent(nullptr);
}

TEST_F(TableInputTest, InputMethodIsPlacedAtTheCurrentCell)
{
    MakeBlank(100, QSize(900, 300));
    m_table->MoveToCell(2, 1);
    const QRect cell = m_table->GetCellRect(2, 1, 2, 1);
    QRect rect = m_table->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The input position lies 4 pixels right of and below the cell's corner.
    EXPECT_EQ(rect.topLeft(), cell.topLeft() + QPoint(4, 4));
    EXPECT_EQ(m_table->inputMethodQuery(Qt::ImFont).value<QFont>(), m_table->GetFont());
    // A scroll of 1000 pixels moves row 2 above the view. The position then falls back to the
    // corner of the client area with the same inset.
    m_table->ScrollVert(1000);
    rect = m_table->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(rect.topLeft(), QPoint(4, 4)) << "the cell's corner is out of view";

    // A composition that begins brings the current cell into view.
    QInputMethodEvent compose(QStringLiteral("か"), {});
    QApplication::sendEvent(m_table.get(), &compose);
    // Asked again, because the composition has scrolled the table and the cell's rectangle has
    // changed with it.
    rect = m_table->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(rect.topLeft(), m_table->GetCellRect(2, 1, 2, 1).topLeft() + QPoint(4, 4));
}

} // namespace
