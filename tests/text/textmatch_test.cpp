/*
 * Exercises text search, comparison and folding on ASCII, Cyrillic and Japanese input, chiefly
 * through tables of cases. The searches return an index from the start of the text, or -1. The
 * folding functions differ in strength: FoldForMatch must agree with MatchAt when case is ignored,
 * WidthFold evens out character widths, and KanaFold also drops voicing and small forms.
 */
#include "text/textmatch.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

TEST(TextMatch, FindNoCaseIgnoresAsciiCaseOnly)
{
    EXPECT_EQ(FindNoCase(u"A<BR>b", 0, u"<br>"), 1);
    EXPECT_EQ(FindNoCase(u"", 0, u"x"), -1);
    // An empty pattern gives 0 whatever the start position, whereas FindMatch reports -1 for one.
    EXPECT_EQ(FindNoCase(u"abc", 2, u""), 0);
    EXPECT_EQ(FindNoCase(u"abcABC", 1, u"abc"), 3);
    EXPECT_EQ(FindNoCase(u"ÄBC", 0, u"äbc"), -1); // only A-Z fold
    EXPECT_EQ(FindNoCase(u"ab", 0, u"abc"), -1);
}

TEST(TextMatch, IgnoringCaseAlsoIgnoresWidthAndKanaType)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *pattern;
        bool ignoringCase;
        bool exact;
    } cases[] = {
        {u"ＡＢＣ", u"abc", true, false},
        {u"かな", u"カナ", true, false},
        {u"かな", u"ｶﾅ", true, false},
        {u"ABC", u"abc", true, false},
        {u"abc", u"abc", true, true},
        {u"ÄÖ", u"äö", true, false},
        {u"１２", u"12", true, false},
        {u"　", u" ", true, false},      // ideographic space
        {u"ガ", u"カ", false, false},     // voicing is not folded for matching
        {u"ァ", u"ア", false, false},     // nor are small kana
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(U(c.text).toStdString() + " / " + U(c.pattern).toStdString());
        const QString text = U(c.text);
        const QString pattern = U(c.pattern);
        EXPECT_EQ(MatchAt(text, 0, pattern, true, false), c.ignoringCase);
        EXPECT_EQ(MatchAt(text, 0, pattern, false, false), c.exact);
        // Equal folded forms must mean the same as a match ignoring case, so that code comparing
        // folded text and code calling MatchAt can't disagree.
        EXPECT_EQ(FoldForMatch(text) == FoldForMatch(pattern), c.ignoringCase);
    }
}

// A match counts only if the characters next to it are of another class than the word's own edge.
// "cat1" passes because a digit is not a letter; in "scat cat" the hit at 1 fails on the "s"
// before it and the one at 5 is taken. Japanese needs no spaces: kana after 東京 ends the word,
// another kanji continues it.
TEST(TextMatch, WholeWordsAreDecidedByCharacterClasses)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *word;
        int expected;
    } cases[] = {
        {u"a cat.", u"cat", 2},
        {u"cat1", u"cat", 0},
        {u"cats", u"cat", -1},
        {u"scat cat", u"cat", 5},
        {u"東京は", u"東京", 0},
        {u"東京都", u"東京", -1},
        {u"カタカナと", u"カタカナ", 0},
        {u"ラーメン", u"ラー", -1}, // the prolonged sound mark belongs to the katakana word
        {u"Привет мир", u"мир", 7},
        {u"x=1", u"1", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(U(c.text).toStdString());
        const QString text = U(c.text);
        // The flags stand for case ignored (off), whole words (on) and direction (forward).
        EXPECT_EQ(FindMatch(text, 0, U(c.word), false, true, true), c.expected);
    }
    EXPECT_FALSE(IsSameWordClass(u'a', u'1'));
    EXPECT_FALSE(IsSameWordClass(u'a', u'.'));
    EXPECT_FALSE(IsSameWordClass(u'漢', u'か'));
    EXPECT_FALSE(IsSameWordClass(u'カ', u'か'));
    EXPECT_TRUE(IsSameWordClass(u'漢', u'字'));
    EXPECT_TRUE(IsSameWordClass(u'a', u'Я'));
    EXPECT_TRUE(IsSameWordClass(u'1', u'２'));
    EXPECT_TRUE(IsSameWordClass(u' ', u'　')); // both spaces
}

// The pattern occurs at 1 and 3, overlapping, so a search from 2 must still find 3. Backward, the
// start position is the highest index a match may begin at: from 2 the answer is 1, from 0 there
// is none. Out-of-range starts are clamped, -5 to 0 and 99 to the length.
TEST(TextMatch, FindMatchSearchesBothWaysWithoutWrapping)
{
    const QString text = QStringLiteral("banana");
    const QString ana = QStringLiteral("ana");
    EXPECT_EQ(FindMatch(text, 0, ana, false, false, true), 1);
    EXPECT_EQ(FindMatch(text, 2, ana, false, false, true), 3);
    EXPECT_EQ(FindMatch(text, 4, ana, false, false, true), -1);
    EXPECT_EQ(FindMatch(text, 99, ana, false, false, false), 3); // backward from past L starts at L
    EXPECT_EQ(FindMatch(text, 2, ana, false, false, false), 1);
    EXPECT_EQ(FindMatch(text, 0, ana, false, false, false), -1);
    EXPECT_EQ(FindMatch(text, -5, QStringLiteral("B"), true, false, true), 0);
    EXPECT_EQ(FindMatch(text, 0, QStringLiteral("bananas"), false, false, true), -1);
    EXPECT_EQ(FindMatch(text, 0, QString(), false, false, true), -1);
}

