// Sorting the table by one column: the order, its stability both ways, and the undo step.
#include "tablefixture.h"

#include "workbook/sortorder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace {

QStringList Column(const CTableCtrl &table, int nCol)
{
    QStringList texts;
    for (int row = 0; row < table.GetRowCount(); ++row)
        texts.append(table.GetCellText(row, nCol));
    return texts;
}

struct SortCase
{
    const char *name;
    QStringList input;
    bool ascending;
    QStringList expected;
};

void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class TableSortOrderTest : public TableTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(TableSortOrderTest, SortsTheQuestionColumn)
{
    const SortCase &c = GetParam();
    std::vector<QStringList> rows;
    for (const QString &text : c.input)
        rows.push_back({text});
    Make(rows);
    m_table->Sort(0, c.ascending);
    EXPECT_EQ(Column(*m_table, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableSortOrderTest,
    ::testing::Values(
        // Numbers by value; texts equal with case folded are ordered by case, 'I' first.
        SortCase{"NumbersByValueThenCase",
                 {"item10", "item9", "Item9"},
                 true,
                 {"Item9", "item9", "item10"}},
        SortCase{"NumbersByValueDescending",
                 {"item9", "item10", "item2"},
                 false,
                 {"item10", "item9", "item2"}},
        // Markup does not count: the visible text decides.
        SortCase{"MarkupIgnored", {"c", "<b>b</b>", "a"}, true, {"a", "<b>b</b>", "c"}},
        // Katakana, hiragana and half-width katakana are the same letters at the first
        // level, so the word sorts before "サクラ" whatever its spelling; then the plain key
        // puts hiragana first, and the raw text full-width before half-width katakana.
        SortCase{"KanaSpellingsTogether",
                 {"サクラ", "かさ", "ｶｻ", "カサ"},
                 true,
                 {"かさ", "カサ", "ｶｻ", "サクラ"}}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

TEST_F(TableTest, KanaSpellingsOfOneWordAreOrderedByTheSecondLevel)
{
    // Equal at the first level, the spellings take the order of their plain keys (width
    // folded) and then of their raw texts, whatever order they came in.
    Make({{"カサ"}, {"ｶｻ"}, {"かさ"}});
    m_table->Sort(0, true);
    const QStringList first = Column(*m_table, 0);
    Make({{"かさ"}, {"カサ"}, {"ｶｻ"}});
    m_table->Sort(0, true);
    EXPECT_EQ(Column(*m_table, 0), first);
    EXPECT_EQ(first[0], "かさ") << "hiragana comes before katakana";
}

TEST_F(TableTest, IdenticalTextsKeepTheirOrderInBothDirections)
{
    Make({{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"b", "5"}});
    m_table->Sort(0, true);
    EXPECT_EQ(Column(*m_table, 1), (QStringList{"2", "4", "1", "3", "5"}));
    Make({{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"b", "5"}});
    m_table->Sort(0, false);
    EXPECT_EQ(Column(*m_table, 1), (QStringList{"1", "3", "5", "2", "4"}));
}

TEST_F(TableTest, SortingOneRowLeavesNoStep)
{
    Make({{"a"}});
    m_workbook->SetModified(false);
    m_table->Sort(0, true);
    EXPECT_EQ(m_table->GetOpeCount(), 0);
    EXPECT_FALSE(m_workbook->IsModified());
}

TEST_F(TableTest, SortingASortedTableLeavesOneStepAndMarksTheWorkbookModified)
{
    Make({{"a"}, {"b"}, {"c"}});
    m_workbook->SetModified(false);
    m_table->Sort(0, true);
    EXPECT_EQ(m_table->GetOpeCount(), 1);
    EXPECT_EQ(m_table->GetOpe(0).m_nKind, CTableCtrl::OPE_SORT);
    EXPECT_TRUE(m_workbook->IsModified());
    EXPECT_EQ(Column(*m_table, 0), (QStringList{"a", "b", "c"}));
}

TEST_F(TableTest, SortKeepsTheCurrentSetCurrentAndUndoRestoresOrderAndCell)
{
    Make({{"c", "x"}, {"a", "y"}, {"b", "z"}});
    m_table->MoveToCell(0, 1); // the set "c"
    m_workbook->GetQSet(0).m_bBookmark = true;
    QSignalSpy spy(m_table.get(), &CTableCtrl::tableNotify);
    m_table->Sort(0, true);
    Flush();
    EXPECT_EQ(Column(*m_table, 0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(m_table->m_nCurRow, 2);
    EXPECT_EQ(m_table->m_nCurCol, 1);
    EXPECT_TRUE(spy.contains(QVariantList{TBLN_CURCELLCHANGE}));
    EXPECT_TRUE(m_workbook->GetQSet(2).m_bBookmark) << "bookmarks travel with their sets";
    EXPECT_TRUE(m_table->IsCellSelected(2, 1)) << "selection flags travel with their rows";

    m_table->Undo();
    EXPECT_EQ(Column(*m_table, 0), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(Column(*m_table, 1), (QStringList{"x", "y", "z"}));
    EXPECT_EQ(m_table->m_nCurRow, 0);
    EXPECT_EQ(m_table->m_nCurCol, 1);
    EXPECT_TRUE(m_workbook->GetQSet(0).m_bBookmark);
    m_table->Redo();
    EXPECT_EQ(Column(*m_table, 0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(m_table->m_nCurRow, 2);
}

TEST_F(TableTest, RowHeightsTravelWithTheirRows)
{
    Make({{"b\nb\nb"}, {"a"}});
    const int tall = m_table->GetRowHeight(0);
    const int low = m_table->GetRowHeight(1);
    ASSERT_GT(tall, low);
    m_table->Sort(0, true);
    EXPECT_EQ(m_table->GetRowHeight(0), low);
    EXPECT_EQ(m_table->GetRowHeight(1), tall);
}

TEST_F(TableTest, CompareRowsNeverAnswersZeroAndBreaksTiesByPosition)
{
    Make({{"same"}, {"same"}, {"other"}});
    EXPECT_EQ(m_table->CompareRows(0, 1, 0, true), -1);
    EXPECT_EQ(m_table->CompareRows(1, 0, 0, true), 1);
    EXPECT_EQ(m_table->CompareRows(0, 1, 0, false), -1) << "ties are not reversed";
    EXPECT_EQ(m_table->CompareRows(0, 2, 0, true), 1);
    EXPECT_EQ(m_table->CompareRows(0, 2, 0, false), -1);
}

// The Shell sort as the order is defined, run with the table's own comparison, must give
// exactly the permutation Sort applies, on tables full of ties, kana and numbers.
TEST_F(TableTest, SortGivesThePermutationOfTheDefiningShellSort)
{
    const QStringList pieces = {"a", "A",  "b",  "10", "9",        "09",    " 2", "か",  "カ",
                                "ｶ", "が", "ガ", "ヵ", "<i>a</i>", "&amp;", "x1", "X01", ""};
    QRandomGenerator random(20260117);
    for (int round = 0; round < 6; ++round) {
        std::vector<QStringList> rows;
        const int nRows = 30 + int(random.bounded(150));
        for (int i = 0; i < nRows; ++i) {
            QString text;
            const int nParts = int(random.bounded(3));
            for (int k = 0; k <= nParts; ++k)
                text += pieces[int(random.bounded(pieces.size()))];
            rows.push_back({text, QString::number(i)});
        }
        for (bool bAscending : {true, false}) {
            Make(rows);
            std::vector<unsigned> expected(static_cast<size_t>(nRows), 0u);
            std::iota(expected.begin(), expected.end(), 0u);
            // The defining Shell sort, written out with CompareRows.
            const long n = nRows;
            long h = n / 9 <= 1 ? 1 : 4;
            while (n / 9 > 1 && h < n / 9)
                h = 3 * h + 1;
            for (; h > 0; h /= 3) {
                for (long p = h; p < n; ++p) {
                    const unsigned e = expected[size_t(p)];
                    long j = p - h;
                    while (j >= 0 && m_table->CompareRows(int(expected[size_t(j)]), int(e), 0,
                                                          bAscending) > 0) {
                        expected[size_t(j + h)] = expected[size_t(j)];
                        j -= h;
                    }
                    expected[size_t(j + h)] = e;
                }
            }
            m_table->Sort(0, bAscending);
            ASSERT_EQ(m_table->GetOpeCount(), 1);
            const std::vector<unsigned> &perm =
                m_table->GetOpe(0).m_pData
                    ? std::get<CTableCtrl::COpe::CIndexArray>(*m_table->GetOpe(0).m_pData)
                    : std::vector<unsigned>{};
            EXPECT_EQ(perm, expected) << "round " << round << (bAscending ? " A-Z" : " Z-A");
            for (int i = 0; i < nRows; ++i)
                ASSERT_EQ(m_table->GetCellText(i, 1), QString::number(expected[size_t(i)]));
        }
    }
}

} // namespace
