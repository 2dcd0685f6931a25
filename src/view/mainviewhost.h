// The window's side of the workbook document: its questions as message boxes and file
// dialogs on the main view, and what the panes do when the workbook is replaced or saved.
#pragma once

#include "document/documenthost.h"

#include <functional>

class CMainView;

class CMainViewHost : public CDocumentHost
{
public:
    explicit CMainViewHost(CMainView &view) : m_view(view) {}

    Answer Ask(const QString &text, bool bCancel) override;
    void ShowError(const QString &text) override;
    void ShowInformation(const QString &text) override;
    void ShowStatus(const QString &text) override;
    void AskChangedOnDisk(const QString &text, bool bNow,
                          std::function<void(DiskAnswer)> answered) override;
    QString ChooseOpenFile(const QString &filter) override;
    QString ChooseSaveFile(const QString &strInitial, bool bZip) override;
    std::optional<CJournalInfo>
    ChooseJournal(std::vector<CJournalInfo> offered,
                  std::function<void(const CJournalInfo &)> discard) override;

    void CommitPane() override;
    int CurrentRow() const override;
    int CurrentCol() const override;
    void LoadTable(int nRow, int nCol, bool bReadOnly) override;
    void ContentShown() override;
    void MarkTableSaved() override;
    void ForgetTableSaved() override;
    void RecordSaveChanges(const CChangedInfoArray *arrChanged) override;
    void EditCell(int nRow, int nCol, const QString &text) override;
    void CloseModelessDialogs() override;
    void StoreLayout() override;

    // The file dialogs (parent, initial path, filter in the dialog's form); the chosen path
    // or an empty text on Cancel. Empty functions show the system's dialogs; tests put
    // their own.
    using FileChooser = std::function<QString(QWidget *parent, const QString &strInitialPath,
                                              const QString &strFilter)>;
    FileChooser m_fnChooseOpenFile;
    FileChooser m_fnChooseSaveFile;
    // The question Recover Workbooks asks before Discard; tests answer it.
    std::function<bool(const QString &)> m_fnConfirmDiscardJournal;

private:
    CMainView &m_view;
};
