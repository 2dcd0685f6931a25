// The progress of a Print or Export as PDF: what is done, a bar, and Cancel. Unlike
// QProgressDialog, setting its value never runs the event loop: the job's steps come from
// the event loop already.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CPrintProgress : public QDialog
{
    Q_OBJECT

public:
    explicit CPrintProgress(QWidget *pParent);

    void SetText(const QString &text);
    QString GetText() const;
    // A range of 0 to 0 shows that the length of the work is not known yet.
    void SetRange(int nMaximum);
    void SetValue(int nValue);
    QPushButton *GetCancelButton() const { return m_pCancel; }

Q_SIGNALS:
    // Cancel was pressed, Esc typed or the dialog closed.
    void canceled();

protected:
    void reject() override;

private:
    QLabel *m_pText;
    QProgressBar *m_pBar;
    QPushButton *m_pCancel;
};