// Digit runs compare by value, so "file2" precedes "file10", and leading zeros or a space before a
// number make no difference. A result of 0 therefore does not mean that the strings are identical.
TEST(TextMatch, NaturalCompareOrdersNumbersByValue)
{
    struct Case
    {
        const char16_t *a;
        const char16_t *b;
        bool ignoreCase;
        int sign;
    } cases[] = {
        {u"file2", u"file10", false, -1},
        {u"File", u"file", true, 0},
        {u"File", u"file", false, -1},
        {u"ab", u"abc", false, -1},
        {u"abc", u"ab", false, 1},
        {u"", u"", false, 0},
        {u"", u"a", false, -1},
        {u"a", u"", false, 1},
        {u"a 7", u"a 007", false, 0},
        {u"x 3", u"x3", false, 0},
        {u"item10", u"item9", false, 1},
        {u"item9", u"Item9", true, 0},
        {u"a b", u"ab", false, -1},   // a space that is not before a number is a character
        {u"99999999999999999999", u"99999999999999999998", false, 0}, // rounded values
        {u"10 apples", u"9 pears", false, 1},
    };
    // Only the sign matters in the table, so results are reduced to -1, 0 or 1.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case &c : cases) {
        SCOPED_TRACE(U(c.a).toStdString() + " vs " + U(c.b).toStdString());
        EXPECT_EQ(sign(NaturalCompare(U(c.a), U(c.b), c.ignoreCase)), c.sign);
        // Swapping the arguments must flip the sign, which sorting relies on.
        EXPECT_EQ(sign(NaturalCompare(U(c.b), U(c.a), c.ignoreCase)), -c.sign);
    }
    // Against an empty string the result is the difference in length, 0 - 3.
    EXPECT_EQ(NaturalCompare(u"", u"abc", false), -3);
}

// Blanks and one sign are skipped, then digits are read up to the first other character; with no
// digits the value is 0. The limits are not symmetric: -9223372036854775808 is still exact, while
// the same digits without the sign are already clamped to kMax.
TEST(TextMatch, LeadingNumberReadsLikeWcstolAndSaturates)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct
    {
        const char16_t *text;
        qint64 value;
    } cases[] = {
        {u"42", 42},
        {u" \t-7x", -7},
        {u"+0012", 12},
        {u"abc", 0},
        {u"-", 0},
        {u"9223372036854775807", kMax},
        {u"9223372036854775808", kMax},
        {u"18446744073709551618", kMax}, // would wrap to 2
        {u"100000000000000000000000000000", kMax},
        {u"-9223372036854775808", kMin},
        {u"-9223372036854775809", kMin},
        {u"-18446744073709551615", kMin}, // would wrap to 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(LeadingNumber(c.text), c.value);
    }
}

// Blanks go before a break and at the end of the text, and breaks at the very end go too, so "
// \r\n " becomes empty. Inner breaks keep their form, "\r\n" or "\n", and the ideographic space
// counts as a blank.
TEST(TextMatch, TrimBeforeBreaksKeepsLeadingSpace)
{
    struct Case
    {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"a  \r\n b \r\n", u"a\r\n b"},
        {u"  lead", u"  lead"},
        {u"a\t\r\nb\t \nc  ", u"a\r\nb\nc"},
        {u"a b", u"a b"},
        {u" \r\n ", u""},
        {u"x　\r\ny", u"x\r\ny"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        QString text = U(c.in);
        TrimBeforeBreaks(text);
        EXPECT_EQ(text, U(c.out));
    }
}

TEST(TextMatch, WidthFoldJoinsTheVoicedPairsOnly)
{
    EXPECT_EQ(WidthFold(U(u"ｶﾞｯｺｳ　ＡＢ")), U(u"ガッコウ AB"));
    // This pair is not joined: the letter is widened and the mark stays half-width, as does a mark
    // with no letter before it.
    EXPECT_EQ(WidthFold(U(u"ﾜﾞ")), U(u"ワﾞ"));
    EXPECT_EQ(WidthFold(U(u"ﾊﾟﾋﾞｳﾞﾄﾞ")), U(u"パビヴド"));
    EXPECT_EQ(WidthFold(U(u"ﾞｶ")), U(u"ﾞカ"));
    EXPECT_EQ(WidthFold(U(u"ｦｧｰﾝ！～")), U(u"ヲァーン!~"));
    // The half-width table agrees with Unicode's decompositions.
    for (char16_t ch = 0xFF66; ch <= 0xFF9D; ++ch) {
        // Single characters leave nothing to join, so this tests the plain mapping. The range
        // stops at U+FF9D because the two sound marks that follow are left unchanged when they
        // stand alone.
        const QChar qc(ch);
        ASSERT_EQ(qc.decompositionTag(), QChar::Narrow);
        EXPECT_EQ(WidthFold(QString(qc)), qc.decomposition()) << int(ch);
    }
}

// Voicing and small size are both removed, so がっこう becomes カツコウ. The small ヶ turns into カ, not ケ.
// Width is left alone, as the full-width ａ shows, so this does not replace WidthFold.
TEST(TextMatch, KanaFoldGivesPlainKatakana)
{
    EXPECT_EQ(KanaFold(U(u"がっこう")), U(u"カツコウ"));
    EXPECT_EQ(KanaFold(U(u"ヶ月")), U(u"カ月"));
    EXPECT_EQ(KanaFold(U(u"ぱゔヴゕ")), U(u"ハゔウゕ")); // U+3094 and U+3095 stay hiragana
    EXPECT_EQ(KanaFold(U(u"ABCａ")), U(u"ABCａ"));
}

} // namespace
