// The editor's top-level window: the menu, the toolbar, the status bar with its message and
// position panes, and the main view as its client. It restores and stores its placement,
// keeps the Recent Files submenu current, builds the window title, and asks the view before
// it closes.
#pragma once

#include "app/messagepane.h"
#include "platform/recentfiles.h"

#include <QMainWindow>

class CCmdUI;
class CCommandManager;
class CMainView;
class CToolBar32;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // Places the window as stored and builds view, menu, toolbar and status bar. False
    // (after a message box) when a part cannot be created.
    bool Create();

    CMainView *GetView() const { return m_wndView; }
    CCommandManager *GetCommands() const { return m_pCommands; }
    CToolBar32 *GetToolBar() const { return m_wndToolBar; }
    QLabel *GetPositionPane() const { return m_pPositionPane; }
    CMessagePane *GetMessagePane() const { return m_pMessagePane; }
    QMenu *GetRecentFilesMenu() const { return m_pRecentMenu; }
    const CMRUFileList &GetRecentList() const { return m_arrRecent; }

    void ShowPosition(int nLine, int nLines, int nColumn);
    void SetMessageText(const QString &text);
    void UpdateTitle();
    // Fills the Recent Files submenu from the stored list (as when it opens).
    void RefreshRecentFilesMenu();

    // The closing steps when the session ends (the session manager asks): a file being read
    // or written is finished, the questions are answered and a save done before this
    // returns. False: the session should not end. When the end is then cancelled by another
    // program the window stays, and its next close runs the closing steps again, asking
    // again when anything changed meanwhile.
    bool PrepareSessionEnd();

Q_SIGNALS:
    // The window came to the foreground.
    void activated();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void RestorePlacement();
    void StorePlacement();
    void BuildMenu();
    void OnViewToolBar();
    void OnUpdateViewToolBar(CCmdUI *pCmdUI);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI *pCmdUI);

    CCommandManager *m_pCommands;
    CToolBar32 *m_wndToolBar = nullptr;
    CMainView *m_wndView = nullptr;
    CMessagePane *m_pMessagePane = nullptr;
    QLabel *m_pPositionPane = nullptr;
    QMenu *m_pRecentMenu = nullptr;
    CMRUFileList m_arrRecent;
    bool m_bClosed = false;
    bool m_bClosing = false;            // the closing steps wait for an answer or a save
    bool m_bCloseAfterJob = false;      // a close waits for the running job to end
    bool m_bInCloseEvent = false;       // the closing steps run inside closeEvent
    bool m_bSessionAnswered = false;    // the session's end was agreed to ...
    unsigned m_nSessionChangeCount = 0; // ... with the view's change count at that moment
};
