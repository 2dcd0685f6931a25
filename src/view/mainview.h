// The main window's client: the table above, the edit pane below with a splitter band
// between them, and the HTML preview that replaces both while it is shown. The view keeps
// the edit pane loaded with the table's current cell, writes the edited text back as one
// undo step of the table, sees the keys of its panes first (the two-key sequences), and
// shows the document's workbook. The commands live beside it: the Edit menu in
// CEditCommands, Find and the checks in CFindController, Print in CPrintController, the
// View and Tool menus in CToolCommands, the File menu in CWorkbookDocument.
#pragma once

#include "view/commandtable.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

class CBrowserWnd;
class CCellEdit;
class CCmdUI;
class CCommandManager;
class CEditCommands;
class CFindController;
class CMainViewHost;
class CPrintController;
class CTableCtrl;
class CToolCommands;
class CSpellController;
class CWorkbook;
class CWorkbookDocument;
class QKeyEvent;
class QMenu;

class CMainView : public QWidget
{
    Q_OBJECT

public:
    explicit CMainView(CCommandManager *pCommands, QWidget *parent = nullptr);
    ~CMainView() override;

    // Builds the panes and starts with an untitled workbook. False (after a message box
    // naming the pane) when a pane cannot be created.
    bool Create();

    CWorkbookDocument &Document() const { return *m_pDocument; }
    CFindController &Finder() const { return *m_pFinder; }
    CSpellController &Spelling() const { return *m_pSpelling; }
    CPrintController &Printer() const { return *m_pPrinter; }
    CToolCommands &Tools() const { return *m_pToolCommands; }
    CMainViewHost &Host() const { return *m_pHost; }
    CTableCtrl *GetTable() const { return m_wndTable; }
    CCellEdit *GetEdit() const { return m_wndEdit; }
    CBrowserWnd *GetBrowser() const { return m_wndHtml; }

    void LayoutPanes();
    void FocusEditAtEnd();
    void CommitEdit();
    // Puts text into a cell as one edit (undoable), as leaving the edit pane does.
    void SetCellAsEdit(int nRow, int nCol, const QString &text);
    // The text a commit of the pane would put into its cell; false when the pane edits no
    // cell or holds the cell's own text.
    bool GetPaneEdit(QString &text) const;
    bool IsPreviewShown() const;
    bool EditHasFocus() const;
    bool TableHasFocus() const;
    // Whether Find Next and Replace work on the edit pane (else on the table): the pane
    // that has the focus, or had it last.
    bool SearchTargetIsEdit() const;
    void ShowMessage(const QString &text, bool bBeep);
    // The preview's font: the settings', else the interface's.
    std::pair<QString, int> PreviewFont();
    // Counts the edits, undos, redos and workbooks shown: a different count means the
    // user has done something since.
    unsigned GetChangeCount() const;
    int GetEditHeight() const { return m_nEditHeight; }

    // Files dragged over or dropped anywhere on the window (the frame passes its own on).
    void HandleDragEnter(QDragEnterEvent *event);
    // viewPos: the drop point in the view's coordinates.
    void HandleDrop(QDropEvent *event, const QPoint &viewPos);
    // The Edit menu, shown as the context menu of the table and, without New Line and
    // Delete Line, of the edit pane.
    void SetEditMenu(QMenu *pMenu);

Q_SIGNALS:
    // For the frame's status bar: the position pane and the message pane.
    void positionChanged(int nLine, int nLines, int nColumn);
    // A job started (true) or ended (false).
    void busyChanged(bool bBusy);
    void messageText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CEditCommands;
    friend class CMainViewHost;
    friend class CToolCommands;

    void SetEditMargins();
    void SetEditAccessibleName();
    void OnTableNotify(int nCode);
    // Loads the edit pane with the table's current cell, or empties it and binds it to no
    // cell when there is none.
    void BindEditToCurrentCell();
    void OnShowRowRequest(int nRow);
    void EndSplitDrag();
    bool PaneHasFocus(const QWidget *pane) const;
    void OnFocusChanged(QWidget *old, QWidget *now);
    void SetReadOnlyState(bool bReadOnly);
    void OnBusyChanged(bool bBusy, bool bWritesWorkbook);
    // The keyboard layer (mainview_keys.cpp). Starts or ends (None) a two-key sequence;
    // the message pane says what it waits for.
    void SetKeyPrefix(KeyPrefix prefix);
    bool IsOwnKeyTarget(QObject *watched) const;
    bool OwnsKey(QObject *watched, const QKeyEvent *event) const;
    bool HandleKeyPress(QWidget *target, QKeyEvent *event);
    // The preview (mainview_preview.cpp).
    void ResolvePreviewFont();
    void ShowPreviewPage(const QString &strTitle, const QString &strAnchor,
                         const unsigned *pBookmarkColor = nullptr);
    void OnViewHtml();
    void OnUpdateViewHtml(CCmdUI *pCmdUI);
    void ShowPreview(bool bShow);

    CCommandManager *m_pCommands;
    std::unique_ptr<CMainViewHost> m_pHost;
    CWorkbookDocument *m_pDocument;
    CWorkbook &m_workbook; // the document's
    CEditCommands *m_pEditCommands = nullptr;
    CToolCommands *m_pToolCommands = nullptr;
    CFindController *m_pFinder = nullptr;
    CSpellController *m_pSpelling = nullptr;
    CPrintController *m_pPrinter = nullptr;
    CTableCtrl *m_wndTable = nullptr;
    CBrowserWnd *m_wndHtml = nullptr;
    CCellEdit *m_wndEdit = nullptr;
    QString m_strPreviewUnavailable; // why there is no preview, when there is none
    QString m_strFontName;
    int m_nFontSize = 0;
    int m_nEditHeight = 100;
    bool m_bSkipCommit = false;
    bool m_bEditHadFocus = false;
    KeyPrefix m_keyPrefix = KeyPrefix::None; // Ctrl+T or Ctrl+E waiting for its second key
    bool m_bForwardingChar = false;          // a typed character is on its way to the edit pane
    bool m_bSplitDrag = false;
    int m_nDragStartHeight = 0;
    int m_nDragStartY = 0;
    QPointer<QWidget> m_pLastFocusPane; // the table or the edit pane, while one had the focus last
};
