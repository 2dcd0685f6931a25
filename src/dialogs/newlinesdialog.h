// The modal New Lines dialog: asks how many empty lines to insert (1 to 32000). The count
// carries over to the next dialog of the run.
#pragma once

#include <QDialog>

class QLineEdit;

class CNewLinesDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 32000;

    explicit CNewLinesDialog(QWidget *parent = nullptr);

    // The count typed, limited to 1 to kMaxLines, into m_nLines; ends the dialog with OK.
    void accept() override;

    int m_nLines = 1; // result: the number of lines

    // Line count last entered in this run.
    static inline int s_nNewLines = 1;

    QLineEdit *m_edtLines = nullptr;
};
