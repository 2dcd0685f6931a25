#include "support/childrun.h"
#include "text/htmlscan.h"
#include "text/textmatch.h"
#include "workbook/duplicateindex.h"
#include "workbook/sortorder.h"
#include "workbook/workbook.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <system_error>
#include <thread>

#include <sys/resource.h>

namespace {

std::unique_ptr<CWorkbook> MakeColumn(std::initializer_list<const char16_t *> questions)
{
    auto book = std::make_unique<CWorkbook>();
    for (const char16_t *q : questions)
        book->AppendReadQSet(std::make_unique<CQSet>(QString::fromUtf16(q)));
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
    const QStringList kana =
        SortedQuestions(MakeColumn({u"ガッコウ", u"さくら", u"がっこう", u"ｶﾞｯｺｳ"}), true);
    EXPECT_EQ(kana, L({u"がっこう", u"ガッコウ", u"ｶﾞｯｺｳ", u"さくら"}));
}

// The keys of column 0 from their definition: the text without markup, width-folded; the
// same kana-folded; the text itself.
struct CDefinedKeys
{
    QString kana, plain, text;
};

std::vector<CDefinedKeys> DefinedKeys(const CWorkbook &book)
{
    std::vector<CDefinedKeys> keys;
    for (const auto &set : book.GetQSets()) {
        const QString plain = WidthFold(HtmlToPlainText(set->m_strQuestion));
        keys.push_back({KanaFold(plain), plain, set->m_strQuestion});
    }
    return keys;
}

// The order written out from its definition, without the shortcuts of the real sort.
int DefinedOrder(const std::vector<CDefinedKeys> &keys, unsigned rowA, unsigned rowB,
                 bool ascending)
{
    const CDefinedKeys &a = keys[rowA];
    const CDefinedKeys &b = keys[rowB];
    int r = NaturalCompare(a.kana, b.kana, true);
    if (r == 0)
        r = NaturalCompare(a.plain, b.plain, false);
    if (r == 0)
        r = QStringView(a.text).compare(QStringView(b.text));
    if (r != 0)
        return (r > 0) == ascending ? 1 : -1;
    return rowA < rowB ? -1 : 1;
}

// The textbook Shell sort over row indices, gaps 1, 4, 13, ...
std::vector<unsigned> ReferenceShellSort(CWorkbook &book, bool ascending)
{
    const std::vector<CDefinedKeys> keys = DefinedKeys(book);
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
            for (; j >= 0 && DefinedOrder(keys, a[j], e, ascending) > 0; j -= h)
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
    const char16_t *pieces[] = {
        u"a",    u"A",    u"b",   u"が",   u"カ",    u"ｶﾞ", u"ヶ",        u"1",         u"01",
        u"10",   u" 2",   u"<i>", u"</i>", u"&amp;", u"x",  u"ー",        u"Ａ",        u"",
        u"abcd", u"ABCE", u"abc", u"word", u"a b",   u" ",  u"long word", u"LONG WORE", u"x "};
    std::mt19937 random(42);
    for (int round = 0; round < 30; ++round) {
        CWorkbook book;
        const int rows = 1 + int(random() % 400);
        for (int r = 0; r < rows; ++r) {
            QString text;
            const int parts = int(random() % 4);
            for (int p = 0; p < parts; ++p)
                text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
            book.AppendReadQSet(std::make_unique<CQSet>(text));
        }
        for (bool ascending : {true, false}) {
            const std::vector<unsigned> sorted = MakeSortPermutation(book, 0, ascending);
            ASSERT_EQ(sorted, ReferenceShellSort(book, ascending))
                << "round " << round << " ascending " << ascending;
        }
    }
}

// Rows built from random pieces; every sort must give the order of the Shell sort written
// out from its definition, whichever method it picks.
std::unique_ptr<CWorkbook> RandomColumn(const std::vector<QString> &pieces, int rows, int maxParts,
                                        std::mt19937 &random)
{
    auto book = std::make_unique<CWorkbook>();
    book->ReserveQSets(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QString text;
        const int parts = int(random() % unsigned(maxParts + 1));
        for (int p = 0; p < parts; ++p)
            text += pieces[random() % pieces.size()];
        book->AppendReadQSet(std::make_unique<CQSet>(text));
    }
    return book;
}

std::vector<QString> Pieces(std::initializer_list<const char16_t *> items)
{
    std::vector<QString> out;
    for (const char16_t *item : items)
        out.push_back(QString::fromUtf16(item));
    return out;
}

struct ColumnKind
{
    const char *name;
    std::vector<QString> pieces;
    int maxParts;
    SortMethod expected; // how a column of many rows of this kind is sorted
};

// Kinds of columns on both sides of the condition that allows the merge sort: with a space
// directly before a digit somewhere (only the Shell sort is exact), and without one. Long
// pieces push the difference or a number past the records' inline window of 24 code
// units; a NUL makes a key that the window cannot hold.
const std::vector<ColumnKind> &ColumnKinds()
{
    static const std::vector<ColumnKind> kinds = {
        {"lessons with a space before the number",
         Pieces({u"Lesson", u" ", u"1", u"2", u"10", u"007", u"a", u"B", u"-"}), 5,
         SortMethod::ShellSort},
        {"intransitive cycles", Pieces({u" 2", u"&", u"1", u"  3", u"x", u" ", u"0"}), 4,
         SortMethod::ShellSort},
        {"kana and width forms with numbers",
         Pieces({u"がっこう", u"ガッコウ", u"ｶﾞｯｺｳ", u"１", u" ２", u"ー", u"Ａ", u"a", u"3"}), 4,
         SortMethod::ShellSort},
        {"long texts with numbers past the window",
         Pieces({u"abcdefghijklmnopqrstu", u"ABCDEFGHIJKLMNOPQRSTUV", u"123456789",
                 u"99999999999999999999", u"00", u" 5", u"z", u"\u0000"}),
         4, SortMethod::ShellSort},
        {"words and digits, no space before a digit",
         Pieces({u"item", u"Item", u"9", u"10", u"010", u"a b", u"x", u" -", u"-", u"<b>"}), 5,
         SortMethod::MergeSort},
        {"long texts without a space before a digit",
         Pieces({u"abcdefghijklmnopqrstu", u"ABCDEFGHIJKLMNOPQRSTUV", u"123456789",
                 u"99999999999999999999", u"00", u"5 z", u"z", u"\u0000", u" x"}),
         4, SortMethod::MergeSort},
        {"kana and width forms without a space before a digit",
         Pieces({u"がっこう", u"ガッコウ", u"ｶﾞｯｺｳ", u"１", u"２ ｂ", u"ー", u"Ａ", u"a", u"3"}), 4,
         SortMethod::MergeSort},
    };
    return kinds;
}

TEST(SortOrder, EveryMethodGivesTheShellSortOrder)
{
    // Small columns run on one thread, columns of 20000 rows share the work among threads
    // (the chains of each gap, or the runs of the merge sort).
    std::mt19937 random(7);
    for (const ColumnKind &kind : ColumnKinds()) {
        for (int rows : {1, 2, 57, 1000, 20000}) {
            auto book = RandomColumn(kind.pieces, rows, kind.maxParts, random);
            for (bool ascending : {true, false}) {
                SortMethod method;
                const std::vector<unsigned> sorted =
                    MakeSortPermutation(*book, 0, ascending, &method);
                ASSERT_EQ(sorted, ReferenceShellSort(*book, ascending))
                    << kind.name << ", " << rows << " rows, ascending " << ascending;
                if (rows >= 1000) {
                    EXPECT_EQ(method, kind.expected) << kind.name << ", " << rows << " rows";
                }
            }
        }
    }
}

TEST(SortOrder, OneSpaceBeforeADigitInAnyKeyMeansTheShellSort)
{
    // Either side of the condition, decided by the keys (markup removed, widths folded):
    // the full-width digit after a space counts, a space after a digit does not.
    const struct
    {
        const char16_t *extra;
        SortMethod expected;
    } cases[] = {
        {u"no number at all", SortMethod::MergeSort},
        {u"5 after", SortMethod::MergeSort},
        {u"x 5", SortMethod::ShellSort},
        {u"x\u3000\uff15", SortMethod::ShellSort}, // the ideographic space folds to one
        {u"x \uff15", SortMethod::ShellSort},
        {u"<b> </b>5", SortMethod::ShellSort},
    };
    for (const auto &c : cases) {
        auto book = MakeColumn({u"b2", u"a10", u"a9", u"c"});
        book->AppendReadQSet(std::make_unique<CQSet>(QString::fromUtf16(c.extra)));
        SortMethod method;
        const std::vector<unsigned> sorted = MakeSortPermutation(*book, 0, true, &method);
        EXPECT_EQ(method, c.expected) << QString::fromUtf16(c.extra).toStdString();
        EXPECT_EQ(sorted, ReferenceShellSort(*book, true));
    }
}

// The Shell sort can be asked for on any column and gives the same order.
TEST(SortOrder, ShellSortOnATotalOrderColumnMatchesTheMergeSort)
{
    std::mt19937 random(11);
    auto book = RandomColumn(ColumnKinds()[4].pieces, 20000, 5, random);
    std::vector<unsigned> merged(20000);
    std::iota(merged.begin(), merged.end(), 0u);
    std::vector<unsigned> shell = merged;
    EXPECT_EQ(SortPermutation(*book, merged, 0, true, SortMethod::MergeSort),
              SortMethod::MergeSort);
    EXPECT_EQ(SortPermutation(*book, shell, 0, true, SortMethod::ShellSort), SortMethod::ShellSort);
    EXPECT_EQ(merged, shell);
}

TEST(SortOrder, KeysAreRecomputedForTheSortedColumn)
{
    CWorkbook book;
    book.AppendReadQSet(
        std::make_unique<CQSet>(QStringLiteral("a"), QStringLiteral("2"), QString(), QString()));
    book.AppendReadQSet(
        std::make_unique<CQSet>(QStringLiteral("b"), QStringLiteral("1"), QString(), QString()));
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

// When no thread can be started (a limit on processes, or memory too short for a thread's
// stack), the sort does the work of the others itself and gives the same order.
TEST(SortOrder, SortsOnOneThreadWhenNoOtherCanBeStarted)
{
    CWorkbook book;
    std::mt19937 random(11);
    for (int i = 0; i < 40000; ++i)
        book.AppendReadQSet(std::make_unique<CQSet>(
            QStringLiteral("item %1 of %2").arg(random() % 5000).arg(random() % 7)));
    const std::vector<unsigned> expected = MakeSortPermutation(book, 0, true);

    const std::string result = RunInChild([&]() -> std::string {
        // Root is not held by the limit on processes, so the sort runs as another user.
        if (std::string reason = BecomeUnprivileged(); !reason.empty())
            return reason;
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            return kChildSkip + "cannot limit the number of processes";
        try {
            std::thread probe([] {});
            probe.join();
            return kChildSkip + "threads can still be started under the limit";
        } catch (const std::system_error &) {
        }
        try {
            for (const bool ascending : {true, false}) {
                const std::vector<unsigned> sorted = MakeSortPermutation(book, 0, ascending);
                if (ascending && sorted != expected)
                    return std::string("a different order without threads");
                if (!ascending && sorted.size() != expected.size())
                    return std::string("rows lost without threads");
            }
        } catch (const std::exception &e) {
            return std::string("the sort failed: ") + e.what();
        }
        return {};
    });
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
}
