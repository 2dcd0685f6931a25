// Edit operations as undo steps: recording, undo and redo, the saved position.
#include "tablefixture.h"

#include "text/textarena.h"
#include "workbook/changedinfo.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using Cells = std::vector<CTablePos>;

// Gives the undo tests a workbook with known contents plus short forms of the user's actions. Load
// sets the starting point, Edit makes one change in one cell, Save ties the saved position to the
// current undo position, and Column reads a column back for comparison. The tests then look at
// three things that have to agree: the recorded steps, the state of table and workbook after Undo
// and Redo, and the modified flag.
class TableUndoTest : public TableTest
{
protected:
    // A loaded workbook that matches its file: not modified.
    void Load(const std::vector<QStringList> &rows)
    {
        Make(rows);
        // Has to come after Make, so that whatever filling the table did to the flag is gone and a
        // later IsModified speaks only of the edits of the test.
        m_workbook->SetModified(false);
    }

    void Edit(int nRow, int nCol, const QString &text)
    {
        // SetSelectedCellsText writes to every selected cell, so the old selection goes first.
        // Otherwise a second Edit would also overwrite the cell of the first one.
        m_table->DeselectAll(false);
        m_table->SelectRange(nRow, nCol, nRow, nCol, 0, false);
        m_table->SetCurrentCell(nRow, nCol, false);
        m_table->SetSelectedCellsText(text);
    }

    // What the main view does after a successful save.
    void Save()
    {
        m_workbook->SetModified(false);
        // Both halves are needed: the flag describes the present moment, while the saved index
        // lets a later Undo or Redo recognise this position again.
        m_table->m_nSavedIndex = m_table->m_nOpeIndex;
    }

    QStringList Column(int nCol) const
    {
        QStringList texts;
        for (int row = 0; row < m_table->GetRowCount(); ++row)
            texts.append(Text(row, nCol));
        return texts;
    }
};

TEST_F(TableUndoTest, CommittingTheSameTextLeavesNoStep)
{
    Load({{"same"}});
    // The step is opened and closed by hand here. SetCellText returns false for an equal text, and
    // EndOpe then discards the empty step instead of adding it to the list.
    m_table->BeginOpe(CTableCtrl::OPE_MODIFY);
    bool heightChanged = false;
    EXPECT_FALSE(m_table->SetCellText(0, 0, QStringLiteral("same"), true, heightChanged));
    m_table->EndOpe();
    EXPECT_EQ(m_table->GetOpeCount(), 0);
    EXPECT_FALSE(m_table->CanUndo());
    EXPECT_FALSE(m_workbook->IsModified());
}

