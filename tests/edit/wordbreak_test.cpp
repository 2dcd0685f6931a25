/*
 * Pins down where caret movement by word and by line lands. Positions lie between characters, a
 * break is CR LF, a lone CR or a lone LF, and the ends of the text are where movement stops.
 */
#include "edit/wordbreak.h"

#include <QString>

#include <gtest/gtest.h>

TEST(WordBreak, NextStopsAtEveryClassChange)
{
    // The runs are 0 to 3, 3 to 5 and 5 to 8; at the end, 8, the position stays put.
    const QString text = QStringLiteral("abc  def");
    EXPECT_EQ(NextWordBreak(text, 0), 3);
    EXPECT_EQ(NextWordBreak(text, 3), 5);
    EXPECT_EQ(NextWordBreak(text, 5), 8);
    EXPECT_EQ(NextWordBreak(text, 8), 8);
}

TEST(WordBreak, LineBreaksAreOneStepEachWay)
{
    const QString text = QStringLiteral("ab\r\ncd\ne");
    EXPECT_EQ(NextWordBreak(text, 2), 4);
    EXPECT_EQ(PrevWordBreak(text, 4), 2);
    EXPECT_EQ(NextWordBreak(text, 6), 7); // lone LF
    EXPECT_EQ(PrevWordBreak(text, 7), 6);
    EXPECT_EQ(NextWordBreak(u"a\rb", 1), 2); // lone CR
}

TEST(WordBreak, PrevStopsAtStartOfRun)
{
    EXPECT_EQ(PrevWordBreak(u"日本語abc", 6), 3);
    EXPECT_EQ(PrevWordBreak(u"日本語abc", 3), 0);
    EXPECT_EQ(PrevWordBreak(u"abc  def", 5), 3);
    EXPECT_EQ(PrevWordBreak(u"abc", 0), 0);
}

TEST(WordBreak, NextLineStartIncludesTheLineBreak)
{
    const QString text = QStringLiteral("a\r\nb\r\nc");
    EXPECT_EQ(NextLineStart(text, 4), 6); // caret after "b"
    EXPECT_EQ(NextLineStart(text, 3), 6); // caret before "b"
    // "c" has no break after it, so the next line start is the text length, 7.
    EXPECT_EQ(NextLineStart(text, 7), 7);
    EXPECT_EQ(NextLineStart(u"a\rb", 0), 2);
    EXPECT_EQ(NextLineStart(u"ab", 0), 2);
    EXPECT_EQ(LineStart(text, 4), 3);
    EXPECT_EQ(LineStart(text, 1), 0);
}
