#include "app/windowactivation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xdg-activation-v1-client-protocol.h>

#include <cstring>

namespace {

const char kTokenVariable[] = "XDG_ACTIVATION_TOKEN";

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// What a token request collects from the compositor, on an event queue of its own so that
// Qt's own events are neither read nor held up meanwhile.
struct CTokenRequest
{
    xdg_activation_v1 *m_pActivation = nullptr;
    QByteArray m_token;
    bool m_bDone = false;
};

void OnGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
              uint32_t /*version*/)
{
    auto *pRequest = static_cast<CTokenRequest *>(data);
    if (!pRequest->m_pActivation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        pRequest->m_pActivation = static_cast<xdg_activation_v1 *>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

void OnGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnTokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    auto *pRequest = static_cast<CTokenRequest *>(data);
    pRequest->m_token = QByteArray(token);
    pRequest->m_bDone = true;
}

const xdg_activation_token_v1_listener kTokenListener = {OnTokenDone};

// Asks the compositor for a token for the last input the user gave window.
QByteArray TokenFromCompositor(QWidget *pWindow)
{
    QPlatformNativeInterface *pNative = QGuiApplication::platformNativeInterface();
    if (!pNative)
        return {};
    auto *pDisplay = static_cast<wl_display *>(pNative->nativeResourceForIntegration("wl_display"));
    if (!pDisplay)
        return {};
    auto *pSeat = static_cast<wl_seat *>(pNative->nativeResourceForIntegration("wl_seat"));
    // The serial of the last input event (a key press of the command); 0 when there was none.
    const auto nSerial = uint32_t(quintptr(pNative->nativeResourceForIntegration("serial")));
    QWindow *pHandle = pWindow ? pWindow->windowHandle() : nullptr;
    auto *pSurface = pHandle ? static_cast<wl_surface *>(pNative->nativeResourceForWindow("surface", pHandle))
                             : nullptr;

    wl_event_queue *pQueue = wl_display_create_queue(pDisplay);
    auto *pWrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(pDisplay));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(pWrapped), pQueue);
    wl_registry *pRegistry = wl_display_get_registry(pWrapped);
    CTokenRequest request;
    wl_registry_add_listener(pRegistry, &kRegistryListener, &request);
    wl_display_roundtrip_queue(pDisplay, pQueue);
    if (request.m_pActivation) {
        xdg_activation_token_v1 *pToken = xdg_activation_v1_get_activation_token(request.m_pActivation);
        xdg_activation_token_v1_add_listener(pToken, &kTokenListener, &request);
        if (pSeat && nSerial != 0)
            xdg_activation_token_v1_set_serial(pToken, nSerial, pSeat);
        if (pSurface)
            xdg_activation_token_v1_set_surface(pToken, pSurface);
        const QString appId = QGuiApplication::desktopFileName();
        if (!appId.isEmpty())
            xdg_activation_token_v1_set_app_id(pToken, appId.toUtf8().constData());
        xdg_activation_token_v1_commit(pToken);
        // The compositor answers a commit at once; a few round trips bound the wait.
        for (int i = 0; i < 3 && !request.m_bDone; ++i) {
            if (wl_display_roundtrip_queue(pDisplay, pQueue) < 0)
                break;
        }
        xdg_activation_token_v1_destroy(pToken);
        xdg_activation_v1_destroy(request.m_pActivation);
    }
    wl_registry_destroy(pRegistry);
    wl_proxy_wrapper_destroy(pWrapped);
    wl_display_flush(pDisplay);
    wl_event_queue_destroy(pQueue);
    // The round trips above brought in the compositor's answers to Qt's own requests sent
    // before them, such as the token with which Qt activates this window again when a menu
    // closes. Qt acts on them now, before the other editor is asked to come forward: done
    // later, this window would take the focus back from it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    wl_display_flush(pDisplay);
    return request.m_token;
}

// Runs its function once, queued, at the window's first expose or after a while at the latest.
class CFirstExposeWatch : public QObject
{
public:
    CFirstExposeWatch(QWindow *pWindow, std::function<void()> fn)
        : QObject(pWindow), m_fn(std::move(fn))
    {
        pWindow->installEventFilter(this);
        // A compositor that never shows the window must not keep the editor from its work.
        QTimer::singleShot(kLongestWaitMs, this, [this] { Fire(); });
    }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Expose && static_cast<QWindow *>(pWatched)->isExposed()) {
            // Queued: the window paints its first frame in this event before fn runs.
            QMetaObject::invokeMethod(this, [this] { Fire(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr int kLongestWaitMs = 3000;
    void Fire()
    {
        if (!m_fn)
            return;
        const std::function<void()> fn = std::move(m_fn);
        m_fn = nullptr;
        deleteLater();
        fn();
    }
    std::function<void()> m_fn;
};

} // namespace

void WhenWindowShown(QWidget *pWindow, std::function<void()> fn)
{
    QWindow *pHandle = pWindow->windowHandle();
    if (!OnWayland() || !pHandle || pHandle->isExposed()) {
        QMetaObject::invokeMethod(pWindow, std::move(fn), Qt::QueuedConnection);
        return;
    }
    new CFirstExposeWatch(pHandle, std::move(fn));
}

QByteArray RequestActivationToken(QWidget *pWindow)
{
    if (!OnWayland())
        return {};
    // Handed on once: a token is good for one activation.
    if (qEnvironmentVariableIsSet(kTokenVariable)) {
        const QByteArray launcherToken = qgetenv(kTokenVariable);
        qunsetenv(kTokenVariable);
        if (!launcherToken.isEmpty())
            return launcherToken;
    }
    return TokenFromCompositor(pWindow);
}

void BringWindowForward(QWidget *pWindow, const QByteArray &token)
{
    if (pWindow->isMinimized())
        pWindow->showNormal();
    pWindow->raise();
    // Qt's Wayland platform activates a window with the token in this variable, and removes it.
    const bool bToken = OnWayland() && !token.isEmpty();
    if (bToken)
        qputenv(kTokenVariable, token);
    pWindow->activateWindow();
    if (bToken)
        qunsetenv(kTokenVariable);
}
