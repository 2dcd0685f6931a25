// What the workbook document asks of the window that shows it: its questions and messages
// (the window shows them as message boxes and file dialogs; tests script the answers) and
// the few things the view does when the workbook it shows is replaced or saved.
#pragma once

#include "recovery/journalfolder.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CChangedInfoArray;

class CDocumentHost
{
public:
    virtual ~CDocumentHost() = default;

    // --- Questions and messages ---
    enum class Answer { Yes, No, Cancel };
    // A question with Yes and No, and Cancel when bCancel.
    virtual Answer Ask(const QString &text, bool bCancel) = 0;
    // A warning before a save: true to save anyway, false to cancel the save.
    virtual bool ConfirmSaveAnyway(const QString &text) { return Ask(text, false) == Answer::Yes; }
    virtual void ShowError(const QString &text) = 0;
    virtual void ShowInformation(const QString &text) = 0;
    // A line in the message pane.
    virtual void ShowStatus(const QString &text) = 0;
    // Someone else wrote the file since this window read or wrote it: overwrite it, save
    // under another name, or leave it. answered gets the answer; with bNow before this
    // returns (the session is ending), otherwise once the user has answered.
    enum class DiskAnswer { Overwrite, SaveAs, Cancel };
    virtual void AskChangedOnDisk(const QString &text, bool bNow,
                                  std::function<void(DiskAnswer)> answered) = 0;
    // The file dialogs: the chosen path, or an empty text on Cancel. filter is in the
    // program's "Name|*.ext|" form.
    virtual QString ChooseOpenFile(const QString &filter) = 0;
    virtual QString ChooseSaveFile(const QString &strInitial, bool bZip) = 0;
    // Recover Workbooks: the journal to restore, or none (the user chose later). discard
    // is called for each journal the user throws away meanwhile.
    virtual std::optional<CJournalInfo>
    ChooseJournal(std::vector<CJournalInfo> offered,
                  std::function<void(const CJournalInfo &)> discard) = 0;

    // --- The view of the workbook ---
    // Puts the edit pane's text into its cell when the pane has the focus (before a save,
    // say, so that the file has what the user sees).
    virtual void CommitPane() = 0;
    // The current cell, as the recent-file list records it.
    virtual int CurrentRow() const = 0;
    virtual int CurrentCol() const = 0;
    // The workbook's content was replaced: the table shows it from the start, its undo
    // steps gone, with that cell current.
    virtual void LoadTable(int nRow, int nCol, bool bReadOnly) = 0;
    // After LoadTable and whatever followed it: the edit pane and the preview show the new
    // content.
    virtual void ContentShown() = 0;
    // The table's undo position that counts as saved: here, or none (every position is
    // modified: a restored workbook is in no file).
    virtual void MarkTableSaved() = 0;
    virtual void ForgetTableSaved() = 0;
    // The cells whose links a zip save moved, as one table step.
    virtual void RecordSaveChanges(const CChangedInfoArray *arrChanged) = 0;
    // Puts text into a cell as one undoable edit, as leaving the edit pane does.
    virtual void EditCell(int nRow, int nCol, const QString &text) = 0;
    // Before the window closes.
    virtual void CloseModelessDialogs() = 0;
    // The column widths and the pane heights, stored for the next start.
    virtual void StoreLayout() = 0;
};
