// The keyboard layer: it sees every key of the view's panes before the accelerators do, and
// keeps the two-key sequences (Ctrl+T, Ctrl+E).
#include "view/mainview.h"

#include "dialogs/newlinesdialog.h"
#include "document/workbookdocument.h"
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

bool CMainView::TableHasFocus() const
{
    return PaneHasFocus(m_wndTable);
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
            if (!m_pDocument->IsReadOnly())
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
        if (!m_pDocument->IsReadOnly()) {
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
