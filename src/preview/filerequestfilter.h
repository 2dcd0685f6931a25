// Keeps a page of the web engine to the local files it is allowed: installed on the page's
// profile, it refuses every file the scope does not hold, and everything that is neither a
// file nor data carried in the address itself. A workbook's cell cannot then pull any file of
// the user's (a picture shrunk out of sight, a stylesheet) into what the engine makes.
#pragma once

#include "workbook/filescope.h"

#include <QMutex>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

class CFileRequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    explicit CFileRequestFilter(QObject *parent = nullptr);

    void SetScope(const CFileScope &scope);
    // Lets pictures from the web in besides, when the user allowed them for the preview;
    // nothing else from the web ever passes.
    void SetWebPictures(bool bAllow) { m_bWebPictures = bAllow; }
    // Whether a request for url may go on under scope.
    static bool Allows(const CFileScope &scope, const QUrl &url);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    // The engine may ask from a thread of its own.
    mutable QMutex m_mutex;
    CFileScope m_scope;
    std::atomic<bool> m_bWebPictures{false};
};
