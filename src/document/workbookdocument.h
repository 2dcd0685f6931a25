// The open workbook and its life: the CWorkbook itself, its recovery journal, the runner of
// the long work on it, whether it is read-only, and the File commands (New, Open, the recent
// files, Save, Save As, Read Only), opening a dropped file, the closing steps, the session's
// end and Recover Workbooks. It asks its questions through a CDocumentHost (the window), so
// that the whole life cycle runs, and is tested, without widgets.
#pragma once

#include "document/jobrunner.h"
#include "platform/recentfiles.h"
#include "recovery/recoveryjournal.h"
#include "workbook/exchange.h"
#include "workbook/workbook.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CCmdUI;
class CCommandManager;
class CDocumentHost;

class CWorkbookDocument : public QObject
{
    Q_OBJECT

public:
    CWorkbookDocument(CDocumentHost &host, CCommandManager *pCommands, QObject *parent = nullptr);
    ~CWorkbookDocument() override;

    // Binds the File commands and Read Only.
    void BindCommands();
    // Starts with an untitled workbook of the settings' size, and its journal.
    void StartUntitled();

    CWorkbook &GetWorkbook() { return m_workbook; }
    const CWorkbook &GetWorkbook() const { return m_workbook; }
    CJobRunner &Jobs() { return m_jobs; }
    const CJobRunner &Jobs() const { return m_jobs; }
    CRecoveryJournal *GetJournal() const { return m_pJournal.get(); }

    // Read-only: nothing may change the workbook (it prints, saves its earlier changes and
    // closes). Set when a read-only file is opened and by the Read Only command.
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly);

    // Pictures from the web in the preview and print: shown for this workbook since the
    // user said so (until another workbook replaces it), or for every workbook ("Always"
    // in the settings).
    bool WebPicturesAllowed() const;
    void AllowWebPicturesForThisWorkbook() { m_bWebPictures = true; }

    // Reading and writing a file run as a job on another thread, so these return before the
    // work is done: done runs on this thread afterwards with true to go on, false when the
    // user cancelled or the work failed (and was reported). Without a job to wait for, done
    // runs before they return.
    using Done = std::function<void(bool)>;
    // The save question (5200) when the workbook is modified: Yes saves, No goes on.
    void SaveModified(Done done);
    // bUseCurrentPath false, or an untitled workbook: Save As, with its file dialog.
    void SaveWorkbook(bool bUseCurrentPath, Done done = {});
    // On failure done gets the text to show (it is not shown here).
    void OpenWorkbook(const CMRUFileInfo &entry, std::function<void(bool, const QString &)> done);
    // A file dropped on the window or named on the command line.
    void OpenDroppedFile(const QString &path);
    // File > Import (document_exchange.cpp): the save question first, then choose (the
    // window's file and option dialogs; nothing when the user cancels). The file is read by
    // a job into a workbook of its own, which then replaces the open one as a new untitled
    // workbook, modified. A file that cannot be read is reported with its line, and the
    // open workbook stays as it was.
    void ImportWorkbook(std::function<std::optional<CImportRequest>()> choose, Done done = {});
    // File > Export: writes the workbook as request says, as a job; the message pane says
    // how many sets and pictures were written.
    void ExportWorkbook(const CExportRequest &request, Done done = {});
    // The closing steps: the save question, the recent entry and the layout, the journal.
    void PrepareClose(Done done);
    // The closing steps when the session ends: the running job is finished first, then the
    // same questions, but a save runs to its end before this returns (the session manager
    // waits for the answer). False: the user cancelled, the session should not end.
    bool PrepareSessionEnd();

    // Recover Workbooks, when journals of editors that no longer run hold unsaved changes;
    // next runs afterwards (also when there was nothing to offer). The journals are read by
    // a job, so the window is busy until the question comes.
    void OfferRecovery(std::function<void()> next);
    // Returns once every change handed to the recovery journal is on disk.
    void FlushJournal();

    // The recent files as the frame last loaded them for its submenu.
    void SetRecentList(const CMRUFileList *pList) { m_pRecent = pList; }
    // Brings forward another running editor that has the file at path open (and can
    // write it); false when none has.
    std::function<bool(const QString &path)> m_fnActivateHolderOf;
    // Whether this window has the file with that identity open and can write it, as an
    // editor asks before it opens the file itself.
    bool HoldsFile(quint64 nDevice, quint64 nInode) const;
    // Says in the message pane that another editor tried to open this window's file.
    void NoteHeldFileRequested();

Q_SIGNALS:
    // The path, the kind or the modified state may have changed (from any thread).
    void titleChanged();
    void readOnlyChanged(bool bReadOnly);
    // The journal starts a new log (the workbook was replaced or saved): what it knew of
    // the edit pane's text is gone with the old one.
    void journalRestarted();

private:
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnUpdateFileSave(CCmdUI *pCmdUI);
    void OnRecentFile(int nID);
    void OnClearRecentFiles();
    void OnReadOnly();
    void OnUpdateReadOnly(CCmdUI *pCmdUI);

    // The save itself, once the questions before it are answered. bCheckDisk: the file is
    // the one this window read or wrote last, and someone else may have written it since.
    void RunSave(bool bGatherOutside, bool bCheckDisk, Done done);
    void AskChangedOnDisk(bool bGatherOutside, Done done);
    // After an open, whatever way it was asked for: the recent files and the error.
    // strFront goes to the front of the list (unless empty); strError is shown first.
    void FinishOpen(const QString &oldPath, int oldRow, int oldCol, const QString &strFront,
                    const QString &strError);
    // Notes the workbook's file (if it has one) in the recent files, at the current cell.
    void NoteCurrentFile();
    // The recent-file entry and the layout, as closing stores them.
    void StoreClosingState();
    // The table, the edit pane and the preview after the workbook was replaced.
    void ShowNewContent(int nRow, int nCol, bool bReadOnly);

    // The recovery journal (document_recovery.cpp): it follows the workbook through open,
    // New and save, and goes when the window closes normally.
    void StartJournal();
    void JournalWorkbookReplaced(const CJournalOrigin &origin);
    void JournalWorkbookSaved(const CJournalOrigin &origin);
    void AskWhichJournalToRestore(std::vector<CJournalInfo> offered,
                                  std::map<QString, CJournalLock> &locks,
                                  std::function<void()> next);
    void RestoreJournal(const CJournalInfo &info, CJournalLock lock, std::function<void()> next);

    CDocumentHost &m_host;
    CCommandManager *m_pCommands;
    CWorkbook m_workbook;
    CJobRunner m_jobs;
    std::unique_ptr<CRecoveryJournal> m_pJournal;
    const CMRUFileList *m_pRecent = nullptr;
    bool m_bReadOnly = false;
    bool m_bWebPictures = false; // the user let this workbook's web pictures in
};
