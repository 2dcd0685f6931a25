// The Edit menu, routed to the pane the user works in (the edit pane when it has the focus,
// the table otherwise, the preview for the few commands that make sense there), and the
// keyboard layer that sees every key of the view's panes before the accelerators do.
#include "view/mainview.h"

#include "dialogs/newlinesdialog.h"
#include "edit/celledit.h"
#include "edit/maketag.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "preview/browserwnd.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// A key that produces a character the edit pane would take (printable text, or Backspace,
// which edits the end of the cell's text as on other desktops' grids). With Alt, Ctrl or
// Meta held the key is a shortcut (Alt+letter a mnemonic), even where none answers it; the
// key that gives a third-level character here (AltGr) reports no Alt.
bool IsTypedCharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    if (event->key() == Qt::Key_Backspace)
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

void CMainView::BindEditCommands()
{
    m_pCommands->Bind(ID_EDIT_UNDO, this, &CMainView::OnEditUndo, &CMainView::OnUpdateEditUndo);
    m_pCommands->Bind(ID_EDIT_REDO, this, &CMainView::OnEditRedo, &CMainView::OnUpdateEditRedo);
    m_pCommands->Bind(ID_EDIT_CUT, this, &CMainView::OnEditCut, &CMainView::OnUpdateEditCut);
    m_pCommands->Bind(ID_EDIT_COPY, this, &CMainView::OnEditCopy, &CMainView::OnUpdateEditCopy);
    m_pCommands->Bind(ID_EDIT_PASTE, this, &CMainView::OnEditPaste, &CMainView::OnUpdateEditPaste);
    m_pCommands->Bind(ID_EDIT_CLEAR, this, &CMainView::OnEditClear, &CMainView::OnUpdateEditClear);
    m_pCommands->Bind(ID_EDIT_SELECT_ALL, this, &CMainView::OnEditSelectAll,
                      &CMainView::OnUpdateEditSelectAll);
    m_pCommands->Bind(ID_EDIT_NEW_LINE, this, &CMainView::OnEditNewLine,
                      &CMainView::OnUpdateTableLineCommand);
    m_pCommands->Bind(ID_EDIT_NEW_LINES, this, &CMainView::OnEditNewLines,
                      &CMainView::OnUpdateTableLineCommand);
    m_pCommands->Bind(ID_EDIT_DELETE_LINE, this, &CMainView::OnEditDeleteLine,
                      &CMainView::OnUpdateEditDeleteLine);
    m_pCommands->BindRange(TagCommand::First, TagCommand::Last, this, &CMainView::OnTagCommand,
                           &CMainView::OnUpdateInsertCommand);
    m_pCommands->BindRange(TagCommand::FirstSpecialChar, TagCommand::LastSpecialChar, this,
                           &CMainView::OnSpecialCharCommand, &CMainView::OnUpdateInsertCommand);
}

bool CMainView::TableHasFocus() const
{
    return PaneHasFocus(m_wndTable);
}

bool CMainView::TableDragging() const
{
    return m_wndTable->m_nSizingCol >= 0 || m_wndTable->m_nDragMode != 0;
}

bool CMainView::ClipboardHasText()
{
    // Asking the clipboard is a round trip to the display server; the answer stays valid
    // until the clipboard announces a change.
    if (m_nClipboardHasText < 0) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        m_nClipboardHasText = data && data->hasText() && !data->text().isEmpty() ? 1 : 0;
    }
    return m_nClipboardHasText == 1;
}

// --- Undo, Redo ---

void CMainView::UndoOrRedo(bool bUndo)
{
    if (IsPreviewShown())
        return;
    if (EditHasFocus())
        bUndo ? m_wndEdit->UndoStatus() : m_wndEdit->RedoStatus();
    else
        bUndo ? m_wndTable->Undo() : m_wndTable->Redo();
}

bool CMainView::CanUndoOrRedo(bool bUndo) const
{
    if (IsPreviewShown())
        return false;
    if (EditHasFocus())
        return bUndo ? m_wndEdit->CanUndoStatus() : m_wndEdit->CanRedoStatus();
    return bUndo ? m_wndTable->CanUndo() : m_wndTable->CanRedo();
}

void CMainView::OnEditUndo()
{
    UndoOrRedo(true);
}

void CMainView::OnUpdateEditUndo(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(CanUndoOrRedo(true));
}

void CMainView::OnEditRedo()
{
    UndoOrRedo(false);
}

void CMainView::OnUpdateEditRedo(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(CanUndoOrRedo(false));
}

// --- Clipboard and Delete ---

void CMainView::EnableByPane(CCmdUI *pCmdUI, bool bEdit, bool bTable) const
{
    if (EditHasFocus())
        pCmdUI->Enable(bEdit);
    else if (TableDragging())
        pCmdUI->LeaveUnchanged(); // a mouse selection or column resize is under way
    else
        pCmdUI->Enable(bTable);
}

