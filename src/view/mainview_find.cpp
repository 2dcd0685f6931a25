// The Find, View and Tool menus: searching and replacing through the modeless dialogs, the
// blank and duplicate checks, sorting, bookmarks, the preview toggle, the options, and the
// windows of other running editors.
#include "view/mainview.h"

#include "dialogs/checkblankdialog.h"
#include "dialogs/checkdupdialog.h"
#include "dialogs/finddialog.h"
#include "dialogs/optiondialog.h"
#include "dialogs/replacedialog.h"
#include "dialogs/sortdialog.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "preview/browserwnd.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/uifont.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

namespace {

// A message with "%s" filled in.
QString Format(int nId, const QString &text)
{
    return LoadString(nId).replace(QStringLiteral("%s"), text);
}

// The text of a cell as one line: CR LF, then CR, then LF become one space each.
QString OneLine(QString text)
{
    // CR LF has to go first, or each of its two characters would turn into a space of its own:
    // "a\r\nb" must give "a b" with one space, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Calling show() on a dialog that is already visible would not bring it forward, so that case
// raises and activates it instead.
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

// Pairs each command with its handler and, where its availability varies, an update handler. Next,
// previous and clear share one update handler because all three need a search text. Most handlers
// test the same conditions again themselves, so they do not depend on the update handler having
// run.
void CMainView::BindFindCommands()
{
    m_pCommands->Bind(ID_EDIT_FIND, this, &CMainView::OnEditFind, &CMainView::OnUpdateEditFind);
    m_pCommands->Bind(ID_FIND_NEXT, this, &CMainView::OnFindNext, &CMainView::OnUpdateFindNext);
    m_pCommands->Bind(ID_FIND_PREV, this, &CMainView::OnFindPrev, &CMainView::OnUpdateFindNext);
    m_pCommands->Bind(ID_FIND_CLEAR, this, &CMainView::OnFindClear, &CMainView::OnUpdateFindNext);
    m_pCommands->Bind(ID_EDIT_REPLACE, this, &CMainView::OnEditReplace,
                      &CMainView::OnUpdateEditReplace);
    m_pCommands->Bind(ID_VIEW_HTML, this, &CMainView::OnViewHtml, &CMainView::OnUpdateViewHtml);
    m_pCommands->Bind(ID_VIEW_BOOKMARK, this, &CMainView::OnViewBookmark,
                      &CMainView::OnUpdateViewBookmark);
    m_pCommands->Bind(ID_VIEW_NEXT_BOOKMARK, this, &CMainView::OnNextBookmark,
                      &CMainView::OnUpdateGoToBookmark);
    m_pCommands->Bind(ID_VIEW_PREV_BOOKMARK, this, &CMainView::OnPrevBookmark,
                      &CMainView::OnUpdateGoToBookmark);
    m_pCommands->Bind(ID_TOOL_OPTION, this, &CMainView::OnToolOption);
    m_pCommands->Bind(ID_TOOL_NEW_WINDOW, this, &CMainView::OnToolNewWindow);
    m_pCommands->Bind(ID_TOOL_NEXT_WINDOW, this, &CMainView::OnToolNextWindow);
    m_pCommands->Bind(ID_TOOL_SORT, this, &CMainView::OnToolSort,
                      &CMainView::OnUpdatePreviewHidden);
    m_pCommands->Bind(ID_TOOL_CHECK_BLANK, this, &CMainView::OnToolCheckBlank,
                      &CMainView::OnUpdatePreviewHidden);
    m_pCommands->Bind(ID_TOOL_CHECK_DUPLICATE, this, &CMainView::OnToolCheckDuplicate,
                      &CMainView::OnUpdatePreviewHidden);
}

void CMainView::OnUpdatePreviewHidden(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!IsPreviewShown());
}

// The cast relies on OnEditFind storing a CFindDialog in this pointer. The result is null until
// Find has been opened for the first time.
CFindDialog *CMainView::GetFindDialog() const
{
    return static_cast<CFindDialog *>(m_pFindDlg.data());
}

CReplaceDialog *CMainView::GetReplaceDialog() const
{
    return static_cast<CReplaceDialog *>(m_pReplaceDlg.data());
}

// Keeps at most one of the four modeless dialogs on screen. pExcept is the dialog about to be
// shown; when that one has not been created yet it is null, and then every visible dialog is
// closed.
void CMainView::HideModelessDialogs(QWidget *pExcept)
{
    for (QDialog *dialog : {m_pFindDlg.data(), m_pReplaceDlg.data(), m_pCheckBlankDlg.data(),
                            m_pCheckDupDlg.data()}) {
        // The dialogs are created on first use, so a pointer may still be null here.
        if (dialog && dialog != pExcept && dialog->isVisible())
            dialog->reject();
    }
}

// The dialog is a top-level window and is placed in screen coordinates, hence mapToGlobal. Its
// size must be settled first, because the offset is half of it: with the view's centre at (500,
// 400) and a dialog of 300 by 200, the top left corner lands at (350, 300).
void CMainView::CenterOnView(QWidget *dialog)
{
    dialog->adjustSize();
    const QPoint center = mapToGlobal(rect().center());
    dialog->move(center - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// --- Find and Replace ---

void CMainView::OpenFindDialog(CFindDialog *dialog, const QString &initial)
{
    // A dialog already on screen keeps the options the user has set in it; only its text may be
    // replaced, by a non-empty initial text below.
    if (dialog->isVisible()) {
        ShowOrRaise(dialog);
    } else {
        // No search text means no search is in force, either because none was made yet or because
        // OnFindClear dropped it. The options then come from the settings; otherwise those of the
        // current search are shown again.
        if (m_strFindText.isEmpty()) {
            m_nFindColumns = GetSettingInt(SettingsKey::Root, QStringLiteral("FindColumn"));
            m_bIgnoreCase = GetSettingInt(SettingsKey::Root, QStringLiteral("IgnoreCase")) != 0;
            m_bWholeWord = GetSettingInt(SettingsKey::Root, QStringLiteral("WholeWord")) != 0;
        }
        dialog->SetFindText(m_strFindText);
        dialog->SetFindOptions(m_nFindColumns, m_bIgnoreCase, m_bWholeWord);
        dialog->show();
    }
    // Comes after the current search text was filled in, so a selection or cell text wins over it,
    // while an empty one leaves it in place.
    if (!initial.isEmpty())
        dialog->SetFindText(initial);
    dialog->FocusFindText();
}

void CMainView::OnEditFind()
{
    // The preview page brings its own find command, so the editor's dialog is not used there.
    if (IsPreviewShown()) {
        m_wndHtml->ExecCommand(IDM_FIND);
        return;
    }
    HideModelessDialogs(m_pFindDlg);
    // A selection in the edit pane is taken as it is, while the text of the current cell is joined
    // into one line first.
    QString initial;
    if (EditHasFocus())
        initial = m_wndEdit->GetSelText();
    else
        initial = OneLine(m_wndTable->GetCellText(m_wndTable->m_nCurRow, m_wndTable->m_nCurCol));
    // Centred only when it is created, so opening it again does not put it back in the middle.
    if (!m_pFindDlg) {
        m_pFindDlg = new CFindDialog(this, this);
        CenterOnView(m_pFindDlg);
    }
    OpenFindDialog(GetFindDialog(), initial);
}

void CMainView::OnUpdateEditFind(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!IsPreviewShown() || m_wndHtml->IsCommandEnabled(IDM_FIND));
}

void CMainView::OnEditReplace()
{
    if (g_bReadOnly || IsPreviewShown())
        return;
    HideModelessDialogs(m_pReplaceDlg);
    // Unlike Find, the current cell's text is not offered when the edit pane lacks the focus; the
    // dialog then keeps the text of the current search.
    const QString initial = EditHasFocus() ? m_wndEdit->GetSelText() : QString();
    if (!m_pReplaceDlg) {
        m_pReplaceDlg = new CReplaceDialog(this, this);
        CenterOnView(m_pReplaceDlg);
    }
    OpenFindDialog(GetReplaceDialog(), initial);
}

void CMainView::OnUpdateEditReplace(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!g_bReadOnly && !IsPreviewShown());
}

// Makes the dialog's search the current one. It is kept twice: the view's copy serves searches in
// the edit pane, the messages and the reopening of a dialog, and the table's copy serves its own
// FindNext and Replace. Both must change together.
void CMainView::TakeSearchFrom(const CFindDialog *pDialog)
{
    // An unchanged search returns early, so that pressing the button repeatedly does not clear the
    // table's find state each time.
    if (pDialog->m_strFind == m_strFindText && pDialog->m_nColumns == m_nFindColumns &&
        pDialog->m_bIgnoreCase == m_bIgnoreCase && pDialog->m_bWholeWord == m_bWholeWord)
        return;
    m_strFindText = pDialog->m_strFind;
    m_nFindColumns = pDialog->m_nColumns;
    m_bIgnoreCase = pDialog->m_bIgnoreCase;
    m_bWholeWord = pDialog->m_bWholeWord;
    m_wndTable->ClearFind();
    m_wndTable->m_strFind = m_strFindText;
    m_wndTable->m_nFindColumns = m_nFindColumns;
    m_wndTable->m_bIgnoreCase = m_bIgnoreCase;
    m_wndTable->m_bWholeWord = m_bWholeWord;
    m_wndTable->update();
    // Whether next, previous and clear are available depends on the search text that has just
    // changed.
    m_pCommands->Invalidate();
}

// The search is taken over before the command is posted, since the command carries no text and
// FindNextPrev works from the stored one.
void CMainView::FindFromDialog(CFindDialog *pDialog, bool bForward)
{
    TakeSearchFrom(pDialog);
    m_pCommands->Post(bForward ? ID_FIND_NEXT : ID_FIND_PREV);
}

bool CMainView::SearchTargetIsEdit() const
{
    if (EditHasFocus())
        return true;
    if (TableHasFocus())
        return false;
    // Neither pane has the focus, for instance because a search dialog has it, so the remembered
    // focus decides.
    return m_bEditHadFocus;
}

// An empty message on success replaces an earlier "not found" one, which would otherwise outlast
// the failed search.
void CMainView::ReportSearch(bool bFound, int nNotFoundId)
{
    if (bFound)
        ShowMessage(QString(), false);
    else
        ShowMessage(Format(nNotFoundId, m_strFindText), true);
}

// The edit pane is given the text and options with each call; the table uses the copy that
// TakeSearchFrom stored in it.
void CMainView::FindNextPrev(bool bForward)
{
    if (IsPreviewShown() || m_strFindText.isEmpty())
        return;
    if (SearchTargetIsEdit()) {
        const bool found =
            m_wndEdit->FindText(m_strFindText, m_bIgnoreCase, m_bWholeWord, bForward);
        ReportSearch(found, bForward ? IDS_NOT_FOUND_NEXT_EDIT : IDS_NOT_FOUND_PREV_EDIT);
    } else {
        const bool found = m_wndTable->FindNext(bForward);
        ReportSearch(found, bForward ? IDS_NOT_FOUND_NEXT_TABLE : IDS_NOT_FOUND_PREV_TABLE);
    }
}

void CMainView::OnFindNext()
{
    FindNextPrev(true);
}

void CMainView::OnFindPrev()
{
    FindNextPrev(false);
}

void CMainView::OnUpdateFindNext(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!IsPreviewShown() && !m_strFindText.isEmpty());
}