TEST_F(TableUndoTest, OneStepForManySelectedCellsRestoresTextsSelectionAndCurrentCell)
{
    Load({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    m_table->DeselectAll(false);
    m_table->SelectRange(0, 0, 0, 0, 0, false);
    // The ranges add up: with (0,0) from the line before, the selection is now three cells in two
    // columns, (0,0), (1,1) and (2,1).
    m_table->SelectRange(1, 1, 2, 1, 0, false);
    m_table->SetCurrentCell(1, 1, false);
    // Notifications arrive later, so those caused by the setup are delivered before the spy
    // starts. The spy then counts only the edit, which must give one notification for three cells.
    Flush();
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    m_table->SetSelectedCellsText(QStringLiteral("x"));
    Flush();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), TBLN_TEXTCHANGE);
    EXPECT_EQ(m_table->GetOpeCount(), 1);
    EXPECT_EQ(Column(0), (QStringList{"x", "c", "e"}));
    EXPECT_EQ(Column(1), (QStringList{"b", "x", "x"}));

    // Selection and current cell are moved away on purpose. If they were left alone, the checks
    // after Undo would pass even if Undo restored only the texts.
    m_table->DeselectAll(false);
    m_table->SetCurrentCell(2, 3, false);
    m_table->Undo();
    EXPECT_EQ(Column(0), (QStringList{"a", "c", "e"}));
    EXPECT_EQ(Column(1), (QStringList{"b", "d", "f"}));
    EXPECT_EQ(Selection(), (Cells{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(m_table->m_nCurRow, 1);
    EXPECT_EQ(m_table->m_nCurCol, 1);
    EXPECT_FALSE(m_workbook->IsModified());
    m_table->Redo();
    EXPECT_EQ(Column(1), (QStringList{"b", "x", "x"}));
    EXPECT_TRUE(m_workbook->IsModified());
}

TEST_F(TableUndoTest, ACellChangedTwiceInOneStepIsStoredOnceWithItsFirstText)
{
    Load({{"A"}});
    m_table->BeginOpe(CTableCtrl::OPE_MODIFY);
    bool heightChanged = false;
    m_table->SetCellText(0, 0, QStringLiteral("B"), true, heightChanged);
    m_table->SetCellText(0, 0, QStringLiteral("C"), true, heightChanged);
    m_table->EndOpe();
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    // GetOpe returns a const step but ModCells needs a non-const one. The cast is for reading the
    // entries; the test changes nothing through it.
    auto &ope = const_cast<CTableCtrl::COpe &>(m_table->GetOpe(0));
    const auto &cells = ope.ModCells().m_arr;
    // A goes to B and then to C, yet there is one entry, A to C. The first text must survive the
    // second write, or Undo would stop at B, a state the user never saw as a step of its own.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->m_strBefore, "A");
    EXPECT_EQ(cells[0]->m_strAfter, "C");
    m_table->Undo();
    EXPECT_EQ(Text(0, 0), "A");
}

TEST_F(TableUndoTest, CellsChangedInAnyOrderAreStoredOnceEachWithTheirFirstText)
{
    // In row order at first (no index is needed then), then back to earlier cells, then
    // onwards again: every cell keeps one entry with the text it had before the step.
    Load({{"a0", "b0"}, {"a1", "b1"}, {"a2", "b2"}});
    const struct
    {
        // Six writes touch four cells: (2,0) gets y and then w, (0,1) gets x and then v. The third
        // write goes back from row 2 to row 1, which breaks the row order.
        int row, col;
        const char *text;
    } changes[] = {{0, 1, "x"}, {2, 0, "y"}, {1, 0, "z"}, {2, 0, "w"}, {0, 1, "v"}, {2, 1, "u"}};
    m_table->BeginOpe(CTableCtrl::OPE_MODIFY);
    bool heightChanged = false;
    for (const auto &c : changes)
        m_table->SetCellText(c.row, c.col, QString::fromLatin1(c.text), true, heightChanged);
    m_table->EndOpe();
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    auto &ope = const_cast<CTableCtrl::COpe &>(m_table->GetOpe(0));
    QStringList entries;
    for (const auto &cell : ope.ModCells().m_arr)
        entries << QStringLiteral("%1,%2 %3>%4")
                       .arg(cell->m_nRow)
                       .arg(cell->m_nCol)
                       .arg(cell->m_strBefore, cell->m_strAfter);
    // Entries stand in the order in which the cells were first touched, not in row order. For
    // (2,0) the entry reads a2>w: the intermediate y is in neither half.
    EXPECT_EQ(entries, QStringList({"0,1 b0>v", "2,0 a2>w", "1,0 a1>z", "2,1 b2>u"}));
    m_table->Undo();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Text(row, 0), QStringLiteral("a%1").arg(row));
        EXPECT_EQ(Text(row, 1), QStringLiteral("b%1").arg(row));
    }
}

// The flag is decided by comparing positions, not by counting edits. The save happens with one
// step applied; the test then passes through 2, 1, 0, 2 and 1 applied steps, and the workbook is
// unmodified exactly when one step is applied.
TEST_F(TableUndoTest, SavedPositionDecidesTheModifiedStateAfterUndoAndRedo)
{
    Load({{"a"}, {"b"}});
    Edit(0, 0, QStringLiteral("1"));
    Save();
    Edit(1, 0, QStringLiteral("2"));
    EXPECT_TRUE(m_workbook->IsModified());
    m_table->Undo();
    EXPECT_FALSE(m_workbook->IsModified()) << "back at the saved position";
    // Going back beyond the save makes the workbook differ from its file again: the file holds "1"
    // in the first row, the table now "a".
    m_table->Undo();
    EXPECT_TRUE(m_workbook->IsModified());
    m_table->Redo();
    m_table->Redo();
    EXPECT_TRUE(m_workbook->IsModified());
    m_table->Undo();
    EXPECT_FALSE(m_workbook->IsModified());
    EXPECT_EQ(Column(0), (QStringList{"1", "b"}));
}

TEST_F(TableUndoTest, ANewEditDropsTheRedoStepsAndASavedPositionAmongThem)
{
    Load({{"a"}, {"b"}});
    Edit(0, 0, QStringLiteral("1"));
    m_table->Undo();
    EXPECT_TRUE(m_table->CanRedo());
    // The undone step is replaced, not kept beside the new one, so the count stays at 1. The
    // position matching the file is the loaded state before all steps, which the new edit does not
    // remove.
    Edit(1, 0, QStringLiteral("2"));
    EXPECT_FALSE(m_table->CanRedo());
    EXPECT_EQ(m_table->GetOpeCount(), 1);
    EXPECT_EQ(Column(0), (QStringList{"a", "2"}));
    m_table->Undo();
    EXPECT_FALSE(m_workbook->IsModified()) << "no save was thrown away";

    Load({{"a"}, {"b"}});
    Edit(0, 0, QStringLiteral("1"));
    Save();
    // Now the step that gets undone is the one the file was saved with, so the next edit throws
    // the saved position away.
    m_table->Undo();
    Edit(1, 0, QStringLiteral("2"));
    // No position in the list equals -999, so neither Undo nor Redo can clear the modified flag by
    // reaching it. Had the index stayed as it was, the new step in the same place would have
    // passed for the saved state.
    EXPECT_EQ(m_table->m_nSavedIndex, -999);
    EXPECT_TRUE(m_workbook->IsModified());
    m_table->Undo();
    EXPECT_TRUE(m_workbook->IsModified()) << "the saved state can no longer be reached";
    m_table->Redo();
    EXPECT_TRUE(m_workbook->IsModified());
}

TEST_F(TableUndoTest, DeletingRowsRecordsTheBottomRowFirstAndUndoBringsThemBack)
{
    Load({{"r0"}, {"r1"}, {"r2", "x2"}, {"r3"}, {"r4"}, {"r5", "", "h5"}, {"r6"}});
    m_workbook->GetQSet(5).m_bBookmark = true;
    m_table->DeselectAll(false);
    // One selected cell is enough for its whole row to be deleted. Here these are rows 2 and 5,
    // with the current cell in row 4 between them.
    m_table->SelectRange(2, 1, 2, 1, 0, false);
    m_table->SelectRange(5, 3, 5, 3, 0, false);
    m_table->SetCurrentCell(4, 1, false);
    m_table->DeleteLines();
    EXPECT_EQ(Column(0), (QStringList{"r0", "r1", "r3", "r4", "r6"}));
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    auto &ope = const_cast<CTableCtrl::COpe &>(m_table->GetOpe(0));
    ASSERT_EQ(ope.DelItems().size(), 2u);
    // Both entries hold the row number from before the deletion. Taking the bottom row first keeps
    // these numbers right, since removing row 5 does not shift row 2.
    EXPECT_EQ(ope.DelItems()[0]->m_nRow, 5);
    EXPECT_EQ(ope.DelItems()[1]->m_nRow, 2);
    // All four columns are stored, with empty texts for the ones the row was not given.
    EXPECT_EQ(ope.DelItems()[0]->m_arrText, (QStringList{"r5", "", "h5", ""}));
    // The current row moved up with the rows above it that went away.
    EXPECT_EQ(m_table->m_nCurRow, 3);
    // Only deleted rows above the current one count: row 2 went, so 4 becomes 3, and the current
    // cell still stands on "r4". Row 5 was below and changes nothing.
    EXPECT_EQ(Text(3, 0), "r4");
    EXPECT_EQ(Selection(), (Cells{{3, 1}}));

    m_table->Undo();
    EXPECT_EQ(Column(0), (QStringList{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    EXPECT_EQ(Text(2, 1), "x2");
    EXPECT_EQ(Text(5, 2), "h5");
    EXPECT_TRUE(m_workbook->GetQSet(5).m_bBookmark) << "the bookmark comes back with the row";
    EXPECT_EQ(Selection(), (Cells{{2, 1}, {5, 3}}));
    EXPECT_EQ(m_table->m_nCurRow, 4);
    // Table rows and workbook sets are parallel lists, so a row that came back in only one of them
    // would put every later row next to the wrong set.
    EXPECT_EQ(m_table->GetRowCount(), m_workbook->GetCount());
    m_table->Redo();
    EXPECT_EQ(Column(0), (QStringList{"r0", "r1", "r3", "r4", "r6"}));
}

TEST_F(TableUndoTest, DeletingEveryOtherRowOfManyComesBackWithTextsHeightsAndBookmarks)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({QString::number(i), i % 3 == 0 ? QStringLiteral("a\nb") : QString()});
    Load(rows);
    for (int i = 0; i < 1000; i += 7)
        m_workbook->GetQSet(i).m_bBookmark = true;
    const QStringList before = Column(0);
    const int totalBefore = m_table->GetTotalHeight();
    m_table->DeselectAll(false);
    // Selects the 500 odd rows, each by a single cell; for odd numbers i % 4 is 1 or 3, so the
    // columns differ.
    for (int i = 1; i < 1000; i += 2)
        m_table->SelectRange(i, i % 4, i, i % 4, 0, false);
    m_table->DeleteLines();
    ASSERT_EQ(m_table->GetRowCount(), 500);
    ASSERT_EQ(m_workbook->GetCount(), 500);
    for (int row = 0; row < 500; ++row) {
        ASSERT_EQ(Text(row, 0), QString::number(2 * row));
        // New row r was row 2r, so its height depends on 2r. A row is 17 per text line plus 9: 43
        // for the two-line rows and 26 for the others. Row 3 was row 6, which divides by 3, so it
        // must be 43 high.
        ASSERT_EQ(m_table->GetRowHeight(row), (2 * row) % 3 == 0 ? 2 * 17 + 9 : 17 + 9);
    }
    m_table->Undo();
    EXPECT_EQ(Column(0), before);
    EXPECT_EQ(m_table->GetTotalHeight(), totalBefore);
    // The last row must end exactly at the total height. This checks that the row positions were
    // rebuilt along with the heights.
    EXPECT_EQ(m_table->GetRowTop(999), totalBefore - m_table->GetRowHeight(999));
    // Covers both kinds of bookmark: set 7 was deleted and comes back with its row, while set 14
    // survived and only moved to 7 and back.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(m_workbook->GetQSet(i).m_bBookmark, i % 7 == 0) << i;
    EXPECT_EQ(Selection().size(), 500u);
    m_table->Redo();
    EXPECT_EQ(m_table->GetRowCount(), 500);
    EXPECT_EQ(Text(499, 0), "998");
}

TEST_F(TableUndoTest, DeletingTheCurrentRowMakesTheRowBelowCurrent)
{
    Load({{"r0"}, {"r1"}, {"r2"}});
    Edit(1, 2, QStringLiteral("x"));
    m_table->DeleteLines();
    // The row number stays at 1 and the row below slides into it, so the current cell is now on
    // "r2" in the same column.
    EXPECT_EQ(m_table->m_nCurRow, 1);
    EXPECT_EQ(m_table->m_nCurCol, 2);
    EXPECT_EQ(Text(1, 0), "r2");
    // Used here mainly to select row 1, by now the last one, and make it current. After its
    // deletion there is nothing below, so the current row drops to 0.
    Edit(1, 0, QStringLiteral("y"));
    m_table->DeleteLines();
    EXPECT_EQ(m_table->m_nCurRow, 0) << "the last row went: the row above becomes current";
}

TEST_F(TableUndoTest, DeletingEveryRowKeepsTheCurrentCellAndPostsNothing)
{
    Load({{"a"}, {"b"}});
    m_table->SelectRange(0, 0, 1, 0, 0, false);
    m_table->SetCurrentCell(1, 0, false);
    Flush();
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    m_table->DeleteLines();
    Flush();
    EXPECT_EQ(m_table->GetRowCount(), 0);
    EXPECT_EQ(m_workbook->GetCount(), 0);
    // The current row still says 1 although the table has no rows. Code that uses it as an index
    // must compare it with the row count first.
    EXPECT_EQ(m_table->m_nCurRow, 1);
    EXPECT_TRUE(spy.isEmpty());
    m_table->Undo();
    EXPECT_EQ(Column(0), (QStringList{"a", "b"}));
}

TEST_F(TableUndoTest, InsertedLinesGoAfterTheCurrentRowUnlessColumnZeroIsCurrent)
{
    struct Case
    {
        int curRow, curCol;
        int first, newCol;
    };
    // In order: column 1 of row 4 inserts at 5, column 0 of row 4 inserts at 4 and pushes that row
    // down, and the last row inserts at 10, behind all others. The column of the current cell is
    // kept each time.
    for (const Case &c : {Case{4, 1, 5, 1}, Case{4, 0, 4, 0}, Case{9, 3, 10, 3}}) {
        std::vector<QStringList> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back({QString::number(i)});
        Load(rows);
        m_table->SetCurrentCell(c.curRow, c.curCol, false);
        Flush();
        QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
        m_table->InsertLines(3);
        Flush();
        EXPECT_EQ(m_table->GetRowCount(), 13);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Text(c.first + i, 0), "") << c.curRow << "," << c.curCol;
        // The row after the new block must be the one that stood at its place: with first 5, row 8
        // holds "5". With first 10 the block ends the table and row 13 does not exist, so row 0 is
        // checked instead.
        EXPECT_EQ(Text(c.first + 3 < 13 ? c.first + 3 : 0, 0),
                  c.first + 3 < 13 ? QString::number(c.first) : QStringLiteral("0"));
        EXPECT_EQ(m_table->m_nCurRow, c.first);
        EXPECT_EQ(m_table->m_nCurCol, c.newCol);
        // Three rows were inserted, but only one cell in the first of them is selected and
        // current.
        EXPECT_EQ(Selection(), (Cells{{c.first, c.newCol}}));
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy[0][0].toInt(), TBLN_CURCELLCHANGE);
        EXPECT_TRUE(m_workbook->IsModified());

        m_table->Undo();
        EXPECT_EQ(m_table->GetRowCount(), 10);
        // For the block at the end, row 10 is outside the table again after Undo, and its text is
        // expected to be empty.
        EXPECT_EQ(Text(c.first, 0), c.first < 10 ? QString::number(c.first) : QString());
        EXPECT_FALSE(m_workbook->IsModified());
        m_table->Redo();
        EXPECT_EQ(m_table->GetRowCount(), 13);
        EXPECT_EQ(Text(c.first, 0), "");
    }
}

TEST_F(TableUndoTest, ManyInsertedLinesKeepTheRowsAroundThemAndTheirHeights)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({QString::number(i), i % 2 ? QStringLiteral("x\ny") : QString()});
    Load(rows);
    const int total = m_table->GetTotalHeight();
    m_table->SetCurrentCell(500, 2, false);
    // The new rows are 501 to 800, so old row 501 moves to 801. It has an odd number and therefore
    // two lines, which shows whether heights move with their rows.
    m_table->InsertLines(300);
    ASSERT_EQ(m_table->GetRowCount(), 1300);
    EXPECT_EQ(Text(500, 0), "500");
    EXPECT_EQ(Text(501, 0), "");
    EXPECT_EQ(Text(800, 0), "");
    EXPECT_EQ(Text(801, 0), "501");
    EXPECT_EQ(m_table->GetRowHeight(801), 2 * 17 + 9);
    // Each empty new row is as high as a one-line row, 17 + 9 = 26.
    EXPECT_EQ(m_table->GetTotalHeight(), total + 300 * 26);
    m_table->Undo();
    ASSERT_EQ(m_table->GetRowCount(), 1000);
    EXPECT_EQ(Text(501, 0), "501");
    EXPECT_EQ(m_table->GetTotalHeight(), total);
    m_table->Redo();
    EXPECT_EQ(m_table->GetRowCount(), 1300);
    EXPECT_EQ(Text(801, 0), "501");
    EXPECT_EQ(m_workbook->GetCount(), 1300);
}

