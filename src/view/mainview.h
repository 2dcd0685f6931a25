// The main window's client: the table above, the edit pane below with a splitter band
// between them, and the HTML preview that replaces both while it is shown. The view owns
// the open workbook, keeps the edit pane loaded with the table's current cell, writes the
// edited text back as one undo step of the table, and handles the program's commands.
#pragma once

#include "platform/recentfiles.h"
#include "workbook/workbook.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CBrowserWnd;
class CCellEdit;
class CCmdUI;
class CCommandManager;
class CTableCtrl;

class CMainView : public QWidget
{
    Q_OBJECT

public:
    explicit CMainView(CCommandManager *pCommands, QWidget *parent = nullptr);
    ~CMainView() override;

    // Builds the panes and starts with an untitled workbook. False (after a message box
    // naming the pane) when a pane cannot be created.
    bool Create();

    void LayoutPanes();
    void SetEditMargins();
    void FocusEditAtEnd();
    void CommitEdit();
    void ResolvePreviewFont();
    void ShowPreviewPage(const QString &strTitle, const QString &strAnchor,
                         const unsigned *pBookmarkColor = nullptr);

    // Workbook commands and closing.
    bool SaveModified();
    bool SaveWorkbook(bool bUseCurrentPath);
    bool OpenWorkbook(const CMRUFileInfo &entry, QString &strError);
    bool PrepareClose();
    // A file dropped on the window or named on the command line.
    void OpenDroppedFile(const QString &path);

    // The recent files as the frame last loaded them for its submenu.
    void SetRecentList(const CMRUFileList *pList) { m_pRecent = pList; }

    CWorkbook &GetWorkbook() { return m_workbook; }
    CTableCtrl *GetTable() const { return m_wndTable; }
    CCellEdit *GetEdit() const { return m_wndEdit; }
    CBrowserWnd *GetBrowser() const { return m_wndHtml; }
    bool IsPreviewShown() const;
    int GetEditHeight() const { return m_nEditHeight; }

    // The file dialogs (initial path, filter in the dialog's form); the chosen path or an
    // empty text on Cancel. Empty functions show the system's dialogs; tests put their own.
    using FileChooser = std::function<QString(QWidget *parent, const QString &strInitialPath,
                                              const QString &strFilter)>;
    FileChooser m_fnChooseOpenFile;
    FileChooser m_fnChooseSaveFile;

Q_SIGNALS:
    // For the frame's status bar: the position pane and the message pane.
    void positionChanged(int nLine, int nLines, int nColumn);
    void messageText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BindCommands();
    void BindFileCommands();
    void DestroyModelessDialogs();
    void OnTableNotify(int nCode);
    void OnShowRowRequest(int nRow);
    void EndSplitDrag();
    bool EditHasFocus() const;
    void SetReadOnlyState(bool bReadOnly);
    void ShowMessage(const QString &text, bool bBeep);
    // The current cell as the recent-file list records it.
    int CurrentRow() const;
    int CurrentCol() const;
    // After a failed load: the table shows exactly the workbook's rows, and the file that
    // failed is not saved over unless chosen again.
    void RecoverFromFailedLoad(const QString &strOldPath, bool bOldZip, bool bOldModified);
    QString AskSaveFileName(const QString &strInitial, bool bZip);

    // File commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnUpdateFileSave(CCmdUI *pCmdUI);
    void OnRecentFile(int nID);
    void OnClearRecentFiles();
    void OnReadOnly();
    void OnUpdateReadOnly(CCmdUI *pCmdUI);
    // The preview.
    void OnViewHtml();
    void OnUpdateViewHtml(CCmdUI *pCmdUI);
    void ShowPreview(bool bShow);

    CCommandManager *m_pCommands;
    CTableCtrl *m_wndTable = nullptr;
    CBrowserWnd *m_wndHtml = nullptr;
    CCellEdit *m_wndEdit = nullptr;
    CWorkbook m_workbook;
    const CMRUFileList *m_pRecent = nullptr;

    QString m_strFontName;
    int m_nFontSize = 0;
    int m_nEditHeight = 100;
    bool m_bSkipCommit = false;
    bool m_bEditHadFocus = false;
    bool m_bTagPrefix = false;
    bool m_bEntityPrefix = false;
    bool m_bSplitDrag = false;
    int m_nDragStartHeight = 0;
    int m_nDragStartY = 0;

    QString m_strFindText;
    int m_nFindColumns = -1;
    bool m_bIgnoreCase = false;
    bool m_bWholeWord = false;

    // The modeless dialogs, created on first use and destroyed when the window closes.
    QPointer<QWidget> m_pFindDlg, m_pReplaceDlg, m_pCheckBlankDlg, m_pCheckDupDlg;
};
