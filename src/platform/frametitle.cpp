/*
 * Passes caption requests to one process-wide handler, unless the calling thread is muted.
 */
#include "platform/frametitle.h"

#include <utility>

namespace {
std::function<void()> g_frameTitleHandler;
thread_local bool t_bMuted = false;
} // namespace

void UpdateFrameTitle()
{
    if (!t_bMuted && g_frameTitleHandler)
        g_frameTitleHandler();
}

std::function<void()> SetFrameTitleHandler(std::function<void()> handler)
{
    return std::exchange(g_frameTitleHandler, std::move(handler));
}

// The earlier state is kept, so ending an inner mute leaves an outer one in force.
CFrameTitleMute::CFrameTitleMute() : m_bWasMuted(std::exchange(t_bMuted, true)) {}

CFrameTitleMute::~CFrameTitleMute()
{
    t_bMuted = m_bWasMuted;
}
