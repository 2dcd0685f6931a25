/*
 * Wraps one Enchant broker and the single dictionary requested from it. The constructor acquires
 * both and the destructor releases them; either handle may stay null, and the word methods then
 * return at once with false, an empty list or no effect. Words go to Enchant as UTF-8 with an
 * explicit byte length. Listing the languages uses a temporary broker, so it needs no object.
 */
#include "spelling/enchantdictionary.h"

#include <enchant.h>

#include <algorithm>

CEnchantDictionary::CEnchantDictionary(const QString &language)
{
    m_pBroker = enchant_broker_init();
    if (!m_pBroker || language.isEmpty())
        return;
    const QByteArray tag = language.toUtf8();
    // The Hunspell dictionaries first, the ones word processors and browsers use (and the
    // package hunspell-en-us that the editor recommends); Aspell's only for a language that
    // has no other.
    enchant_broker_set_ordering(m_pBroker, tag.constData(), "hunspell,nuspell,aspell");
    m_pDict = enchant_broker_request_dict(m_pBroker, tag.constData());
}

CEnchantDictionary::~CEnchantDictionary()
{
    // The dictionary belongs to the broker, so it is released while the broker still exists.
    if (m_pDict)
        enchant_broker_free_dict(m_pBroker, m_pDict);
    if (m_pBroker)
        enchant_broker_free(m_pBroker);
}

bool CEnchantDictionary::Check(const QString &word)
{
    if (!m_pDict)
        return false;
    const QByteArray utf8 = word.toUtf8();
    // Enchant returns 0 for a word it accepts; a positive result (not found) and a negative one
    // (error) both become false.
    return enchant_dict_check(m_pDict, utf8.constData(), utf8.size()) == 0;
}

QStringList CEnchantDictionary::Suggest(const QString &word, int nMax)
{
    QStringList result;
    if (!m_pDict)
        return result;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char **list = enchant_dict_suggest(m_pDict, utf8.constData(), utf8.size(), &count);
    // Skipped entries don't count towards nMax: with nMax 2, the list a, a, b gives a and b.
    for (size_t i = 0; i < count && result.size() < nMax; ++i) {
        const QString suggestion = QString::fromUtf8(list[i]);
        if (!suggestion.isEmpty() && !result.contains(suggestion))
            result << suggestion;
    }
    if (list)
        enchant_dict_free_string_list(m_pDict, list);
    return result;
}

void CEnchantDictionary::AddToPersonalList(const QString &word)
{
    if (!m_pDict)
        return;
    const QByteArray utf8 = word.toUtf8();
    enchant_dict_add(m_pDict, utf8.constData(), utf8.size());
}

QStringList CEnchantDictionary::InstalledLanguages()
{
    QStringList languages;
    EnchantBroker *broker = enchant_broker_init();
    if (!broker)
        return languages;
    enchant_broker_list_dicts(
        broker,
        [](const char *tag, const char *, const char *, const char *, void *data) {
            static_cast<QStringList *>(data)->append(QString::fromUtf8(tag));
        },
        &languages);
    enchant_broker_free(broker);
    std::sort(languages.begin(), languages.end());
    languages.removeDuplicates();
    return languages;
}
