/*
 * Carries out menu commands on the main view's table: bookmarks, sorting, fonts and colours, and
 * starting or switching editor windows. BindCommands ties each command to a handler, some with an
 * update handler that greys it out. Handlers that must not run while the preview is shown test for
 * it again themselves. The option handler is the longest path: it copies the view's state into a
 * dialog, applies what differs on acceptance, and saves it to the settings.
 */
#include "view/toolcommands.h"

#include "dialogs/optiondialog.h"
#include "dialogs/sortdialog.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/findcontroller.h"
#include "view/mainview.h"
#include "view/uifont.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

CToolCommands::CToolCommands(CMainView &view, CCommandManager *pCommands)
    : QObject(&view), m_view(view), m_pCommands(pCommands)
{
}

void CToolCommands::BindCommands()
{
    m_pCommands->Bind(ID_VIEW_HTML, &m_view, &CMainView::OnViewHtml, &CMainView::OnUpdateViewHtml);
    m_pCommands->Bind(ID_VIEW_BOOKMARK, this, &CToolCommands::OnViewBookmark,
                      &CToolCommands::OnUpdateViewBookmark);
    // Next and previous share one update handler, as both depend on the same condition.
    m_pCommands->Bind(ID_VIEW_NEXT_BOOKMARK, this, &CToolCommands::OnNextBookmark,
                      &CToolCommands::OnUpdateGoToBookmark);
    m_pCommands->Bind(ID_VIEW_PREV_BOOKMARK, this, &CToolCommands::OnPrevBookmark,
                      &CToolCommands::OnUpdateGoToBookmark);
    // Bound without an update handler: options can be changed with the preview shown too, and the
    // handler deals with that case.
    m_pCommands->Bind(ID_TOOL_OPTION, this, &CToolCommands::OnToolOption);
    m_pCommands->Bind(ID_TOOL_NEW_WINDOW, this, &CToolCommands::OnToolNewWindow);
    m_pCommands->Bind(ID_TOOL_NEXT_WINDOW, this, &CToolCommands::OnToolNextWindow);
    m_pCommands->Bind(ID_TOOL_SORT, this, &CToolCommands::OnToolSort,
                      &CToolCommands::OnUpdatePreviewHidden);
}

void CToolCommands::OnUpdatePreviewHidden(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.IsPreviewShown());
}

void CToolCommands::OnToolSort()
{
    if (m_view.IsPreviewShown())
        return;
    m_view.m_pFinder->HideModelessDialogs(nullptr);
    CSortDialog dialog(&m_view);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The wait cursor covers the sorting alone; set any earlier, it would also show over the
    // dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_view.m_wndTable->Sort(dialog.m_nColumn, dialog.m_bAscending);
    QApplication::restoreOverrideCursor();
}

// --- Bookmarks ---

void CToolCommands::OnViewBookmark()
{
    // The same condition as in the update handler, so a command that arrives in spite of a greyed
    // item changes nothing.
    if (!m_view.m_pDocument->IsReadOnly() && !m_view.IsPreviewShown())
        m_view.m_wndTable->ToggleBookmarks();
}

void CToolCommands::OnUpdateViewBookmark(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.m_pDocument->IsReadOnly() && !m_view.IsPreviewShown());
}

// A hit sends an empty message, a miss the text for its direction; the flag is true only for a
// miss.
void CToolCommands::GoToBookmark(bool bNext)
{
    if (m_view.IsPreviewShown())
        return;
    const bool found = m_view.m_wndTable->GoToBookmark(bNext);
    m_view.ShowMessage(found ? QString()
                             : LoadString(bNext ? IDS_NO_NEXT_BOOKMARK : IDS_NO_PREV_BOOKMARK),
                       !found);
}

void CToolCommands::OnNextBookmark()
{
    GoToBookmark(true);
}

void CToolCommands::OnPrevBookmark()
{
    GoToBookmark(false);
}

void CToolCommands::OnUpdateGoToBookmark(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.IsPreviewShown() && m_view.m_workbook.HasBookmarks());
}

// --- Options ---

