/*
 * Builds the about dialog without running a modal loop and reads its child widgets by object name.
 * The interface language is global state that the dialog takes its title line from, so a test sets
 * it before constructing the dialog, and the one that switches to Japanese restores English
 * through a guard. The remaining tests cover the version text, the link and the ways of closing.
 */
#include "dialogs/aboutdlg.h"
#include "platform/strings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A missing label gives a text that names it, so a comparison fails with a readable message
// instead of following a null pointer.
QString LabelText(const CAboutDlg &dlg, const char *pszName)
{
    const auto *label = dlg.findChild<QLabel *>(QLatin1String(pszName));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(pszName));
}

// Puts the English interface back however a test ends.
struct LanguageGuard
{
    ~LanguageGuard() { SetUiLanguage(UiLanguage::English); }
};

} // namespace

TEST(AboutDlg, EnglishTitleLineNamesTheProgramAndItsVersion)
{
    SetUiLanguage(UiLanguage::English);
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Version Info"));
    EXPECT_EQ(LabelText(dlg, "title"), QStringLiteral("\"Tovarel\" Workbook Editor Ver 1.5.0"));
    EXPECT_EQ(LabelText(dlg, "credit"), QStringLiteral("Some icons designed by"));
    EXPECT_FALSE(LabelText(dlg, "notice").isEmpty());
}

TEST(AboutDlg, JapaneseTitleLineKeepsVerAndTheRestStaysEnglish)
{
    // Declared before the dialog, so it is destroyed after it and the dialog never outlives the
    // language it was built in.
    LanguageGuard guard;
    SetUiLanguage(UiLanguage::Japanese);
    CAboutDlg dlg;
    EXPECT_EQ(LabelText(dlg, "title"), QString::fromUtf8("「トヴァレル」問題集エディタ Ver 1.5.0"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Version Info"));
    EXPECT_EQ(LabelText(dlg, "credit"), QStringLiteral("Some icons designed by"));
}

TEST(AboutDlg, MissingVersionShowsQuestionMarks)
{
    // Null and empty input both count as a missing version; other text passes through unchanged.
    EXPECT_EQ(ProductVersionText(nullptr), QStringLiteral("???"));
    EXPECT_EQ(ProductVersionText(""), QStringLiteral("???"));
    EXPECT_EQ(ProductVersionText("2.0.1"), QStringLiteral("2.0.1"));
    EXPECT_EQ(GetProductVersion(), QStringLiteral("1.5.0"));
}

TEST(AboutDlg, CreditLinksTheProjectThatDrewTheToolbarPictures)
{
    CAboutDlg dlg;
    const auto *link = dlg.findChild<QLabel *>(QStringLiteral("creditLink"));
    ASSERT_NE(link, nullptr);
    // With this on, QLabel opens the address itself and no slot has to be connected.
    EXPECT_TRUE(link->openExternalLinks());
    EXPECT_EQ(link->text(), QStringLiteral("<a href=\"%1\">the Tovarel project</a>")
                                .arg(CAboutDlg::s_strProjectUrl));
}

TEST(AboutDlg, ShowsTheApplicationIconAndClosesWithOkOrEscape)
{
    const QIcon appIcon = LoadApplicationIcon();
    // Asks for the sizes the icon really contains, because a scaled pixmap would hide a missing
    // one.
    for (int nSize : {16, 32, 48, 256})
        EXPECT_TRUE(appIcon.availableSizes().contains(QSize(nSize, nSize))) << nSize;

    CAboutDlg dlg;
    const auto *icon = dlg.findChild<QLabel *>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));

    dlg.show();
    // Searched by type alone, which gives the first button found; the text check confirms that it
    // is OK.
    auto *ok = dlg.findChild<QPushButton *>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());

    dlg.show();
    // The key goes to the dialog itself, where QDialog turns Escape into reject().
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}
