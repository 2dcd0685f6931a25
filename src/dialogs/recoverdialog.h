// Recover Workbooks: the journals of unsaved work that no running editor holds, offered when
// the editor starts. Restore (the default) picks one, Discard deletes one after asking,
// Later keeps them all for the next start.
#pragma once

#include "recovery/journalfolder.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;

class CRecoverDialog : public QDialog
{
    Q_OBJECT

public:
    // The journals, newest change first (the first one is selected).
    CRecoverDialog(std::vector<CJournalInfo> arrJournal, QWidget *parent = nullptr);

    // After Restore: the journal chosen.
    const CJournalInfo &GetChosen() const { return m_arrJournal[size_t(m_nChosen)]; }
    // The journals still listed (Discard removes them from the list).
    const std::vector<CJournalInfo> &GetJournals() const { return m_arrJournal; }
    QTreeWidget *GetList() const { return m_pList; }
    QPushButton *GetRestoreButton() const { return m_pRestore; }
    QPushButton *GetDiscardButton() const { return m_pDiscard; }
    QPushButton *GetLaterButton() const { return m_pLater; }

    // The question before Discard (true: discard); tests answer it. Unset, a message box
    // asks.
    std::function<bool(const QString &text)> m_fnConfirmDiscard;
    // Deletes a journal; set by the owner, which holds the journals' locks.
    std::function<void(const CJournalInfo &info)> m_fnDiscard;

    // One line of the list: the file name with its folder (or "Untitled").
    static QString DescribeWorkbook(const CJournalInfo &info);

private:
    void OnRestore();
    void OnDiscard();
    void FillList();

    std::vector<CJournalInfo> m_arrJournal;
    int m_nChosen = -1;
    QTreeWidget *m_pList = nullptr;
    QPushButton *m_pRestore = nullptr;
    QPushButton *m_pDiscard = nullptr;
    QPushButton *m_pLater = nullptr;
};
