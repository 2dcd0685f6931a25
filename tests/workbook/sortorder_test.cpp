#include "text/textmatch.h"
#include "workbook/duplicateindex.h"
#include "workbook/sortorder.h"
#include "workbook/workbook.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

std::unique_ptr<CWorkbook> MakeColumn(std::initializer_list<const char16_t *> questions)
{
    auto book = std::make_unique<CWorkbook>();
    for (const char16_t *q : questions)
        book->m_arrQSet.push_back(std::make_unique<CQSet>(QString::fromUtf16(q)));
    return book;
}

QStringList SortedQuestions(const std::unique_ptr<CWorkbook> &book, bool ascending)
{
    QStringList out;
    for (unsigned row : MakeSortPermutation(*book, 0, ascending))
        out.append(book->GetQSet(int(row)).m_strQuestion);
    return out;
}

QStringList L(std::initializer_list<const char16_t *> items)
{
    QStringList out;
    for (const char16_t *item : items)
        out.append(QString::fromUtf16(item));
    return out;
}

TEST(SortOrder, NumbersByValueThenCaseSensitiveSecondLevel)
{
    const auto book = MakeColumn({u"item10", u"item9", u"Item9"});
    EXPECT_EQ(SortedQuestions(book, true), L({u"Item9", u"item9", u"item10"}));
    EXPECT_EQ(SortedQuestions(book, false), L({u"item10", u"item9", u"Item9"}));
}

TEST(SortOrder, EqualRowsKeepTheirOrderInBothDirections)
{
    const auto book = MakeColumn({u"same", u"b", u"same", u"a"});
    for (bool ascending : {true, false}) {
        std::vector<unsigned> perm = MakeSortPermutation(*book, 0, ascending);
        auto first = std::find(perm.begin(), perm.end(), 0u);
        auto second = std::find(perm.begin(), perm.end(), 2u);
        EXPECT_LT(first, second) << ascending;
    }
}

TEST(SortOrder, MarkupIsIgnoredAndKanaFormsMeetAtTheFirstLevel)
{
    EXPECT_EQ(SortedQuestions(MakeColumn({u"c", u"<b>b</b>", u"a"}), true),
              L({u"a", u"<b>b</b>", u"c"}));
    // Hiragana, katakana and half-width katakana are equal at the first level and then
    // ordered by their plain keys; an unrelated word sorts on its own.
    const QStringList kana = SortedQuestions(MakeColumn({u"ガッコウ", u"さくら", u"がっこう", u"ｶﾞｯｺｳ"}), true);
    EXPECT_EQ(kana, L({u"がっこう", u"ガッコウ", u"ｶﾞｯｺｳ", u"さくら"}));
}

// The order written out from its definition, without the shortcuts of the real sort.
int DefinedOrder(CWorkbook &book, unsigned rowA, unsigned rowB, bool ascending)
{
    CQSet &a = book.GetQSet(int(rowA));
    CQSet &b = book.GetQSet(int(rowB));
    int r = NaturalCompare(a.GetKanaKey(0), b.GetKanaKey(0), true);
    if (r == 0)
        r = NaturalCompare(a.GetPlainKey(0), b.GetPlainKey(0), false);
    if (r == 0)
        r = QStringView(a.GetText(0)).compare(QStringView(b.GetText(0)));
    if (r != 0)
        return (r > 0) == ascending ? 1 : -1;
    return rowA < rowB ? -1 : 1;
}

// The textbook Shell sort over row indices, gaps 1, 4, 13, ...
std::vector<unsigned> ReferenceShellSort(CWorkbook &book, bool ascending)
{
    const long n = book.GetCount();
    std::vector<unsigned> a(static_cast<size_t>(n));
    std::iota(a.begin(), a.end(), 0u);
    long h = 1;
    if (n / 9 > 1)
        for (h = 4; h < n / 9; h = 3 * h + 1) {
        }
    for (; h > 0; h /= 3) {
        for (long p = h; p < n; ++p) {
            const unsigned e = a[p];
            long j = p - h;
            for (; j >= 0 && DefinedOrder(book, a[j], e, ascending) > 0; j -= h)
                a[j + h] = a[j];
            a[j + h] = e;
        }
    }
    return a;
}

TEST(SortOrder, SortGivesTheShellSortOrderEvenForIntransitiveTexts)
{
    // "&" < "1" by character, "1" < " 2" by number, " 2" < "&" by character: only the exact
    // sequence of comparisons of the Shell sort decides such columns.
    const char16_t *pieces[] = {u"a", u"A", u"b", u"が", u"カ", u"ｶﾞ", u"ヶ", u"1", u"01", u"10",
                                u" 2", u"<i>", u"</i>", u"&amp;", u"x", u"ー", u"Ａ", u"",
                                u"abcd", u"ABCE", u"abc", u"word", u"a b", u" ",
                                u"long word", u"LONG WORE", u"x "};
    std::mt19937 random(42);
    for (int round = 0; round < 30; ++round) {
        CWorkbook book;
        const int rows = 1 + int(random() % 400);
        for (int r = 0; r < rows; ++r) {
            QString text;
            const int parts = int(random() % 4);
            for (int p = 0; p < parts; ++p)
                text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
            book.m_arrQSet.push_back(std::make_unique<CQSet>(text));
        }
        for (bool ascending : {true, false}) {
            const std::vector<unsigned> sorted = MakeSortPermutation(book, 0, ascending);
            ASSERT_EQ(sorted, ReferenceShellSort(book, ascending))
                << "round " << round << " ascending " << ascending;
        }
    }
}

TEST(SortOrder, KeysAreRecomputedForTheSortedColumn)
{
    CWorkbook book;
    book.m_arrQSet.push_back(std::make_unique<CQSet>(QStringLiteral("a"), QStringLiteral("2"),
                                                     QString(), QString()));
    book.m_arrQSet.push_back(std::make_unique<CQSet>(QStringLiteral("b"), QStringLiteral("1"),
                                                     QString(), QString()));
    EXPECT_EQ(MakeSortPermutation(book, 0, true), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(MakeSortPermutation(book, 1, true), (std::vector<unsigned>{1, 0}));
}

TEST(DuplicateIndex, EqualIgnoringCaseWidthAndKanaNeverEmpty)
{
    const auto column = MakeColumn(
        {u"ABC", u"", u"ＡＢＣ", u"", u"ガ", u"ｶﾞ", u"かな", u"カナ", u"unique", u"ABC "});
    const bool expected[] = {true, false, true, false, true, true, true, true, false, false};
    const CWorkbook &book = *column;
    CDuplicateIndex index(book, 0);
    for (int row = 0; row < book.GetCount(); ++row)
        EXPECT_EQ(index.HasDuplicate(row), expected[row]) << row;
    EXPECT_FALSE(index.HasDuplicate(-1));
    EXPECT_FALSE(index.HasDuplicate(book.GetCount()));
    EXPECT_FALSE(CDuplicateIndex(book, 1).HasDuplicate(1)); // empty column
}

} // namespace
