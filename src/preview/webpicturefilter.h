// Pictures from the web on a workbook's page: the page loads nothing from the web unless the
// user lets its pictures in, and then only pictures (no scripts, frames, styles or fonts).
// Installed on the preview's profile, the filter tells when it refused a picture, so that the
// preview can offer to show them.
#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

// Whether a request is for something of the web at all (not a local file, nor data carried
// in the address itself).
bool IsWebRequest(const QUrl &url);
// Whether a request is a picture from the web (http or https), the one kind of web request
// that the user may let in.
bool IsWebPictureRequest(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type);

class CWebPictureFilter : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit CWebPictureFilter(QObject *parent = nullptr);

    // Lets the pictures from the web in (or keeps them out again).
    void SetWebPictures(bool bAllow) { m_bWebPictures = bAllow; }
    bool WebPicturesAllowed() const { return m_bWebPictures; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

Q_SIGNALS:
    // A picture from the web that the page pageUrl links was refused (emitted on the
    // engine's thread).
    void webPictureRefused(const QUrl &pageUrl);

private:
    // The engine asks from a thread of its own.
    std::atomic<bool> m_bWebPictures{false};
};
