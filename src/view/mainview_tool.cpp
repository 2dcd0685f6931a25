// The View and Tool menus that act on the view: the preview toggle, sorting, bookmarks, the
// options, and the windows of other running editors.
#include "view/mainview.h"

#include "document/workbookdocument.h"
#include "dialogs/optiondialog.h"
#include "dialogs/sortdialog.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/findcontroller.h"
#include "view/uifont.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

// Handlers that can be refused pair with an update handler testing the same condition. The two
// bookmark jumps share one update handler, and Sort uses the test for a hidden preview.
void CMainView::BindToolCommands()
{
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
}

void CMainView::OnUpdatePreviewHidden(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!IsPreviewShown());
}

// Focus decides when either pane has it. When neither does, as while a dialog holds the focus, the
// answer falls back to m_bEditHadFocus.
bool CMainView::SearchTargetIsEdit() const
{
    if (EditHasFocus())
        return true;
    if (TableHasFocus())
        return false;
    return m_bEditHadFocus;
}

void CMainView::OnToolSort()
{
    // Repeats the test of OnUpdatePreviewHidden, so a call that does not come through an enabled
    // menu item leaves the table alone too.
    if (IsPreviewShown())
        return;
    m_pFinder->HideModelessDialogs(nullptr);
    CSortDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Qt stacks override cursors: this call needs its matching restore below, so no return may
    // come between them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_wndTable->Sort(dialog.m_nColumn, dialog.m_bAscending);
    QApplication::restoreOverrideCursor();
}

// --- Bookmarks ---

void CMainView::OnViewBookmark()
{
    if (!m_pDocument->IsReadOnly() && !IsPreviewShown())
        m_wndTable->ToggleBookmarks();
}

void CMainView::OnUpdateViewBookmark(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_pDocument->IsReadOnly() && !IsPreviewShown());
}

// A successful jump sends an empty message, which replaces an earlier "no next bookmark" text. A
// failed one sends the text for its direction, with the second argument true.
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

// Unlike toggling, jumping stays enabled in a read-only workbook, since it needs no change to the
// cells.
void CMainView::OnUpdateGoToBookmark(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!IsPreviewShown() && m_workbook.HasBookmarks());
}

// --- Options ---

void CMainView::OnToolOption()
{
    // Runs before the font fields are read: they fill the dialog here and are compared with its
    // result below.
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

    // Set when the font changes under a visible preview. The page is then rebuilt once, further
    // down, together with a changed bookmark colour.
    bool bRegenerate = false;
    if (dialog.m_strFontName != m_strFontName || dialog.m_nFontSize != m_nFontSize) {
        // If the font is refused, the old name and size stay in the fields and in the settings,
        // while the other options still apply.
        if (SetUIFont(dialog.m_nFontSize, dialog.m_strFontName)) {
            m_strFontName = dialog.m_strFontName;
            m_nFontSize = dialog.m_nFontSize;
            m_wndTable->SetFont(GetUIFont(), true);
            m_wndEdit->setFont(GetUIFont());
            if (IsPreviewShown()) {
                bRegenerate = true;
            } else {
                SetEditMargins();
                m_workbook.m_bPreviewDirty = true;
            }
            // The font is stored here because a font change alone leaves bChanged false, and the
            // function then returns before the settings are written below.
            CSettingsKey key;
            if (key.Open(SettingsKey::Settings)) {
                key.SetString(QStringLiteral("FontName"), m_strFontName);
                key.SetInt(QStringLiteral("FontSize"), m_nFontSize);
            }
        }
    }
    // Must come before the colour loop, which overwrites m_crBookmark. The table still holds the
    // old colour here, so the page is given the new one by pointer.
    const unsigned crOldBookmark = ColorRefFromColor(m_wndTable->m_crBookmark);
    if ((dialog.m_clrBookmark != crOldBookmark && m_workbook.HasBookmarks() && IsPreviewShown()) ||
        bRegenerate)
        ShowPreviewPage(QStringLiteral("Workbook"), {}, &dialog.m_clrBookmark);

    bool bChanged = false;
    if (dialog.m_nLineSpace != m_wndTable->m_nLineSpace) {
        m_wndTable->SetLineSpace(dialog.m_nLineSpace);
        bChanged = true;
    }
    m_wndTable->m_crText = palette().color(QPalette::Text); // the table paints on Base
    // Pairs each table colour with its dialog value. A further colour needs a row here, a line
    // that fills the dialog above and a SetInt below.
    const struct
    {
        QColor *target;
        unsigned value;
    } colors[] = {{&m_wndTable->m_crTag, dialog.m_clrTag},
                  {&m_wndTable->m_crFind, dialog.m_clrFind},
                  {&m_wndTable->m_crBookmark, dialog.m_clrBookmark}};
    for (const auto &color : colors) {
        // Compares the packed values, as the dialog returns them; comparing QColor objects would
        // also take their colour model and alpha into account.
        if (ColorRefFromColor(*color.target) != color.value) {
            *color.target = ColorFromColorRef(color.value);
            bChanged = true;
        }
    }
    if (!bChanged)
        return;
    m_wndTable->update();
    // Line spacing and all three colours are written together, even if just one of them changed.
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
    // The new window is a separate process of the same executable, started without arguments, so
    // it opens no file by request and outlives this one.
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, {})) {
        // startDetached reports just success or failure here, so the number put in for %d is
        // fixed: FailedToStart, which is 0.
        QMessageBox::warning(
            this, LoadString(IDS_APP_TITLE),
            LoadString(IDS_NEW_WINDOW_FAILED)
                .replace(QStringLiteral("%s"), program)
                .replace(QStringLiteral("%d"), QString::number(int(QProcess::FailedToStart))));
    }
}

void CMainView::OnToolNextWindow()
{
    // Without a function set, the command does nothing.
    if (m_fnActivateNextWindow)
        m_fnActivateNextWindow();
}
