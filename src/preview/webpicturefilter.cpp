/*
 * Sorts a page's requests: local ones pass, pictures over http or https pass while the switch is
 * on, and other web requests are blocked.
 */
#include "preview/webpicturefilter.h"

#include <QUrl>

// Names only the exempt schemes, so an unlisted one such as ftp counts as web and is blocked.
bool IsWebRequest(const QUrl &url)
{
    if (url.isLocalFile())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme != QLatin1String("data") && scheme != QLatin1String("about") &&
           scheme != QLatin1String("blob");
}

bool IsWebPictureRequest(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type)
{
    const QString scheme = url.scheme().toLower();
    return type == QWebEngineUrlRequestInfo::ResourceTypeImage &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

CWebPictureFilter::CWebPictureFilter(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

void CWebPictureFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    if (!IsWebRequest(url))
        return;
    const bool bPicture = IsWebPictureRequest(url, info.resourceType());
    if (bPicture && m_bWebPictures)
        return;
    info.block(true);
    // A script or style sheet is blocked without a signal, since letting pictures in would not
    // bring it back.
    if (bPicture)
        Q_EMIT webPictureRefused(info.firstPartyUrl());
}
