// Search in the table: match lists, moving between matches, replacing, and the item checks.
#include "tablefixture.h"

#include "text/textmatch.h"

namespace {

using Pairs = std::vector<unsigned>;

// Sets the table's search members directly and reads back match lists, the found position and the
// current cell. SetFind comes before searching and replacing, and Matches has a cell's list made
// before reading it. The tests rely on the current cell as the starting point of a search, so they
// place it with MoveToCell or remove it with LoadRows(-1, -1, false).
class TableSearchTest : public TableTest
{
protected:
    // nColumns is a mask with bit 1 << i for column i; the default -1 has every bit set and so
    // means all columns.
    void SetFind(const QString &text, int nColumns = -1, bool bIgnoreCase = false,
                 bool bWholeWord = false)
    {
        // Has to come first: it drops the lists and the current match of the previous search, but
        // it also empties m_strFind, which the next line sets.
        m_table->ClearFind();
        m_table->m_strFind = text;
        m_table->m_nFindColumns = nColumns;
        m_table->m_bIgnoreCase = bIgnoreCase;
        m_table->m_bWholeWord = bWholeWord;
    }
    Pairs Matches(int nRow, int nCol)
    {
        // CellMatches makes the list when it is missing, while GetCellMatches just returns what is
        // there and gives null otherwise, so the order matters.
        if (!m_table->CellMatches(nRow, nCol))
            return {};
        // The list is flat: start and end of the first match, then of the second, with each end
        // one past the last character.
        return *m_table->GetCellMatches(nRow, nCol);
    }
    CTablePos Found() const { return {m_table->m_nFoundRow, m_table->m_nFoundCol}; }
    CTablePos Current() const { return {m_table->m_nCurRow, m_table->m_nCurCol}; }
};

TEST_F(TableSearchTest, MatchListsHoldEveryMatchWithoutOverlap)
{
    Make({{"banana", "aaaa", "<b>bold</b>", "AbA"}});
    SetFind("a");
    // The letter stands at 1, 3 and 5 of "banana", which gives the pairs 1-2, 3-4 and 5-6.
    EXPECT_EQ(Matches(0, 0), (Pairs{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Matches(0, 3), Pairs{}) << "case matters without Ignore case";
    SetFind("aa");
    // The search goes on behind a match, so "aaaa" yields 0-2 and 2-4, and the match that would
    // start at 1 is not counted.
    EXPECT_EQ(Matches(0, 1), (Pairs{0, 2, 2, 4}));
    SetFind("b");
    // In "<b>bold</b>" the letter stands at 1 and 9 in the tags and at 3 in the word.
    EXPECT_EQ(Matches(0, 2), (Pairs{1, 2, 3, 4, 9, 10})) << "matches inside tags count";
    SetFind("a", -1, true);
    EXPECT_EQ(Matches(0, 3), (Pairs{0, 1, 2, 3}));
    EXPECT_FALSE(m_table->CellMatches(5, 0)) << "no row 5";
}

TEST_F(TableSearchTest, ColumnMaskLimitsHighlightingFindingAndReplacing)
{
    Make({{"x", "x"}, {"x", "-"}});
    // Bit 1 alone is set, so the second column is searched and the others are passed over.
    SetFind("x", 1 << 1);
    EXPECT_FALSE(m_table->CellMatches(0, 0));
    EXPECT_EQ(m_table->GetCellMatches(0, 0), nullptr) << "no list is made";
    EXPECT_TRUE(m_table->CellMatches(0, 1));
    m_table->MoveToCell(0, 0);
    ASSERT_TRUE(m_table->FindNext(true));
    EXPECT_EQ(Found(), (CTablePos{0, 1}));
    // The cells left are (1, 0), which the mask excludes, and (1, 1), which holds "-".
    EXPECT_FALSE(m_table->FindNext(true)) << "the Question column is not searched";
    EXPECT_TRUE(m_table->Replace("y", true));
    EXPECT_EQ(Text(0, 0), "x");
    EXPECT_EQ(Text(1, 0), "x");
    EXPECT_EQ(Text(0, 1), "y");
}

TEST_F(TableSearchTest, FindNextWalksForwardAndBackwardWithoutWrappingAround)
{
    // The matches in walking order are two in (0, 0), one in (0, 2) and one in (1, 1).
    Make({{"a-a", "", "a"}, {"", "a"}});
    SetFind("a");
    m_table->MoveToCell(0, 0);
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    // From a cell with matches but no current match, the first one of that very cell.
    ASSERT_TRUE(m_table->FindNext(true));
    EXPECT_EQ(Found(), (CTablePos{0, 0}));
    EXPECT_EQ(m_table->m_nFoundMatch, 0);
    ASSERT_TRUE(m_table->FindNext(true));
    // The index counts matches, so 1 is the second "a" of "a-a", and the search stays in the cell
    // until its matches are used up.
    EXPECT_EQ(m_table->m_nFoundMatch, 1);
    ASSERT_TRUE(m_table->FindNext(true));
    EXPECT_EQ(Found(), (CTablePos{0, 2}));
    EXPECT_EQ(Current(), (CTablePos{0, 2}));
    EXPECT_EQ(Selection(), (std::vector<CTablePos>{{0, 2}}));
    ASSERT_TRUE(m_table->FindNext(true));
    EXPECT_EQ(Found(), (CTablePos{1, 1}));
    Flush();
    EXPECT_TRUE(spy.contains(QVariantList{TBLN_CURCELLCHANGE}));

    EXPECT_FALSE(m_table->FindNext(true)) << "no wrap-around at the end";
    // A failed search must leave the found position, the match index and the current cell
    // untouched.
    EXPECT_EQ(Found(), (CTablePos{1, 1}));
    EXPECT_EQ(m_table->m_nFoundMatch, 0);
    EXPECT_EQ(Current(), (CTablePos{1, 1}));

    ASSERT_TRUE(m_table->FindNext(false));
    EXPECT_EQ(Found(), (CTablePos{0, 2}));
    ASSERT_TRUE(m_table->FindNext(false));
    EXPECT_EQ(Found(), (CTablePos{0, 0}));
    EXPECT_EQ(m_table->m_nFoundMatch, 1) << "the last match of the previous cell";
    ASSERT_TRUE(m_table->FindNext(false));
    EXPECT_EQ(m_table->m_nFoundMatch, 0);
    EXPECT_FALSE(m_table->FindNext(false)) << "no wrap-around at the start";
    EXPECT_EQ(m_table->m_nFoundMatch, 0);
}

TEST_F(TableSearchTest, FirstFindPrevGoesToTheLastMatchOfTheCurrentCell)
{
    Make({{"a", "aXa"}});
    SetFind("a");
    m_table->MoveToCell(0, 1);
    // With no current match yet, a backward search starts from the end of the current cell: "aXa"
    // has matches 0 and 1, so it takes 1.
    ASSERT_TRUE(m_table->FindNext(false));
    EXPECT_EQ(Found(), (CTablePos{0, 1}));
    EXPECT_EQ(m_table->m_nFoundMatch, 1);
}

TEST_F(TableSearchTest, SearchesFailWithoutFindTextOrRows)
{
    Make({{"a"}});
    // No SetFind was called, so the find text is empty, and that makes searching and replacing
    // fail without adding an undo step.
    EXPECT_FALSE(m_table->FindNext(true));
    EXPECT_FALSE(m_table->Replace("b", true));
    EXPECT_FALSE(m_table->CellMatches(0, 0));
    EXPECT_EQ(m_table->GetOpeCount(), 0);
    // Now there is a text to find but no row to look in.
    Make({});
    SetFind("a");
    EXPECT_FALSE(m_table->FindNext(true));
    EXPECT_FALSE(m_table->FindNext(false));
}

TEST_F(TableSearchTest, WithoutCurrentCellTheSearchCoversTheWholeTable)
{
    Make({{"a"}, {"b"}});
    m_table->LoadRows(-1, -1, false);
    SetFind("b");
    ASSERT_TRUE(m_table->FindNext(true));
    EXPECT_EQ(Found(), (CTablePos{1, 0}));
    // The search before has made (1, 0) current, so the current cell is taken away again. Going
    // backward then starts at the end and passes "b" on its way to row 0.
    m_table->LoadRows(-1, -1, false);
    SetFind("a");
    ASSERT_TRUE(m_table->FindNext(false));
    EXPECT_EQ(Found(), (CTablePos{0, 0}));
}

TEST_F(TableSearchTest, SingleReplaceKeepsTheIndexOnTheFollowingMatch)
{
    Make({{"a-a"}});
    SetFind("a");
    m_table->MoveToCell(0, 0);
    // No FindNext came before, so this call first finds the match in the current cell and then
    // replaces it.
    ASSERT_TRUE(m_table->Replace("aa", false));
    EXPECT_EQ(Text(0, 0), "aa-a");
    EXPECT_EQ(Found(), (CTablePos{0, 0}));
    EXPECT_EQ(m_table->m_nFoundMatch, 0) << "now the first 'a' of 'aa'";
    // In "aa-a" the letter stands at 0, 1 and 3. Index 0 is kept, so it now points into the
    // inserted text, and the next replace turns that letter into "aa" again.
    EXPECT_EQ(Matches(0, 0), (Pairs{0, 1, 1, 2, 3, 4}));
    EXPECT_EQ(m_table->GetOpeCount(), 1);
    ASSERT_TRUE(m_table->Replace("aa", false));
    EXPECT_EQ(Text(0, 0), "aaa-a");
}

TEST_F(TableSearchTest, SingleReplaceOfTheLastMatchClearsTheCurrentMatchThenSearchesOn)
{
    Make({{"xa"}, {"a"}});
    SetFind("a");
    m_table->MoveToCell(0, 0);
    ASSERT_TRUE(m_table->Replace("b", false));
    EXPECT_EQ(Text(0, 0), "xb");
    // "xb" holds no further match for the index to stay on.
    EXPECT_EQ(m_table->m_nFoundMatch, -1);
    EXPECT_EQ(Current(), (CTablePos{0, 0})) << "a single replace does not move on";
    // Without a current match, replacing searches on from (0, 0) and finds the one in row 1.
    ASSERT_TRUE(m_table->Replace("b", false));
    EXPECT_EQ(Text(1, 0), "b");
    EXPECT_FALSE(m_table->Replace("b", false));
    EXPECT_EQ(m_table->GetOpeCount(), 2) << "a replace that found nothing leaves no step";
}

TEST_F(TableSearchTest, ReplaceEqualToTheFindTextIsRefused)
{
    Make({{"a"}});
    SetFind("a");
    EXPECT_FALSE(m_table->Replace("a", true));
    EXPECT_FALSE(m_table->Replace("a", false));
    EXPECT_EQ(m_table->GetOpeCount(), 0);
    // With case ignored, "A" still changes the text of an "a", so the replace goes ahead.
    SetFind("a", -1, true);
    EXPECT_TRUE(m_table->Replace("A", true)) << "only an exact equal is refused";
}

TEST_F(TableSearchTest, ReplaceAllIsOneStepAndCountsMatchesInTags)
{
    Make({{"<b>bold</b>", "b"}, {"abc"}, {"none"}});
    // Row 2 has no match, so a replace that moved the current cell would show.
    m_table->MoveToCell(2, 0);
    SetFind("b");
    ASSERT_TRUE(m_table->CellMatches(0, 0)) << "a list painting made is used as it is";
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    ASSERT_TRUE(m_table->Replace("[B]", true));
    EXPECT_EQ(m_table->GetCellMatches(0, 0), nullptr) << "replaced cells drop their lists";
    // This cell alone has three matches. With those in (0, 1) and (1, 0) there are five
    // replacements, and the single Undo below takes them all back.
    EXPECT_EQ(Text(0, 0), "<[B]>[B]old</[B]>");
    EXPECT_EQ(Text(0, 1), "[B]");
    EXPECT_EQ(Text(1, 0), "a[B]c");
    EXPECT_EQ(Current(), (CTablePos{2, 0})) << "the current cell stays";
    EXPECT_EQ(m_table->m_nFoundRow, -1);
    Flush();
    EXPECT_TRUE(spy.contains(QVariantList{TBLN_TEXTCHANGE}));
    ASSERT_EQ(m_table->GetOpeCount(), 1);
    m_table->Undo();
    EXPECT_EQ(Text(0, 0), "<b>bold</b>");
    EXPECT_EQ(Text(0, 1), "b");
    EXPECT_EQ(Text(1, 0), "abc");
    EXPECT_FALSE(m_table->Replace("b", true)) << "replacing with the same text";
    m_table->ClearFind();
    SetFind("zzz");
    EXPECT_FALSE(m_table->Replace("y", true));
    // An undone step stays in the list, so the count is still 1, and the refused and the fruitless
    // replace have added none.
    EXPECT_EQ(m_table->GetOpeCount(), 1);
}

// Every match of find in text replaced, found one after the other with FindMatch as the
// match definition has it.
QString ReplacedByDefinition(const QString &text, const QString &find, const QString &replace,
                             bool bIgnoreCase, bool bWholeWord)
{
    QString out;
    int from = 0;
    // A negative result means that no further match exists and ends the loop.
    for (int s; (s = FindMatch(text, from, find, bIgnoreCase, bWholeWord, true)) >= 0;) {
        out += text.mid(from, s - from) + replace;
        // A match counts as long as the find text, and the search goes on right behind it, so
        // matches never overlap.
        from = s + int(find.size());
    }
    return out + text.mid(from);
}

TEST_F(TableSearchTest, ReplaceAllOverManyRowsMatchesTheDefinitionInEveryCell)
{
    // Enough rows for the matches to be found on several threads; texts where folding
    // (case, width, kana) and whole words decide what matches.
    const QStringList words = {"cat",      "Cat",      "ＣＡＴ", "cats",       "concat",
                               "キャット", "きゃっと", "ｷｬｯﾄ",   "<b>cat</b>", "dog",
                               " ",        "\r\n",     "ca",     "t"};
    std::vector<QStringList> rows;
    // The fixed seed makes the same texts on each run, so a failure can be repeated.
    unsigned seed = 1;
    // A linear congruential generator; its low bits repeat after short cycles, so the upper ones
    // are used.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int row = 0; row < 9000; ++row) {
        QStringList cells;
        for (int col = 0; col < 4; ++col) {
            QString text;
            // Zero to five words are joined without a separator, which gives empty cells as well
            // as matches that cross from one word into the next, such as "t c" from "cat", " " and
            // "cat".
            for (unsigned k = next() % 6; k > 0; --k)
                text += words[int(next() % unsigned(words.size()))];
            cells << text;
        }
        rows.push_back(cells);
    }
    const struct
    {
        const char *find;
        bool ignoreCase, wholeWord;
        // The mask 0b1010 selects columns 1 and 3; the other two must come out unchanged.
        int columns;
    } cases[] = {{"cat", false, false, -1},
                 {"cat", true, false, -1},
                 {"cat", true, true, -1},
                 {"きゃっと", true, false, 0b1010},
                 {"t c", false, false, -1}};
    for (const auto &c : cases) {
        Make(rows);
        // The kana is stored as UTF-8 in a plain char literal, so it is decoded explicitly.
        const QString find = QString::fromUtf8(c.find);
        SetFind(find, c.columns, c.ignoreCase, c.wholeWord);
        m_table->CellMatches(17, 0); // a list made by painting is used as it is
        ASSERT_TRUE(m_table->Replace(QStringLiteral("[*]"), true)) << c.find;
        for (int row = 0; row < int(rows.size()); ++row) {
            for (int col = 0; col < 4; ++col) {
                const QString &before = rows[size_t(row)][col];
                const QString expected =
                    (c.columns & (1 << col))
                        ? ReplacedByDefinition(before, find, "[*]", c.ignoreCase, c.wholeWord)
                        : before;
                // Asserted, so that the first wrong cell ends the test instead of up to 36000
                // reports following.
                ASSERT_EQ(Text(row, col), expected)
                    << c.find << " row " << row << " column " << col;
            }
        }
        ASSERT_EQ(m_table->GetOpeCount(), 1);
        m_table->Undo();
        // Undo is checked on a sample, every 97th row of the last column.
        for (int row = 0; row < int(rows.size()); row += 97)
            ASSERT_EQ(Text(row, 3), rows[size_t(row)][3]);
    }
}

TEST_F(TableSearchTest, ClearFindDropsListsAndTheCurrentMatch)
{
    Make({{"a"}});
    SetFind("a");
    m_table->MoveToCell(0, 0);
    ASSERT_TRUE(m_table->FindNext(true));
    m_table->ClearFind();
    EXPECT_TRUE(m_table->m_strFind.isEmpty());
    EXPECT_EQ(m_table->m_nFoundRow, -1);
    EXPECT_EQ(m_table->m_nFoundMatch, -1);
    EXPECT_EQ(m_table->GetCellMatches(0, 0), nullptr);
}

TEST_F(TableSearchTest, EditingACellRecomputesItsMatches)
{
    Make({{"a"}});
    SetFind("a");
    EXPECT_EQ(Matches(0, 0), (Pairs{0, 1}));
    m_table->SelectRange(0, 0, 0, 0, 0, false);
    m_table->SetSelectedCellsText("aba");
    // The list made before the edit was {0, 1}. In "aba" the letter stands at 0 and 2, so a list
    // left over from the old text would show.
    EXPECT_EQ(Matches(0, 0), (Pairs{0, 1, 2, 3}));
}

TEST_F(TableSearchTest, TheCurrentMatchTravelsWithItsRowWhenSorting)
{
    Make({{"b a"}, {"a"}});
    SetFind("a");
    m_table->MoveToCell(0, 0);
    ASSERT_TRUE(m_table->FindNext(true));
    // In ascending order "a" comes before "b a", so the row with the current match moves from 0 to
    // 1, and Undo moves it back.
    m_table->Sort(0, true);
    EXPECT_EQ(Found(), (CTablePos{1, 0}));
    EXPECT_EQ(Current(), (CTablePos{1, 0}));
    m_table->Undo();
    EXPECT_EQ(Found(), (CTablePos{0, 0}));
}

TEST_F(TableSearchTest, CheckBlankExaminesOnlyTickedColumnsAndSkipsTheCurrentCell)
{
    Make({{"x", "x", "x", "x"},
          {"x", "x", "x", "x"},
          {"x", "", "x", ""},
          {"", "x", "x", "x"},
          {"x", "x", "", "x"}});
    // The flags go by column, so here the third column alone is examined.
    const bool hintOnly[4] = {false, false, true, false};
    // The blank cells are (2, 1), (2, 3), (3, 0) and (4, 2), and the walk starts on the first of
    // them.
    m_table->MoveToCell(2, 1);
    ASSERT_TRUE(m_table->FindBlankCell(hintOnly, 4, true));
    EXPECT_EQ(Current(), (CTablePos{4, 2})) << "(2, 3) and (3, 0) are not examined";
    EXPECT_FALSE(m_table->FindBlankCell(hintOnly, 4, true));
    const bool all[4] = {true, true, true, true};
    // Backward from (4, 2) with all columns ticked, the walk meets (3, 0), (2, 3) and (2, 1), and
    // then nothing is left.
    ASSERT_TRUE(m_table->FindBlankCell(all, 4, false));
    EXPECT_EQ(Current(), (CTablePos{3, 0}));
    ASSERT_TRUE(m_table->FindBlankCell(all, 4, false));
    EXPECT_EQ(Current(), (CTablePos{2, 3}));
    ASSERT_TRUE(m_table->FindBlankCell(all, 4, false));
    EXPECT_EQ(Current(), (CTablePos{2, 1}));
    EXPECT_FALSE(m_table->FindBlankCell(all, 4, false));
    EXPECT_EQ(Current(), (CTablePos{2, 1}));
    // With a count of 2 just columns 0 and 1 are examined, and there is no blank before (2, 1) in
    // them.
    EXPECT_FALSE(m_table->FindBlankCell(all, 2, false)) << "flags beyond nCount are not read";
}

TEST_F(TableSearchTest, DuplicateCheckWalksThroughTheRepeatedTexts)
{
    // The rows start with distinct texts t0 to t11, so the changes below make rows 4 and 9 the one
    // pair of duplicates.
    std::vector<QStringList> rows(12, QStringList{});
    for (int i = 0; i < 12; ++i)
        rows[size_t(i)] = QStringList{QStringLiteral("t%1").arg(i)};
    rows[4] = {"ABC"};
    rows[9] = {"ＡＢＣ"}; // the full-width form counts as the same text
    rows[6] = {""};
    rows[7] = {""}; // empty cells are never duplicates
    Make(rows);
    m_table->MoveToCell(0, 0);
    QString text;
    ASSERT_TRUE(m_table->FindDuplicateCell(0, true, text));
    EXPECT_EQ(Current(), (CTablePos{4, 0}));
    EXPECT_EQ(text, "ABC");
    ASSERT_TRUE(m_table->FindDuplicateCell(0, true, text));
    EXPECT_EQ(Current(), (CTablePos{9, 0}));
    EXPECT_EQ(text, "ＡＢＣ");
    // The walk ends after row 9 and does not start over at row 4.
    EXPECT_FALSE(m_table->FindDuplicateCell(0, true, text));
    ASSERT_TRUE(m_table->FindDuplicateCell(0, false, text));
    EXPECT_EQ(Current(), (CTablePos{4, 0}));

    // From another column the current row itself is examined.
    m_table->MoveToCell(4, 1);
    // Had the current cell been (4, 0), row 4 would have been skipped; from column 1 it is the
    // first to be found.
    ASSERT_TRUE(m_table->FindDuplicateCell(0, true, text));
    EXPECT_EQ(Current(), (CTablePos{4, 0}));

    EXPECT_TRUE(m_table->HasDuplicate(9, 0, text));
    EXPECT_FALSE(m_table->HasDuplicate(6, 0, text));
    EXPECT_FALSE(m_table->HasDuplicate(0, 0, text));
}

TEST_F(TableSearchTest, DuplicateCheckAgreesWithThePairwiseTestOnEveryRow)
{
    // Groups of two and three equal texts, single ones and empty cells, in which case, width and
    // kana differ.
    Make({{"a"}, {"A"}, {"ｱ"}, {"ア"}, {"あ"}, {"b"}, {""}, {""}, {"ｶﾞ"}, {"ガ"}, {"c "}, {"c"}});
    for (bool bNext : {true, false}) {
        // The expected rows come from asking HasDuplicate about each row by itself; the walk has
        // to visit the same rows.
        std::vector<int> expected;
        for (int row = 0; row < m_table->GetRowCount(); ++row) {
            QString text;
            if (m_table->HasDuplicate(row, 0, text))
                expected.push_back(row);
        }
        if (!bNext)
            std::reverse(expected.begin(), expected.end());
        std::vector<int> found;
        // Without a current cell, the forward walk begins with row 0 itself.
        m_table->LoadRows(-1, -1, false);
        // The backward walk starts in the last row but in column 1, so that the last cell of
        // column 0 is examined as well.
        if (!bNext)
            m_table->MoveToCell(m_table->GetRowCount() - 1, 1);
        QString text;
        while (m_table->FindDuplicateCell(0, bNext, text))
            found.push_back(m_table->m_nCurRow);
        EXPECT_EQ(found, expected);
    }
    QString text;
    // Row 8 holds two characters, the kana and its voicing mark, and equals the single character
    // in row 9.
    EXPECT_TRUE(m_table->HasDuplicate(8, 0, text)) << "half-width voiced kana equal the composed";
    EXPECT_FALSE(m_table->HasDuplicate(5, 0, text));
}

TEST_F(TableSearchTest, FindSameTextComparesIgnoringCaseWidthAndKana)
{
    Make({{"abc"}, {"x"}, {"ＡＢＣ"}, {"Abc"}, {"abcd"}});
    m_table->MoveToCell(0, 0);
    // Row 0 has the same text, but the search begins behind the current cell and so arrives at row
    // 2.
    ASSERT_TRUE(m_table->FindSameText(0, true, "ABC"));
    EXPECT_EQ(Current(), (CTablePos{2, 0}));
    ASSERT_TRUE(m_table->FindSameText(0, true, "ABC"));
    EXPECT_EQ(Current(), (CTablePos{3, 0}));
    // "abcd" merely begins with the text; the whole cell has to be equal.
    EXPECT_FALSE(m_table->FindSameText(0, true, "ABC"));
    ASSERT_TRUE(m_table->FindSameText(0, false, "ABC"));
    EXPECT_EQ(Current(), (CTablePos{2, 0}));
    // Going backward, row 0 is found like any other, since it is no longer the current cell.
    ASSERT_TRUE(m_table->FindSameText(0, false, "ABC"));
    EXPECT_EQ(Current(), (CTablePos{0, 0}));
    EXPECT_FALSE(m_table->FindSameText(0, false, "ABC"));
}

} // namespace
