// Rows mirroring the workbook, the current cell, the selection and the posted notifications.
#include "tablefixture.h"

namespace {

using Cells = std::vector<CTablePos>;

TEST_F(TableTest, LoadRowsMirrorsTheWorkbookAndMakesTheGivenCellCurrent)
{
    Make({{"q0", "a0"}, {"q1", "a1", "h1", "s1"}, {"q2"}});
    // The spy starts after Make, so it records only what LoadRows causes.
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    m_table->LoadRows(1, 2, true);
    EXPECT_TRUE(spy.isEmpty()) << "the notification is posted, not sent";
    // Flush delivers the posted notification; until then the spy stays empty.
    Flush();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), TBLN_CURCELLCHANGE);
    EXPECT_EQ(m_table->GetRowCount(), 3);
    // The rows have between one and four texts, but the table has four columns for all of them.
    EXPECT_EQ(m_table->GetColumnCount(), 4);
    EXPECT_EQ(Text(1, 3), "s1");
    EXPECT_EQ(m_table->m_nCurRow, 1);
    EXPECT_EQ(m_table->m_nCurCol, 2);
    EXPECT_EQ(Selection(), (Cells{{1, 2}}));
    EXPECT_TRUE(m_table->IsReadOnly());
    m_table->LoadRows(0, 0, false);
    EXPECT_FALSE(m_table->IsReadOnly());
}

TEST_F(TableTest, LoadRowsOutsideTheTableLeavesNoCurrentCellAndNoSelection)
{
    Make({{"a"}, {"b"}, {"c"}});
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    // Row 5 does not exist. Column 2 does, yet both coordinates become -1, and no change of cell
    // is announced.
    m_table->LoadRows(5, 2, false);
    Flush();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(m_table->m_nCurRow, -1);
    EXPECT_EQ(m_table->m_nCurCol, -1);
    EXPECT_FALSE(m_table->HasSelection());
}

TEST_F(TableTest, LoadRowsOfAnEmptyWorkbookEmptiesRowsAndUndoList)
{
    Make({{"a"}, {"b"}});
    m_table->SelectRange(0, 0, 0, 0, 0, false);
    // Puts one operation on the undo list, so that there is something for LoadRows to clear.
    m_table->SetSelectedCellsText(QStringLiteral("x"));
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    m_workbook->RemoveAll();
    // Delivers notifications still waiting from the steps above before the spy is attached, so
    // they are not counted against LoadRows.
    Flush();
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    m_table->LoadRows(0, 0, false);
    Flush();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(m_table->GetRowCount(), 0);
    EXPECT_EQ(m_table->m_nCurRow, -1);
    EXPECT_EQ(m_table->GetOpeCount(), 0);
    // -1 is the index of an empty undo list, for the current position and the saved one alike.
    EXPECT_EQ(m_table->m_nOpeIndex, -1);
    EXPECT_EQ(m_table->m_nSavedIndex, -1);
    EXPECT_FALSE(m_table->CanUndo());
}

TEST_F(TableTest, CellTextOutsideTheTableIsEmpty)
{
    Make({{"q", "a", "h", "s"}});
    EXPECT_EQ(Text(0, 3), "s");
    EXPECT_EQ(Text(0, 4), "");
    EXPECT_EQ(Text(0, -1), "");
    EXPECT_EQ(Text(1, 0), "");
    EXPECT_EQ(Text(-1, 0), "");
}

TEST_F(TableTest, SetCurrentCellPostsAlsoWhenTheCellStaysAndIgnoresCellsOutside)
{
    MakeBlank(3);
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    m_table->SetCurrentCell(0, 0, true);
    // These three lie one past the last row, one past the last column and before the first column.
    // They post nothing, so the single notification comes from the call for (0, 0).
    m_table->SetCurrentCell(3, 0, true);
    m_table->SetCurrentCell(1, 4, true);
    m_table->SetCurrentCell(1, -1, true);
    EXPECT_TRUE(spy.isEmpty());
    Flush();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), TBLN_CURCELLCHANGE);
    // The last argument does not govern the notification: with false it is posted as well.
    m_table->SetCurrentCell(2, 3, false);
    Flush();
    EXPECT_EQ(spy.size(), 2);
    EXPECT_EQ(m_table->m_nCurRow, 2);
    EXPECT_EQ(m_table->m_nCurCol, 3);
}

TEST_F(TableTest, SelectRangeOrdersCornersAndIgnoresRectanglesPartlyOutside)
{
    MakeBlank(5);
    m_table->DeselectAll(false);
    m_table->SelectRange(2, 3, 0, 0, 0, false);
    const Cells forward = Selection();
    m_table->DeselectAll(false);
    m_table->SelectRange(0, 0, 2, 3, 0, false);
    EXPECT_EQ(Selection(), forward);
    // Rows 0 to 2 and columns 0 to 3, corners included, make 12 cells.
    EXPECT_EQ(forward.size(), 12u);

    m_table->DeselectAll(false);
    // Each rectangle overlaps existing cells but crosses an edge: the last row, the first row,
    // then the last column. Such a rectangle is dropped whole, not clipped.
    m_table->SelectRange(0, 0, 9, 3, 0, false);
    m_table->SelectRange(-1, 0, 1, 1, 0, false);
    m_table->SelectRange(0, 2, 1, 4, 0, false);
    EXPECT_FALSE(m_table->HasSelection());
}

