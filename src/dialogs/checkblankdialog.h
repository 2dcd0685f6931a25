// The modeless Check Blank Items dialog: chooses the columns to check and steps through the
// question sets with blank items there, each step run by its target. The columns chosen
// carry over to the next dialog of the run.
#pragma once

#include "workbook/qset.h" // kColumnCount

#include <QDialog>
#include <QList>

class CCheckTarget;
class QCheckBox;
class QPushButton;

class CCheckBlankDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCheckBlankDialog(CCheckTarget *pTarget, QWidget *parent = nullptr);

    // Enter and OK check forward; the dialog stays open.
    void accept() override;
    // Close, Esc and the close box hide the dialog and remember its columns.
    void reject() override;
    void OnCheckNext();
    void OnCheckPrev();

    // Question, Answer, Hint, Supplement as last left by a dialog of this run.
    static inline bool s_bBlankColumns[kColumnCount] = {true, true, false, false};

    QList<QCheckBox *> m_chkColumns;
    QPushButton *m_btnCheckPrev = nullptr;
    QPushButton *m_btnCheckNext = nullptr;
    QPushButton *m_btnClose = nullptr;

private:
    void Check(bool bNext);

    CCheckTarget *m_pTarget;
};