TEST_F(TableUndoTest, InsertingWithoutCurrentCellGoesBeforeTheLastRowOrToAnEmptyTable)
{
    Load({{"a"}, {"b"}, {"c"}});
    // Shows the same rows again with -1 for row and column, which leaves the table without a
    // current cell. The new row then goes in at index 2, before "c", and its column 0 becomes
    // current.
    m_table->LoadRows(-1, -1, false);
    m_table->InsertLines(1);
    EXPECT_EQ(Column(0), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(m_table->m_nCurRow, 2);
    EXPECT_EQ(m_table->m_nCurCol, 0);

    Load({});
    m_table->InsertLines(2);
    EXPECT_EQ(m_table->GetRowCount(), 2);
    EXPECT_EQ(m_table->m_nCurRow, 0);
    EXPECT_EQ(m_table->m_nCurCol, 0);
    m_table->InsertLines(0);
    // The one step is the insertion of two rows just above; asking for zero rows adds none.
    EXPECT_EQ(m_table->GetOpeCount(), 1) << "inserting nothing leaves no step";
}

TEST_F(TableUndoTest, ToggleBookmarksInvertsEachRowWithASelectedCellOnce)
{
    Load({{"0"}, {"1"}, {"2"}, {"3"}});
    m_workbook->GetQSet(3).m_bBookmark = true;
    m_table->DeselectAll(false);
    m_table->SelectRange(1, 2, 1, 2, 0, false);
    // Two cells of row 3 are selected. Inverting once per cell would flip its bookmark twice and
    // leave it set.
    m_table->SelectRange(3, 0, 3, 1, 0, false);
    m_table->ToggleBookmarks();
    EXPECT_TRUE(m_workbook->GetQSet(1).m_bBookmark);
    EXPECT_FALSE(m_workbook->GetQSet(3).m_bBookmark);
    EXPECT_FALSE(m_workbook->GetQSet(0).m_bBookmark);
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    auto &ope = const_cast<CTableCtrl::COpe &>(m_table->GetOpe(0));
    // Rows are listed once each and in rising order. Their numbers are enough for both directions,
    // because a flip is its own inverse.
    EXPECT_EQ(ope.Indices(), (std::vector<unsigned>{1, 3}));
    m_table->Undo();
    EXPECT_FALSE(m_workbook->GetQSet(1).m_bBookmark);
    EXPECT_TRUE(m_workbook->GetQSet(3).m_bBookmark);
    EXPECT_FALSE(m_workbook->IsModified());

    m_table->DeselectAll(false);
    m_table->ToggleBookmarks();
    EXPECT_EQ(m_table->GetOpeCount(), 1) << "without a selection the step disappears";
    // The undone step is still there to redo. An operation that ends up changing nothing must not
    // drop the redo steps, unlike a real edit.
    EXPECT_TRUE(m_table->CanRedo());
}

TEST_F(TableUndoTest, RecordedSaveRewritesAreOneStepOverAllColumns)
{
    Load({{"a", "b"}, {"c", "d"}});
    // Saving has already changed the texts in the workbook.
    m_workbook->GetQSet(0).SetQuestion(QStringLiteral("A"));
    m_workbook->GetQSet(1).SetAnswer(QStringLiteral("D\r\nD"));
    CChangedInfoArray question, answer, none;
    question.Add(0, QStringLiteral("a"), QStringLiteral("A"));
    answer.Add(1, QStringLiteral("d"), QStringLiteral("D\r\nD"));
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    // The workbook texts are already the new ones, so the old texts can come only from the arrays.
    // Changes in two columns become one step and one notification.
    m_table->RecordCellChanges(question, answer, none, none);
    Flush();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), TBLN_TEXTCHANGE);
    EXPECT_EQ(m_table->GetRowHeight(1), 2 * 17 + 9) << "the rewritten cell is measured again";
    // Follows the recording so that the saved position includes the rewrites. The file holds the
    // rewritten texts, which is why Undo makes the workbook modified and Redo clears the flag.
    Save();
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    m_table->Undo();
    EXPECT_EQ(Text(0, 0), "a");
    EXPECT_EQ(Text(1, 1), "d");
    EXPECT_EQ(m_table->GetRowHeight(1), 17 + 9);
    EXPECT_TRUE(m_workbook->IsModified());
    m_table->Redo();
    EXPECT_EQ(Text(1, 1), "D\r\nD");
    EXPECT_FALSE(m_workbook->IsModified());
}

