// The modeless Check Spelling dialog: walks the misspelled words of the chosen columns in
// table order, showing each in its sentence with its row and column and the suggestions,
// and offers Change, Change All, Ignore, Ignore All and Add to Dictionary. It says when it
// has reached the end of the workbook.
#pragma once

#include "dialogs/spelltarget.h"
#include "workbook/qset.h" // kColumnCount

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CSpellCheckDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CSpellCheckDialog(CSpellTarget *pTarget, QWidget *parent = nullptr);

    // Looks for the first misspelled word from the current cell on.
    void Start();
    // Enter changes the word (Ignore in a read-only workbook); the dialog stays open.
    void accept() override;
    // Close, Esc and the close box hide the dialog and remember its columns.
    void reject() override;

    void OnIgnore();
    void OnIgnoreAll();
    void OnAdd();
    void OnChange();
    void OnChangeAll();

    bool IsAtEnd() const { return m_bAtEnd; }
    const CSpellFinding &GetFinding() const { return m_finding; }

    // The columns as last left by a dialog of this run: all four.
    static inline bool s_bColumns[kColumnCount] = {true, true, true, true};

    QLabel *m_labSentence = nullptr;
    QLabel *m_labPosition = nullptr;
    QLineEdit *m_editChangeTo = nullptr;
    QListWidget *m_listSuggestions = nullptr;
    QList<QCheckBox *> m_chkColumns;
    QLabel *m_labStatus = nullptr;
    QPushButton *m_btnIgnore = nullptr;
    QPushButton *m_btnIgnoreAll = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnChange = nullptr;
    QPushButton *m_btnChangeAll = nullptr;
    QPushButton *m_btnClose = nullptr;

private:
    void FindNext();
    void ShowFinding();
    void ShowEnd();
    void Columns(bool *pColumns) const;

    CSpellTarget *m_pTarget;
    CSpellFinding m_finding;
    bool m_bAtEnd = false;
};
