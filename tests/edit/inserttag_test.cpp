/*
 * Checks the way from a tag command to text: the number-to-name lookups, the making of opening and
 * closing text, and their insertion into a CCellEdit pane around a selection or over the tag at
 * the caret. Commands that need a value open a modal dialog, so such a test first arms
 * AnswerNextDialog and then gives the command; the answer runs inside the dialog's exec() and
 * reports back through pointers to the test's locals. The remembered font colour lives in the
 * settings under "FontColor", outside the pane, and the fixture deletes it before each of its
 * tests.
 */
#include "dialogdriver.h"

#include "dialogs/fontcolordialog.h"
#include "dialogs/linkdialog.h"
#include "edit/celledit.h"
#include "edit/maketag.h"
#include "platform/settingskey.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using P = std::pair<int, int>;

constexpr int kItalic = 32781;
constexpr int kUnderline = 32782;
constexpr int kHeading3 = 32802;

// Opens the key anew on each call, so the tests see what has been stored. A key that will not open
// gives a null string.
QString FontColorSetting()
{
    CSettingsKey key;
    return key.Open() ? key.GetString(QStringLiteral("FontColor")) : QString();
}

// A null value deletes the entry, which is not the same as storing an empty one. The assertion
// ends only this helper, and a calling test goes on after the failure.
void SetFontColorSetting(const QString &value)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open());
    if (value.isNull())
        key.DeleteValue(QStringLiteral("FontColor"));
    else
        key.SetString(QStringLiteral("FontColor"), value);
}

// Types text into a dialog's combo box field and presses Enter (the default button).
void TypeAndEnter(QComboBox *combo, const QString &text)
{
    // Removes the text the dialog started with, so that the answer is exactly what is typed here.
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
}

class InsertTagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_edit = std::make_unique<CCellEdit>();
        m_edit->resize(320, 200);
        m_edit->show();
        m_edit->setFocus();
        // Settings outlast the pane, so a colour remembered by one test would otherwise become the
        // starting colour of the next.
        SetFontColorSetting(QString());
    }

    // The text goes in first because SetText resets the selection and the history. An nAnchor
    // above nCaret makes a selection with the caret at its start.
    void Load(const QString &text, int nAnchor, int nCaret)
    {
        m_edit->SetText(text);
        m_edit->SetSel(nAnchor, nCaret);
    }

    P Sel() const
    {
        int nStart = 0;
        int nEnd = 0;
        m_edit->GetSel(nStart, nEnd);
        return {nStart, nEnd};
    }

    // Answers the next Font Color dialog with text (or Cancel when text is null) and
    // returns through initial the text the dialog started with.
    void AnswerFontColor(QString *initial, const QString &text)
    {
        // This only arms a timer; the function runs once the dialog is open, so what initial
        // points to must live until the command returns. The starting text is read before
        // TypeAndEnter overwrites it.
        AnswerNextDialog<CFontColorDialog>([initial, text](CFontColorDialog *dlg) {
            *initial = dlg->m_cbColor->currentText();
            if (text.isNull())
                dlg->reject();
            else
                TypeAndEnter(dlg->m_cbColor, text);
        });
    }

    // Hyperlinks and images share this dialog, and only the window title tells which of them
    // opened it, so the title is handed back too.
    void AnswerLink(QString *initial, QString *caption, const QString &text)
    {
        AnswerNextDialog<CLinkDialog>([initial, caption, text](CLinkDialog *dlg) {
            *initial = dlg->m_cbUrl->currentText();
            *caption = dlg->windowTitle();
            if (text.isNull())
                dlg->reject();
            else
                TypeAndEnter(dlg->m_cbUrl, text);
        });
    }

    std::unique_ptr<CCellEdit> m_edit;
};

} // namespace

TEST(TagCommands, NumbersMapToTheirTagsAndEntities)
{
    EXPECT_EQ(GetTagName(32780), QStringLiteral("b"));
    EXPECT_EQ(GetTagName(32787), QStringLiteral("font"));
    EXPECT_EQ(GetTagName(32790), QStringLiteral("blockquote"));
    EXPECT_EQ(GetTagName(32805), QStringLiteral("h6"));
    EXPECT_EQ(GetTagName(32808), QStringLiteral("br"));
    // These are gaps among the tag numbers. 32810 has no tag name because it stands for an entity,
    // as the next check shows.
    for (int unused : {32788, 32789, 32793, 32799, 32809, 32810})
        EXPECT_TRUE(GetTagName(unused).isEmpty()) << unused;
    EXPECT_EQ(GetSpecialCharText(32810), QStringLiteral("&nbsp;"));
    EXPECT_EQ(GetSpecialCharText(32814), QStringLiteral("&quot;"));
    EXPECT_TRUE(GetSpecialCharText(32815).isEmpty());
}

