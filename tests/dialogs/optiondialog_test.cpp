/*
 * Checks the options dialog together with the font list, the colour buttons and the colour chooser
 * it uses. Values reach the dialog in two ways: some are read from the stored settings, while
 * font, size, line space and colours are members that the owner sets first. InitDialog() or exec()
 * copies both into the controls, accept() writes them back, and reject() leaves settings and
 * members as they were. Modal dialogs are answered by a handler installed before the call that
 * opens them. The drawing tests render widgets into images and look at pixels.
 */
#include "dialogs/colorbutton.h"
#include "dialogs/fontpreviewcombo.h"
#include "dialogs/optiondialog.h"
#include "dialogs/pickcolor.h"
#include "dialogtestutil.h"
#include "edit/dialogdriver.h"
#include "platform/strings.h"
#include "table/tablectrl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kCustomColors = QStringLiteral("CustomColors");

// Packs each colour into four bytes, lowest byte first, whatever the byte order of the machine:
// 0x102030 becomes 30 20 10 00. Sixteen colours make a block of 64 bytes.
QByteArray ColorBlock(const QList<unsigned> &colors)
{
    QByteArray block(4 * colors.size(), '\0');
    for (int i = 0; i < colors.size(); ++i)
        qToLittleEndian<quint32>(colors[i], block.data() + 4 * i);
    return block;
}

void StoreBlock(const QByteArray &block)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::Root));
    key.SetBinary(kCustomColors, block);
}

// Returns nothing when the key cannot be opened, so a test can tell a missing block from one with
// the wrong contents.
std::optional<QByteArray> StoredBlock()
{
    CSettingsKey key;
    if (!key.Open(SettingsKey::Root))
        return std::nullopt;
    return key.GetBinary(kCustomColors);
}

// The colours differ from each other, so an entry in the wrong place is noticed. From 0x102030 the
// last one is 0x1F2F3F, and no byte overflows into the next.
QList<unsigned> SixteenColors(unsigned first)
{
    QList<unsigned> colors;
    for (unsigned i = 0; i < 16; ++i)
        colors.append(first + i * 0x010101);
    return colors;
}

// The colour chooser's answer: the colour to choose and, when given, a custom colour to
// change first; an invalid colour cancels.
void AnswerColorDialog(const QColor &chosen, int nCustom = -1, const QColor &custom = {})
{
    // This only installs the answer, so it has to come before the call that opens the chooser,
    // which blocks until it is closed. The handler runs after this function has returned; it
    // therefore captures copies, not references.
    AnswerNextDialog<QColorDialog>([=](QColorDialog *dlg) {
        if (!chosen.isValid()) {
            dlg->reject();
            return;
        }
        if (nCustom >= 0)
            QColorDialog::setCustomColor(nCustom, custom);
        dlg->setCurrentColor(chosen);
        dlg->accept();
    });
}

// The class adds nothing of its own; the tests get what DialogTest sets up and a suite name of
// their own.
class OptionDialogTest : public DialogTest
{
};

} // namespace

TEST_F(OptionDialogTest, WithoutStoredSettingsTheDefaultsAreShown)
{
    COptionDialog dlg;
    // Fills the controls without showing the dialog. Members such as m_nFontSize must be set
    // before this call to appear in the controls.
    dlg.InitDialog();
    EXPECT_TRUE(dlg.m_rdoEscDiscard->isChecked());
    EXPECT_FALSE(dlg.m_rdoEscApply->isChecked());
    EXPECT_EQ(dlg.m_edtNewItemCt->text(), QStringLiteral("100"));
    EXPECT_FALSE(dlg.m_chkAddBOM->isChecked());
    EXPECT_TRUE(dlg.m_chkAddHeader->isChecked());
    EXPECT_TRUE(dlg.m_chkAddBr->isChecked());
    EXPECT_TRUE(dlg.m_chkBackup->isChecked());
}

