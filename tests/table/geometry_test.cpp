// Measuring cells, header sizes, row positions, scrolling and bringing cells into view.
#include "tablefixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace {

// Checks the pixel arithmetic of the table, from the height of a text line up to the scroll
// position. With the test font a line takes 13 + 4 = 17 pixels and a cell adds 9, so rows of one,
// two and three lines are 26, 43 and 60 high; later tests use these numbers directly. Cell heights
// decide row heights, which in turn decide row positions, hit testing and the scroll range. Tests
// fill a table of a given window size, scroll or edit it, and read the resulting geometry back.
TEST_F(TableTest, LineHeightIsTheFontEmHeightPlusTheLineSpace)
{
    MakeBlank(1);
    // A 13-pixel font is what a font with height 16 and internal leading 3 amounts to.
    EXPECT_EQ(m_table->GetLineHeight(), 13 + 4);
    EXPECT_EQ(m_table->GetRowHeight(0), 17 + 9);
    m_table->SetLineSpace(0);
    EXPECT_EQ(m_table->GetLineHeight(), 13);
    EXPECT_EQ(m_table->GetRowHeight(0), 13 + 9);
    // The line space is still 0 here, so the new row height is the 20 pixels of the font plus 9.
    QFont big = TestFont();
    big.setPixelSize(20);
    m_table->SetFont(big, true);
    EXPECT_EQ(m_table->GetRowHeight(0), 20 + 9);
}

// The header height uses the full font height, unlike the text lines, which use the em height. The
// row header has room for six digits.
TEST_F(TableTest, HeaderSizesComeFromTheFont)
{
    MakeBlank(1);
    const QFontMetrics metrics(TestFont());
    EXPECT_EQ(m_table->m_nHeaderHeight, metrics.height() + 9);
    EXPECT_EQ(m_table->m_nRowHeaderWidth, metrics.horizontalAdvance(QStringLiteral("000000")) + 9);
}

// Each piece of text between breaks is a line, except an empty piece after the last break.
// "\r\n\r\n" has two breaks and so three pieces, the last of which is dropped: 2 * 17 + 9 = 43
// pixels.
TEST_F(TableTest, CellHeightCountsLinesAndBreaks)
{
    struct Case
    {
        const char16_t *text;
        int lines;
    };
    const Case cases[] = {
        {u"", 1},                          // an empty cell is one line high
        {u"a", 1},          {u"a\r\n", 1}, // a break at the very end adds no line
        {u"a\r\n\r\nb", 3},                // the empty line between takes a line of its own
        {u"a\rb", 2},                      // a lone CR breaks
        {u"a\nb", 2},                      // a lone LF breaks
        {u"\r\n", 1},       {u"\r\n\r\n", 2}, {u"a\n\rb", 3}, // LF CR is two breaks
    };
    for (const Case &c : cases) {
        Make({{QString::fromUtf16(c.text)}});
        // The text is shown in hex on failure, since the cases differ mainly in control
        // characters.
        EXPECT_EQ(m_table->GetCell(0, 0).m_nHeight, c.lines * 17 + 9)
            << QString::fromUtf16(c.text).toUtf8().toHex().constData();
    }
}

// The column width includes the 9 pixels around the text, so 9 + 3 * m leaves exactly three
// characters a line. Seven "M" break as 3 + 3 + 1; "MM\r\nMMMM" takes one line before the break
// and two after it.
TEST_F(TableTest, WrappingIsPerCharacterWithinTheColumnWidth)
{
    const int m = QFontMetrics(TestFont()).horizontalAdvance(QStringLiteral("M"));
    // Room for exactly three "M".
    Make({{"MMM", "MMMM", "MMMMMMM", "MM\r\nMMMM"}}, QSize(900, 500),
         {9 + 3 * m, 9 + 3 * m, 9 + 3 * m, 9 + 3 * m});
    EXPECT_EQ(m_table->GetCell(0, 0).m_nHeight, 1 * 17 + 9);
    EXPECT_EQ(m_table->GetCell(0, 1).m_nHeight, 2 * 17 + 9);
    EXPECT_EQ(m_table->GetCell(0, 2).m_nHeight, 3 * 17 + 9);
    EXPECT_EQ(m_table->GetCell(0, 3).m_nHeight, 3 * 17 + 9);
    EXPECT_EQ(m_table->GetRowHeight(0), 3 * 17 + 9) << "a row is as high as its highest cell";
    // One pixel less: only two fit on a line.
    m_table->SetColumnWidth(0, 9 + 3 * m - 1);
    EXPECT_EQ(m_table->GetCell(0, 0).m_nHeight, 2 * 17 + 9);
}