TEST_F(TableTest, SelectRangeModesSelectDeselectAndToggle)
{
    MakeBlank(4);
    m_table->DeselectAll(false);
    // The fifth argument is the mode: 0 selects, 1 deselects and 2 toggles. Mode 0 adds to the
    // selection and does not replace it.
    m_table->SelectRange(0, 0, 1, 1, 0, false);
    m_table->SelectRange(1, 1, 1, 1, 1, false);
    EXPECT_EQ(Selection(), (Cells{{0, 0}, {0, 1}, {1, 0}}));
    const Cells before = Selection();
    // Of the six cells in the rectangle only (1, 0) was selected, so it goes and the other five
    // are added.
    m_table->SelectRange(1, 0, 2, 2, 2, false);
    EXPECT_EQ(Selection(), (Cells{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
    // Toggling the same rectangle again, from the opposite corners, restores the earlier
    // selection.
    m_table->SelectRange(2, 2, 1, 0, 2, false);
    EXPECT_EQ(Selection(), before);
}

TEST_F(TableTest, MoveToCellMakesTheCellCurrentAndTheOnlySelectedOne)
{
    MakeBlank(40, QSize(900, 300));
    m_table->SelectRange(0, 0, 3, 3, 0, false);
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    // Row 30 starts out below the 300 pixel high window, so the move has to scroll as well as
    // replace the 16 selected cells.
    m_table->MoveToCell(30, 2);
    Flush();
    EXPECT_EQ(Selection(), (Cells{{30, 2}}));
    EXPECT_EQ(m_table->m_nCurRow, 30);
    EXPECT_EQ(m_table->m_nCurCol, 2);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), TBLN_CURCELLCHANGE);
    // The rectangle is taken after the move, so it reflects the new scroll position.
    const QRect cell = m_table->GetCellRect(30, 2, 30, 2);
    EXPECT_TRUE(m_table->GetCellAreaRect().contains(cell)) << "scrolled into view";
}

TEST_F(TableTest, GoToRowSelectsColumnZeroOfTheRowAndIgnoresRowsOutside)
{
    MakeBlank(5);
    m_table->SelectRange(0, 0, 4, 3, 0, false);
    m_table->GoToRow(3);
    EXPECT_EQ(Selection(), (Cells{{3, 0}}));
    EXPECT_EQ(m_table->m_nCurRow, 3);
    EXPECT_EQ(m_table->m_nCurCol, 0);
    // Row 5 is one past the last. A row outside leaves both the current cell and the selection as
    // they were.
    m_table->GoToRow(5);
    m_table->GoToRow(-1);
    EXPECT_EQ(m_table->m_nCurRow, 3);
    EXPECT_EQ(Selection(), (Cells{{3, 0}}));
}

TEST_F(TableTest, GoToBookmarkMovesWithoutWrappingAround)
{
    MakeBlank(6);
    m_workbook->GetQSet(1).m_bBookmark = true;
    m_workbook->GetQSet(4).m_bBookmark = true;
    m_table->SetCurrentCell(1, 2, false);
    // The search starts beyond the current row: from bookmarked row 1 it finds row 4. The column
    // is kept.
    EXPECT_TRUE(m_table->GoToBookmark(true));
    EXPECT_EQ(m_table->m_nCurRow, 4);
    EXPECT_EQ(m_table->m_nCurCol, 2);
    EXPECT_EQ(Selection(), (Cells{{4, 2}}));
    // No bookmark follows row 4, so the call returns false and the current cell stays.
    EXPECT_FALSE(m_table->GoToBookmark(true));
    EXPECT_EQ(m_table->m_nCurRow, 4);
    EXPECT_TRUE(m_table->GoToBookmark(false));
    EXPECT_EQ(m_table->m_nCurRow, 1);
    EXPECT_FALSE(m_table->GoToBookmark(false));

    m_table->SetCurrentCell(5, 0, false);
    EXPECT_FALSE(m_table->GoToBookmark(true)) << "earlier bookmarks are not found going next";
}

TEST_F(TableTest, GoToBookmarkWithoutCurrentCellSearchesNextFromRowZeroOnly)
{
    Make({{"a"}, {"b"}, {"c"}});
    m_workbook->GetQSet(0).m_bBookmark = true;
    // A cell outside the table is the way to get a table without a current cell.
    m_table->LoadRows(9, 9, false);
    EXPECT_FALSE(m_table->GoToBookmark(false));
    // Without a current cell the search includes row 0, and column 0 is taken because there is no
    // column to keep.
    EXPECT_TRUE(m_table->GoToBookmark(true));
    EXPECT_EQ(m_table->m_nCurRow, 0);
    EXPECT_EQ(m_table->m_nCurCol, 0);
}

TEST_F(TableTest, ColumnsTakeTheirTitlesFromTheStringTable)
{
    MakeBlank(1);
    EXPECT_EQ(m_table->GetColumn(0).m_strTitle, "Question");
    EXPECT_EQ(m_table->GetColumn(3).m_strTitle, "Supplement");
    // An id without a string gives the title "?", and the column is added all the same.
    m_table->AddColumn(999999, 50);
    EXPECT_EQ(m_table->GetColumn(4).m_strTitle, "?");
    EXPECT_EQ(m_table->GetColumnCount(), 5);
    // A row that gains a column gets a cell for it too, with the height of a single line of text
    // plus 9 pixels.
    EXPECT_EQ(m_table->GetCell(0, 4).m_nHeight, m_table->GetLineHeight() + 9);
}

} // namespace