TEST_F(OptionDialogTest, StoredSettingsAreShownAndOkWritesThemAsTheControlsHoldThem)
{
    const QString &s = SettingsKey::Settings;
    StoreInt(s, QStringLiteral("EscEdit"), 1);
    StoreInt(s, QStringLiteral("NewItemCt"), 250);
    StoreInt(s, QStringLiteral("AddBOM"), 7); // any non-zero value ticks
    StoreInt(s, QStringLiteral("AddHeader"), 0);
    StoreInt(s, QStringLiteral("AddBr"), 0);
    StoreInt(s, QStringLiteral("Backup"), 0);

    COptionDialog dlg;
    dlg.InitDialog();
    EXPECT_TRUE(dlg.m_rdoEscApply->isChecked());
    EXPECT_EQ(dlg.m_edtNewItemCt->text(), QStringLiteral("250"));
    EXPECT_TRUE(dlg.m_chkAddBOM->isChecked());
    EXPECT_FALSE(dlg.m_chkAddHeader->isChecked());
    EXPECT_FALSE(dlg.m_chkAddBr->isChecked());
    EXPECT_FALSE(dlg.m_chkBackup->isChecked());

    dlg.m_rdoEscDiscard->setChecked(true);
    dlg.m_chkAddBOM->setChecked(false);
    dlg.m_chkBackup->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(StoredInt(s, QStringLiteral("EscEdit")), 0);
    // The line count was not touched, yet OK writes it as well: 250 goes from the settings into
    // the field and back unchanged.
    EXPECT_EQ(StoredInt(s, QStringLiteral("NewItemCt")), 250);
    EXPECT_EQ(StoredInt(s, QStringLiteral("AddBOM")), 0);
    EXPECT_EQ(StoredInt(s, QStringLiteral("AddHeader")), 0);
    EXPECT_EQ(StoredInt(s, QStringLiteral("AddBr")), 0);
    EXPECT_EQ(StoredInt(s, QStringLiteral("Backup")), 1);
}

TEST_F(OptionDialogTest, OkWithTheDefaultsWritesAllSixValues)
{
    COptionDialog dlg;
    dlg.InitDialog();
    dlg.m_rdoEscApply->setChecked(true);
    dlg.accept();
    const QString &s = SettingsKey::Settings;
    EXPECT_EQ(StoredInt(s, QStringLiteral("EscEdit")), 1);
    EXPECT_EQ(StoredInt(s, QStringLiteral("NewItemCt")), 100);
    EXPECT_EQ(StoredInt(s, QStringLiteral("AddBOM")), 0);
    EXPECT_EQ(StoredInt(s, QStringLiteral("AddHeader")), 1);
    EXPECT_EQ(StoredInt(s, QStringLiteral("AddBr")), 1);
    EXPECT_EQ(StoredInt(s, QStringLiteral("Backup")), 1);
    EXPECT_EQ(GetEscEdit(), 1);
}

TEST_F(OptionDialogTest, AlwaysShowingWebPicturesIsShownAndCanBeTurnedOff)
{
    {
        COptionDialog dlg;
        dlg.InitDialog();
        EXPECT_FALSE(dlg.m_chkWebPictures->isChecked());
        dlg.accept();
        // The default of -1 tells a value that was not stored from a stored 0. The other options
        // are written on each OK, but this one only when the tick has changed.
        EXPECT_EQ(StoredInt(SettingsKey::Settings, QStringLiteral("WebPictures"), -1), -1)
            << "an unchanged choice is not written";
    }
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(SettingsKey::Settings));
        key.SetInt(QStringLiteral("WebPictures"), 1); // "Always" in the preview's bar
    }
    COptionDialog dlg;
    dlg.InitDialog();
    EXPECT_TRUE(dlg.m_chkWebPictures->isChecked());
    dlg.m_chkWebPictures->setChecked(false);
    dlg.accept();
    // Here the tick did change, from 1 to 0, so the value is written.
    EXPECT_EQ(StoredInt(SettingsKey::Settings, QStringLiteral("WebPictures")), 0);
    EXPECT_FALSE(GetAlwaysShowWebPictures());
}

