// The modal Sort dialog: chooses the column and the order of a sort. The column chosen
// carries over to the next dialog of the run.
#pragma once

#include <QDialog>
#include <QList>

class QPushButton;
class QRadioButton;

class CSortDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CSortDialog(QWidget *parent = nullptr);

    // Enter sorts A-Z.
    void accept() override;
    // A-Z (bAscending true) or Z-A: stores the choice and ends the dialog with OK.
    void OnSort(bool bAscending);

    int m_nColumn = 0;        // result: the column to sort by (0 to 3)
    bool m_bAscending = true; // result: A-Z or Z-A

    // Column last sorted by in this run.
    static inline int s_nSortColumn = 0;

    QList<QRadioButton *> m_rdoColumns;
    QPushButton *m_btnAscending = nullptr;
    QPushButton *m_btnDescending = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
