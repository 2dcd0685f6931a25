// Whether spelling is on and which dictionary it uses, from the user's settings, and the
// checker that the editor's windows share.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CSpellChecker;

// The stored choices: on unless switched off; the language empty when none was chosen.
bool IsSpellingOnInSettings();
QString GetSpellLanguageSetting();
void StoreSpellSettings(bool bOn, const QString &language);

// The dictionary to use: the stored language when it is installed, else the one of the
// system's locale (localeName, "en_GB"), else English: en_US, another English one, then
// the first installed. English is what a Japanese interface gets too, since Japanese
// itself is not checked. Empty when nothing is installed.
QString ChooseSpellLanguage(const QString &stored, const QStringList &installed,
                            const QString &localeName);

// The checker the windows use, or null when spelling is off or no dictionary is installed.
// Read from the settings once and kept until ReloadSpellSettings.
std::shared_ptr<CSpellChecker> GetActiveSpellChecker();
// Reads the settings again (after the Option dialog stored them); GetSpellRevision grows.
void ReloadSpellSettings();
// Grows whenever the active checker changes or a word is ignored or added, so that marks
// computed before can tell they are out of date.
quint64 GetSpellRevision();