TEST_F(OptionDialogTest, CancelWritesNothingAndKeepsTheMembers)
{
    COptionDialog dlg;
    dlg.m_strFontName = QStringLiteral("NoSuchFontAnywhere");
    dlg.m_nFontSize = 11;
    dlg.m_nLineSpace = 3;
    dlg.m_clrFind = 0x123456;
    dlg.InitDialog();
    // The id is taken after InitDialog() and compared after reject(), so the check covers just the
    // edits and the cancel.
    const auto idBefore = SettingsFileId();
    dlg.m_rdoEscApply->setChecked(true);
    dlg.m_edtNewItemCt->setText(QStringLiteral("5"));
    dlg.m_cbSize->setEditText(QStringLiteral("30"));
    dlg.m_btnFind->SetColor(0x00FF00);
    dlg.reject();
    EXPECT_EQ(SettingsFileId(), idBefore);
    // The name is not an installed font, so the list cannot have it selected. That it is still
    // here shows that reject() copies nothing back from the controls.
    EXPECT_EQ(dlg.m_strFontName, QStringLiteral("NoSuchFontAnywhere"));
    EXPECT_EQ(dlg.m_nFontSize, 11);
    EXPECT_EQ(dlg.m_nLineSpace, 3);
    EXPECT_EQ(dlg.m_clrFind, 0x123456u);
}

TEST_F(OptionDialogTest, SizeTextBecomesANumberFrom1To100)
{
    // The leading number counts and the rest is dropped: "12pt" gives 12 and "9.5" gives 9. Text
    // without a number ends at the lower limit 1, as "0" and "-5" do, and 250 is cut to 100.
    const struct
    {
        QString text;
        int nSize;
    } cases[] = {{"12pt", 12}, {"abc", 1},  {"0", 1},  {"250", 100}, {"100", 100},
                 {"", 1},      {" 14", 14}, {"-5", 1}, {"9.5", 9}};
    for (const auto &c : cases) {
        COptionDialog dlg;
        dlg.InitDialog();
        dlg.m_cbSize->setEditText(c.text);
        dlg.accept();
        EXPECT_EQ(dlg.m_nFontSize, c.nSize) << c.text.toStdString();
    }
}

TEST_F(OptionDialogTest, NewWorkbookLinesAreStoredFrom1To32000)
{
    // The limits apply on OK, to what is stored: 0 and an empty field become 1, and 50000 becomes
    // 32000. GetNewItemCt() has to agree with the stored number.
    const struct
    {
        QString text;
        int nStored;
    } cases[] = {{"0", 1}, {"50000", 32000}, {"32000", 32000}, {"1", 1}, {"", 1}, {"77", 77}};
    for (const auto &c : cases) {
        COptionDialog dlg;
        dlg.InitDialog();
        dlg.m_edtNewItemCt->setText(c.text);
        dlg.accept();
        EXPECT_EQ(StoredInt(SettingsKey::Settings, QStringLiteral("NewItemCt")), c.nStored)
            << c.text.toStdString();
        EXPECT_EQ(GetNewItemCt(), c.nStored);
    }
}

