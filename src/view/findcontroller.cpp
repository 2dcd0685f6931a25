/*
 * Keeps one search for the Find and Replace dialogs and runs it on the edit pane or the table,
 * whichever the view names as the target. A dialog's input first passes through TakeSearchFrom,
 * which updates the members here and the table's own copy together; the edit pane gets the search
 * as arguments instead. Results go to the view's message display, where an empty text follows a
 * success. Dialogs are created on first use and shown again later, and opening one closes the
 * others. While the preview is shown, Find goes to the browser and the other commands do nothing.
 */
#include "view/findcontroller.h"

#include "dialogs/checkblankdialog.h"
#include "dialogs/checkdupdialog.h"
#include "dialogs/finddialog.h"
#include "dialogs/replacedialog.h"
#include "dialogs/spellcheckdialog.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "preview/browserwnd.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/mainview.h"
#include "view/spellcontroller.h"

#include <QApplication>

namespace {

// A message with "%s" filled in.
QString Format(int nId, const QString &text)
{
    // The text put in is not scanned again, so a search for "%s" or "%1" appears in the message as
    // typed.
    return LoadString(nId).replace(QStringLiteral("%s"), text);
}

// The text of a cell as one line: CR LF, then CR, then LF become one space each.
QString OneLine(QString text)
{
    // The pair has to go first: replaced one by one, CR and LF would leave two spaces for a single
    // line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

template <class Dialog> void ShowOrRaise(Dialog *dialog)
{
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
    } else {
        dialog->show();
    }
}

} // namespace

CFindController::CFindController(CMainView &view, CCommandManager *pCommands)
    : QObject(&view), m_view(view), m_pCommands(pCommands)
{
}

// The dialogs hold this object as their target but are children of the view, so they are deleted
// here, before they could call a controller that is gone.
CFindController::~CFindController()
{
    DestroyModelessDialogs();
}

// Next, Previous and Clear share one update handler, as all three need a search text.
void CFindController::BindCommands()
{
    m_pCommands->Bind(ID_EDIT_FIND, this, &CFindController::OnEditFind,
                      &CFindController::OnUpdateEditFind);
    m_pCommands->Bind(ID_FIND_NEXT, this, &CFindController::OnFindNext,
                      &CFindController::OnUpdateFindNext);
    m_pCommands->Bind(ID_FIND_PREV, this, &CFindController::OnFindPrev,
                      &CFindController::OnUpdateFindNext);
    m_pCommands->Bind(ID_FIND_CLEAR, this, &CFindController::OnFindClear,
                      &CFindController::OnUpdateFindNext);
    m_pCommands->Bind(ID_EDIT_REPLACE, this, &CFindController::OnEditReplace,
                      &CFindController::OnUpdateEditReplace);
    m_pCommands->Bind(ID_TOOL_CHECK_BLANK, this, &CFindController::OnToolCheckBlank,
                      &CFindController::OnUpdatePreviewHidden);
    m_pCommands->Bind(ID_TOOL_CHECK_DUPLICATE, this, &CFindController::OnToolCheckDuplicate,
                      &CFindController::OnUpdatePreviewHidden);
}

void CFindController::OnUpdatePreviewHidden(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.IsPreviewShown());
}

// Each QPointer turns null when its dialog is deleted, so a second call, such as the destructor's
// after an earlier one, does nothing, and the next use creates the dialog afresh.
void CFindController::DestroyModelessDialogs()
{
    delete m_pFindDlg.data();
    delete m_pReplaceDlg.data();
    delete m_pCheckBlankDlg.data();
    delete m_pCheckDupDlg.data();
}

// The cast holds because OnEditFind alone fills this pointer, with a CFindDialog. Before the first
// use the result is null.
CFindDialog *CFindController::GetFindDialog() const
{
    return static_cast<CFindDialog *>(m_pFindDlg.data());
}

CReplaceDialog *CFindController::GetReplaceDialog() const
{
    return static_cast<CReplaceDialog *>(m_pReplaceDlg.data());
}

void CFindController::HideModelessDialogs(QWidget *pExcept)
{
    // Check Spelling walks the table as the others do, and is one of them.
    QDialog *pSpelling = m_view.Spelling().GetDialog();
    for (QDialog *dialog : {m_pFindDlg.data(), m_pReplaceDlg.data(), m_pCheckBlankDlg.data(),
                            m_pCheckDupDlg.data(), pSpelling}) {
        if (dialog && dialog != pExcept && dialog->isVisible())
            dialog->reject();
    }
}

