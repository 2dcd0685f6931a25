#include "edit/panetext.h"

#include <gtest/gtest.h>

TEST(PaneText, EveryLineBreakFormBecomesOneWidgetCharacter)
{
    EXPECT_EQ(ToWidgetText(u"a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(ToWidgetText(u"\r\n\r\n"), QStringLiteral("\n\n"));
    EXPECT_EQ(ToWidgetText(u"\n\r"), QStringLiteral("\n\n")); // LF CR is two breaks
}

TEST(PaneText, WidgetBreaksAndBlockSeparatorsBecomeCrLf)
{
    EXPECT_EQ(ToPaneText(u"a\nb"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(ToPaneText(QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b")),
              QStringLiteral("a\r\nb"));
    // The line separator the text box inserts for Shift+Enter is a line break too.
    EXPECT_EQ(ToPaneText(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b")),
              QStringLiteral("a\r\nb"));
    // A no-break space stays what it is.
    const QString kept = QStringLiteral("x") + QChar::Nbsp;
    EXPECT_EQ(ToPaneText(kept), kept);
    // Breaks at either end and next to each other, and no text at all.
    EXPECT_EQ(ToPaneText(u"\nab\n"), QStringLiteral("\r\nab\r\n"));
    EXPECT_EQ(ToPaneText(QStringLiteral("\n") + QChar::ParagraphSeparator + QStringLiteral("\n")),
              QStringLiteral("\r\n\r\n\r\n"));
    EXPECT_EQ(ToPaneText(u""), QString());
}

TEST(PaneText, PaneLengthIsTheLengthOfThePaneText)
{
    const QString widgetTexts[] = {
        QString(),
        QStringLiteral("abc"),
        QStringLiteral("\nab\n\n"),
        QStringLiteral("a") + QChar::ParagraphSeparator + QStringLiteral("b") +
            QChar::LineSeparator + QChar::Nbsp,
    };
    for (const QString &widget : widgetTexts)
        EXPECT_EQ(ToPaneLength(widget), ToPaneText(widget).size()) << widget.toStdString();
}

TEST(PaneText, LineSeparatorCountsAsCrLfInPositions)
{
    const QString widget = QStringLiteral("ab") + QChar::LineSeparator + QStringLiteral("c");
    EXPECT_EQ(ToPanePos(widget, 3), 4);
    EXPECT_EQ(ToWidgetPos(ToPaneText(widget), 4), 3);
}

TEST(PaneText, PositionsMapBothWaysAroundCrLf)
{
    const QString pane = QStringLiteral("ab\r\nc\r\n\r\nd");
    const QString widget = ToWidgetText(pane);
    ASSERT_EQ(widget, QStringLiteral("ab\nc\n\nd"));
    // pane position -> widget position, for every position that is not inside a pair
    const struct
    {
        int pane, widget;
    } cases[] = {{0, 0}, {2, 2}, {4, 3}, {5, 4}, {7, 5}, {9, 6}, {10, 7}};
    for (const auto &c : cases) {
        EXPECT_EQ(ToWidgetPos(pane, c.pane), c.widget) << c.pane;
        EXPECT_EQ(ToPanePos(widget, c.widget), c.pane) << c.widget;
    }
}

TEST(PaneText, PositionInsideCrLfCountsAsAfterTheBreak)
{
    const QString pane = QStringLiteral("a\r\nb");
    EXPECT_EQ(ToWidgetPos(pane, 2), 2);
    EXPECT_EQ(ToWidgetPos(pane, 3), 2);
}

TEST(PaneText, PositionsOutsideTheTextAreClamped)
{
    EXPECT_EQ(ToWidgetPos(u"a\r\nb", 99), 3);
    EXPECT_EQ(ToWidgetPos(u"ab", -5), 0);
    EXPECT_EQ(ToPanePos(u"a\nb", 99), 4);
}
