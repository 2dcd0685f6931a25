// The modeless Replace dialog: the Find dialog with a replacement text and its history, and
// the Replace and Replace All buttons.
#pragma once

#include "dialogs/finddialog.h"

class CReplaceDialog : public CFindDialog
{
    Q_OBJECT

public:
    explicit CReplaceDialog(CFindTarget *pTarget, QWidget *parent = nullptr);

    // GetFindData, then the replacement text into m_strReplace and its history into
    // "ReplaceText" when that changed. An empty replacement is allowed. False when the find
    // text is empty.
    bool GetReplaceData();

    void OnReplace();
    void OnReplaceAll();

    QComboBox *m_cbReplace = nullptr;
    QStringList m_arReplaceHistory; // newest first
    QString m_strReplace;           // the replacement of the last Replace or Replace All

    QPushButton *m_btnReplace = nullptr;
    QPushButton *m_btnReplaceAll = nullptr;
};