void CToolCommands::OnToolOption()
{
    // Comes before the view's font name and size are copied into the dialog below.
    m_view.ResolvePreviewFont();
    COptionDialog dialog(&m_view);
    dialog.m_strFontName = m_view.m_strFontName;
    dialog.m_nFontSize = m_view.m_nFontSize;
    dialog.m_nLineSpace = m_view.m_wndTable->m_nLineSpace;
    dialog.m_clrTag = ColorRefFromColor(m_view.m_wndTable->m_crTag);
    dialog.m_clrFind = ColorRefFromColor(m_view.m_wndTable->m_crFind);
    dialog.m_clrBookmark = ColorRefFromColor(m_view.m_wndTable->m_crBookmark);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Set when a new font must show in the open preview at once. With the preview hidden, marking
    // it dirty is enough.
    bool bRegenerate = false;
    if (dialog.m_strFontName != m_view.m_strFontName || dialog.m_nFontSize != m_view.m_nFontSize) {
        if (SetUIFont(dialog.m_nFontSize, dialog.m_strFontName)) {
            m_view.m_strFontName = dialog.m_strFontName;
            m_view.m_nFontSize = dialog.m_nFontSize;
            m_view.m_wndTable->SetFont(GetUIFont(), true);
            m_view.m_wndEdit->setFont(GetUIFont());
            if (m_view.IsPreviewShown()) {
                bRegenerate = true;
            } else {
                m_view.SetEditMargins();
                m_view.m_workbook.MarkPreviewDirty();
            }
            // The font is saved here because it does not count as a change further down: if only
            // the font differs, the method returns before the other settings are written.
            CSettingsKey key;
            if (key.Open(SettingsKey::Settings)) {
                key.SetString(QStringLiteral("FontName"), m_view.m_strFontName);
                key.SetInt(QStringLiteral("FontSize"), m_view.m_nFontSize);
            }
        }
    }
    // A new bookmark colour matters to the preview only if it is shown and there are bookmarks; a
    // new font redraws it regardless. The colour is handed over from the dialog because the table
    // still holds the old one until the loop below.
    const unsigned crOldBookmark = ColorRefFromColor(m_view.m_wndTable->m_crBookmark);
    if ((dialog.m_clrBookmark != crOldBookmark && m_view.m_workbook.HasBookmarks() &&
         m_view.IsPreviewShown()) ||
        bRegenerate)
        m_view.ShowPreviewPage(QStringLiteral("Workbook"), {}, &dialog.m_clrBookmark);

    bool bChanged = false;
    if (dialog.m_nLineSpace != m_view.m_wndTable->m_nLineSpace) {
        m_view.m_wndTable->SetLineSpace(dialog.m_nLineSpace);
        bChanged = true;
    }
    // Not a choice of the dialog: it is taken from the palette each time the options are accepted.
    m_view.m_wndTable->m_crText =
        m_view.palette().color(QPalette::Text); // the table paints on Base
    // Pairs each table colour with the dialog's value, so that one loop compares and assigns them.
    // The comparison uses the dialog's number form, and equal colours do not trigger a repaint or
    // a save.
    const struct
    {
        QColor *target;
        unsigned value;
    } colors[] = {{&m_view.m_wndTable->m_crTag, dialog.m_clrTag},
                  {&m_view.m_wndTable->m_crFind, dialog.m_clrFind},
                  {&m_view.m_wndTable->m_crBookmark, dialog.m_clrBookmark}};
    for (const auto &color : colors) {
        if (ColorRefFromColor(*color.target) != color.value) {
            *color.target = ColorFromColorRef(color.value);
            bChanged = true;
        }
    }
    if (!bChanged)
        return;
    m_view.m_wndTable->update();
    // One difference is enough to write all four values.
    CSettingsKey key;
    if (key.Open(SettingsKey::Settings)) {
        key.SetInt(QStringLiteral("LineSpace"), dialog.m_nLineSpace);
        key.SetInt(QStringLiteral("TagColor"), int(dialog.m_clrTag));
        key.SetInt(QStringLiteral("FindColor"), int(dialog.m_clrFind));
        key.SetInt(QStringLiteral("BookmarkColor"), int(dialog.m_clrBookmark));
    }
}

// --- Other running editors ---

void CToolCommands::OnToolNewWindow()
{
    // Starts this same executable again without arguments. The new process is detached, so it goes
    // on running when this one ends.
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, {})) {
        // The message text carries %s for the program's path and %d for the error number, which is
        // that of FailedToStart whatever the cause.
        QMessageBox::warning(
            &m_view, LoadString(IDS_APP_TITLE),
            LoadString(IDS_NEW_WINDOW_FAILED)
                .replace(QStringLiteral("%s"), program)
                .replace(QStringLiteral("%d"), QString::number(int(QProcess::FailedToStart))));
    }
}

void CToolCommands::OnToolNextWindow()
{
    // Does nothing as long as no function has been set.
    if (m_fnActivateNextWindow)
        m_fnActivateNextWindow();
}