TEST(TagCommands, PlainTagsNeedNoDialogAndBreakLineHasNoClosingText)
{
    QString strOpen;
    QString strClose;
    ASSERT_TRUE(MakeTag(kHeading3, QStringLiteral("h3"), std::nullopt, strOpen, strClose));
    EXPECT_EQ(strOpen, QStringLiteral("<h3>"));
    EXPECT_EQ(strClose, QStringLiteral("</h3>"));
    // strClose still holds "</h3>" from the call before, so this also shows that the closing text
    // is emptied and not just left alone.
    ASSERT_TRUE(
        MakeTag(TagCommand::BreakLine, QStringLiteral("br"), std::nullopt, strOpen, strClose));
    EXPECT_EQ(strOpen, QStringLiteral("<br>"));
    EXPECT_TRUE(strClose.isEmpty());
}

TEST_F(InsertTagTest, PlainTagsWrapTheSelectionOrReplaceTheTagAtTheCaret)
{
    // A caret strictly between "<" and ">" replaces that tag and its partner; at the outer edge of
    // a tag, text is simply inserted. In "x<i>y</i>z" position 2 is inside the tag, but 1 and 4
    // are outside. Without a properly nested partner, the one tag is replaced by an opening and
    // closing pair. In "<b><i>t</b></i>" the "</b>" comes while "i" is still open, so it does not
    // count as the partner.
    const struct
    {
        const char16_t *text;
        int nAnchor, nCaret, nCommand;
        const char16_t *result;
        int nNewCaret;
    } cases[] = {
        {u"abc", 1, 2, TagCommand::Bold, u"a<b>b</b>c", 4},
        {u"", 0, 0, kItalic, u"<i></i>", 3},
        {u"x<i>y</i>z", 2, 2, TagCommand::Bold, u"x<b>y</b>z", 4},         // between "<" and "i"
        {u"x<i>y</i>z", 7, 7, kUnderline, u"x<u>y</u>z", 4},               // inside "</i>"
        {u"<B class=\"k\">t</B>", 3, 3, TagCommand::Bold, u"<b>t</b>", 3}, // attribute dropped
        {u"<p>abc", 1, 1, TagCommand::Bold, u"<b></b>abc", 3},             // no partner
        {u"abc</i>", 5, 5, TagCommand::Bold, u"abc<b></b>", 6},            // lone closing tag
        {u"<b><i>t</b></i>", 1, 1, TagCommand::Bold, u"<b></b><i>t</b></i>", 3}, // mismatch
        {u"<b>", 0, 3, kItalic, u"<i><b></i>", 3}, // a whole tag selected is wrapped
        {u"<b>", 3, 0, kItalic, u"<i><b></i>", 3}, // whichever end the caret is at
        {u"x<i>y</i>z", 1, 1, TagCommand::Bold, u"x<b></b><i>y</i>z", 4}, // just before "<"
        {u"x<i>y</i>z", 4, 4, TagCommand::Bold, u"x<i><b></b>y</i>z", 7}, // just after ">"
        {u"abc", 1, 2, TagCommand::BreakLine, u"a<br>bc", 5},
        {u"a\r\n<i>b</i>\r\nc", 4, 4, kHeading3, u"a\r\n<h3>b</h3>\r\nc", 7}, // after CR LF
        {u"a\r\nbc\r\nd", 3, 7, TagCommand::Bold, u"a\r\n<b>bc\r\n</b>d", 6},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        Load(text, c.nAnchor, c.nCaret);
        m_edit->InsertTag(c.nCommand, GetTagName(c.nCommand));
        EXPECT_EQ(m_edit->GetText(), QString::fromUtf16(c.result)) << text.toStdString();
        // The caret goes right behind the opening text: wrapping "b" in "abc" puts "<b>" at 1 to 3
        // and the caret at 4. With a partner in front, as for the caret inside "</i>", it still
        // goes behind the opening tag.
        EXPECT_EQ(Sel(), P(c.nNewCaret, c.nNewCaret)) << text.toStdString();
        // One undo step that brings the text back.
        EXPECT_EQ(m_edit->GetStatusCount(), 2);
        ASSERT_TRUE(m_edit->UndoStatus());
        EXPECT_EQ(m_edit->GetText(), text);
    }
}

