// The model asks for the window caption to be rebuilt whenever its modified state may have
// changed. It knows no window: the application installs the handler that does the work.
#pragma once

#include <functional>

void UpdateFrameTitle();

// Installs the handler UpdateFrameTitle calls (an empty function removes it) and returns
// the one it replaces.
std::function<void()> SetFrameTitleHandler(std::function<void()> handler);
