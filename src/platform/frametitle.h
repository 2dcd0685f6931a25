// The model asks for the window caption to be rebuilt whenever its modified state may have
// changed. It knows no window: the application installs the handler that does the work.
#pragma once

#include <functional>

void UpdateFrameTitle();

// Installs the handler UpdateFrameTitle calls (an empty function removes it) and returns
// the one it replaces.
std::function<void()> SetFrameTitleHandler(std::function<void()> handler);

// While one lives, workbooks changed on the thread that made it do not ask for the caption:
// a workbook no window shows (one rebuilt from a recovery journal, say) would otherwise
// flood the window with requests, one per set it changes.
class CFrameTitleMute
{
public:
    CFrameTitleMute();
    ~CFrameTitleMute();
    CFrameTitleMute(const CFrameTitleMute &) = delete;
    CFrameTitleMute &operator=(const CFrameTitleMute &) = delete;

private:
    bool m_bWasMuted;
};
