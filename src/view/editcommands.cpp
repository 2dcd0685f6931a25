/*
 * Carries out the editing commands on the pane they concern: the preview when it is shown, else
 * the cell edit pane when it has the focus, else the table. BindCommands gives CCommandManager a
 * handler and an update handler for each command; the manager runs the update handler first and
 * drops the command when it comes out disabled. Since an update handler may leave an older state
 * standing during a table drag, the handlers test their conditions again. What the clipboard holds
 * is remembered until it announces a change.
 */
#include "view/editcommands.h"

#include "dialogs/newlinesdialog.h"
#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "edit/maketag.h"
#include "platform/resource.h"
#include "preview/browserwnd.h"
#include "table/tablectrl.h"
#include "view/commandmanager.h"
#include "view/mainview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// The view becomes the QObject parent and so deletes this object, which keeps a plain reference to
// it.
CEditCommands::CEditCommands(CMainView &view, CCommandManager *pCommands)
    : QObject(&view), m_view(view), m_pCommands(pCommands)
{
    // -1 means not known, so the next query asks the clipboard again; 0 and 1 are remembered
    // answers. Invalidate is needed too, or the Paste state would wait for some other event to
    // mark it as changed. Naming this as the context ends the connection along with the object.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        m_nClipboardHasText = -1;
        m_nClipboardHasPicture = -1;
        m_pCommands->Invalidate();
    });
}

// The bindings hold a plain pointer to this object, so it must exist as long as the manager may
// run or update these commands.
void CEditCommands::BindCommands()
{
    m_pCommands->Bind(ID_EDIT_UNDO, this, &CEditCommands::OnEditUndo,
                      &CEditCommands::OnUpdateEditUndo);
    m_pCommands->Bind(ID_EDIT_REDO, this, &CEditCommands::OnEditRedo,
                      &CEditCommands::OnUpdateEditRedo);
    m_pCommands->Bind(ID_EDIT_CUT, this, &CEditCommands::OnEditCut,
                      &CEditCommands::OnUpdateEditCut);
    m_pCommands->Bind(ID_EDIT_COPY, this, &CEditCommands::OnEditCopy,
                      &CEditCommands::OnUpdateEditCopy);
    m_pCommands->Bind(ID_EDIT_PASTE, this, &CEditCommands::OnEditPaste,
                      &CEditCommands::OnUpdateEditPaste);
    m_pCommands->Bind(ID_EDIT_CLEAR, this, &CEditCommands::OnEditClear,
                      &CEditCommands::OnUpdateEditClear);
    m_pCommands->Bind(ID_EDIT_SELECT_ALL, this, &CEditCommands::OnEditSelectAll,
                      &CEditCommands::OnUpdateEditSelectAll);
    m_pCommands->Bind(ID_EDIT_NEW_LINE, this, &CEditCommands::OnEditNewLine,
                      &CEditCommands::OnUpdateTableLineCommand);
    m_pCommands->Bind(ID_EDIT_NEW_LINES, this, &CEditCommands::OnEditNewLines,
                      &CEditCommands::OnUpdateTableLineCommand);
    m_pCommands->Bind(ID_EDIT_DELETE_LINE, this, &CEditCommands::OnEditDeleteLine,
                      &CEditCommands::OnUpdateEditDeleteLine);
    // Both ends of the range are bound, and the handler receives the number, so one method serves
    // all the tags.
    m_pCommands->BindRange(TagCommand::First, TagCommand::Last, this, &CEditCommands::OnTagCommand,
                           &CEditCommands::OnUpdateInsertCommand);
    m_pCommands->BindRange(TagCommand::FirstSpecialChar, TagCommand::LastSpecialChar, this,
                           &CEditCommands::OnSpecialCharCommand,
                           &CEditCommands::OnUpdateInsertCommand);
}

bool CEditCommands::TableDragging() const
{
    // Column 0 can be resized too, so a negative m_nSizingCol stands for no resize.
    return m_view.m_wndTable->m_nSizingCol >= 0 || m_view.m_wndTable->m_nDragMode != 0;
}

bool CEditCommands::ClipboardHasText()
{
    // Asking the clipboard is a round trip to the display server; the answer stays valid
    // until the clipboard announces a change.
    if (m_nClipboardHasText < 0) {
        // Null data and text that is present but empty both count as no text, and that answer is
        // remembered as well.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        m_nClipboardHasText = data && data->hasText() && !data->text().isEmpty() ? 1 : 0;
    }
    return m_nClipboardHasText == 1;
}

// --- Undo, Redo ---