void CMainView::OnEditCut()
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        return;
    if (EditHasFocus()) {
        m_wndEdit->cut();
    } else if (m_wndTable->HasSelection()) {
        m_wndTable->Copy();
        m_wndTable->ClearSelectedCells();
    }
}

void CMainView::OnUpdateEditCut(CCmdUI *pCmdUI)
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        pCmdUI->Enable(false);
    else
        EnableByPane(pCmdUI, m_wndEdit->textCursor().hasSelection(), m_wndTable->HasSelection());
}

void CMainView::OnEditCopy()
{
    if (IsPreviewShown())
        m_wndHtml->ExecCommand(IDM_COPY);
    else if (EditHasFocus())
        m_wndEdit->copy();
    else if (m_wndTable->HasSelection())
        m_wndTable->Copy();
}

void CMainView::OnUpdateEditCopy(CCmdUI *pCmdUI)
{
    if (IsPreviewShown())
        pCmdUI->Enable(m_wndHtml->IsCommandEnabled(IDM_COPY));
    else
        EnableByPane(pCmdUI, m_wndEdit->textCursor().hasSelection(), m_wndTable->HasSelection());
}

void CMainView::OnEditPaste()
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        return;
    if (EditHasFocus())
        m_wndEdit->paste();
    else
        m_wndTable->Paste();
}

void CMainView::OnUpdateEditPaste(CCmdUI *pCmdUI)
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        pCmdUI->Enable(false);
    else
        EnableByPane(pCmdUI, ClipboardHasText(),
                     m_wndTable->HasSelection() && m_wndTable->CanPaste());
}

void CMainView::OnEditClear()
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        return;
    if (EditHasFocus())
        m_wndEdit->DeleteSelection();
    else if (m_wndTable->HasSelection())
        m_wndTable->ClearSelectedCells();
}

void CMainView::OnUpdateEditClear(CCmdUI *pCmdUI)
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        pCmdUI->Enable(false);
    else if (EditHasFocus())
        pCmdUI->Enable(m_wndEdit->GetTextLength() > 0);
    else
        pCmdUI->Enable(m_wndTable->HasSelection());
}

void CMainView::OnEditSelectAll()
{
    if (IsPreviewShown()) {
        m_wndHtml->ExecCommand(IDM_SELECTALL);
    } else if (EditHasFocus()) {
        const int length = m_wndEdit->GetTextLength();
        m_wndEdit->SetSel(0, length);
    } else if (m_wndTable->GetRowCount() > 0) {
        m_wndTable->SelectRange(0, 0, m_wndTable->GetRowCount() - 1,
                                m_wndTable->GetColumnCount() - 1, 0, true);
    }
}

void CMainView::OnUpdateEditSelectAll(CCmdUI *pCmdUI)
{
    if (IsPreviewShown())
        pCmdUI->Enable(m_wndHtml->IsCommandEnabled(IDM_SELECTALL));
    else if (EditHasFocus())
        pCmdUI->Enable(m_wndEdit->GetTextLength() > 0);
    else
        pCmdUI->Enable(m_wndTable->GetRowCount() > 0);
}

// --- Lines ---

void CMainView::OnEditNewLine()
{
    if (!m_wndTable->IsReadOnly() && TableHasFocus())
        m_wndTable->InsertLines(1);
}

void CMainView::OnEditNewLines()
{
    if (m_wndTable->IsReadOnly() || !TableHasFocus())
        return;
    CNewLinesDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        m_wndTable->InsertLines(dialog.m_nLines);
}

void CMainView::OnUpdateTableLineCommand(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_wndTable->IsReadOnly() && TableHasFocus());
}

void CMainView::OnEditDeleteLine()
{
    if (!m_wndTable->IsReadOnly() && TableHasFocus() && m_wndTable->HasSelection())
        m_wndTable->DeleteLines();
}

void CMainView::OnUpdateEditDeleteLine(CCmdUI *pCmdUI)
{
    if (TableDragging())
        pCmdUI->LeaveUnchanged();
    else
        pCmdUI->Enable(!m_wndTable->IsReadOnly() && TableHasFocus() && m_wndTable->HasSelection());
}

// --- Tags and special characters ---

void CMainView::OnTagCommand(int nID)
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        return;
    const QString name = GetTagName(nID);
    if (name.isEmpty())
        return;
    if (EditHasFocus()) {
        // A dialog the tag asks for takes the focus: that must not commit a half-built text.
        m_bSkipCommit = true;
        m_wndEdit->InsertTag(nID, name);
        m_bSkipCommit = false;
        if (!m_wndEdit->hasFocus())
            m_wndEdit->setFocus();
    } else {
        InsertTagInTable(*m_wndTable, nID, name, this, &m_workbook);
    }
}