TEST_F(OptionDialogTest, DisplayValuesGoInAndComeBackOnOk)
{
    COptionDialog dlg;
    dlg.m_nFontSize = 0;
    dlg.m_nLineSpace = -2;
    // Colours are numbers with blue in the high byte and red in the low one: 0x808000 is red 0,
    // green 128, blue 128.
    dlg.m_clrTag = 0x808000;
    dlg.m_clrFind = 0xFF00FF;
    dlg.m_clrBookmark = 0xD5EAFF;
    dlg.InitDialog();
    EXPECT_TRUE(dlg.m_cbSize->currentText().isEmpty()) << "a size of 0 is not shown";
    EXPECT_EQ(dlg.m_edtLineSpace->text(), QStringLiteral("-2"));
    EXPECT_EQ(dlg.m_btnTag->m_color, 0x808000u);
    EXPECT_EQ(dlg.m_btnFind->m_color, 0xFF00FFu);
    EXPECT_EQ(dlg.m_btnBookmark->m_color, 0xD5EAFFu);
    EXPECT_EQ(dlg.m_cbSize->lineEdit()->maxLength(), 20);
    EXPECT_EQ(dlg.m_cbSize->count(), 16);

    dlg.m_cbSize->setEditText(QStringLiteral("16"));
    // Unlike the size, the line space has no lower limit of 1, so text that does not start with a
    // number gives 0.
    dlg.m_edtLineSpace->setText(QStringLiteral("x1"));
    dlg.m_btnBookmark->SetColor(0x0000FF);
    dlg.accept();
    EXPECT_EQ(dlg.m_nFontSize, 16);
    EXPECT_EQ(dlg.m_nLineSpace, 0) << "a line space that is no number reads as 0";
    EXPECT_EQ(dlg.m_clrTag, 0x808000u);
    EXPECT_EQ(dlg.m_clrBookmark, 0x0000FFu);

    COptionDialog wide;
    wide.m_nFontSize = 13;
    wide.m_nLineSpace = 5000;
    wide.InitDialog();
    EXPECT_EQ(wide.m_cbSize->currentText(), QStringLiteral("13"));
    wide.accept();
    EXPECT_EQ(wide.m_nLineSpace, 5000) << "the line space has no limits";
}

TEST_F(OptionDialogTest, TheFontIsFoundIgnoringCaseAndAnUnknownOneLeavesTheFirst)
{
    // The installed fonts differ between machines, so the first two names are taken from a filled
    // list instead of being written into the test.
    COptionDialog probe;
    probe.InitDialog();
    ASSERT_GE(probe.m_cbFont->count(), 2) << "the test needs two installed font families";
    const QString first = probe.m_cbFont->itemText(0);
    const QString second = probe.m_cbFont->itemText(1);
    EXPECT_EQ(probe.m_cbFont->currentIndex(), 0);

    COptionDialog dlg;
    dlg.m_strFontName = second.toUpper();
    dlg.InitDialog();
    EXPECT_EQ(dlg.m_cbFont->currentText(), second);
    dlg.accept();
    // OK returns the spelling of the list, not the upper-case one that was passed in.
    EXPECT_EQ(dlg.m_strFontName, second);

    COptionDialog unknown;
    unknown.m_strFontName = QStringLiteral("NoSuchFontAnywhere");
    unknown.InitDialog();
    unknown.accept();
    // With no match the selection stays on row 0, so pressing OK replaces the unknown name by the
    // first font of the list.
    EXPECT_EQ(unknown.m_strFontName, first);
}

TEST_F(OptionDialogTest, FontListIsSortedHasNoVerticalFacesAndMarksScalableOnes)
{
    CFontPreviewCombo combo;
    combo.FillFonts();
    ASSERT_GT(combo.count(), 0);
    bool bAnyScalable = false;
    for (int i = 0; i < combo.count(); ++i) {
        const QString name = combo.itemText(i);
        EXPECT_FALSE(name.startsWith(u'@')) << name.toStdString();
        if (i > 0) {
            // Compares neighbours only, which is enough to show that the whole list is in order.
            // Equal names are let through here.
            EXPECT_LE(QString::compare(combo.itemText(i - 1), name, Qt::CaseInsensitive), 0);
        }
        ASSERT_EQ(combo.m_mapFonts.count(name), 1u) << name.toStdString();
        EXPECT_EQ(combo.PreviewFont(name).pixelSize(), 16);
        // The item data is a set of bits, so the flag is masked out instead of comparing the whole
        // number.
        const bool bScalable = combo.itemData(i).toInt() & CFontPreviewCombo::kTrueTypeFontType;
        EXPECT_EQ(bScalable, QFontDatabase::isSmoothlyScalable(name)) << name.toStdString();
        bAnyScalable = bAnyScalable || bScalable;
    }
    EXPECT_TRUE(bAnyScalable);
    // Together with the lookup of each name in the loop, equal sizes mean that the map holds no
    // font that is missing from the list.
    EXPECT_EQ(combo.m_mapFonts.size(), size_t(combo.count()));
    EXPECT_GT(combo.m_nMaxNameWidth, 0);
    EXPECT_GT(combo.m_nMaxSampleWidth, 0);

    EXPECT_FALSE(combo.AddFont(QStringLiteral("@Vertical Face"), 4));
    EXPECT_EQ(combo.findText(QStringLiteral("@Vertical Face")), -1);
    // By character code 'A' comes before 'a', which would put "AAB" first. Ignoring case, the
    // third letter decides and "aaa" comes first.
    EXPECT_TRUE(combo.AddFont(QStringLiteral("aaa lower first"), 0));
    EXPECT_TRUE(combo.AddFont(QStringLiteral("AAB upper second"), 0));
    EXPECT_EQ(combo.findText(QStringLiteral("AAB upper second")),
              combo.findText(QStringLiteral("aaa lower first")) + 1)
        << "letter case does not decide the order";
}