TEST_F(InsertTagTest, NumberWithoutATagChangesNothing)
{
    Load(QStringLiteral("abc"), 1, 2);
    // The number decides, not the name passed with it, so "x" must not become a tag.
    m_edit->InsertTag(32788, QStringLiteral("x"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("abc"));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
}

TEST_F(InsertTagTest, SpecialCharReplacesTheSelectionAsOneStep)
{
    // Position 3 is "b", after the two characters of the break. The four characters of "&lt;"
    // replace it and end at 7, where the second entity goes in without a selection.
    Load(QStringLiteral("a\r\nbc"), 3, 4);
    m_edit->InsertSpecialChar(QStringLiteral("&lt;"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a\r\n&lt;c"));
    EXPECT_EQ(Sel(), P(7, 7));
    m_edit->InsertSpecialChar(QStringLiteral("&nbsp;"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a\r\n&lt;&nbsp;c"));
    EXPECT_EQ(m_edit->GetStatusCount(), 3);
}

TEST_F(InsertTagTest, FontColorInsideAFontTagStartsFromItsColourAndRemembersNothing)
{
    SetFontColorSetting(QStringLiteral("green"));
    // Position 3 is inside "<font", so the tag's own colour wins over the remembered "green".
    // Editing an existing font tag must not change the remembered colour either.
    Load(QStringLiteral("<font color=\"red\">t</font>"), 3, 3);
    QString initial;
    AnswerFontColor(&initial, QStringLiteral("blue"));
    m_edit->InsertTag(TagCommand::FontColor, QStringLiteral("font"));
    EXPECT_EQ(initial, QStringLiteral("red"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("<font color=\"blue\">t</font>"));
    // The new opening tag is 19 characters long, one more than the old, because "blue" is longer
    // than "red".
    EXPECT_EQ(Sel(), P(19, 19));
    EXPECT_EQ(FontColorSetting(), QStringLiteral("green"));
}

TEST_F(InsertTagTest, FontColorOutsideATagStartsFromTheRememberedColourAndUpdatesIt)
{
    SetFontColorSetting(QStringLiteral("green"));
    // The opening tag fills 0 to 17 and "t" is at 18. Position 19 is between the font tags but not
    // inside either, so this counts as a new tag: it starts from the setting, nests in the old
    // pair and updates the setting.
    Load(QStringLiteral("<font color=\"red\">t</font>"), 19, 19); // after "t"
    QString initial;
    AnswerFontColor(&initial, QStringLiteral("#112233"));
    m_edit->InsertTag(TagCommand::FontColor, QStringLiteral("font"));
    EXPECT_EQ(initial, QStringLiteral("green"));
    EXPECT_EQ(m_edit->GetText(),
              QStringLiteral("<font color=\"red\">t<font color=\"#112233\"></font></font>"));
    EXPECT_EQ(FontColorSetting(), QStringLiteral("#112233"));
}

TEST_F(InsertTagTest, FontColorOverAnotherTagUsesTheRememberedColour)
{
    SetFontColorSetting(QStringLiteral("navy"));
    // The caret is inside a tag, but "p" has no colour to offer, so the dialog falls back to the
    // setting. The pair is replaced as usual, and the chosen colour is remembered as for a new
    // tag.
    Load(QStringLiteral("<p>t</p>"), 1, 1);
    QString initial;
    AnswerFontColor(&initial, QStringLiteral("teal"));
    m_edit->InsertTag(TagCommand::FontColor, QStringLiteral("font"));
    EXPECT_EQ(initial, QStringLiteral("navy"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("<font color=\"teal\">t</font>"));
    EXPECT_EQ(FontColorSetting(), QStringLiteral("teal"));
}

TEST_F(InsertTagTest, DialogValuesGoInWithoutEscaping)
{
    Load(QString(), 0, 0);
    QString initial;
    // The quote in the answer reaches the attribute just as typed, between the quotes that the tag
    // itself adds.
    AnswerFontColor(&initial, QStringLiteral("a\"b"));
    m_edit->InsertTag(TagCommand::FontColor, QStringLiteral("font"));
    EXPECT_EQ(initial, QStringLiteral("#000000")); // nothing remembered yet
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("<font color=\"a\"b\"></font>"));
}

TEST_F(InsertTagTest, HyperlinkInsideTheClosingTagStartsFromTheHref)
{
    // The opening tag is 17 characters long, so 20 lies between "/" and "a" of the closing tag.
    // The address must come from the partner tag, and both are then replaced.
    Load(QStringLiteral("<a href=\"x.html\">t</a>"), 20, 20);
    QString initial;
    QString caption;
    AnswerLink(&initial, &caption, QStringLiteral("y.html"));
    m_edit->InsertTag(TagCommand::Hyperlink, QStringLiteral("a"));
    EXPECT_EQ(initial, QStringLiteral("x.html"));
    EXPECT_EQ(caption, QStringLiteral("Hyperlink"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("<a href=\"y.html\">t</a>"));
}

TEST_F(InsertTagTest, ImageInPlainTextInsertsOnlyTheOpeningTag)
{
    Load(QStringLiteral("ab"), 1, 1);
    QString initial;
    QString caption;
    // The escaped literal is a single backslash, which comes out as a slash. The tag is 21
    // characters long, so inserted at 1 it leaves the caret at 22.
    AnswerLink(&initial, &caption, QStringLiteral("img\\p.png"));
    m_edit->InsertTag(TagCommand::Image, QStringLiteral("img"));
    EXPECT_TRUE(initial.isEmpty());
    EXPECT_EQ(caption, QStringLiteral("Image"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a<img src=\"img/p.png\">b"));
    EXPECT_EQ(Sel(), P(22, 22));
}

TEST_F(InsertTagTest, ImageOverAnImageTagStartsFromItsSource)
{
    // The caret is inside the tag, just before "src". The tag is built afresh from the dialog's
    // value, so the "alt" attribute is gone from the result.
    Load(QStringLiteral("<img src=\"old.png\" alt=\"x\">"), 5, 5);
    QString initial;
    QString caption;
    AnswerLink(&initial, &caption, QStringLiteral("new.png"));
    m_edit->InsertTag(TagCommand::Image, QStringLiteral("img"));
    EXPECT_EQ(initial, QStringLiteral("old.png"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("<img src=\"new.png\">"));
}

TEST_F(InsertTagTest, CancelLeavesTextSelectionHistoryAndRememberedColourAlone)
{
    SetFontColorSetting(QStringLiteral("green"));
    Load(QStringLiteral("abc"), 1, 1);
    QTest::keyClicks(m_edit.get(), QStringLiteral("x"));
    // Puts the caret at the start of the selection, so that a cancelled command which restored the
    // selection the wrong way round would show in position().
    m_edit->SetSel(3, 1);
    // The typed "x" makes the history longer than the loaded text alone, so an added snapshot and
    // a lost one would both be noticed.
    const int nCount = m_edit->GetStatusCount();

    QString initial;
    AnswerFontColor(&initial, QString());
    m_edit->InsertTag(TagCommand::FontColor, QStringLiteral("font"));
    QString caption;
    AnswerLink(&initial, &caption, QString());
    m_edit->InsertTag(TagCommand::Hyperlink, QStringLiteral("a"));
    AnswerLink(&initial, &caption, QString());
    m_edit->InsertTag(TagCommand::Image, QStringLiteral("img"));

    EXPECT_EQ(m_edit->GetText(), QStringLiteral("axbc"));
    EXPECT_EQ(Sel(), P(1, 3));
    EXPECT_EQ(m_edit->textCursor().position(), 1);
    EXPECT_EQ(m_edit->GetStatusCount(), nCount);
    EXPECT_EQ(m_edit->GetStatusIndex(), nCount - 1);
    EXPECT_EQ(FontColorSetting(), QStringLiteral("green"));
}

TEST_F(InsertTagTest, TableTextIsTheOpeningTextFollowedByTheClosingText)
{
    QString strText;
    // Here no pane is involved: both parts are joined into one string, which for a tag without
    // closing text is just the opening part.
    ASSERT_TRUE(MakeTableTagText(TagCommand::Bold, QStringLiteral("b"), strText));
    EXPECT_EQ(strText, QStringLiteral("<b></b>"));
    ASSERT_TRUE(MakeTableTagText(TagCommand::BreakLine, QStringLiteral("br"), strText));
    EXPECT_EQ(strText, QStringLiteral("<br>"));

    QString initial;
    QString caption;
    AnswerLink(&initial, &caption, QStringLiteral("pic.png"));
    ASSERT_TRUE(MakeTableTagText(TagCommand::Image, QStringLiteral("img"), strText));
    EXPECT_EQ(strText, QStringLiteral("<img src=\"pic.png\">"));

    // There is no surrounding tag to read a colour from, so the dialog starts from the remembered
    // one, and accepting it updates the setting as in the pane.
    SetFontColorSetting(QStringLiteral("red"));
    AnswerFontColor(&initial, QStringLiteral("lime"));
    ASSERT_TRUE(MakeTableTagText(TagCommand::FontColor, QStringLiteral("font"), strText));
    EXPECT_EQ(initial, QStringLiteral("red"));
    EXPECT_EQ(strText, QStringLiteral("<font color=\"lime\"></font>"));
    EXPECT_EQ(FontColorSetting(), QStringLiteral("lime"));

    strText = QStringLiteral("unchanged");
    // A null answer cancels the dialog. The call must then report false, and "lime" from the
    // accepted dialog before it stays remembered.
    AnswerFontColor(&initial, QString());
    EXPECT_FALSE(MakeTableTagText(TagCommand::FontColor, QStringLiteral("font"), strText));
    EXPECT_EQ(FontColorSetting(), QStringLiteral("lime"));
}