void CFindController::CenterOnView(QWidget *dialog)
{
    // The size must be final before it is halved: with the view's centre at 500,400 a dialog of
    // 300 by 200 goes to 350,300. Callers do this only on creation, so a dialog reopened later is
    // not centred again.
    dialog->adjustSize();
    const QPoint center = m_view.mapToGlobal(m_view.rect().center());
    dialog->move(center - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// --- Find and Replace ---

void CFindController::OpenFindDialog(CFindDialog *dialog, const QString &initial)
{
    // A dialog already open keeps its options and what was typed; only a non-empty initial text
    // replaces the latter.
    if (dialog->isVisible()) {
        ShowOrRaise(dialog);
    } else {
        // Saved options are read only while there is no search text. Once there is one, the
        // members hold the options in use, and Find and Replace both start from them.
        if (m_strFindText.isEmpty()) {
            m_nFindColumns = GetSettingInt(SettingsKey::Root, QStringLiteral("FindColumn"));
            m_bIgnoreCase = GetSettingInt(SettingsKey::Root, QStringLiteral("IgnoreCase")) != 0;
            m_bWholeWord = GetSettingInt(SettingsKey::Root, QStringLiteral("WholeWord")) != 0;
        }
        dialog->SetFindText(m_strFindText);
        dialog->SetFindOptions(m_nFindColumns, m_bIgnoreCase, m_bWholeWord);
        dialog->show();
    }
    // An empty initial text leaves the last search text in place.
    if (!initial.isEmpty())
        dialog->SetFindText(initial);
    dialog->FocusFindText();
}

void CFindController::OnEditFind()
{
    if (m_view.IsPreviewShown()) {
        m_view.GetBrowser()->ExecCommand(IDM_FIND);
        return;
    }
    HideModelessDialogs(m_pFindDlg);
    QString initial;
    // A selection in the edit pane is offered as it is, while the table's current cell is offered
    // whole, on one line.
    if (m_view.EditHasFocus())
        initial = m_view.GetEdit()->GetSelText();
    else
        initial = OneLine(m_view.GetTable()->GetCellText(m_view.GetTable()->m_nCurRow,
                                                         m_view.GetTable()->m_nCurCol));
    if (!m_pFindDlg) {
        m_pFindDlg = new CFindDialog(this, &m_view);
        CenterOnView(m_pFindDlg);
    }
    OpenFindDialog(GetFindDialog(), initial);
}

void CFindController::OnUpdateEditFind(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.IsPreviewShown() || m_view.GetBrowser()->IsCommandEnabled(IDM_FIND));
}

void CFindController::OnEditReplace()
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    HideModelessDialogs(m_pReplaceDlg);
    // Unlike Find, Replace does not offer the current cell's text; without a selection in the edit
    // pane the last search text stays.
    const QString initial = m_view.EditHasFocus() ? m_view.GetEdit()->GetSelText() : QString();
    if (!m_pReplaceDlg) {
        m_pReplaceDlg = new CReplaceDialog(this, &m_view);
        CenterOnView(m_pReplaceDlg);
    }
    OpenFindDialog(GetReplaceDialog(), initial);
}

void CFindController::OnUpdateEditReplace(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.Document().IsReadOnly() && !m_view.IsPreviewShown());
}

void CFindController::TakeSearchFrom(const CFindDialog *pDialog)
{
    // An unchanged search returns here, so the table's find state survives repeated clicks in the
    // dialog. Any difference, even in case handling alone, starts the search anew.
    if (pDialog->m_strFind == m_strFindText && pDialog->m_nColumns == m_nFindColumns &&
        pDialog->m_bIgnoreCase == m_bIgnoreCase && pDialog->m_bWholeWord == m_bWholeWord)
        return;
    m_strFindText = pDialog->m_strFind;
    m_nFindColumns = pDialog->m_nColumns;
    m_bIgnoreCase = pDialog->m_bIgnoreCase;
    m_bWholeWord = pDialog->m_bWholeWord;
    // ClearFind comes before the new values are set, so that it cannot wipe them.
    m_view.GetTable()->ClearFind();
    m_view.GetTable()->m_strFind = m_strFindText;
    m_view.GetTable()->m_nFindColumns = m_nFindColumns;
    m_view.GetTable()->m_bIgnoreCase = m_bIgnoreCase;
    m_view.GetTable()->m_bWholeWord = m_bWholeWord;
    m_view.GetTable()->update();
    // Find Next, Find Previous and Clear are enabled by the search text, which may just have
    // changed.
    m_pCommands->Invalidate();
}

void CFindController::FindFromDialog(CFindDialog *pDialog, bool bForward)
{
    // The search is taken before the command is posted, because OnFindNext and OnFindPrev get no
    // arguments and read the members when they run.
    TakeSearchFrom(pDialog);
    m_pCommands->Post(bForward ? ID_FIND_NEXT : ID_FIND_PREV);
}

void CFindController::ReportSearch(bool bFound, int nNotFoundId)
{
    if (bFound)
        m_view.ShowMessage(QString(), false);
    else
        m_view.ShowMessage(Format(nNotFoundId, m_strFindText), true);
}