TEST_F(OptionDialogTest, FontListItemsAre20PixelsHighAndTheListFitsNameAndSample)
{
    CFontPreviewCombo combo;
    combo.FillFonts();
    QStyleOptionViewItem option;
    // The rectangle is 10 pixels high on purpose of the check below: the hint of 20 must not be
    // taken from it.
    option.rect = QRect(0, 0, 100, 10);
    EXPECT_EQ(combo.itemDelegate()->sizeHint(option, combo.model()->index(0, 0)).height(), 20);

    combo.show();
    combo.showPopup();
    const int nExpected = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                          combo.m_nMaxSampleWidth + combo.m_nMaxNameWidth + 35;
    // The 35 is the fixed space beside name and sample in a row. The view may be wider than the
    // sum, but a narrower one would cut off samples.
    EXPECT_GE(combo.view()->width(), nExpected);
    combo.hidePopup();
}

TEST_F(OptionDialogTest, TheWidestSampleEndsWithinTheOpenListsWidth)
{
    CFontPreviewCombo combo;
    combo.FillFonts();
    // Measures each sample in its own preview font, because the widest one need not belong to the
    // longest name.
    int nWidest = -1, nWidestSample = 0;
    for (int i = 0; i < combo.count(); ++i) {
        const int nSample = QFontMetrics(combo.PreviewFont(combo.itemText(i)))
                                .horizontalAdvance(combo.m_strSample);
        if (nSample > nWidestSample) {
            nWidestSample = nSample;
            nWidest = i;
        }
    }
    ASSERT_GE(nWidest, 0);
    // The list's items are as wide as the list less its scroll bar. Drawn in a row far wider
    // than that, nothing of the item may reach past that width, or the list clips it.
    const int nItemWidth = combo.m_nMaxSampleWidth + combo.m_nMaxNameWidth + 35;
    // The image is 100 pixels wider than an item, so a sample that runs too far leaves visible
    // pixels there instead of being cut off at the image's edge.
    QImage image(nItemWidth + 100, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        combo.DrawItem(&painter, image.rect(), nWidest, false, false, true);
    }
    int nLastInk = -1;
    // Columns are visited from left to right, so the last one noted is the rightmost with any dark
    // pixel. A lightness limit of 200 also catches the paler edges of smoothed letters.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).lightness() < 200)
                nLastInk = x;
        }
    }
    // Without this lower bound an empty drawing, with nLastInk still -1, would pass the check that
    // follows.
    EXPECT_GT(nLastInk, combo.m_nMaxNameWidth + 35) << "the sample is drawn";
    EXPECT_LT(nLastInk, nItemWidth) << combo.itemText(nWidest).toStdString();
}