// The text width is the column width less 9. The first three columns leave less than one "0" (one
// pixel short, zero, and negative), so no line is counted and just the 9 pixels remain, even for
// "abc". The wide fourth column shows the usual 26 for an empty cell.
TEST_F(TableTest, AColumnTooNarrowForOneCharacterHasCellsNineHigh)
{
    const int zero = QFontMetrics(TestFont()).horizontalAdvance(QStringLiteral("0"));
    Make({{"", "abc", "", ""}}, QSize(900, 500), {9 + zero - 1, 9, 0, 200});
    EXPECT_EQ(m_table->GetCell(0, 0).m_nHeight, 9);
    EXPECT_EQ(m_table->GetCell(0, 1).m_nHeight, 9);
    EXPECT_EQ(m_table->GetCell(0, 2).m_nHeight, 9);
    EXPECT_EQ(m_table->GetCell(0, 3).m_nHeight, 26);
}

TEST_F(TableTest, DrawingPlacesOnlyLinesThatFitCompletely)
{
    MakeBlank(1);
    QImage image(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    const QString text = QStringLiteral("a\nb\nc");
    // Three lines need 51 pixels. A height of 40 takes two of them and returns 34, 51 takes all
    // three, and 16 is one pixel short of a single line.
    EXPECT_EQ(m_table->LayoutText(&painter, text, QRect(0, 0, 100, 40), false, nullptr, -1), 34);
    EXPECT_EQ(m_table->LayoutText(&painter, text, QRect(0, 0, 100, 51), false, nullptr, -1), 51);
    EXPECT_EQ(m_table->LayoutText(&painter, text, QRect(0, 0, 100, 16), false, nullptr, -1), 0);
    EXPECT_EQ(m_table->LayoutText(nullptr, text, QRect(0, 0, 100, 0), true, nullptr, -1), 51)
        << "measuring ignores the rectangle's height";
    // Empty text yields height 0 although an empty cell is one line high, so this result alone
    // does not give the height of a cell.
    EXPECT_EQ(m_table->LayoutText(nullptr, QString(), QRect(0, 0, 100, 0), true, nullptr, -1), 0);
}

TEST_F(TableTest, CellRectanglesFollowRowHeightsAndScrolling)
{
    // The rows are 26, 60, 26 and 43 high, so they start at 0, 26, 86 and 112 and end at 155.
    Make({{"a"}, {"a\nb\nc"}, {"a"}, {"a\nb"}});
    const int hh = m_table->m_nHeaderHeight;
    const int rw = m_table->m_nRowHeaderWidth;
    EXPECT_EQ(m_table->GetCellRect(2, 1, 2, 1), QRect(rw + 200, hh + 26 + 60, 200, 26));
    // The corners may come in either order: this is the block of rows 1 to 3 and columns 2 to 3.
    EXPECT_EQ(m_table->GetCellRect(3, 3, 1, 2), QRect(rw + 400, hh + 26, 400, 60 + 26 + 43));
    EXPECT_TRUE(m_table->GetCellRect(3, 0, 4, 0).isNull()) << "partly outside the table";
    EXPECT_TRUE(m_table->GetCellRect(0, 0, 0, 4).isNull());

    int row = 0, col = 0;
    // Row 1 covers 26 to 85 below the header, so 26 + 59 is its last pixel and the next one
    // belongs to row 2.
    ASSERT_TRUE(m_table->HitTestCell(rw + 450, hh + 26 + 59, row, col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);
    ASSERT_TRUE(m_table->HitTestCell(rw + 450, hh + 26 + 60, row, col));
    EXPECT_EQ(row, 2);
    // A point in the header corner is still a hit, with -1 for both row and column; false is for
    // points beyond the last row or column.
    ASSERT_TRUE(m_table->HitTestCell(5, 5, row, col));
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
    EXPECT_FALSE(m_table->HitTestCell(rw + 800, hh + 5, row, col)) << "right of the last column";
    EXPECT_FALSE(m_table->HitTestCell(rw + 5, hh + 155, row, col)) << "below the last row";
}

TEST_F(TableTest, ScrollBarsAppearOnlyWhenTheContentIsLarger)
{
    MakeBlank(3, QSize(1200, 500));
    EXPECT_FALSE(m_table->HasHorzScrollBar());
    EXPECT_FALSE(m_table->HasVertScrollBar());
    MakeBlank(100, QSize(1200, 500));
    EXPECT_FALSE(m_table->HasHorzScrollBar());
    ASSERT_TRUE(m_table->HasVertScrollBar());
    const int pageHeight = 500 - m_table->m_nHeaderHeight;
    EXPECT_EQ(m_table->GetVertScrollBar()->pageStep(), pageHeight);
    EXPECT_EQ(m_table->GetVertScrollBar()->maximum(), 100 * 26 - pageHeight);
    // The vertical bar takes width, which then makes the horizontal bar necessary.
    const int ext = m_table->width() - m_table->GetClientRect().width();
    // Half a bar's width is spare beside the 800 pixels of columns. They fit until the vertical
    // bar takes its full width, and then a horizontal bar is needed too.
    MakeBlank(100, QSize(m_table->m_nRowHeaderWidth + 800 + ext / 2, 500));
    EXPECT_TRUE(m_table->HasHorzScrollBar());
    EXPECT_TRUE(m_table->HasVertScrollBar());
}

TEST_F(TableTest, ScrollingStaysWithinTheRange)
{
    MakeBlank(100, QSize(900, 300));
    m_table->ScrollVert(-50);
    EXPECT_EQ(m_table->m_nScrollY, 0);
    // The lower end is where the last row meets the bottom of the cell area, hence the total
    // height less the area's height.
    m_table->ScrollVert(100000);
    EXPECT_EQ(m_table->m_nScrollY, m_table->GetTotalHeight() - m_table->GetCellAreaRect().height());
    m_table->ScrollHorz(40);
    EXPECT_EQ(m_table->m_nScrollX, 0) << "no horizontal bar, no horizontal scrolling";
    // A larger window clamps the position (a shown widget gets its resize at once).
    m_table->show();
    // 100 rows need 2600 pixels plus the header, so at 3000 nothing is left to scroll and the
    // position must fall back to 0.
    m_table->resize(900, 3000);
    EXPECT_EQ(m_table->m_nScrollY, 0);
}

// The bar and the table follow each other: moving the bar sets the scroll position, and ScrollVert
// sets the bar's value.
TEST_F(TableTest, MovingTheScrollBarScrollsTheTable)
{
    MakeBlank(100, QSize(900, 300));
    m_table->GetVertScrollBar()->setValue(123);
    EXPECT_EQ(m_table->m_nScrollY, 123);
    m_table->GetVertScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_table->m_nScrollY, 143) << "a line is 20 pixels";
    m_table->ScrollVert(-100);
    EXPECT_EQ(m_table->GetVertScrollBar()->value(), 43);
}

TEST_F(TableTest, ChangingTheLineSpaceKeepsTheTopRowInPlace)
{
    MakeBlank(100, QSize(900, 300));
    // At 1043 row 40 is cut off, so the top row is 41, starting at 1066 with offset 23. With rows
    // 32 high it starts at 1312, and the position must become 1289 to keep that offset.
    m_table->ScrollVert(26 * 40 + 3);
    int offset = 0;
    const int top = m_table->TopRow(offset);
    m_table->SetLineSpace(10);
    EXPECT_EQ(m_table->GetRowHeight(0), 13 + 10 + 9);
    int offsetAfter = 0;
    EXPECT_EQ(m_table->TopRow(offsetAfter), top);
    EXPECT_EQ(offsetAfter, offset);
}

TEST_F(TableTest, EnsureVisibleKeepsAMarginOfThirtyPixels)
{
    MakeBlank(100, QSize(900, 300));
    const QRect area = m_table->GetCellAreaRect();
    m_table->EnsureVisible(3, 0);
    EXPECT_EQ(m_table->m_nScrollY, 0) << "already in view with its margin";

    m_table->EnsureVisible(20, 1);
    QRect cell = m_table->GetCellRect(20, 1, 20, 1);
    EXPECT_EQ(cell.top() + cell.height() + 30, area.top() + area.height());

    const int y = m_table->m_nScrollY;
    m_table->EnsureVisible(19, 1);
    EXPECT_EQ(m_table->m_nScrollY, y) << "a cell within the margin does not move the table";

    // Row 10 now lies above the view, so the margin applies at the top: the position becomes 260 -
    // 30 = 230.
    m_table->EnsureVisible(10, 0);
    cell = m_table->GetCellRect(10, 0, 10, 0);
    EXPECT_EQ(cell.top() - 30, area.top());
}

TEST_F(TableTest, EnsureVisibleOfACellWiderThanTheAreaAlignsItsLeftEdge)
{
    Make({{"a", "b"}}, QSize(700, 300), {300, 2000, 100, 100});
    // The cell cannot fit, so its left edge takes precedence over its right one. It starts at 300,
    // which puts the scroll position at 270.
    m_table->EnsureVisible(0, 1);
    const QRect cell = m_table->GetCellRect(0, 1, 0, 1);
    EXPECT_EQ(cell.left(), m_table->GetCellAreaRect().left() + 30);
    m_table->EnsureVisible(0, 3);
    const QRect last = m_table->GetCellRect(0, 3, 0, 3);
    const QRect area = m_table->GetCellAreaRect();
    EXPECT_EQ(last.left() + last.width(), area.left() + area.width())
        << "the scroll range ends before the margin is reached";
}

TEST_F(TableTest, TopRowAndBottomRowDescribeTheVisibleRows)
{
    MakeBlank(100, QSize(900, 300));
    const int areaHeight = m_table->GetCellAreaRect().height();
    // At 265 row 10, starting at 260, is partly hidden. The top row is the first whose upper edge
    // is in view: row 11 at 286, 21 pixels down.
    m_table->ScrollVert(26 * 10 + 5);
    int offset = -1;
    EXPECT_EQ(m_table->TopRow(offset), 11);
    EXPECT_EQ(offset, 21);
    m_table->ScrollVert(-5);
    EXPECT_EQ(m_table->TopRow(offset), 10);
    EXPECT_EQ(offset, 0);
    const int bottom = 26 * 10 + areaHeight; // client bottom in row coordinates
    // A row ending exactly at the client bottom does not count as above it. Were bottom 520, first
    // would be 19, and the expected result row 18 with offset 26.
    const int first = (bottom - 1) / 26;     // first row whose bottom reaches it
    EXPECT_EQ(m_table->BottomRow(offset), first - 1);
    EXPECT_EQ(offset, bottom - first * 26);

    MakeBlank(3, QSize(900, 300));
    EXPECT_EQ(m_table->BottomRow(offset), 2) << "every row ends above the client bottom";
    EXPECT_EQ(offset, 0);
}

TEST_F(TableTest, RelayoutKeepsTheTopRowInPlaceWhenRowsAboveGrow)
{
    MakeBlank(100, QSize(900, 300));
    // At 787 the top row is 31, 19 pixels down. Four rows above it grow from 26 to 60, which moves
    // it by 136, and the scroll position has to move by the same amount.
    m_table->ScrollVert(26 * 30 + 7);
    int offset = 0;
    const int top = m_table->TopRow(offset);
    m_table->DeselectAll(false);
    m_table->SelectRange(2, 0, 5, 0, 0, false);
    m_table->SetSelectedCellsText(QStringLiteral("x\ny\nz"));
    int offsetAfter = 0;
    EXPECT_EQ(m_table->TopRow(offsetAfter), top);
    EXPECT_EQ(offsetAfter, offset);
    EXPECT_EQ(m_table->GetRowTop(top), (top - 4) * 26 + 4 * 60);
    m_table->Undo();
    EXPECT_EQ(m_table->m_nScrollY, 26 * 30 + 7) << "undo restores the scroll position";
}

TEST_F(TableTest, RestoreTopRowOfARowThatIsGoneUsesTheLastRow)
{
    MakeBlank(100, QSize(900, 300));
    // Row 500 is replaced by row 99. Its target of 99 * 26 - 10 = 2564 is past the end of the
    // range, so the position stops at the maximum.
    m_table->RestoreTopRow(500, 10);
    EXPECT_EQ(m_table->m_nScrollY, m_table->GetVertScrollBar()->maximum());
    m_table->RestoreTopRow(40, 10);
    EXPECT_EQ(m_table->m_nScrollY, 40 * 26 - 10);
}

} // namespace
