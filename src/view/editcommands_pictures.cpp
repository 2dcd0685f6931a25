// Pictures into cells: Edit > Paste of a picture the clipboard offers without text, into the
// edit pane at the caret or appended to the table's current cell, and picture files dropped
// on the edit pane (at the drop point) or on a table cell (appended). The file is the
// workbook's own (see CWorkbook::AddPictureBytes); the cell gets an <img> tag for it.
#include "view/editcommands.h"

#include "document/workbookdocument.h"
#include "edit/celledit.h"
#include "edit/mimepicture.h"
#include "platform/errortext.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "view/mainview.h"
#include "view/mainviewhost.h"
#include "workbook/workbook.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>

namespace {

// The link goes between the quotes exactly as the workbook reports it, with no change here.
QString PictureTag(const QString &strLink)
{
    return QStringLiteral("<img src=\"%1\">").arg(strLink);
}

} // namespace

// The answer is cached: -1 is unknown, 0 no, 1 yes, so repeated command updates ask the clipboard
// once. Text wins over a picture, which means that data offering both gives 0.
bool CEditCommands::ClipboardHasPicture()
{
    if (m_nClipboardHasPicture < 0) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        m_nClipboardHasPicture = data && !data->hasText() && MimeHasPicture(data) ? 1 : 0;
    }
    return m_nClipboardHasPicture == 1;
}

// The picture is written into the workbook before the tag exists, so callers settle first that
// there is a place to put it. A read-only workbook is turned away before the data is even read,
// without a message.
QString CEditCommands::PictureTagFromMime(const QMimeData *pData)
{
    if (m_view.Document().IsReadOnly())
        return {};
    CMimePicture picture;
    switch (ReadMimePicture(pData, picture)) {
    case MimePictureResult::None:
        return {};
    case MimePictureResult::TooLarge:
        m_view.Host().ShowError(LoadString(IDS_PICTURE_TOO_LARGE)
                                    .arg(kMaxPictureSide)
                                    .arg(kMaxPictureBytes / (1024 * 1024)));
        return {};
    case MimePictureResult::Unreadable:
        m_view.Host().ShowError(LoadString(IDS_PICTURE_UNREADABLE));
        return {};
    case MimePictureResult::Read:
        break;
    }
    const QString name = PastedPictureName(picture.m_strSuffix);
    CWorkbook::CPicture stored;
    // Zero is success; any other value is a system error code, which GetSystemErrorText puts into
    // words for the message.
    if (const int error = m_view.Document().GetWorkbook().AddPictureBytes(picture.m_bytes, name, stored)) {
        m_view.Host().ShowError(
            LoadString(IDS_PICTURE_WRITE_FAILED).arg(name, GetSystemErrorText(error)));
        return {};
    }
    return PictureTag(stored.m_strLink);
}

// All or nothing for the tags: with three files and the second failing, the first is already
// added, the third is not tried and the result is empty, so the callers insert nothing.
// DropPictures has ruled out a read-only workbook before this runs.
QString CEditCommands::PictureTagsFromFiles(const QStringList &arrFiles)
{
    QString tags;
    CWorkbook &workbook = m_view.Document().GetWorkbook();
    for (const QString &file : arrFiles) {
        CWorkbook::CPicture stored;
        if (const int error = workbook.AddPictureFile(file, stored)) {
            m_view.Host().ShowError(
                LoadString(IDS_PICTURE_ADD_FAILED).arg(file, GetSystemErrorText(error)));
            return {};
        }
        tags += PictureTag(stored.m_strLink);
    }
    return tags;
}

// The new text is built on the table's copy of the cell, not on the pane's, and the pane is then
// overwritten with it. A caller with an edit under way commits it first, as DropPictures does.
void CEditCommands::AppendToCell(int nRow, int nCol, const QString &text)
{
    CTableCtrl *table = m_view.m_wndTable;
    m_view.SetCellAsEdit(nRow, nCol, table->GetCellText(nRow, nCol) + text);
    CCellEdit *edit = m_view.m_wndEdit;
    if (edit->m_nRow == nRow && edit->m_nCol == nCol)
        edit->SetText(table->GetCellText(nRow, nCol));
}

void CEditCommands::PastePictureIntoTable()
{
    CTableCtrl *table = m_view.m_wndTable;
    const int row = table->m_nCurRow, col = table->m_nCurCol;
    // Checked before the picture is read, so that no file is written when no cell can take it.
    // With 5 rows, rows 0 to 4 pass and row 5 is refused.
    if (row < 0 || col < 0 || row >= table->GetRowCount())
        return;
    const QString tag = PictureTagFromMime(QGuiApplication::clipboard()->mimeData());
    if (!tag.isEmpty())
        AppendToCell(row, col, tag);
}

// True means that the drop was one of picture files and is dealt with, not that something was
// inserted; only a drop without picture files is left to the caller.
bool CEditCommands::DropPictures(const QMimeData *pData, const QPoint &viewPos)
{
    const QStringList files = PictureFilesOf(pData);
    if (files.isEmpty())
        return false;
    if (m_view.Document().IsReadOnly() || m_view.IsPreviewShown() ||
        m_view.Document().Jobs().IsBusy())
        return true;
    CCellEdit *edit = m_view.m_wndEdit;
    if (edit->isVisible() && edit->geometry().contains(viewPos)) {
        if (edit->m_nRow < 0)
            return true;
        // cursorForPosition expects viewport coordinates, so the view's point is mapped first. The
        // cursor it returns has no selection, and setting it drops the old one, so ReplaceSel
        // inserts at the drop point.
        QTextCursor cursor =
            edit->cursorForPosition(edit->viewport()->mapFrom(&m_view, viewPos));
        edit->setTextCursor(cursor);
        const QString tags = PictureTagsFromFiles(files);
        if (!tags.isEmpty())
            edit->ReplaceSel(tags);
        edit->setFocus();
        return true;
    }
    CTableCtrl *table = m_view.m_wndTable;
    int row = -1, col = -1;
    const QPoint tablePos = table->mapFrom(&m_view, viewPos);
    if (table->isVisible() && table->rect().contains(tablePos) &&
        table->HitTestCell(tablePos.x(), tablePos.y(), row, col) && row >= 0 && col >= 0) {
        // AppendToCell starts from the table's text, so the pane's edit has to be in the table
        // before that.
        if (m_view.EditHasFocus())
            m_view.CommitEdit();
        const QString tags = PictureTagsFromFiles(files);
        if (!tags.isEmpty())
            AppendToCell(row, col, tags);
    }
    return true;
}