TEST_F(TableUndoTest, ASortStepIsUndoneAndRedoneWithItsPermutation)
{
    Load({{"c"}, {"a\nA"}, {"b"}});
    m_table->SetCurrentCell(0, 0, false);
    m_table->BeginOpe(CTableCtrl::OPE_SORT);
    // Entry i names the old row that moves to row i: row 0 takes old row 1 ("a\nA"), row 1 takes
    // old row 2 ("b") and row 2 takes old row 0 ("c").
    std::vector<unsigned> permutation = {1, 2, 0};
    // The permutation has to be stored between BeginOpe and EndOpe, while there is a recording
    // step; Undo and Redo work from it without sorting again.
    m_table->GetRecordingOpe()->Indices() = permutation;
    m_table->ApplyPermutation(permutation, true);
    // The current cell follows "c" from row 0 to row 2 before the step is closed. Undo must return
    // to row 0 and Redo to row 2.
    m_table->SetCurrentCell(2, 0, false);
    m_table->EndOpe();
    EXPECT_EQ(Column(0), (QStringList{"a\nA", "b", "c"}));
    EXPECT_EQ(m_table->GetRowHeight(0), 2 * 17 + 9) << "heights travel with their rows";
    m_table->Undo();
    EXPECT_EQ(Column(0), (QStringList{"c", "a\nA", "b"}));
    EXPECT_EQ(m_table->GetRowHeight(1), 2 * 17 + 9);
    EXPECT_EQ(m_table->m_nCurRow, 0);
    EXPECT_FALSE(m_workbook->IsModified());
    m_table->Redo();
    EXPECT_EQ(Column(0), (QStringList{"a\nA", "b", "c"}));
    EXPECT_EQ(m_table->m_nCurRow, 2);
}