// With the text gone, the next opening of a hidden dialog reads its options from the settings, and
// TakeSearchFrom sees any non-empty dialog text as a new search and hands it to the table again.
void CMainView::OnFindClear()
{
    if (IsPreviewShown())
        return;
    m_strFindText.clear();
    m_wndTable->ClearFind();
    m_wndTable->update();
}

// The search is taken over first, so it becomes the current one even when one of the tests below
// stops the replacement.
void CMainView::ReplaceFromDialog(CReplaceDialog *pDialog, bool bAll)
{
    TakeSearchFrom(pDialog);
    // The comparison is exact, so replacing "abc" with "Abc" still goes ahead.
    if (pDialog->m_strReplace == m_strFindText) {
        ShowMessage(QString(), false);
        return;
    }
    // The dialog is modeless, so the read-only state or the preview may have changed since it was
    // opened.
    if (g_bReadOnly || IsPreviewShown())
        return;
    if (SearchTargetIsEdit()) {
        const bool done = m_wndEdit->ReplaceText(m_strFindText, m_bIgnoreCase, m_bWholeWord,
                                                 pDialog->m_strReplace, bAll);
        ReportSearch(done, bAll ? IDS_NOT_FOUND_EDIT : IDS_NOT_FOUND_NEXT_EDIT);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool done = m_wndTable->Replace(pDialog->m_strReplace, bAll);
        QApplication::restoreOverrideCursor();
        ReportSearch(done, bAll ? IDS_NOT_FOUND_TABLE : IDS_NOT_FOUND_NEXT_TABLE);
    }
}

