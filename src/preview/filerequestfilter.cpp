/*
 * Decides whether a request of the web engine goes on: the exception for web pictures is tried
 * first, then Allows under the current scope. SetScope and interceptRequest share m_scope, so both
 * hold m_mutex.
 */
#include "preview/filerequestfilter.h"

#include "preview/webpicturefilter.h"

#include <QMutexLocker>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>

CFileRequestFilter::CFileRequestFilter(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

void CFileRequestFilter::SetScope(const CFileScope &scope)
{
    const QMutexLocker lock(&m_mutex);
    m_scope = scope;
}

bool CFileRequestFilter::Allows(const CFileScope &scope, const QUrl &url)
{
    if (url.isLocalFile())
        return scope.Holds(url.toLocalFile());
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("data") || scheme == QLatin1String("about");
}

void CFileRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Read without the lock, as the flag is atomic; returning without block() lets the request go
    // on.
    if (m_bWebPictures && IsWebPictureRequest(info.requestUrl(), info.resourceType()))
        return;
    const QMutexLocker lock(&m_mutex);
    if (!Allows(m_scope, info.requestUrl()))
        info.block(true);
}