void CEditCommands::UndoOrRedo(bool bUndo)
{
    if (m_view.IsPreviewShown())
        return;
    // The edit pane and the table keep separate histories. Without focus in the edit pane the
    // table's is used, even when the table does not have the focus either.
    if (m_view.EditHasFocus())
        bUndo ? m_view.m_wndEdit->UndoStatus() : m_view.m_wndEdit->RedoStatus();
    else
        bUndo ? m_view.m_wndTable->Undo() : m_view.m_wndTable->Redo();
}

// Tests in the same order as UndoOrRedo, so the state shown belongs to the history the command
// would act on. Change the two together.
bool CEditCommands::CanUndoOrRedo(bool bUndo) const
{
    if (m_view.IsPreviewShown())
        return false;
    if (m_view.EditHasFocus())
        return bUndo ? m_view.m_wndEdit->CanUndoStatus() : m_view.m_wndEdit->CanRedoStatus();
    return bUndo ? m_view.m_wndTable->CanUndo() : m_view.m_wndTable->CanRedo();
}

void CEditCommands::OnEditUndo()
{
    UndoOrRedo(true);
}

void CEditCommands::OnUpdateEditUndo(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(CanUndoOrRedo(true));
}

void CEditCommands::OnEditRedo()
{
    UndoOrRedo(false);
}

void CEditCommands::OnUpdateEditRedo(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(CanUndoOrRedo(false));
}

// --- Clipboard and Delete ---

void CEditCommands::EnableByPane(CCmdUI *pCmdUI, bool bEdit, bool bTable) const
{
    // Callers work out both bEdit and bTable before one is chosen. The edit pane comes first, so a
    // drag flag in the table does not freeze its commands. LeaveUnchanged makes
    // CCommandManager::Apply return early: a command disabled before the drag stays disabled, and
    // an enabled one can still run.
    if (m_view.EditHasFocus())
        pCmdUI->Enable(bEdit);
    else if (TableDragging())
        pCmdUI->LeaveUnchanged(); // a mouse selection or column resize is under way
    else
        pCmdUI->Enable(bTable);
}

void CEditCommands::OnEditCut()
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    if (m_view.EditHasFocus()) {
        m_view.m_wndEdit->cut();
    } else if (m_view.m_wndTable->HasSelection()) {
        // Copy has to come first, as clearing empties the very cells it reads.
        m_view.m_wndTable->Copy();
        m_view.m_wndTable->ClearSelectedCells();
    }
}

void CEditCommands::OnUpdateEditCut(CCmdUI *pCmdUI)
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        pCmdUI->Enable(false);
    else
        EnableByPane(pCmdUI, m_view.m_wndEdit->textCursor().hasSelection(),
                     m_view.m_wndTable->HasSelection());
}

void CEditCommands::OnEditCopy()
{
    // Read-only is not tested here, since copying leaves the document as it is.
    if (m_view.IsPreviewShown())
        m_view.m_wndHtml->ExecCommand(IDM_COPY);
    else if (m_view.EditHasFocus())
        m_view.m_wndEdit->copy();
    else if (m_view.m_wndTable->HasSelection())
        m_view.m_wndTable->Copy();
}

void CEditCommands::OnUpdateEditCopy(CCmdUI *pCmdUI)
{
    if (m_view.IsPreviewShown())
        pCmdUI->Enable(m_view.m_wndHtml->IsCommandEnabled(IDM_COPY));
    else
        EnableByPane(pCmdUI, m_view.m_wndEdit->textCursor().hasSelection(),
                     m_view.m_wndTable->HasSelection());
}

void CEditCommands::OnEditPaste()
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    // In the table a picture takes precedence: when the clipboard offers both a picture and text,
    // the text is not pasted.
    if (m_view.EditHasFocus())
        m_view.m_wndEdit->paste(); // a picture goes through the pane's picture handler
    else if (ClipboardHasPicture())
        PastePictureIntoTable();
    else
        m_view.m_wndTable->Paste();
}

// The edit pane needs text or a picture. The table also needs a selection to paste into, and takes
// either what CanPaste accepts or a picture.
void CEditCommands::OnUpdateEditPaste(CCmdUI *pCmdUI)
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        pCmdUI->Enable(false);
    else
        EnableByPane(pCmdUI, ClipboardHasText() || ClipboardHasPicture(),
                     m_view.m_wndTable->HasSelection() &&
                         (m_view.m_wndTable->CanPaste() || ClipboardHasPicture()));
}

void CEditCommands::OnEditClear()
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    if (m_view.EditHasFocus())
        m_view.m_wndEdit->DeleteSelection();
    else if (m_view.m_wndTable->HasSelection())
        m_view.m_wndTable->ClearSelectedCells();
}

// In the edit pane any text enables the command, with or without a selection, unlike Cut.
// EnableByPane is not used, so during a drag the state follows the table's selection.
void CEditCommands::OnUpdateEditClear(CCmdUI *pCmdUI)
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        pCmdUI->Enable(false);
    else if (m_view.EditHasFocus())
        pCmdUI->Enable(m_view.m_wndEdit->GetTextLength() > 0);
    else
        pCmdUI->Enable(m_view.m_wndTable->HasSelection());
}

