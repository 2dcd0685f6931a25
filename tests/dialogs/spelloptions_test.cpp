// The Option dialog's spelling group: on by default with the interface's dictionary, the
// choice stored on OK and taken up by the windows at once, and the reason spelling is off
// when no dictionary is installed.
#include "dialogs/optiondialog.h"
#include "dialogs/spelloptionsgroup.h"
#include "dialogtestutil.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "spelling/enchantdictionary.h"
#include "spelling/spellchecker.h"
#include "spelling/spellsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Spelling settings are also held in memory for the whole program, so cleaning up the stored ones
// is not enough between tests.
class SpellOptionsTest : public DialogTest
{
protected:
    void TearDown() override
    {
        // The base class goes first, so that the reload picks up the settings as it leaves them.
        // In the other order this test's choice could stay active for the next one.
        DialogTest::TearDown();
        ReloadSpellSettings();
    }
};

} // namespace

TEST_F(SpellOptionsTest, DefaultIsOnWithEnglishAmongTheInstalledDictionaries)
{
    // The tests need a real en_US dictionary on the machine. Stopping here makes its absence plain
    // instead of failing on the widgets below.
    ASSERT_TRUE(CEnchantDictionary::InstalledLanguages().contains(QStringLiteral("en_US")));
    COptionDialog dlg;
    dlg.InitDialog();
    CSpellOptionsGroup *group = dlg.m_grpSpelling;
    EXPECT_TRUE(group->m_chkSpelling->isChecked());
    EXPECT_TRUE(group->m_chkSpelling->isEnabled());
    EXPECT_TRUE(group->m_cbDictionary->isEnabled());
    // The language code is kept as the item's data, apart from the text the user sees.
    EXPECT_EQ(group->m_cbDictionary->currentData().toString(), QStringLiteral("en_US"));
    // The dialog is never shown, so isVisible() would be false for any child. isVisibleTo() asks
    // whether the label would appear if the dialog did.
    EXPECT_FALSE(group->m_labReason->isVisibleTo(&dlg));
    // Every installed dictionary is offered.
    EXPECT_EQ(group->m_cbDictionary->count(), CEnchantDictionary::InstalledLanguages().size());
}

TEST_F(SpellOptionsTest, OkStoresTheChoiceAndTheWindowsTakeItUp)
{
    // Brings the checker held in memory in line with this test's settings before its state is
    // compared.
    ReloadSpellSettings();
    ASSERT_NE(GetActiveSpellChecker(), nullptr);
    // Windows can tell from this number that spelling has changed, so it must grow. The test does
    // not fix by how much.
    const quint64 before = GetSpellRevision();
    COptionDialog dlg;
    dlg.InitDialog();
    dlg.m_grpSpelling->m_chkSpelling->setChecked(false);
    EXPECT_FALSE(dlg.m_grpSpelling->m_cbDictionary->isEnabled());
    dlg.accept();
    EXPECT_EQ(StoredInt(SettingsKey::Settings, QStringLiteral("SpellCheck")), 0);
    EXPECT_FALSE(IsSpellingOnInSettings());
    // Switching spelling off leaves the language readable, so switching it on again below returns
    // to the same dictionary.
    EXPECT_EQ(GetSpellLanguageSetting(), QStringLiteral("en_US"));
    EXPECT_EQ(GetActiveSpellChecker(), nullptr);
    EXPECT_GT(GetSpellRevision(), before);

    // A second dialog has to get the unchecked state from the settings, not from the widgets of
    // the first.
    COptionDialog again;
    again.InitDialog();
    EXPECT_FALSE(again.m_grpSpelling->m_chkSpelling->isChecked());
    again.m_grpSpelling->m_chkSpelling->setChecked(true);
    again.accept();
    ASSERT_NE(GetActiveSpellChecker(), nullptr);
    EXPECT_EQ(GetActiveSpellChecker()->GetLanguage(), QStringLiteral("en_US"));
}

TEST_F(SpellOptionsTest, WithoutDictionariesTheGroupSaysWhyAndStoresNothing)
{
    CSpellOptionsGroup group;
    // The empty list is passed in, so the result does not depend on which dictionaries the machine
    // has.
    group.Load({});
    EXPECT_FALSE(group.m_chkSpelling->isChecked());
    EXPECT_FALSE(group.m_chkSpelling->isEnabled());
    EXPECT_FALSE(group.m_cbDictionary->isEnabled());
    EXPECT_TRUE(group.m_labReason->isVisibleTo(&group));
    EXPECT_EQ(group.m_labReason->text(), LoadString(IDS_SPELL_NO_DICTIONARY));
    // The box is unchecked only because nothing can be checked. Storing that as the user's choice
    // would keep spelling off after a dictionary is installed.
    group.Store();
    EXPECT_EQ(StoredInt(SettingsKey::Settings, QStringLiteral("SpellCheck")), -12345);
}

// The arguments are the stored language, the installed ones and the interface's locale. No
// settings are touched, so no fixture is needed.
TEST(SpellLanguageChoice, StoredThenLocaleThenEnglishThenTheFirst)
{
    const QStringList installed = {QStringLiteral("de_DE"), QStringLiteral("en_GB"),
                                   QStringLiteral("en_US"), QStringLiteral("fr_FR")};
    EXPECT_EQ(ChooseSpellLanguage(QStringLiteral("fr_FR"), installed, QStringLiteral("en_US")),
              QStringLiteral("fr_FR"));
    // A stored language that is not installed is passed over. Expecting en_GB shows that the
    // locale decides here, since plain English would give en_US, as the next case shows.
    EXPECT_EQ(ChooseSpellLanguage(QStringLiteral("xx_XX"), installed, QStringLiteral("en_GB")),
              QStringLiteral("en_GB"));
    // A Japanese interface checks English.
    EXPECT_EQ(ChooseSpellLanguage({}, installed, QStringLiteral("ja_JP")), QStringLiteral("en_US"));
    // Without en_US another English dictionary is taken, even though de_DE comes first in the
    // list.
    EXPECT_EQ(ChooseSpellLanguage({}, {QStringLiteral("de_DE"), QStringLiteral("en_AU")},
                                  QStringLiteral("ja_JP")),
              QStringLiteral("en_AU"));
    EXPECT_EQ(ChooseSpellLanguage({}, {QStringLiteral("de_DE")}, QStringLiteral("ja_JP")),
              QStringLiteral("de_DE"));
    EXPECT_EQ(ChooseSpellLanguage({}, {}, QStringLiteral("en_US")), QString());
}
