// The main window's client: the table above, the edit pane below with a splitter band
// between them, and the HTML preview that replaces both while it is shown. The view owns
// the open workbook, keeps the edit pane loaded with the table's current cell, writes the
// edited text back as one undo step of the table, and handles the program's commands.
#pragma once

#include "document/jobrunner.h"
#include "platform/recentfiles.h"
#include "recovery/recoveryjournal.h"
#include "view/commandtable.h"
#include "workbook/workbook.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CBrowserWnd;
class CFindController;
class CPrintController;
class CPrintJob;
class QPrinter;
class QDialog;
class QKeyEvent;
class QMenu;
class QThread;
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
    void SetEditAccessibleName();
    void ResolvePreviewFont();
    void ShowPreviewPage(const QString &strTitle, const QString &strAnchor,
                         const unsigned *pBookmarkColor = nullptr);

    // Workbook commands and closing. Reading and writing a file run as a job on another
    // thread, so these return before the work is done: done runs on this thread afterwards
    // with true to go on, false when the user cancelled or the work failed (and was
    // reported). Without a job to wait for, done runs before they return.
    using Done = std::function<void(bool)>;
    void SaveModified(Done done);
    void SaveWorkbook(bool bUseCurrentPath, Done done = {});
    // On failure done gets the text to show (it is not shown here).
    void OpenWorkbook(const CMRUFileInfo &entry,
                      std::function<void(bool, const QString &)> done);
    void PrepareClose(Done done);
    // The closing steps when the session ends: the running job is finished first, then the
    // same questions, but a save runs to its end before this returns (the session manager
    // waits for the answer). False: the user cancelled, the session should not end.
    bool PrepareSessionEnd();
    // A file dropped on the window or named on the command line.
    void OpenDroppedFile(const QString &path);
    // Files dragged over or dropped anywhere on the window (the frame passes its own on).
    void HandleDragEnter(QDragEnterEvent *event);
    void HandleDrop(QDropEvent *event);

    // The Edit menu, shown as the context menu of the table and, without New Line and
    // Delete Line, of the edit pane.
    void SetEditMenu(QMenu *pMenu);

    // The recent files as the frame last loaded them for its submenu.
    void SetRecentList(const CMRUFileList *pList) { m_pRecent = pList; }

    CWorkbook &GetWorkbook() { return m_workbook; }
    CTableCtrl *GetTable() const { return m_wndTable; }
    CCellEdit *GetEdit() const { return m_wndEdit; }
    CBrowserWnd *GetBrowser() const { return m_wndHtml; }
    bool IsPreviewShown() const;
    // A file is being read or written on another thread: the window only repaints, every
    // command and input is refused.
    CJobRunner &Jobs() const { return *m_pJobs; }
    bool IsBusy() const { return m_pJobs->IsBusy(); }
    void WhenIdle(std::function<void()> fn) { m_pJobs->WhenIdle(std::move(fn)); }
    void WaitForJob() { m_pJobs->WaitForJob(); }
    void FinishJob() { m_pJobs->FinishJob(); }
    // Recover Workbooks, when journals of editors that no longer run hold unsaved changes;
    // next runs afterwards (also when there was nothing to offer). The journals are read by
    // a job, so the view is busy until the question comes.
    void OfferRecovery(std::function<void()> next);
    // Returns once every change handed to the recovery journal is on disk.
    void FlushJournal();
    CRecoveryJournal *GetJournal() const { return m_pJournal.get(); }
    // The question Recover Workbooks asks before Discard; tests answer it.
    std::function<bool(const QString &)> m_fnConfirmDiscardJournal;
    // Counts the edits, undos, redos and workbooks shown: a different count means the
    // user has done something since.
    unsigned GetChangeCount() const;
    int GetEditHeight() const { return m_nEditHeight; }

    // The file dialogs (initial path, filter in the dialog's form); the chosen path or an
    // empty text on Cancel. Empty functions show the system's dialogs; tests put their own.
    using FileChooser = std::function<QString(QWidget *parent, const QString &strInitialPath,
                                              const QString &strFilter)>;
    FileChooser m_fnChooseOpenFile;
    FileChooser m_fnChooseSaveFile;
    // Brings the editor that follows this one in the window order forward (Next Window).
    std::function<void()> m_fnActivateNextWindow;
    // Brings forward another running editor that has the file at path open (and can
    // write it); false when none has.
    std::function<bool(const QString &path)> m_fnActivateHolderOf;
    // Whether this window has the file with that identity open and can write it, as an
    // editor asks before it opens the file itself.
    bool HoldsFile(quint64 nDevice, quint64 nInode) const;
    // Says in the message pane that another editor tried to open this window's file.
    void NoteHeldFileRequested();

    CFindController &Finder() const { return *m_pFinder; }
    CPrintController &Printer() const { return *m_pPrinter; }

    // For the controllers: the pane state their commands depend on.
    bool EditHasFocus() const;
    bool TableHasFocus() const;
    // Whether Find Next and Replace work on the edit pane (else on the table): the pane
    // that has the focus, or had it last.
    bool SearchTargetIsEdit() const;
    void ShowMessage(const QString &text, bool bBeep);
    // The workbook's page as the preview shows it, at nDpi pixels to the inch.
    QString MakePageText(const QString &strTitle, int nDpi,
                         const unsigned *pBookmarkColor = nullptr);