TEST_F(OptionDialogTest, TheClosedFontListDrawsTheSampleRightAfterTheName)
{
    CFontPreviewCombo combo;
    combo.FillFonts();
    // Falls back to the first font where DejaVu Sans is not installed, since findText() then gives
    // -1.
    const int nIndex = combo.findText(QStringLiteral("DejaVu Sans"));
    combo.setCurrentIndex(nIndex >= 0 ? nIndex : 0);
    combo.resize(700, combo.sizeHint().height());
    const QImage image = combo.grab().toImage();

    QStyleOptionComboBox option;
    // Asks the style for the same text field rectangle that the closed box uses, because its
    // position depends on the platform's style.
    option.initFrom(&combo);
    option.frame = true;
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &combo);
    const int nNameX = field.left() + 25;
    const int nNameWidth = combo.fontMetrics().horizontalAdvance(combo.currentText());
    const int nNameEnd = nNameX + nNameWidth;
    // From the field's left + 15: the name 10 pixels on, the sample the name's width + 20.
    const int nSampleX = field.left() + 15 + nNameWidth + 20;
    // Counts dark pixels from x0 up to but not including x1 over the full height of the field;
    // each comparison adds 0 or 1.
    const auto darkPixels = [&](int x0, int x1) {
        int n = 0;
        for (int y = field.top(); y <= field.bottom(); ++y) {
            for (int x = x0; x < x1; ++x)
                n += image.pixelColor(x, y).lightness() < 100;
        }
        return n;
    };
    if (combo.currentData().toInt() & CFontPreviewCombo::kTrueTypeFontType) {
        EXPECT_GT(darkPixels(field.left() + 5, field.left() + 20), 0)
            << "the mark of a scalable face";
    }
    EXPECT_GT(darkPixels(nNameX, nNameEnd), 0) << "the name";
    EXPECT_EQ(darkPixels(nNameEnd + 3, nSampleX - 3), 0) << "the gap between name and sample";
    EXPECT_GT(darkPixels(nSampleX, nSampleX + 60), 0) << "the sample";
}

