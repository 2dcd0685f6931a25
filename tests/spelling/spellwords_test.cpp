#include "spelling/spellwords.h"

#include "support/qstringprinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList WordsOf(const QString &text, QChar::Script script = QChar::Script_Latin)
{
    QStringList words;
    for (const CSpellWord &word : FindSpellWords(text, script))
        words << text.mid(word.m_nStart, word.m_nLength);
    return words;
}

struct CSplitCase
{
    const char16_t *m_text;
    QStringList m_expected;
};

} // namespace

TEST(SpellWords, SplitsTheTextAReaderSees)
{
    const CSplitCase cases[] = {
        {u"Hello world", {"Hello", "world"}},
        // Tag names and attribute values are not words of the text.
        {u"<b>bold</b> text", {"bold", "text"}},
        {u"<img src=\"pictre.png\" alt=\"smal\">caption", {"caption"}},
        {u"<a href=\"http://exmple.com\" title='Tilte'>link</a>", {"link"}},
        // Entities neither are words nor join the words around them.
        {u"Tom &amp; Jerry &#12354; &#x3042;", {"Tom", "Jerry"}},
        {u"fish&amp;chips", {"fish", "chips"}},
        // A line break is a boundary even without space around it.
        {u"line<br>break<BR/>again", {"line", "break", "again"}},
        // A "<" that starts no tag is text.
        {u"x < y and y > z", {"x", "y", "and", "y", "z"}},
        // Japanese around English: only the English words.
        {u"日本語のテストとEnglish words。カタカナ漢字ひらがな", {"English", "words"}},
        {u"ｆｕｌｌ width", {"width"}},
        // Apostrophes inside a word keep it whole, straight or typographic.
        {u"don't it’s 'quoted'", {"don't", "it’s", "quoted"}},
        // Hyphenated words are checked part by part.
        {u"well-known", {"well", "known"}},
        // Words with digits are never asked about.
        {u"3rd 42 abc123 1,000 A4 x2", {}},
        // Addresses are not words.
        {u"see https://exmple.com/pagge and www.exmple.org or mail me@exmple.com.",
         {"see", "and", "or", "mail"}},
        {u"naïve café Ünïcödé", {"naïve", "café", "Ünïcödé"}},
        // A word in another script than the dictionary's is left alone.
        {u"привет world", {"world"}},
        {u"", {}},
        {u"<p></p>&nbsp;", {}},
    };
    for (const CSplitCase &item : cases) {
        const QString text = QString::fromUtf16(item.m_text);
        EXPECT_EQ(WordsOf(text), item.m_expected) << text.toStdString();
    }
}

TEST(SpellWords, PositionsPointIntoTheOriginalText)
{
    const QString text = QStringLiteral("<i>Teh</i> &amp; cat");
    const std::vector<CSpellWord> words = FindSpellWords(text, QChar::Script_Latin);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], (CSpellWord{3, 3}));
    EXPECT_EQ(words[1], (CSpellWord{17, 3}));
}

TEST(SpellWords, TheScriptFollowsTheDictionarysLanguage)
{
    EXPECT_EQ(ScriptOfLanguage(QStringLiteral("en_US")), QChar::Script_Latin);
    EXPECT_EQ(ScriptOfLanguage(QStringLiteral("ru_RU")), QChar::Script_Cyrillic);
    EXPECT_EQ(WordsOf(QStringLiteral("привет world"), QChar::Script_Cyrillic),
              QStringList{QStringLiteral("привет")});
    // A language of unknown script checks every word but the East Asian ones.
    EXPECT_EQ(WordsOf(QStringLiteral("привет world 日本"), QChar::Script_Unknown),
              (QStringList{QStringLiteral("привет"), QStringLiteral("world")}));
}