void CEditCommands::OnEditSelectAll()
{
    if (m_view.IsPreviewShown()) {
        m_view.m_wndHtml->ExecCommand(IDM_SELECTALL);
    } else if (m_view.EditHasFocus()) {
        const int length = m_view.m_wndEdit->GetTextLength();
        m_view.m_wndEdit->SetSel(0, length);
    } else if (m_view.m_wndTable->GetRowCount() > 0) {
        // Takes the last row and column as indexes: 10 rows and 3 columns give 0, 0 to 9, 2. The
        // row test above keeps an empty table from passing -1 as its last row.
        m_view.m_wndTable->SelectRange(0, 0, m_view.m_wndTable->GetRowCount() - 1,
                                       m_view.m_wndTable->GetColumnCount() - 1, 0, true);
    }
}

void CEditCommands::OnUpdateEditSelectAll(CCmdUI *pCmdUI)
{
    if (m_view.IsPreviewShown())
        pCmdUI->Enable(m_view.m_wndHtml->IsCommandEnabled(IDM_SELECTALL));
    else if (m_view.EditHasFocus())
        pCmdUI->Enable(m_view.m_wndEdit->GetTextLength() > 0);
    else
        pCmdUI->Enable(m_view.m_wndTable->GetRowCount() > 0);
}

// --- Lines ---

void CEditCommands::OnEditNewLine()
{
    // The line commands ask for focus in the table itself, whereas Cut and Paste treat every case
    // outside the preview and the edit pane as the table.
    if (!m_view.Document().IsReadOnly() && m_view.TableHasFocus())
        m_view.m_wndTable->InsertLines(1);
}

void CEditCommands::OnEditNewLines()
{
    // Tested before the dialog is built, so the user is not asked for a number that could not be
    // used.
    if (m_view.Document().IsReadOnly() || !m_view.TableHasFocus())
        return;
    CNewLinesDialog dialog(&m_view);
    // Cancelling inserts nothing; m_nLines is read after the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted)
        m_view.m_wndTable->InsertLines(dialog.m_nLines);
}

void CEditCommands::OnUpdateTableLineCommand(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.Document().IsReadOnly() && m_view.TableHasFocus());
}

void CEditCommands::OnEditDeleteLine()
{
    // Repeats the update handler's conditions, because the enabled state may date from before a
    // drag, when there was still a selection.
    if (!m_view.Document().IsReadOnly() && m_view.TableHasFocus() &&
        m_view.m_wndTable->HasSelection())
        m_view.m_wndTable->DeleteLines();
}

void CEditCommands::OnUpdateEditDeleteLine(CCmdUI *pCmdUI)
{
    // The drag test comes before the others, so the state stays as it was even if the focus or the
    // selection changes meanwhile.
    if (TableDragging())
        pCmdUI->LeaveUnchanged();
    else
        pCmdUI->Enable(!m_view.Document().IsReadOnly() && m_view.TableHasFocus() &&
                       m_view.m_wndTable->HasSelection());
}

// --- Tags and special characters ---

void CEditCommands::OnTagCommand(int nID)
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    // OnUpdateInsertCommand enables the whole range, so a number without a tag name gets this far
    // and ends here without effect.
    const QString name = GetTagName(nID);
    if (name.isEmpty())
        return;
    if (m_view.EditHasFocus()) {
        // A dialog the tag asks for takes the focus: that must not commit a half-built text.
        m_view.m_bSkipCommit = true;
        m_view.m_wndEdit->InsertTag(nID, name);
        m_view.m_bSkipCommit = false;
        // Gives the focus back when a dialog kept it, so that typing goes on in the cell. The flag
        // is cleared first, so it covers no more than the insertion itself.
        if (!m_view.m_wndEdit->hasFocus())
            m_view.m_wndEdit->setFocus();
    } else {
        InsertTagInTable(*m_view.m_wndTable, nID, name, &m_view, &m_view.m_workbook);
    }
}

void CEditCommands::OnSpecialCharCommand(int nID)
{
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown())
        return;
    // As with the tags, a number that yields no text does nothing.
    const QString text = GetSpecialCharText(nID);
    if (text.isEmpty())
        return;
    if (m_view.EditHasFocus())
        m_view.m_wndEdit->InsertSpecialChar(text);
    else
        InsertSpecialCharInTable(*m_view.m_wndTable, text);
}

// Shared by tags and special characters. Neither focus nor selection is tested, so the commands
// are enabled even when the table has no selection; the handlers choose the pane when they run.
void CEditCommands::OnUpdateInsertCommand(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_view.Document().IsReadOnly() && !m_view.IsPreviewShown());
}