TEST_F(OptionDialogTest, CaptionIsWhiteOnDarkColoursAndBlackOnLightOnes)
{
    const QPalette pal;
    // The sum of the three components decides, and the border lies between 382 and 383: 127 + 127
    // + 128 = 382 gives white, 127 + 128 + 128 = 383 gives black. A button without a colour, or a
    // disabled one, takes the palette's text colour, whatever its number says.
    const struct
    {
        unsigned color;
        bool bEnabled;
        QColor expected;
    } cases[] = {
        {0x808000, true, Qt::white}, // teal, red + green + blue = 256
        {0xD5EAFF, true, Qt::black}, // 704
        {0x7F7F80, true, Qt::white}, // 382 is still dark
        {0x7F8080, true, Qt::black}, // 383
        {CColorButton::kNoColor, true, pal.color(QPalette::Active, QPalette::ButtonText)},
        {0x000000, false, pal.color(QPalette::Disabled, QPalette::ButtonText)},
        {0xFFFFFF, false, pal.color(QPalette::Disabled, QPalette::ButtonText)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CColorButton::CaptionColor(c.color, c.bEnabled, pal), c.expected)
            << std::hex << c.color << " enabled " << c.bEnabled;
}

namespace {

// Counts the pixels of the button's middle area that are near white, near black, and of
// the fill colour.
struct PixelCounts
{
    int nWhite = 0;
    int nBlack = 0;
    int nFill = 0;
};

PixelCounts CountPixels(CColorButton &button, const QColor &fill)
{
    // At one image pixel per unit, leaving out 8 pixels on each side keeps 144 by 24 = 3456 pixels
    // and excludes the frame. Fill must match exactly, while white and black have some tolerance
    // for smoothed letters. The 1000 that the test asks for is less than a third of the area.
    button.resize(160, 40);
    const QImage image = button.grab().toImage();
    PixelCounts counts;
    for (int y = 8; y < image.height() - 8; ++y) {
        for (int x = 8; x < image.width() - 8; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
                ++counts.nWhite;
            if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
                ++counts.nBlack;
            if (c == fill)
                ++counts.nFill;
        }
    }
    return counts;
}

} // namespace

TEST_F(OptionDialogTest, ColourButtonsPaintTheirColourAndTheCaptionInTheRuleColour)
{
    CColorButton tag(QStringLiteral("&Tag Color"));
    tag.SetColor(0x808000);
    // The same colour written twice: 0x808000 for the button, and red 0, green 128, blue 128 for
    // QColor.
    const PixelCounts teal = CountPixels(tag, QColor(0, 128, 128));
    EXPECT_GT(teal.nFill, 1000) << "the face is filled with the colour";
    EXPECT_GT(teal.nWhite, 0) << "white caption on teal";
    EXPECT_EQ(teal.nBlack, 0);

    CColorButton bookmark(QStringLiteral("&Bookmark Color"));
    bookmark.SetColor(0xD5EAFF);
    const PixelCounts light = CountPixels(bookmark, QColor(255, 234, 213));
    EXPECT_GT(light.nFill, 1000);
    EXPECT_GT(light.nBlack, 0) << "black caption on a light colour";
    EXPECT_EQ(light.nWhite, 0);

    CColorButton disabled(QStringLiteral("&Tag Color"));
    disabled.SetColor(0x808000);
    disabled.setEnabled(false);
    // The caption test covers only the text of a disabled button; here not one pixel of the face
    // may have the colour.
    EXPECT_EQ(CountPixels(disabled, QColor(0, 128, 128)).nFill, 0)
        << "a disabled button shows no colour";
}

TEST_F(OptionDialogTest, PickColorUsesTheStoredCustomColoursAndWritesThemOnlyWhenChanged)
{
    const QList<unsigned> customs = SixteenColors(0x102030);
    StoreBlock(ColorBlock(customs));

    // The chosen colour comes back; unchanged custom colours are not written again.
    unsigned color = 0x0000FF;
    AnswerColorDialog(QColor(10, 20, 30));
    // Taken after the block is stored, so an equal id later means that PickColor() itself wrote
    // nothing.
    const auto idBefore = SettingsFileId();
    EXPECT_TRUE(PickColor(color, nullptr));
    // Blue 30, green 20 and red 10 are 1E, 14 and 0A, in that order from the high byte down.
    EXPECT_EQ(color, 0x1E140Au);
    // Reads Qt's own custom colours to show that the stored block was loaded into them in the same
    // order.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ColorRefFromColor(QColorDialog::customColor(i)), customs[i]) << i;
    EXPECT_EQ(SettingsFileId(), idBefore);

    // A changed custom colour is written back, all sixteen of them.
    AnswerColorDialog(QColor(1, 2, 3), 5, QColor(255, 0, 0));
    EXPECT_TRUE(PickColor(color, nullptr));
    QList<unsigned> expected = customs;
    // Pure red, QColor(255, 0, 0), is 0x0000FF in the stored form. The other fifteen entries must
    // come through unchanged.
    expected[5] = 0x0000FF;
    EXPECT_EQ(StoredBlock(), std::optional<QByteArray>(ColorBlock(expected)));

    // Cancel gives false, keeps the colour and writes nothing.
    AnswerColorDialog(QColor(), 6, QColor(0, 255, 0));
    const auto idAfter = SettingsFileId();
    EXPECT_FALSE(PickColor(color, nullptr));
    // This is still the result of the second call, red 1, green 2, blue 3.
    EXPECT_EQ(color, 0x030201u);
    EXPECT_EQ(SettingsFileId(), idAfter);
}

TEST_F(OptionDialogTest, CustomColoursOfAnotherSizeAreIgnoredAndOverwritten)
{
    // 60 bytes are one colour short of the 64 that sixteen colours need, so the whole block is
    // passed over, not read in part.
    StoreBlock(QByteArray(60, '\x11'));
    // Qt keeps the custom colours for the whole program, so earlier tests may have left others.
    // Setting all sixteen gives known values to look for.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QColor(0x44, 0x55, 0x66));
    unsigned color = 0;
    AnswerColorDialog(QColor(9, 9, 9));
    EXPECT_TRUE(PickColor(color, nullptr));
    EXPECT_EQ(ColorRefFromColor(QColorDialog::customColor(0)), 0x665544u)
        << "the short block did not become the custom colours";
    const std::optional<QByteArray> stored = StoredBlock();
    ASSERT_TRUE(stored);
    // A full block replaces the short one although the user changed no custom colour, because what
    // was stored did not match the sixteen in use.
    EXPECT_EQ(*stored, ColorBlock(QList<unsigned>(16, 0x665544)));
}

TEST_F(OptionDialogTest, AColourButtonOpensTheChooserAndCancelOfTheDialogKeepsTheOwnersColours)
{
    COptionDialog dlg;
    dlg.m_clrFind = 0xFF00FF;
    dlg.InitDialog();
    AnswerColorDialog(QColor(0, 0, 255), 2, QColor(1, 1, 1));
    QTest::mouseClick(dlg.m_btnFind, Qt::LeftButton);
    // Pure blue sits in the high byte. The button takes the new colour at once, while the owner's
    // m_clrFind waits for OK.
    EXPECT_EQ(dlg.m_btnFind->m_color, 0xFF0000u);
    // The two stores differ here: custom colours are kept even if the options dialog is then
    // cancelled.
    EXPECT_TRUE(StoredBlock()) << "the chooser stores its custom colours at once";
    dlg.reject();
    EXPECT_EQ(dlg.m_clrFind, 0xFF00FFu);

    COptionDialog ok;
    ok.m_clrTag = 0x808000;
    ok.InitDialog();
    AnswerColorDialog(QColor(255, 255, 0));
    QTest::mouseClick(ok.m_btnTag, Qt::LeftButton);
    ok.accept();
    // Yellow has red and green at 255 and blue at 0, hence 0x00FFFF. Only accept() carries it from
    // the button to the member.
    EXPECT_EQ(ok.m_clrTag, 0x00FFFFu);
}

TEST_F(OptionDialogTest, ExecFillsTheDialogFromTheMembers)
{
    COptionDialog dlg;
    dlg.m_nFontSize = 24;
    dlg.m_nLineSpace = 6;
    // No InitDialog() call is made here, so the texts seen by the handler prove that exec() fills
    // the controls itself. The handler runs while exec() is waiting, and its accept() lets exec()
    // return.
    AnswerNextDialog<COptionDialog>([](COptionDialog *shown) {
        EXPECT_EQ(shown->m_cbSize->currentText(), QStringLiteral("24"));
        EXPECT_EQ(shown->m_edtLineSpace->text(), QStringLiteral("6"));
        shown->m_edtLineSpace->setText(QStringLiteral("8"));
        shown->accept();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nLineSpace, 8);
    // The size was not edited and comes back as 24 through its text field.
    EXPECT_EQ(dlg.m_nFontSize, 24);
}

TEST_F(OptionDialogTest, DialogShowsItsJapaneseTexts)
{
    SetUiLanguage(UiLanguage::Japanese);
    COptionDialog dlg;
    // Set back right after construction, so the Japanese texts below must already be in the
    // controls and are not loaded when they are read.
    SetUiLanguage(UiLanguage::English);
    const QStringList shown = VisibleTexts(&dlg);
    // The texts with '&' include the marks for the shortcut letters, so a changed shortcut fails
    // here as well as a changed wording.
    for (const char *text :
         {"オプション", "フォント(&F)", "行間(&L)", "タグ色(&T)", "検索色(&C)",
          "ブックマーク色(&B)", "エディット内でのESCキー", "変更を破棄して表にフォーカス(&D)",
          "変更を適用して表にフォーカス(&A)", "新規問題集(&N)", "行", "問題集の保存",
          "BOM (Byte Order Mark) を追加(&M)", "ヘッダ（コメントとheadタグ）を追加(&H)",
          "行末に<br>を追加(&R)", "古いファイルを一時フォルダにバックアップ(&K)", "OK",
          "キャンセル"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
}
