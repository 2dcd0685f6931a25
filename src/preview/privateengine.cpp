/*
 * Gives pages an off-the-record profile and tight settings, and stops a page from refreshing
 * itself. CancelPageRefresh plants a script that leaves a mark in the window when it stops a load;
 * AskWhetherRefreshCancelled reads that mark afterwards. Both use the same script world, or the
 * mark would not be found.
 */
#include "preview/privateengine.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

QWebEngineProfile *NewPrivateProfile(QObject *parent)
{
    // A profile built without a storage name is off the record; parent owns it.
    auto *profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    return profile;
}

void RestrictWorkbookPage(QWebEngineSettings *settings)
{
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Left on, since a local page could not load files such as its pictures without it.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

// Call it before the load it should guard, as the script enters documents created afterwards, and
// once a page, since each call inserts another copy.
void CancelPageRefresh(QWebEnginePage *page)
{
    // Run in a world of our own, which runs while the page's scripts are off; the refresh
    // timer starts only after the load event, so stopping there cancels it.
    QWebEngineScript script;
    script.setName(QStringLiteral("cancelRefresh"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    // Stops only a page that holds a refresh, so others finish loading normally; trimming and
    // lowercasing make " Refresh " match too.
    script.setSourceCode(
        QStringLiteral("window.addEventListener('load', function() {"
                       "  var metas = document.querySelectorAll('meta[http-equiv]');"
                       "  for (var i = 0; i < metas.length; ++i) {"
                       "    if (metas[i].httpEquiv.trim().toLowerCase() === 'refresh') {"
                       "      window.tovarelRefreshCancelled = true;"
                       "      window.stop();"
                       "      return;"
                       "    }"
                       "  }"
                       "}, true);"));
    page->scripts().insert(script);
}

// Ask before the next load, whose new window lacks the mark: undefined === true gives false. done
// is copied, as the answer comes later.
void AskWhetherRefreshCancelled(QWebEnginePage *page, const std::function<void(bool)> &done)
{
    page->runJavaScript(QStringLiteral("window.tovarelRefreshCancelled === true"),
                        QWebEngineScript::ApplicationWorld,
                        [done](const QVariant &result) { done(result.toBool()); });
}
