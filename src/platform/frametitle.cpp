#include "platform/frametitle.h"

#include <utility>

namespace {
std::function<void()> g_frameTitleHandler;
}

void UpdateFrameTitle()
{
    if (g_frameTitleHandler)
        g_frameTitleHandler();
}

std::function<void()> SetFrameTitleHandler(std::function<void()> handler)
{
    return std::exchange(g_frameTitleHandler, std::move(handler));
}
