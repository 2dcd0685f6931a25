/*
 * Answers spelling questions in two stages: first a dictionary's verdict, cached per word, then,
 * only for words found wrong, the process-wide sets of ignored and added words. Dictionaries are
 * borrowed from a pool for one call and handed back, so no two threads use the same one. The
 * cache, the pool and the session words have separate mutexes, and none is held while a dictionary
 * works. Changes to the session words advance a global counter.
 */
#include "spelling/spellchecker.h"

#include "spelling/enchantdictionary.h"

#include <QMap>
#include <QSet>

#include <atomic>

namespace {

// What the user ignored or added during this process, kept apart from the verdicts of the
// dictionaries: it is asked only about words a dictionary found wrong.
struct CSessionWords
{
    QMutex m_mutex;
    QSet<QString> m_ignored;
    QMap<QString, QSet<QString>> m_added; // by language
};

// Counts the IgnoreAll and AddToDictionary calls of the process.
std::atomic<quint64> g_nGeneration{0};

CSessionWords &SessionWords()
{
    static CSessionWords words;
    return words;
}

// The word as a dictionary would also accept it from a word of the user's: as written,
// and all in lower case when it is capitalised or all upper case.
bool MatchesUserWord(const QSet<QString> &set, const QString &word)
{
    if (set.contains(word))
        return true;
    // The match goes one way: a stored "foo" also covers "Foo" and "FOO", but a stored "Foo" does
    // not cover "foo" or "FOO".
    const QString lower = word.toLower();
    return lower != word && set.contains(lower);
}

} // namespace

CSpellChecker::CSpellChecker(const QString &language)
    : m_strLanguage(language), m_script(ScriptOfLanguage(language))
{
    auto dictionary = std::make_unique<CEnchantDictionary>(language);
    m_bAvailable = dictionary->IsOpen();
    if (m_bAvailable)
        m_arrFreeDictionaries.push_back(std::move(dictionary));
}

CSpellChecker::~CSpellChecker() = default;

std::shared_ptr<CSpellChecker> CSpellChecker::ForLanguage(const QString &language)
{
    // Held while a checker is constructed, so that two threads asking for a new language get the
    // same one. The map keeps its own reference, so verdicts outlive the callers' pointers.
    static QMutex mutex;
    static QMap<QString, std::shared_ptr<CSpellChecker>> checkers;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<CSpellChecker> &checker = checkers[language];
    if (!checker)
        checker = std::make_shared<CSpellChecker>(language);
    return checker;
}

std::unique_ptr<CEnchantDictionary> CSpellChecker::TakeDictionary()
{
    {
        const QMutexLocker lock(&m_poolMutex);
        if (!m_arrFreeDictionaries.empty()) {
            auto dictionary = std::move(m_arrFreeDictionaries.back());
            m_arrFreeDictionaries.pop_back();
            return dictionary;
        }
    }
    // Opened after the pool lock is released, so other threads can borrow and return meanwhile.
    // The newcomer joins the pool on return, which therefore grows to the largest number used at
    // once.
    return std::make_unique<CEnchantDictionary>(m_strLanguage);
}

void CSpellChecker::ReturnDictionary(std::unique_ptr<CEnchantDictionary> dictionary)
{
    const QMutexLocker lock(&m_poolMutex);
    m_arrFreeDictionaries.push_back(std::move(dictionary));
}

bool CSpellChecker::AskDictionary(const QString &word)
{
    CShard &shard = m_shards[qHash(word) % kShardCount];
    {
        const QMutexLocker lock(&shard.m_mutex);
        const auto found = shard.m_verdicts.constFind(word);
        if (found != shard.m_verdicts.cend())
            return *found;
    }
    // The shard is unlocked during the check, so a slow lookup doesn't hold up other words of the
    // shard. Two threads may then both check a new word; the later insert simply replaces the
    // earlier entry.
    std::unique_ptr<CEnchantDictionary> dictionary = TakeDictionary();
    const bool verdict = dictionary->Check(word);
    ReturnDictionary(std::move(dictionary));
    const QMutexLocker lock(&shard.m_mutex);
    shard.m_verdicts.insert(word, verdict);
    return verdict;
}

bool CSpellChecker::IsCorrect(const QString &word)
{
    if (!m_bAvailable || AskDictionary(word))
        return true;
    CSessionWords &session = SessionWords();
    const QMutexLocker lock(&session.m_mutex);
    return MatchesUserWord(session.m_ignored, word) ||
           MatchesUserWord(session.m_added.value(m_strLanguage), word);
}

std::vector<CSpellWord> CSpellChecker::FindMisspelled(QStringView text)
{
    std::vector<CSpellWord> misspelled;
    if (!m_bAvailable)
        return misspelled;
    for (const CSpellWord &word : FindSpellWords(text, m_script)) {
        // The positions found index the original text, since markup and addresses are blanked with
        // spaces one for one and nothing shifts.
        if (!IsCorrect(text.mid(word.m_nStart, word.m_nLength).toString()))
            misspelled.push_back(word);
    }
    return misspelled;
}

QStringList CSpellChecker::Suggest(const QString &word, int nMax)
{
    if (!m_bAvailable)
        return {};
    std::unique_ptr<CEnchantDictionary> dictionary = TakeDictionary();
    QStringList suggestions = dictionary->Suggest(word, nMax);
    ReturnDictionary(std::move(dictionary));
    return suggestions;
}

void CSpellChecker::IgnoreAll(const QString &word)
{
    CSessionWords &session = SessionWords();
    const QMutexLocker lock(&session.m_mutex);
    session.m_ignored.insert(word);
    ++g_nGeneration;
}

void CSpellChecker::AddToDictionary(const QString &word)
{
    if (m_bAvailable) {
        std::unique_ptr<CEnchantDictionary> dictionary = TakeDictionary();
        dictionary->AddToPersonalList(word);
        ReturnDictionary(std::move(dictionary));
    }
    // A verdict of "wrong" cached earlier for this word is not erased; this set is what makes
    // IsCorrect accept it from now on.
    CSessionWords &session = SessionWords();
    const QMutexLocker lock(&session.m_mutex);
    session.m_added[m_strLanguage].insert(word);
    ++g_nGeneration;
}

quint64 CSpellChecker::GetGeneration()
{
    return g_nGeneration.load();
}
