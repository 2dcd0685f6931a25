// Qt's own texts (the buttons of message boxes, the file and colour dialogs, the web
// engine's) in the language of the editor's user interface.
#pragma once

#include "platform/strings.h"

#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

class CQtTranslations
{
public:
    // Installs the catalogues of Qt that exist for language; English needs none. Qt's
    // catalogues come with Debian's qt6-translations-l10n; a missing one is skipped.
    explicit CQtTranslations(UiLanguage language);
    // Removes them again.
    ~CQtTranslations();
    CQtTranslations(const CQtTranslations &) = delete;
    CQtTranslations &operator=(const CQtTranslations &) = delete;

    // The catalogues installed ("qtbase_ja", ...).
    QStringList Installed() const;

private:
    std::vector<std::unique_ptr<QTranslator>> m_arrTranslator;
    QStringList m_arrName;
};