void CFindController::FindNextPrev(bool bForward)
{
    if (m_view.IsPreviewShown() || m_strFindText.isEmpty())
        return;
    // The target is asked for on every step, so consecutive steps may run in different panes. The
    // table gets only the direction, as it already holds the search.
    if (m_view.SearchTargetIsEdit()) {
        const bool found =
            m_view.GetEdit()->FindText(m_strFindText, m_bIgnoreCase, m_bWholeWord, bForward);
        ReportSearch(found, bForward ? IDS_NOT_FOUND_NEXT_EDIT : IDS_NOT_FOUND_PREV_EDIT);
    } else {
        const bool found = m_view.GetTable()->FindNext(bForward);
        ReportSearch(found, bForward ? IDS_NOT_FOUND_NEXT_TABLE : IDS_NOT_FOUND_PREV_TABLE);
    }
}

void CFindController::OnFindNext()
{
    FindNextPrev(true);
}

void CFindController::OnFindPrev()
{
    FindNextPrev(false);
}

void CFindController::OnUpdateFindNext(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.IsPreviewShown() && !m_strFindText.isEmpty());
}

void CFindController::OnFindClear()
{
    if (m_view.IsPreviewShown())
        return;
    // The options stay in the members, but with the text empty the next opening reads them from
    // the settings again. The same text sent once more from a dialog now differs from the empty
    // one, so TakeSearchFrom sets up the table anew.
    m_strFindText.clear();
    m_view.GetTable()->ClearFind();
    m_view.GetTable()->update();
}

void CFindController::ReplaceFromDialog(CReplaceDialog *pDialog, bool bAll)
{
    TakeSearchFrom(pDialog);
    // Replacing a text with itself ends here without a change and clears the message. The
    // comparison is exact, so "Cat" to "cat" still runs when case is ignored.
    if (pDialog->m_strReplace == m_strFindText) {
        m_view.ShowMessage(QString(), false);
        return;
    }
    // The dialog is modeless and may still be open after the preview was shown, so the conditions
    // of OnEditReplace are tested again.
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    if (m_view.SearchTargetIsEdit()) {
        const bool done = m_view.GetEdit()->ReplaceText(m_strFindText, m_bIgnoreCase, m_bWholeWord,
                                                        pDialog->m_strReplace, bAll);
        // A single replacement reports in the words of Find Next, while Replace All has its own
        // message for no match at all.
        ReportSearch(done, bAll ? IDS_NOT_FOUND_EDIT : IDS_NOT_FOUND_NEXT_EDIT);
    } else {
        // Set and restored as a pair around the table's work, since override cursors stack up in
        // Qt.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool done = m_view.GetTable()->Replace(pDialog->m_strReplace, bAll);
        QApplication::restoreOverrideCursor();
        ReportSearch(done, bAll ? IDS_NOT_FOUND_TABLE : IDS_NOT_FOUND_NEXT_TABLE);
    }
}

// --- Checks and sorting ---

void CFindController::OnToolCheckBlank()
{
    if (m_view.IsPreviewShown())
        return;
    HideModelessDialogs(m_pCheckBlankDlg);
    if (!m_pCheckBlankDlg) {
        m_pCheckBlankDlg = new CCheckBlankDialog(this, &m_view);
        CenterOnView(m_pCheckBlankDlg);
    }
    ShowOrRaise(m_pCheckBlankDlg.data());
}

void CFindController::OnToolCheckDuplicate()
{
    if (m_view.IsPreviewShown())
        return;
    HideModelessDialogs(m_pCheckDupDlg);
    if (!m_pCheckDupDlg) {
        m_pCheckDupDlg = new CCheckDupDialog(this, &m_view);
        CenterOnView(m_pCheckDupDlg);
    }
    auto *dialog = static_cast<CCheckDupDialog *>(m_pCheckDupDlg.data());
    if (dialog->isVisible()) {
        ShowOrRaise(dialog);
    } else {
        // A dialog coming back from hidden starts without its earlier duplicate; one still visible
        // is only raised and keeps its state.
        dialog->ResetDuplicate();
        dialog->show();
    }
}

// pColumns points to nCount flags, handed on to the table. The result goes back to the dialog as
// well as into the message.
bool CFindController::CheckBlank(const bool *pColumns, int nCount, bool bNext)
{
    const bool found = m_view.GetTable()->FindBlankCell(pColumns, nCount, bNext);
    m_view.ShowMessage(found ? QString() : LoadString(IDS_NOT_FOUND_BLANK), !found);
    return found;
}

// strText is a reference through which the table can hand the duplicated text back to the dialog.
bool CFindController::CheckDuplicateText(int nCol, bool bNext, QString &strText)
{
    const bool found = m_view.GetTable()->FindDuplicateCell(nCol, bNext, strText);
    m_view.ShowMessage(found ? QString() : LoadString(IDS_NOT_FOUND_DUPLICATE_TEXT), !found);
    return found;
}

// Here strText is input: the table looks for further cells with this given text, not for a new
// duplicate.
bool CFindController::CheckDuplicateItem(int nCol, bool bNext, const QString &strText)
{
    const bool found = m_view.GetTable()->FindSameText(nCol, bNext, strText);
    m_view.ShowMessage(found ? QString() : LoadString(IDS_NOT_FOUND_DUPLICATE_ITEM), !found);
    return found;
}
