/*
 * Looks strings up by number and compares them with the expected English and Japanese texts, both
 * with the language passed in and with the one set through SetUiLanguage.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTables, ColumnTitlesExistInBothLanguages)
{
    const char16_t *english[] = {u"Question", u"Answer", u"Hint", u"Supplement"};
    const char16_t *japanese[] = {u"問題", u"答え", u"ヒント", u"補足"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LoadString(5100 + i, UiLanguage::English), QString::fromUtf16(english[i]));
        EXPECT_EQ(LoadString(5100 + i, UiLanguage::Japanese), QString::fromUtf16(japanese[i]));
    }
}

TEST(StringTables, LanguageSwitchAndMissingNumbers)
{
    SetUiLanguage(UiLanguage::Japanese);
    EXPECT_EQ(LoadString(5100), QString::fromUtf16(u"問題"));
    // The interface language is shared by the whole program, so the test leaves it on English for
    // later code that loads strings without naming a language.
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(LoadString(5100), QStringLiteral("Question"));
    EXPECT_TRUE(LoadString(-1).isNull() || LoadString(-1).isEmpty());
    EXPECT_TRUE(LoadString(999999).isEmpty());
}

} // namespace

namespace {

TEST(StringTables, ProgramTitleKeepsItsQuotes)
{
    EXPECT_EQ(LoadString(57344, UiLanguage::English), QStringLiteral("\"Tovarel\" Workbook Editor"));
    EXPECT_EQ(LoadString(57344, UiLanguage::Japanese),
              QString::fromUtf16(u"「トヴァレル」問題集エディタ"));
}

} // namespace