TEST_F(TableUndoTest, UndoRestoresRowHeightsAndRowPositions)
{
    Load({{"a"}, {"b"}, {"c"}});
    Edit(0, 1, QStringLiteral("1\n2\n3"));
    // Row 0 now has a cell of three lines, 3 * 17 + 9 = 60, and row 1 is 26 high, so row 2 starts
    // at 86. After Undo it starts at 52.
    EXPECT_EQ(m_table->GetRowTop(2), 60 + 26);
    m_table->Undo();
    EXPECT_EQ(m_table->GetRowTop(2), 26 + 26);
    EXPECT_EQ(m_table->GetCell(0, 1).m_nHeight, 26);
}

TEST_F(TableUndoTest, NothingToUndoOrRedoDoesNothing)
{
    Load({{"a"}});
    m_table->Undo();
    m_table->Redo();
    // With no step applied the index is -1, and Undo and Redo at the ends of the list must leave
    // it there.
    EXPECT_EQ(m_table->m_nOpeIndex, -1);
    EXPECT_FALSE(m_workbook->IsModified());
    // Nothing was selected by the test: a freshly filled table already has cell (0,0) selected, so
    // this clears "a" and records the only step. The second call finds no selection and adds none.
    m_table->ClearSelectedCells();
    EXPECT_EQ(Text(0, 0), "");
    m_table->DeselectAll(false);
    m_table->ClearSelectedCells();
    EXPECT_EQ(m_table->GetOpeCount(), 1);
}

} // namespace

