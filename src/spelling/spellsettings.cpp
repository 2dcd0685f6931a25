/*
 * Turns the stored spelling settings into the one checker in use. The first request reads the
 * settings, picks an installed language and keeps the resulting checker, or null, under a mutex;
 * later requests return that result. A reload only marks it stale, so the next request does the
 * reading. Whoever stores new settings must therefore reload afterwards for them to take effect.
 */
#include "spelling/spellsettings.h"

#include "platform/settings.h"
#include "platform/settingskey.h"
#include "spelling/enchantdictionary.h"
#include "spelling/spellchecker.h"

#include <QLocale>
#include <QMutex>

#include <atomic>

namespace {

const QString kSpellCheck = QStringLiteral("SpellCheck");
const QString kSpellLanguage = QStringLiteral("SpellLanguage");

struct CActiveChecker
{
    QMutex m_mutex;
    bool m_bLoaded = false;
    std::shared_ptr<CSpellChecker> m_checker;
};

// How often the settings were read again.
std::atomic<quint64> g_nReloads{0};

CActiveChecker &ActiveChecker()
{
    static CActiveChecker active;
    return active;
}

} // namespace

bool IsSpellingOnInSettings()
{
    return GetSettingInt(SettingsKey::Settings, kSpellCheck) != 0;
}

QString GetSpellLanguageSetting()
{
    CSettingsKey key;
    if (!key.Open(SettingsKey::Settings))
        return {};
    return key.GetString(kSpellLanguage);
}

void StoreSpellSettings(bool bOn, const QString &language)
{
    CSettingsKey key;
    if (!key.Open(SettingsKey::Settings))
        return;
    key.SetInt(kSpellCheck, bOn ? 1 : 0);
    key.SetString(kSpellLanguage, language.isEmpty() ? QString() : language);
}

QString ChooseSpellLanguage(const QString &stored, const QStringList &installed,
                            const QString &localeName)
{
    if (installed.isEmpty())
        return {};
    if (!stored.isEmpty() && installed.contains(stored))
        return stored;
    if (installed.contains(localeName))
        return localeName;
    if (installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    for (const QString &language : installed) {
        // With en_AU and en_GB installed, nothing stored and the locale fr_FR, this gives en_AU,
        // the first in the list's order.
        if (language.startsWith(QStringLiteral("en_")))
            return language;
    }
    return installed.first();
}

std::shared_ptr<CSpellChecker> GetActiveSpellChecker()
{
    CActiveChecker &active = ActiveChecker();
    const QMutexLocker lock(&active.m_mutex);
    if (!active.m_bLoaded) {
        // Set before the outcome is known, so a null result is kept too: a dictionary installed
        // later goes unnoticed until the next reload. The mutex stays held throughout, so
        // concurrent first callers wait instead of loading twice.
        active.m_bLoaded = true;
        active.m_checker.reset();
        if (IsSpellingOnInSettings()) {
            const QString language = ChooseSpellLanguage(GetSpellLanguageSetting(),
                                                         CEnchantDictionary::InstalledLanguages(),
                                                         QLocale::system().name());
            if (!language.isEmpty()) {
                auto checker = CSpellChecker::ForLanguage(language);
                if (checker->IsAvailable())
                    active.m_checker = checker;
            }
        }
    }
    return active.m_checker;
}

void ReloadSpellSettings()
{
    CActiveChecker &active = ActiveChecker();
    const QMutexLocker lock(&active.m_mutex);
    // The old checker stays in place until the next request replaces it; callers that already hold
    // it can go on using it.
    active.m_bLoaded = false;
    ++g_nReloads;
}

quint64 GetSpellRevision()
{
    // Neither counter ever goes down, so a change in either raises the sum: 2 reloads and 3 word
    // changes give 5.
    return g_nReloads.load() + CSpellChecker::GetGeneration();
}