// --- Checks and sorting ---

void CMainView::OnToolCheckBlank()
{
    if (IsPreviewShown())
        return;
    HideModelessDialogs(m_pCheckBlankDlg);
    if (!m_pCheckBlankDlg) {
        m_pCheckBlankDlg = new CCheckBlankDialog(this, this);
        CenterOnView(m_pCheckBlankDlg);
    }
    ShowOrRaise(m_pCheckBlankDlg.data());
}

void CMainView::OnToolCheckDuplicate()
{
    if (IsPreviewShown())
        return;
    HideModelessDialogs(m_pCheckDupDlg);
    if (!m_pCheckDupDlg) {
        m_pCheckDupDlg = new CCheckDupDialog(this, this);
        CenterOnView(m_pCheckDupDlg);
    }
    auto *dialog = static_cast<CCheckDupDialog *>(m_pCheckDupDlg.data());
    if (dialog->isVisible()) {
        ShowOrRaise(dialog);
    } else {
        // Reset only when the dialog comes up from hidden; one that is already visible is just
        // raised and keeps its state.
        dialog->ResetDuplicate();
        dialog->show();
    }
}

bool CMainView::CheckBlank(const bool *pColumns, int nCount, bool bNext)
{
    const bool found = m_wndTable->FindBlankCell(pColumns, nCount, bNext);
    ShowMessage(found ? QString() : LoadString(IDS_NOT_FOUND_BLANK), !found);
    return found;
}

