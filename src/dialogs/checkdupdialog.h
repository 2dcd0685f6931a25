// The modeless Check Duplicate Items dialog: finds an item text that occurs more than once
// in the chosen column, shows it, and steps through the sets that carry it; each step is run
// by its target. The column chosen carries over to the next dialog of the run.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class CCheckTarget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CCheckDupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCheckDupDialog(CCheckTarget *pTarget, QWidget *parent = nullptr);

    // Empties the duplicate text and disables it with Find Prev and Find Next; the owner
    // calls it each time it shows the dialog.
    void ResetDuplicate();

    // Enter and OK check forward; the dialog stays open.
    void accept() override;
    // Close, Esc and the close box hide the dialog and remember its column.
    void reject() override;
    void OnCheckNext();
    void OnCheckPrev();
    void OnFindNext();
    void OnFindPrev();

    // The column chosen: the first ticked radio button, 0 when none is.
    int GetColumn() const;

    // Column last searched for duplicates by a dialog of this run.
    static inline int s_nDupColumn = 0;

    QList<QRadioButton *> m_rdoColumns;
    QPlainTextEdit *m_edtDuplicate = nullptr;
    QPushButton *m_btnCheckPrev = nullptr;
    QPushButton *m_btnCheckNext = nullptr;
    QPushButton *m_btnClose = nullptr;
    QPushButton *m_btnFindPrev = nullptr;
    QPushButton *m_btnFindNext = nullptr;

private:
    void CheckText(bool bNext);
    void FindItem(bool bNext);

    CCheckTarget *m_pTarget;
    // The duplicate text exactly as found: the edit field shows it, but may store its line
    // breaks in another form.
    QString m_strDuplicate;
};
