/*
 * Checks that a CQtTranslations object turns the texts Qt supplies itself into Japanese while it
 * exists, and that it changes nothing for English. The texts are read from real widgets: a button
 * box and Qt's own file and colour dialogs. Widgets take these texts when they are made, so each
 * is created after the translations, and ButtonTexts() builds a new box for each call. The inner
 * block ends the translations before English is compared again.
 */
#include "app/qttranslations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The texts of a button box's standard buttons, as a message box shows them.
QStringList ButtonTexts()
{
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No |
                         QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    QStringList texts;
    // A fixed order, since the box itself arranges its buttons differently from platform to
    // platform.
    for (auto which : {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Cancel,
                       QDialogButtonBox::Ok})
        texts << box.button(which)->text();
    return texts;
}

// One kana (U+3040 to U+30FF) or common kanji (U+4E00 to U+9FFF) is enough, so a text mixed with a
// Latin shortcut letter counts too.
bool HasJapanese(const QString &text)
{
    for (const QChar c : text) {
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) ||
            (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
            return true;
    }
    return false;
}

TEST(QtTranslations, JapaneseInterfaceGetsQtsOwnButtonsAndDialogsInJapaneseAndEnglishAgainAfter)
{
    const QStringList english = ButtonTexts();
    ASSERT_EQ(english, (QStringList{"&Yes", "&No", "Cancel", "OK"}));
    {
        const CQtTranslations translations(UiLanguage::Japanese);
        ASSERT_TRUE(translations.Installed().contains(QStringLiteral("qtbase_ja")))
            << "qtbase_ja.qm missing in "
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
            << " (Debian's qt6-translations-l10n)";
        // Yes, No and Cancel; "OK" reads the same in Japanese.
        const QStringList japanese = ButtonTexts();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(HasJapanese(japanese[i])) << japanese[i].toStdString();
        // The file and colour dialogs Qt draws itself.
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        EXPECT_TRUE(HasJapanese(files.labelText(QFileDialog::FileName)))
            << files.labelText(QFileDialog::FileName).toStdString();
        QColorDialog colours;
        colours.setOption(QColorDialog::DontUseNativeDialog);
        // One Japanese button will do, as some, such as "OK", may have no Japanese letters.
        bool anyJapanese = false;
        for (auto *button : colours.findChildren<QPushButton *>())
            anyJapanese = anyJapanese || HasJapanese(button->text());
        EXPECT_TRUE(anyJapanese);
    }
    EXPECT_EQ(ButtonTexts(), english);
}

TEST(QtTranslations, EnglishInterfaceInstallsNothing)
{
    const CQtTranslations translations(UiLanguage::English);
    EXPECT_TRUE(translations.Installed().isEmpty());
    EXPECT_EQ(ButtonTexts(), (QStringList{"&Yes", "&No", "Cancel", "OK"}));
}

} // namespace