// strText is handed on by reference, so the table can return a text through it; CheckDuplicateItem
// takes a given text instead and searches for that.
bool CMainView::CheckDuplicateText(int nCol, bool bNext, QString &strText)
{
    const bool found = m_wndTable->FindDuplicateCell(nCol, bNext, strText);
    ShowMessage(found ? QString() : LoadString(IDS_NOT_FOUND_DUPLICATE_TEXT), !found);
    return found;
}

bool CMainView::CheckDuplicateItem(int nCol, bool bNext, const QString &strText)
{
    const bool found = m_wndTable->FindSameText(nCol, bNext, strText);
    ShowMessage(found ? QString() : LoadString(IDS_NOT_FOUND_DUPLICATE_ITEM), !found);
    return found;
}

void CMainView::OnToolSort()
{
    if (IsPreviewShown())
        return;
    // No dialog is exempt here, because the sort dialog is modal and made anew each time.
    HideModelessDialogs(nullptr);
    CSortDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_wndTable->Sort(dialog.m_nColumn, dialog.m_bAscending);
    QApplication::restoreOverrideCursor();
}

// --- Bookmarks ---

void CMainView::OnViewBookmark()
{
    if (!g_bReadOnly && !IsPreviewShown())
        m_wndTable->ToggleBookmarks();
}

void CMainView::OnUpdateViewBookmark(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!g_bReadOnly && !IsPreviewShown());
}

void CMainView::GoToBookmark(bool bNext)
{
    if (IsPreviewShown())
        return;
    const bool found = m_wndTable->GoToBookmark(bNext);
    ShowMessage(found ? QString() : LoadString(bNext ? IDS_NO_NEXT_BOOKMARK : IDS_NO_PREV_BOOKMARK),
                !found);
}

void CMainView::OnNextBookmark()
{
    GoToBookmark(true);
}

void CMainView::OnPrevBookmark()
{
    GoToBookmark(false);
}

void CMainView::OnUpdateGoToBookmark(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!IsPreviewShown() && m_workbook.HasBookmarks());
}

// --- Options ---

