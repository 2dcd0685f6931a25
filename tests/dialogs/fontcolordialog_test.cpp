/*
 * Checks how colour texts turn into red, green and blue values and back, and how a dialog keeps
 * three sliders, an editable combo box and a sample in step. The first tests call the static
 * parser and formatter directly, without a widget. The later ones build a dialog from an initial
 * text, most of them drive it with simulated keys, and they read the controls back through its
 * members. Text that names a colour moves the sliders and stays as written, while a moved slider
 * rewrites the text as hex.
 */
#include "dialogs/colorstatic.h"
#include "dialogs/fontcolordialog.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

std::array<int, 3> Sliders(const CFontColorDialog &dlg)
{
    return {dlg.m_sldRed->value(), dlg.m_sldGreen->value(), dlg.m_sldBlue->value()};
}

std::array<int, 3> Sample(const CFontColorDialog &dlg)
{
    const QColor c = dlg.m_stcSample->m_color;
    return {c.red(), c.green(), c.blue()};
}

using RGB = std::array<int, 3>;

} // namespace

TEST(FontColorText, NamesAndHexTextsGiveComponents)
{
    // A name must match as a whole in either letter case, so "purple2" and " red" fail. A hex text
    // needs '#' and six digits but may have a tail: "#123456xyz" still gives 0x12, 0x34, 0x56.
    const struct
    {
        const char16_t *text;
        bool ok;
        RGB rgb;
    } cases[] = {
        {u"Navy", true, {0, 0, 128}},
        {u"FUCHSIA", true, {255, 0, 255}},
        {u"#ff8000", true, {255, 128, 0}},
        {u"#123456xyz", true, {0x12, 0x34, 0x56}},
        {u"#AbCdEf", true, {0xAB, 0xCD, 0xEF}},
        {u"#12345", false, {}},
        {u"purple2", false, {}},
        {u"#12345g", false, {}},
        {u"123456", false, {}},
        {u"", false, {}},
        {u" red", false, {}},
        {u"#１２３４５６", false, {}}, // full-width digits are not hexadecimal
    };
    for (const auto &c : cases) {
        // The value -7 lies outside 0 to 255, so a failed parse that had written even one
        // component would show. On failure the caller's numbers must stay untouched.
        RGB rgb = {-7, -7, -7};
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(CFontColorDialog::ParseColorText(text, rgb[0], rgb[1], rgb[2]), c.ok)
            << text.toStdString();
        EXPECT_EQ(rgb, (c.ok ? c.rgb : RGB{-7, -7, -7})) << text.toStdString();
    }
    // Each component takes two upper-case digits with a leading zero: 10, 11, 171 give 0A, 0B, AB.
    EXPECT_EQ(CFontColorDialog::FormatColorText(0, 255, 128), QStringLiteral("#00FF80"));
    EXPECT_EQ(CFontColorDialog::FormatColorText(10, 11, 171), QStringLiteral("#0A0BAB"));
}

TEST(FontColorText, EveryNameOfTheListIsUnderstood)
{
    ASSERT_EQ(std::size(CFontColorDialog::s_namedColors), 16u);
    for (const auto &named : CFontColorDialog::s_namedColors) {
        RGB rgb{};
        ASSERT_TRUE(CFontColorDialog::ParseColorText(QString::fromUtf16(named.m_pszName), rgb[0],
                                                     rgb[1], rgb[2]));
        EXPECT_EQ(rgb, (RGB{named.m_nRed, named.m_nGreen, named.m_nBlue}));
    }
}

TEST(FontColorDialog, ListHoldsTheSixteenNamesInOrder)
{
    // The braces matter: dlg(QString()) with parentheses would declare a function, and the member
    // accesses below would not compile.
    CFontColorDialog dlg{QString()};
    const char *expected[] = {"black",  "gray",    "silver", "white", "maroon", "red",
                              "purple", "fuchsia", "green",  "lime",  "olive",  "yellow",
                              "navy",   "blue",    "teal",   "aqua"};
    ASSERT_EQ(dlg.m_cbColor->count(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dlg.m_cbColor->itemText(i), QString::fromLatin1(expected[i]));
    EXPECT_EQ(dlg.m_cbColor->lineEdit()->maxLength(), 1024);
    EXPECT_EQ(dlg.m_sldRed->maximum(), 255);
    EXPECT_EQ(dlg.m_sldBlue->pageStep(), 64);
}

TEST(FontColorDialog, NameSetsSlidersAndKeepsTheTextThenASliderWritesHex)
{
    CFontColorDialog dlg(QStringLiteral("Navy"));
    dlg.show();
    EXPECT_EQ(Sliders(dlg), (RGB{0, 0, 128}));
    EXPECT_EQ(Sample(dlg), (RGB{0, 0, 128}));
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("Navy"));

    dlg.m_sldGreen->setFocus();
    QTest::keyClick(dlg.m_sldGreen, Qt::Key_End); // the user moves the green slider to 255
    EXPECT_EQ(Sliders(dlg), (RGB{0, 255, 128}));
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("#00FF80"));
    EXPECT_EQ(Sample(dlg), (RGB{0, 255, 128}));

    QTest::keyClick(dlg.m_sldGreen, Qt::Key_PageDown);
    // One page step down from 255 is 191, which is BF in the hex text.
    EXPECT_EQ(dlg.m_sldGreen->value(), 255 - 64);
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("#00BF80"));
}

