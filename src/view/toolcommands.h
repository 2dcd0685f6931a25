// The View and Tool menus' commands on the table: bookmarks, Sort, Option (fonts and colours
// of the panes), and the windows of other running editors. HTML View is bound here to the
// view's own handler. Part of the main view, whose panes it works on.
#pragma once

#include <QObject>

#include <functional>

class CCmdUI;
class CCommandManager;
class CMainView;

class CToolCommands : public QObject
{
    Q_OBJECT

public:
    CToolCommands(CMainView &view, CCommandManager *pCommands);
    void BindCommands();

    // Brings the editor that follows this one in the window order forward (Next Window).
    std::function<void()> m_fnActivateNextWindow;

private:
    void OnUpdatePreviewHidden(CCmdUI *pCmdUI);
    void OnToolSort();
    void OnViewBookmark();
    void OnUpdateViewBookmark(CCmdUI *pCmdUI);
    void GoToBookmark(bool bNext);
    void OnNextBookmark();
    void OnPrevBookmark();
    void OnUpdateGoToBookmark(CCmdUI *pCmdUI);
    void OnToolOption();
    void OnToolNewWindow();
    void OnToolNextWindow();

    CMainView &m_view;
    CCommandManager *m_pCommands;
};