void CMainView::OnToolOption()
{
    // Called before the font fields are copied, so the dialog starts from what they hold
    // afterwards.
    ResolvePreviewFont();
    COptionDialog dialog(this);
    dialog.m_strFontName = m_strFontName;
    dialog.m_nFontSize = m_nFontSize;
    dialog.m_nLineSpace = m_wndTable->m_nLineSpace;
    dialog.m_clrTag = ColorRefFromColor(m_wndTable->m_crTag);
    dialog.m_clrFind = ColorRefFromColor(m_wndTable->m_crFind);
    dialog.m_clrBookmark = ColorRefFromColor(m_wndTable->m_crBookmark);
    if (dialog.exec() != QDialog::Accepted)
        return;

    bool bRegenerate = false;
    if (dialog.m_strFontName != m_strFontName || dialog.m_nFontSize != m_nFontSize) {
        // When the font cannot be set, the members, both panes and the stored settings all keep
        // the old one.
        if (SetUIFont(dialog.m_nFontSize, dialog.m_strFontName)) {
            m_strFontName = dialog.m_strFontName;
            m_nFontSize = dialog.m_nFontSize;
            m_wndTable->SetFont(GetUIFont(), true);
            m_wndEdit->setFont(GetUIFont());
            // A visible preview is rebuilt once further down; a hidden one is only marked, to
            // avoid building a page nobody sees.
            if (IsPreviewShown()) {
                bRegenerate = true;
            } else {
                SetEditMargins();
                m_workbook.m_bPreviewDirty = true;
            }
            CSettingsKey key;
            if (key.Open(SettingsKey::Settings)) {
                key.SetString(QStringLiteral("FontName"), m_strFontName);
                key.SetInt(QStringLiteral("FontSize"), m_nFontSize);
            }
        }
    }
    const unsigned crOldBookmark = ColorRefFromColor(m_wndTable->m_crBookmark);
    // The new bookmark colour is passed explicitly because the table still holds the old one until
    // the loop below. A single call covers both a new font and a new colour.
    if ((dialog.m_clrBookmark != crOldBookmark && m_workbook.HasBookmarks() && IsPreviewShown()) ||
        bRegenerate)
        ShowPreviewPage(QStringLiteral("Workbook"), {}, &dialog.m_clrBookmark);

    // Covers line spacing and colours only. The font was stored above, so a change of font alone
    // returns before the second write to the settings.
    bool bChanged = false;
    if (dialog.m_nLineSpace != m_wndTable->m_nLineSpace) {
        m_wndTable->SetLineSpace(dialog.m_nLineSpace);
        bChanged = true;
    }
    m_wndTable->m_crText = palette().color(QPalette::Text); // the table paints on Base
    const struct
    {
        QColor *target;
        unsigned value;
    } colors[] = {{&m_wndTable->m_crTag, dialog.m_clrTag},
                  {&m_wndTable->m_crFind, dialog.m_clrFind},
                  {&m_wndTable->m_crBookmark, dialog.m_clrBookmark}};
    // Compared in the dialog's own number form, so a colour left alone is neither assigned nor
    // counted as a change.
    for (const auto &color : colors) {
        if (ColorRefFromColor(*color.target) != color.value) {
            *color.target = ColorFromColorRef(color.value);
            bChanged = true;
        }
    }
    if (!bChanged)
        return;
    m_wndTable->update();
    // All four values are written together, even if just one of them differs.
    CSettingsKey key;
    if (key.Open(SettingsKey::Settings)) {
        key.SetInt(QStringLiteral("LineSpace"), dialog.m_nLineSpace);
        key.SetInt(QStringLiteral("TagColor"), int(dialog.m_clrTag));
        key.SetInt(QStringLiteral("FindColor"), int(dialog.m_clrFind));
        key.SetInt(QStringLiteral("BookmarkColor"), int(dialog.m_clrBookmark));
    }
}

// --- Other running editors ---

void CMainView::OnToolNewWindow()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, {})) {
        // startDetached reports failure only as false, without an error code, so "%d" is filled
        // with the value of FailedToStart, which is 0.
        QMessageBox::warning(
            this, LoadString(IDS_APP_TITLE),
            LoadString(IDS_NEW_WINDOW_FAILED)
                .replace(QStringLiteral("%s"), program)
                .replace(QStringLiteral("%d"), QString::number(int(QProcess::FailedToStart))));
    }
}

void CMainView::OnToolNextWindow()
{
    // The callback is optional; without it the command does nothing.
    if (m_fnActivateNextWindow)
        m_fnActivateNextWindow();
}
