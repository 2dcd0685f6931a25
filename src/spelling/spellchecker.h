// The spell checker of one language, safe to use from any thread: each distinct word's
// verdict is computed once and kept, the dictionaries behind it are pooled so that threads
// check side by side, and the words the user ignored or added in this process count as
// right in every window.
#pragma once

#include "spelling/spellwords.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class CEnchantDictionary;

class CSpellChecker
{
public:
    explicit CSpellChecker(const QString &language);
    CSpellChecker(const CSpellChecker &) = delete;
    CSpellChecker &operator=(const CSpellChecker &) = delete;
    ~CSpellChecker();

    // The one checker of language in this process (created on first use), shared by every
    // window so that they share its verdicts.
    static std::shared_ptr<CSpellChecker> ForLanguage(const QString &language);

    // Whether a dictionary of the language is installed.
    bool IsAvailable() const { return m_bAvailable; }
    const QString &GetLanguage() const { return m_strLanguage; }
    QChar::Script GetScript() const { return m_script; }

    // Whether word is right: the dictionary's verdict, the personal word list, or ignored or
    // added in this process. A checker without dictionary finds everything right.
    bool IsCorrect(const QString &word);
    // The misspelled words of text (the HTML of a cell), in order.
    std::vector<CSpellWord> FindMisspelled(QStringView text);
    // At most nMax replacements for word, the likeliest first.
    QStringList Suggest(const QString &word, int nMax = 5);

    // Ignores word for the rest of this process, in every window and language.
    static void IgnoreAll(const QString &word);
    // Adds word to the user's personal word list of this language (kept for later
    // processes and other programs) and counts it right from now on.
    void AddToDictionary(const QString &word);
    // Grows by one with every IgnoreAll and AddToDictionary of the process, so that marks
    // computed earlier can tell that they may be out of date.
    static quint64 GetGeneration();

private:
    // Borrows a dictionary that no other thread uses, opening one when all are busy.
    std::unique_ptr<CEnchantDictionary> TakeDictionary();
    void ReturnDictionary(std::unique_ptr<CEnchantDictionary> dictionary);
    bool AskDictionary(const QString &word);

    QString m_strLanguage;
    QChar::Script m_script;
    bool m_bAvailable = false;

    QMutex m_poolMutex;
    std::vector<std::unique_ptr<CEnchantDictionary>> m_arrFreeDictionaries;

    // The dictionary's verdicts, spread over shards so that threads rarely wait for each
    // other's lookups.
    struct CShard
    {
        QMutex m_mutex;
        QHash<QString, bool> m_verdicts;
    };
    static constexpr size_t kShardCount = 16;
    std::array<CShard, kShardCount> m_shards;
};