namespace {

// The texts of rows read from a file and held for undo go with the undo steps when another
// workbook is read and shown, not only when a third one comes.
TEST_F(TableUndoTest, TextsHeldForUndoGoWhenAnotherWorkbookIsShown)
{
    QTemporaryDir dir;
    // Loading fills only the workbook; LoadRows then shows it in the table. The assertions inside
    // end this lambda but not the test, so the test checks the results again after each call.
    const auto read = [&](const QByteArray &bytes) {
        m_workbook->SetPath(dir.filePath(QStringLiteral("book.html")));
        QFile file(m_workbook->GetPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QString error;
        ASSERT_TRUE(m_workbook->Load(error)) << error.toStdString();
        m_table->LoadRows(0, 0, false);
    };
    MakeBlank(1);
    // Sweeping before counting gives a settled baseline, so that blocks left from earlier work do
    // not distort the comparisons below.
    CTextArena::Sweep();
    const size_t heldBefore = CTextArena::HeldBlockCount();

    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += QByteArray("Question ") + QByteArray::number(i) + "\nAnswer\n\n";
    read(bytes);
    ASSERT_EQ(m_table->GetRowCount(), 20000);
    m_table->SelectRange(0, 0, 19999, 0, 0, false);
    m_table->DeleteLines();
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    // The table is empty now, yet blocks are still held, because the undo step keeps the texts of
    // the 20000 deleted rows.
    ASSERT_GT(CTextArena::HeldBlockCount(), heldBefore);

    read("Other\nWorkbook\n");
    EXPECT_EQ(Text(0, 0), "Other");
    EXPECT_EQ(m_table->GetOpeCount(), 0);
    // The test does not call Sweep here. The old blocks have to go through loading and showing the
    // new workbook alone, once its undo steps are dropped.
    EXPECT_EQ(CTextArena::HeldBlockCount(), heldBefore + 1) << "only the new workbook's block";
}

} // namespace