TEST(FontColorDialog, EmptyInitialTextShowsTheSlidersAsHex)
{
    CFontColorDialog dlg{QString()};
    // An empty text is replaced by the hex form of the sliders, which stand at 0 when nothing was
    // parsed.
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("#000000"));
    EXPECT_EQ(Sample(dlg), (RGB{0, 0, 0}));
}

TEST(FontColorDialog, TypingMovesTheSlidersOnceTheTextIsAColour)
{
    CFontColorDialog dlg(QStringLiteral("#102030"));
    dlg.show();
    QLineEdit *edit = dlg.m_cbColor->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // The keys arrive one at a time, so the dialog sees "r" and then "re". Writing hex back at
    // either point would destroy what the user is typing.
    QTest::keyClicks(edit, QStringLiteral("re"));
    EXPECT_EQ(Sliders(dlg), (RGB{0x10, 0x20, 0x30})); // "re" is no colour yet
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("re"));
    QTest::keyClicks(edit, QStringLiteral("d"));
    EXPECT_EQ(Sliders(dlg), (RGB{255, 0, 0}));
    EXPECT_EQ(Sample(dlg), (RGB{255, 0, 0}));
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("red")); // left as typed

    QTest::keyClicks(edit, QStringLiteral("2")); // "red2": nothing changes
    EXPECT_EQ(Sliders(dlg), (RGB{255, 0, 0}));
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("red2"));
    // Emptying the field leaves it empty, so that a new text can be typed from scratch.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(dlg.m_cbColor->currentText().isEmpty());
    EXPECT_EQ(Sliders(dlg), (RGB{255, 0, 0}));
    QTest::keyClicks(edit, QStringLiteral("#00ff00"));
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("#00ff00"));
    EXPECT_EQ(Sliders(dlg), (RGB{0, 255, 0}));
}

TEST(FontColorDialog, ChoosingAListItemTakesItsColour)
{
    CFontColorDialog dlg(QStringLiteral("black"));
    dlg.show();
    dlg.m_cbColor->setFocus();
    // A change of index from code leaves the sliders at black. The key press then moves from row 4
    // to row 5, red, and does count.
    dlg.m_cbColor->setCurrentIndex(4);            // maroon
    EXPECT_EQ(Sliders(dlg), (RGB{0, 0, 0}));      // only the user's choice counts
    QTest::keyClick(dlg.m_cbColor, Qt::Key_Down); // the item after maroon
    EXPECT_EQ(dlg.m_cbColor->currentText(), QStringLiteral("red"));
    EXPECT_EQ(Sliders(dlg), (RGB{255, 0, 0}));
    EXPECT_EQ(Sample(dlg), (RGB{255, 0, 0}));
}

TEST(FontColorDialog, OkReturnsTheTextUnchecked)
{
    // The text is no colour, so the sliders stay at 0, yet accept() hands it on. A caller must not
    // assume that m_strColor can be parsed.
    CFontColorDialog dlg(QStringLiteral("banana"));
    EXPECT_EQ(Sliders(dlg), (RGB{0, 0, 0}));
    dlg.accept();
    EXPECT_EQ(dlg.m_strColor, QStringLiteral("banana"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(FontColorDialog, JapaneseTexts)
{
    SetUiLanguage(UiLanguage::Japanese);
    CFontColorDialog dlg{QString()};
    // The language is set back before the checks, and the dialog still holds its Japanese texts:
    // they are fixed while it is constructed. Later tests find English again.
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("フォント色"));
    QStringList labels;
    for (const QLabel *label : dlg.findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("色(&C)")));
    QStringList buttons;
    for (const QPushButton *button : dlg.findChildren<QPushButton *>())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル")));
}