Q_SIGNALS:
    // For the frame's status bar: the position pane and the message pane.
    void positionChanged(int nLine, int nLines, int nColumn);
    // The workbook's path, kind or modified state may have changed (from any thread).
    void titleChanged();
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
    void BindCommands();
    void BindFileCommands();
    void BindEditCommands();
    void BindToolCommands();
    void OnTableNotify(int nCode);
    // Loads the edit pane with the table's current cell, or empties it and binds it to no
    // cell when there is none.
    void BindEditToCurrentCell();
    void OnShowRowRequest(int nRow);
    void EndSplitDrag();
    // Starts or ends (None) a two-key sequence; the message pane says what it waits for.
    void SetKeyPrefix(KeyPrefix prefix);
    bool PaneHasFocus(const QWidget *pane) const;
    void OnFocusChanged(QWidget *old, QWidget *now);
    void SetReadOnlyState(bool bReadOnly);
    void OnBusyChanged(bool bBusy, bool bWritesWorkbook);
    // The save itself, once the questions before it are answered. bCheckDisk: the file is
    // the one this window read or wrote last, and someone else may have written it since.
    void RunSave(bool bGatherOutside, bool bCheckDisk, Done done);
    // Someone else wrote the file since this window read or wrote it: overwrite it, save
    // under another name, or leave it.
    void AskChangedOnDisk(bool bGatherOutside, Done done);
    // The recent-file entry and the layout, as closing stores them.
    void StoreClosingState();
    // After an open, whatever way it was asked for: the recent files and the error.
    // strFront goes to the front of the list (unless empty); strError is shown first.
    void FinishOpen(const QString &oldPath, int oldRow, int oldCol, const QString &strFront,
                    const QString &strError);
    // The current cell as the recent-file list records it.
    int CurrentRow() const;
    int CurrentCol() const;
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
    // Edit commands.
    bool TableDragging() const;
    bool ClipboardHasText();
    void UndoOrRedo(bool bUndo);
    bool CanUndoOrRedo(bool bUndo) const;
    // With edit focus bEdit decides, otherwise bTable; during a table drag nothing changes.
    void EnableByPane(CCmdUI *pCmdUI, bool bEdit, bool bTable) const;
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI *pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI *pCmdUI);
    void OnEditCut();
    void OnUpdateEditCut(CCmdUI *pCmdUI);
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI *pCmdUI);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI *pCmdUI);
    void OnEditClear();
    void OnUpdateEditClear(CCmdUI *pCmdUI);
    void OnEditSelectAll();
    void OnUpdateEditSelectAll(CCmdUI *pCmdUI);
    void OnEditNewLine();
    void OnEditNewLines();
    void OnUpdateTableLineCommand(CCmdUI *pCmdUI);
    void OnEditDeleteLine();
    void OnUpdateEditDeleteLine(CCmdUI *pCmdUI);
    void OnTagCommand(int nID);
    void OnSpecialCharCommand(int nID);
    void OnUpdateInsertCommand(CCmdUI *pCmdUI);
    // The keyboard layer.
    bool IsOwnKeyTarget(QObject *watched) const;
    bool OwnsKey(QObject *watched, const QKeyEvent *event) const;
    bool HandleKeyPress(QWidget *target, QKeyEvent *event);
    // Find, check, sort, bookmark, preview, option and window commands.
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
    // The preview.
    void OnViewHtml();
    void OnUpdateViewHtml(CCmdUI *pCmdUI);
    void ShowPreview(bool bShow);

    CCommandManager *m_pCommands;
    CTableCtrl *m_wndTable = nullptr;
    CBrowserWnd *m_wndHtml = nullptr;
    CCellEdit *m_wndEdit = nullptr;
    CWorkbook m_workbook;
    // The recovery journal (mainview_recovery.cpp): every table step goes to it; it follows
    // the workbook through open, New and save, and goes when the window closes normally.
    std::unique_ptr<CRecoveryJournal> m_pJournal;
    void StartJournal();
    // Text typed into the edit pane goes to the journal too, at most a second after it was
    // typed, though it is not in its cell yet.
    QTimer *m_pPaneJournalTimer = nullptr;
    bool m_bPaneTextJournalled = false;
    void JournalPaneText();
    // Puts text into a cell as one edit (undoable), as leaving the edit pane does.
    void SetCellAsEdit(int nRow, int nCol, const QString &text);
    // The text a commit of the pane would put into its cell; false when the pane edits no
    // cell or holds the cell's own text.
    bool GetPaneEdit(QString &text) const;
    // origin: the file as it was read or written (stat taken on the job's thread, so that
    // the journal copies that file and no other).
    void JournalWorkbookReplaced(const CJournalOrigin &origin);
    void JournalWorkbookSaved(const CJournalOrigin &origin);
    // locks: those of the journals offered, given up once the question is answered.
    void AskWhichJournalToRestore(std::vector<CJournalInfo> offered,
                                  std::map<QString, CJournalLock> &locks,
                                  std::function<void()> next);
    void RestoreJournal(const CJournalInfo &info, CJournalLock lock, std::function<void()> next);
    const CMRUFileList *m_pRecent = nullptr;
    QString m_strPreviewUnavailable; // why there is no preview, when there is none

    QString m_strFontName;
    int m_nFontSize = 0;
    int m_nEditHeight = 100;
    bool m_bSkipCommit = false;
    bool m_bEditHadFocus = false;
    KeyPrefix m_keyPrefix = KeyPrefix::None; // Ctrl+T or Ctrl+E waiting for its second key
    bool m_bSplitDrag = false;
    bool m_bForwardingChar = false;
    CJobRunner *m_pJobs;
    QPointer<QWidget> m_pLastFocusPane; // the table or the edit pane, while one had the focus last
                                        // // a typed character is on its way to the edit pane
    int m_nDragStartHeight = 0;
    int m_nDragStartY = 0;

    CFindController *m_pFinder = nullptr;
    CPrintController *m_pPrinter = nullptr;
    int m_nClipboardHasText = -1; // unknown until asked after the last clipboard change
};
