#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

CQtTranslations::CQtTranslations(UiLanguage language)
{
    if (language != UiLanguage::Japanese)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the widgets' and dialogs' texts; the web engine's are a catalogue of
    // their own, which not every Qt installation has.
    for (const char *name : {"qtbase_ja", "qtwebengine_ja"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QString::fromLatin1(name), folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        m_arrTranslator.push_back(std::move(translator));
        m_arrName << QString::fromLatin1(name);
    }
}

CQtTranslations::~CQtTranslations()
{
    for (const auto &translator : m_arrTranslator)
        QCoreApplication::removeTranslator(translator.get());
}

QStringList CQtTranslations::Installed() const
{
    return m_arrName;
}