void CMainView::OnSpecialCharCommand(int nID)
{
    if (m_wndTable->IsReadOnly() || IsPreviewShown())
        return;
    const QString text = GetSpecialCharText(nID);
    if (text.isEmpty())
        return;
    if (EditHasFocus())
        m_wndEdit->InsertSpecialChar(text);
    else
        InsertSpecialCharInTable(*m_wndTable, text);
}

void CMainView::OnUpdateInsertCommand(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_wndTable->IsReadOnly() && !IsPreviewShown());
}

// --- The keyboard layer ---

bool CMainView::IsOwnKeyTarget(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys of the view's own panes only: a dialog owned by the view is another window.
    return widget && widget->window() == window() && (widget == this || isAncestorOf(widget));
}

bool CMainView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (IsOwnKeyTarget(watched) && OwnsKey(watched, static_cast<QKeyEvent *>(event))) {
            // The key is ours: no accelerator may take it first.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (IsOwnKeyTarget(watched))
            return HandleKeyPress(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
        break;
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control)
            SetKeyPrefix(KeyPrefix::None);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool CMainView::OwnsKey(QObject *watched, const QKeyEvent *event) const
{
    if (m_keyPrefix != KeyPrefix::None)
        return true;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
        return watched == m_wndTable;
    case Qt::Key_T:
    case Qt::Key_E:
        return ctrl;
    default:
        return false;
    }
}

void CMainView::SetKeyPrefix(KeyPrefix prefix)
{
    if (prefix == m_keyPrefix)
        return;
    m_keyPrefix = prefix;
    // A person who let go of Ctrl after Ctrl+T learns why the next key did not tag.
    ShowMessage(prefix == KeyPrefix::None ? LoadString(IDS_READY) : PrefixHint(prefix), false);
}

bool CMainView::HandleKeyPress(QWidget *target, QKeyEvent *event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (m_keyPrefix != KeyPrefix::None) {
        const int command = ctrl ? CommandOfPrefixKey(m_keyPrefix, key) : 0;
        SetKeyPrefix(KeyPrefix::None);
        if (command)
            m_pCommands->Post(command);
        return true;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (ctrl) {
            m_pCommands->Execute(ID_TOOL_NEXT_WINDOW);
        } else if (target == m_wndTable) {
            FocusEditAtEnd();
        } else {
            m_wndEdit->ClearStatus();
            m_wndTable->setFocus(Qt::TabFocusReason);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (target != m_wndTable)
            return false;
        if (shift) {
            if (!m_wndTable->IsReadOnly())
                m_wndTable->InsertLines(1);
        } else {
            FocusEditAtEnd();
        }
        return true;
    case Qt::Key_Escape:
        if (target == m_wndEdit) {
            if (m_wndEdit->GetStatusIndex() > 0 && GetEscEdit() != 1)
                m_wndEdit->SetText(m_wndTable->GetCellText(m_wndEdit->m_nRow, m_wndEdit->m_nCol));
            m_wndEdit->ClearStatus();
            m_wndTable->setFocus(Qt::OtherFocusReason);
        }
        return true;
    case Qt::Key_Delete:
        if (target != m_wndTable)
            return false;
        if (!m_wndTable->IsReadOnly()) {
            if (shift)
                m_wndTable->DeleteLines();
            else if (m_wndTable->HasSelection())
                m_wndTable->ClearSelectedCells();
        }
        return true;
    case Qt::Key_E:
        if (!ctrl)
            break;
        SetKeyPrefix(KeyPrefix::Entity);
        return true;
    case Qt::Key_T:
        if (!ctrl)
            break;
        SetKeyPrefix(KeyPrefix::Tag);
        return true;
    default:
        break;
    }
    // Characters for the table, and the text an input method composed in the table (which
    // the table hands to the view as a key without a key code), continue the current
    // cell's text in the edit pane. A key the edit pane did not take comes back to the
    // view as its parent; that one is left alone.
    const bool forTable = target == m_wndTable || (target == this && key == Qt::Key_unknown);
    if (forTable && !m_bForwardingChar && IsTypedCharacter(event)) {
        if (m_wndTable->m_nCurRow >= 0 && m_wndTable->m_nCurCol >= 0)
            m_wndTable->EnsureVisible(m_wndTable->m_nCurRow, m_wndTable->m_nCurCol);
        FocusEditAtEnd();
        QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                       event->isAutoRepeat(), ushort(event->count()));
        m_bForwardingChar = true;
        QCoreApplication::sendEvent(m_wndEdit, &copy);
        m_bForwardingChar = false;
        return true;
    }
    return false;
}
