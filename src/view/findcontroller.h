// Find, Replace and the blank and duplicate checks: the four modeless dialogs, the search
// they share (text, columns, case, whole word), Find Next and Find Previous, and the steps
// the dialogs ask for, run on the table or on the edit pane. Binds the Find menu's commands
// and Check Blank Items / Check Duplicate Items of the Tool menu.
#pragma once

#include "dialogs/checktarget.h"
#include "dialogs/findtarget.h"

#include <QObject>
#include <QPointer>
#include <QString>

class CCmdUI;
class CCommandManager;
class CMainView;
class QDialog;
class QWidget;

class CFindController : public QObject, public CFindTarget, public CCheckTarget
{
    Q_OBJECT

public:
    CFindController(CMainView &view, CCommandManager *pCommands);
    ~CFindController() override;

    void BindCommands();
    // Closes every dialog but pExcept (which may be null), Check Spelling's among them.
    void HideModelessDialogs(QWidget *pExcept);
    void DestroyModelessDialogs();

    CFindDialog *GetFindDialog() const;
    CReplaceDialog *GetReplaceDialog() const;
    QDialog *GetCheckBlankDialog() const { return m_pCheckBlankDlg; }
    QDialog *GetCheckDupDialog() const { return m_pCheckDupDlg; }
    const QString &GetFindText() const { return m_strFindText; }

    // Called by the dialogs.
    void FindFromDialog(CFindDialog *pDialog, bool bForward) override;
    void ReplaceFromDialog(CReplaceDialog *pDialog, bool bAll) override;
    bool CheckBlank(const bool *pColumns, int nCount, bool bNext) override;
    bool CheckDuplicateText(int nCol, bool bNext, QString &strText) override;
    bool CheckDuplicateItem(int nCol, bool bNext, const QString &strText) override;

private:
    void CenterOnView(QWidget *dialog);
    void OpenFindDialog(CFindDialog *dialog, const QString &initial);
    void TakeSearchFrom(const CFindDialog *pDialog);
    void ReportSearch(bool bFound, int nNotFoundId);
    void FindNextPrev(bool bForward);
    void OnEditFind();
    void OnUpdateEditFind(CCmdUI *pCmdUI);
    void OnEditReplace();
    void OnUpdateEditReplace(CCmdUI *pCmdUI);
    void OnFindNext();
    void OnFindPrev();
    void OnUpdateFindNext(CCmdUI *pCmdUI);
    void OnFindClear();
    void OnToolCheckBlank();
    void OnToolCheckDuplicate();
    void OnUpdatePreviewHidden(CCmdUI *pCmdUI);

    CMainView &m_view;
    CCommandManager *m_pCommands;

    QString m_strFindText;
    int m_nFindColumns = -1;
    bool m_bIgnoreCase = false;
    bool m_bWholeWord = false;

    // Created on first use and destroyed with the window.
    QPointer<QDialog> m_pFindDlg;
    QPointer<QDialog> m_pReplaceDlg;
    QPointer<QDialog> m_pCheckBlankDlg;
    QPointer<QDialog> m_pCheckDupDlg;
};
