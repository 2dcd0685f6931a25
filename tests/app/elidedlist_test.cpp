/*
 * Checks how a message made of a head, a list of entries, a separator and a tail is shortened to a
 * pixel width, and how finished text is split back into those parts. For each width the first test
 * compares the result of ElideListMessage with the texts that Shortened builds for each possible
 * count of entries. The second gives ParseListMessage a text with its format and looks at the
 * fields it fills.
 */
#include "app/elidedlist.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

CListMessage TagKeys()
{
    return {QStringLiteral("Ctrl+T: press the tag's key: "),
            {"B Bold", "I Italic", "U Underline", "Up Superscript", "Down Subscript", "R Break"},
            QStringLiteral(", "),
            QString()};
}

// The message shortened to the first nShown entries.
QString Shortened(const CListMessage &message, qsizetype nShown)
{
    QString text = message.m_strHead;
    for (qsizetype i = 0; i < nShown; ++i)
        text += message.m_arrEntry[i] + message.m_strSeparator;
    // A kept entry brings its separator along, so one entry of the second message gives "Keys: S
    // Space、… (Esc ends)".
    return text + kEllipsis + message.m_strTail;
}

} // namespace

// Every width from nothing to more than the whole message: the whole message once it fits,
// before that the most whole entries that fit, never a part of one.
TEST(ElidedList, ShowsTheMostWholeEntriesThatFitAtEveryWidth)
{
    const QFontMetrics metrics(QApplication::font());
    for (const CListMessage &message :
         {TagKeys(), CListMessage{"Keys: ", {"S Space", "L <", "G >"}, "\u3001", " (Esc ends)"}}) {
        const QString whole = message.Whole();
        const int wholeWidth = metrics.horizontalAdvance(whole);
        for (int width = 0; width <= wholeWidth + 20; ++width) {
            const QString shown = ElideListMessage(message, metrics, width);
            if (width >= wholeWidth) {
                EXPECT_EQ(shown, whole) << width;
                continue;
            }
            qsizetype nShown = -1;
            // The count stops below the number of entries: all of them followed by an ellipsis is
            // not an accepted result.
            for (qsizetype n = 0; n < message.m_arrEntry.size() && nShown < 0; ++n) {
                if (shown == Shortened(message, n))
                    nShown = n;
            }
            ASSERT_GE(nShown, 0) << "not cut after a whole entry: " << shown.toStdString();
            // With no entry left the text may be wider than asked, as at width 0.
            if (nShown > 0) {
                EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
            }
            // nShown + 1 is at most the number of entries, so Shortened stays inside the array.
            EXPECT_GT(metrics.horizontalAdvance(Shortened(message, nShown + 1)), width)
                << "one more entry would have fitted at " << width;
        }
    }
}

TEST(ElidedList, ReadsAMessageBackIntoItsHeadEntriesAndTail)
{
    CListMessage message;
    ASSERT_TRUE(ParseListMessage("Ctrl+E: keys: S Space [&nbsp;], L < [&lt;], G > [&gt;]",
                                 "Ctrl+E: keys: %s", ", ", message));
    EXPECT_EQ(message.m_strHead, "Ctrl+E: keys: ");
    EXPECT_EQ(message.m_arrEntry, QStringList({"S Space [&nbsp;]", "L < [&lt;]", "G > [&gt;]"}));
    EXPECT_EQ(message.m_strTail, "");

    // The same object is filled again, so the earlier entries must be replaced, not added to.
    ASSERT_TRUE(ParseListMessage("(a|b) end", "(%s) end", "|", message));
    EXPECT_EQ(message.m_arrEntry, QStringList({"a", "b"}));
    EXPECT_EQ(message.Whole(), "(a|b) end");

    for (const char *other : {"Ready", "Ctrl+T: keys", "Ctrl+E: key"})
        EXPECT_FALSE(ParseListMessage(other, "Ctrl+E: keys: %s", ", ", message)) << other;
    EXPECT_FALSE(ParseListMessage("Ready", "no list here", ", ", message));
}
