// The modeless Find dialog: collects the search text, the table columns to search and the
// ignore-case and whole-word options, keeps the text's history and the options in the
// settings, and hands each button press to its target, which does the searching.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class CFindTarget;
class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

class CFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CFindDialog(CFindTarget *pTarget, QWidget *parent = nullptr);

    // Ticks the column boxes by bits 0 to 3 of nColumns (-1 ticks all four) and the two
    // option boxes; nothing else changes.
    void SetFindOptions(int nColumns, bool bIgnoreCase, bool bWholeWord);
    // Puts text into the find text box.
    void SetFindText(const QString &text);
    // Gives the find text box the keyboard focus with its text selected.
    void FocusFindText();

    // Reads the find inputs into the members and stores what changed: the history in
    // "FindText", the options in "FindColumn", "IgnoreCase" and "WholeWord". False, with
    // nothing stored, when the find text is empty.
    bool GetFindData();

    // Enter and OK search forward; the dialog stays open.
    void accept() override;
    void OnFindNext();
    void OnFindPrev();

    QComboBox *m_cbFind = nullptr;
    QStringList m_arFindHistory; // newest first
    QString m_strFind;           // the find text of the last successful press
    // The options this dialog last stored; the column mask starts outside 0 to 15 so that
    // the first press always stores them.
    int m_nColumns = -1;
    bool m_bIgnoreCase = false;
    bool m_bWholeWord = false;

    QList<QCheckBox *> m_chkColumns; // Question, Answer, Hint, Supplement
    QCheckBox *m_chkIgnoreCase = nullptr;
    QCheckBox *m_chkWholeWord = nullptr;
    QPushButton *m_btnFindPrev = nullptr;
    QPushButton *m_btnFindNext = nullptr;
    QPushButton *m_btnClose = nullptr;

protected:
    // Builds the dialog with the caption string nCaptionId (the Replace dialog adds to it).
    CFindDialog(CFindTarget *pTarget, QWidget *parent, int nCaptionId);

    // F3 searches forward and Shift+F3 backward from anywhere in the dialog.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    CFindTarget *m_pTarget;
    QVBoxLayout *m_layFields = nullptr;  // labels, text boxes and options, top to bottom
    QVBoxLayout *m_layButtons = nullptr; // the push buttons beside them
};
