/*
 * Tests the spelling checker with a real en_US dictionary, from the words it marks in marked-up
 * text to its suggestions, ignored words and personal word list. MisspelledIn turns the positions
 * the checker reports back into words, so that the tests compare plain lists. Ignored words are
 * shared by the whole process and added words go to a file, so the tests that change them use
 * invented words and first assert that these are still unknown. The last test runs in a child
 * process with the dictionaries hidden.
 */
#include "spelling/enchantdictionary.h"
#include "spelling/spellchecker.h"

#include "support/nodictionary.h"
#include "support/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kEnglish = QStringLiteral("en_US");

QStringList MisspelledIn(CSpellChecker &checker, const QString &text)
{
    QStringList words;
    for (const CSpellWord &word : checker.FindMisspelled(text))
        words << text.mid(word.m_nStart, word.m_nLength);
    return words;
}

class SpellCheckerTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so a missing dictionary is
    // reported as a failure of each test that uses the fixture.
    void SetUp() override
    {
        // scripts/setup-deps.sh installs hunspell-en-us; without it there is nothing to test.
        ASSERT_TRUE(m_checker.IsAvailable()) << "no en_US dictionary is installed";
    }

    CSpellChecker m_checker{kEnglish};
};

} // namespace

TEST_F(SpellCheckerTest, MarksMisspelledWordsOfTheVisibleTextOnly)
{
    EXPECT_EQ(MisspelledIn(m_checker, QStringLiteral("The <b>qiuck</b> brown fox jumpd over "
                                                     "<img src=\"lazzy.png\"> the dog&amp;cat.")),
              (QStringList{QStringLiteral("qiuck"), QStringLiteral("jumpd")}));
    // Here "dog" stands between Japanese characters with no spaces; neither it nor the text around
    // it may be marked.
    EXPECT_TRUE(MisspelledIn(m_checker, QStringLiteral("日本語のdog、漢字")).isEmpty());
}

TEST_F(SpellCheckerTest, CaseFollowsTheDictionary)
{
    // Capitalised at a sentence start and all capitals are right when the word is.
    EXPECT_TRUE(m_checker.IsCorrect(QStringLiteral("House")));
    EXPECT_TRUE(m_checker.IsCorrect(QStringLiteral("HOUSE")));
    EXPECT_TRUE(m_checker.IsCorrect(QStringLiteral("house")));
    // A name stays capitalised.
    EXPECT_TRUE(m_checker.IsCorrect(QStringLiteral("London")));
    EXPECT_FALSE(m_checker.IsCorrect(QStringLiteral("london")));
    EXPECT_FALSE(m_checker.IsCorrect(QStringLiteral("hosue")));
}

TEST_F(SpellCheckerTest, SuggestsTheLikelyWordFirstAndAtMostFive)
{
    const QStringList suggestions = m_checker.Suggest(QStringLiteral("recieve"));
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_LE(suggestions.size(), 5);
    EXPECT_EQ(suggestions.first(), QStringLiteral("receive"));
    EXPECT_LE(m_checker.Suggest(QStringLiteral("recieve"), 2).size(), 2);
}

TEST_F(SpellCheckerTest, IgnoreAllHoldsForEveryCheckerOfTheProcess)
{
    const QString word = QStringLiteral("Zelvorantix");
    // Made before the word is ignored, so it has to learn of the change while it is in use.
    CSpellChecker other(kEnglish);
    ASSERT_FALSE(m_checker.IsCorrect(word));
    const quint64 before = CSpellChecker::GetGeneration();
    CSpellChecker::IgnoreAll(word);
    EXPECT_GT(CSpellChecker::GetGeneration(), before);
    EXPECT_TRUE(m_checker.IsCorrect(word));
    EXPECT_TRUE(other.IsCorrect(word));
    EXPECT_TRUE(MisspelledIn(other, QStringLiteral("a Zelvorantix b")).isEmpty());
    // Ignoring is for this process only: a dictionary opened afresh still finds it wrong.
    CEnchantDictionary fresh(kEnglish);
    EXPECT_FALSE(fresh.Check(word));
}

TEST_F(SpellCheckerTest, AddToDictionaryWritesThePersonalWordList)
{
    const QString word = QStringLiteral("glorpwidget");
    // If the list already held the word, from an earlier run for instance, the checks below would
    // prove nothing.
    ASSERT_FALSE(m_checker.IsCorrect(word));
    m_checker.AddToDictionary(word);
    EXPECT_TRUE(m_checker.IsCorrect(word));
    // Capitalised at a sentence start it is right too.
    EXPECT_TRUE(m_checker.IsCorrect(QStringLiteral("Glorpwidget")));
    // The test environment's configuration folder stands for the user's.
    QFile list(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/enchant/en_US.dic"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << list.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(list.readAll()).split(u'\n').contains(word));
    // A dictionary opened afresh, as another program would, reads it.
    CEnchantDictionary fresh(kEnglish);
    EXPECT_TRUE(fresh.Check(word));
}

TEST_F(SpellCheckerTest, ThreadsCheckingTogetherGetTheSameVerdicts)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("word%1 tabel cell%2 spelling mistaek %3 ")
                    .arg(i)
                    .arg(i % 7)
                    .arg(i % 2 ? QStringLiteral("houze") : QStringLiteral("house"));
    // A single-threaded run gives the reference. Each of the 400 rounds has one "tabel", and the
    // odd values of i have "houze", which makes 200.
    const QStringList expected = MisspelledIn(m_checker, text);
    ASSERT_EQ(expected.count(QStringLiteral("tabel")), 400);
    ASSERT_EQ(expected.count(QStringLiteral("houze")), 200);
    CSpellChecker fresh(kEnglish);
    // Each thread fills its own element, and both are joined before the results are read.
    QStringList results[2];
    std::thread first([&] { results[0] = MisspelledIn(fresh, text); });
    std::thread second([&] { results[1] = MisspelledIn(fresh, text); });
    first.join();
    second.join();
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
}

// Does without the fixture, whose SetUp fails where no en_US dictionary is installed.
TEST(SpellCheckerNoDictionary, NothingIsMarkedWhenNoDictionaryIsInstalled)
{
    const std::string result = RunInChild([]() -> std::string {
        if (std::string reason = HideInstalledDictionaries(); !reason.empty())
            return reason;
        if (!CEnchantDictionary::InstalledLanguages().isEmpty())
            return "dictionaries still found: " +
                   CEnchantDictionary::InstalledLanguages().join(u' ').toStdString();
        // The checker is built after the hiding, so it has no dictionary opened earlier to fall
        // back on.
        CSpellChecker checker(kEnglish);
        if (checker.IsAvailable())
            return "the checker found a dictionary";
        if (!checker.FindMisspelled(QStringLiteral("qiuck jumpd")).empty())
            return "words were marked without a dictionary";
        if (!checker.Suggest(QStringLiteral("qiuck")).isEmpty())
            return "suggestions without a dictionary";
        return {};
    });
    // rfind with position 0 tests for a prefix; what follows "skip: " becomes the reason.
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
}
