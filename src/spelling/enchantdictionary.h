// One dictionary of the desktop's spelling layer (Enchant), with the user's personal word
// list of its language. An object is used by one thread at a time: the spell checkers
// behind it keep state of their own while they work.
#pragma once

#include <QString>
#include <QStringList>

struct str_enchant_broker;
struct str_enchant_dict;

class CEnchantDictionary
{
public:
    // Opens the dictionary of language ("en_US"); IsOpen() tells whether one is installed.
    explicit CEnchantDictionary(const QString &language);
    CEnchantDictionary(const CEnchantDictionary &) = delete;
    CEnchantDictionary &operator=(const CEnchantDictionary &) = delete;
    ~CEnchantDictionary();

    bool IsOpen() const { return m_pDict != nullptr; }
    // Whether word is spelled right, the personal word list included. False when closed.
    bool Check(const QString &word);
    // At most nMax replacements for word, the likeliest first.
    QStringList Suggest(const QString &word, int nMax);
    // Adds word to the user's personal word list of this language, a file that other
    // programs using Enchant read too.
    void AddToPersonalList(const QString &word);

    // The languages of the installed dictionaries, sorted, each once.
    static QStringList InstalledLanguages();

private:
    str_enchant_broker *m_pBroker = nullptr;
    str_enchant_dict *m_pDict = nullptr;
};
