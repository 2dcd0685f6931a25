/*
 * Carries out the document's requests on the main view: questions run as message boxes over it,
 * and table calls are forwarded to its table control. The host keeps no workbook state of its own,
 * just a reference to the view, which must outlive it, and optional functions that stand in for
 * dialogs. Most questions block until answered; AskChangedOnDisk can also return first and deliver
 * its answer through a callback. The saved mark is shared with the table: MarkTableSaved and
 * ForgetTableSaved both write its m_nSavedIndex.
 */
#include "view/mainviewhost.h"

#include "dialogs/linkdialog.h"
#include "dialogs/recoverdialog.h"
#include "platform/resource.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "view/findcontroller.h"
#include "view/mainview.h"
#include "workbook/workbook.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

CDocumentHost::Answer CMainViewHost::Ask(const QString &text, bool bCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    // A caller that passes false gets Yes or No back and needs no branch for Cancel, as the
    // default case below then answers No.
    if (bCancel)
        buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(&m_view, LoadString(IDS_APP_TITLE), text, buttons)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Esc, or the box closed by its frame.
        return bCancel ? Answer::Cancel : Answer::No;
    }
}

void CMainViewHost::ShowError(const QString &text)
{
    QMessageBox::warning(&m_view, LoadString(IDS_APP_TITLE), text);
}

void CMainViewHost::ShowInformation(const QString &text)
{
    QMessageBox::information(&m_view, LoadString(IDS_APP_TITLE), text);
}

void CMainViewHost::ShowStatus(const QString &text)
{
    m_view.ShowMessage(text, false);
}

// The same box serves two ways of asking: bNow blocks until the answer has been delivered,
// otherwise the call returns at once and answered runs later. A caller must not expect the answer
// on return in the second case.
void CMainViewHost::AskChangedOnDisk(const QString &text, bool bNow,
                                     std::function<void(DiskAnswer)> answered)
{
    auto *box =
        new QMessageBox(QMessageBox::Question, LoadString(IDS_APP_TITLE), text,
                        QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel, &m_view);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The standard buttons get new labels but keep their identity, so the answer is read from the
    // button's code and does not depend on the language.
    box->button(QMessageBox::Yes)->setText(LoadString(IDS_OVERWRITE));
    box->button(QMessageBox::Save)->setText(LoadString(IDS_SAVE_AS_BUTTON));
    // Leaving the other's work in place is what Enter and Esc do.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    auto deliver = [box, answered = std::move(answered)] {
        switch (box->standardButton(box->clickedButton())) {
        case QMessageBox::Yes:
            answered(DiskAnswer::Overwrite);
            return;
        case QMessageBox::Save:
            answered(DiskAnswer::SaveAs);
            return;
        default:
            answered(DiskAnswer::Cancel);
        }
    };
    if (bNow) {
        box->exec();
        deliver();
        return;
    }
    // With the view as context object, the callback is dropped if the view is destroyed first. The
    // single-shot connection delivers at most one answer.
    QObject::connect(box, &QDialog::finished, &m_view, std::move(deliver),
                     Qt::SingleShotConnection);
    // show() does not wait, so application modality is what keeps input from the other windows
    // while the question is open.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

QString CMainViewHost::ChooseOpenFile(const QString &filter)
{
    // Converted before the branch, so a replacement chooser and Qt's dialog receive the same
    // filter.
    const QString dialogFilter = CLinkDialog::ToDialogFilter(filter);
    if (m_fnChooseOpenFile)
        return m_fnChooseOpenFile(&m_view, QString(), dialogFilter);
    return QFileDialog::getOpenFileName(&m_view, QString(), QString(), dialogFilter);
}

QString CMainViewHost::ChooseSaveFile(const QString &strInitial, bool bZip)
{
    const QString filter =
        CLinkDialog::ToDialogFilter(LoadString(bZip ? IDS_FILTER_ZIP_SAVE : IDS_FILTER_HTML_SAVE));
    if (m_fnChooseSaveFile)
        return m_fnChooseSaveFile(&m_view, strInitial, filter);
    // A dialog object is used because the default suffix cannot be set through the static
    // function: "report" typed for a zip save comes back as "report.zip".
    QFileDialog dialog(&m_view, QString(), strInitial, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(bZip ? QStringLiteral("zip") : QStringLiteral("html"));
    dialog.selectFile(strInitial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

std::optional<CJournalInfo>
CMainViewHost::ChooseJournal(std::vector<CJournalInfo> offered,
                             std::function<void(const CJournalInfo &)> discard)
{
    CRecoverDialog dialog(std::move(offered), &m_view);
    // Copied, not moved, since the host needs it again for the next dialog; discard belongs to
    // this call and is moved.
    dialog.m_fnConfirmDiscard = m_fnConfirmDiscardJournal;
    dialog.m_fnDiscard = std::move(discard);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChosen();
}

void CMainViewHost::CommitPane()
{
    // Text is committed just when the edit pane has the focus; otherwise the call does nothing.
    if (m_view.EditHasFocus())
        m_view.CommitEdit();
}

int CMainViewHost::CurrentRow() const
{
    return m_view.m_wndTable->m_nCurRow;
}

int CMainViewHost::CurrentCol() const
{
    return m_view.m_wndTable->m_nCurCol;
}

void CMainViewHost::LoadTable(int nRow, int nCol, bool bReadOnly)
{
    m_view.m_wndTable->LoadRows(nRow, nCol, bReadOnly);
}

void CMainViewHost::ContentShown()
{
    m_view.BindEditToCurrentCell();
    if (m_view.IsPreviewShown())
        m_view.ShowPreviewPage(QStringLiteral("Workbook"), {});
}

void CMainViewHost::MarkTableSaved()
{
    // With m_nOpeIndex at 7 the saved index becomes 7, and the two differ again as soon as the
    // operation index moves.
    m_view.m_wndTable->m_nSavedIndex = m_view.m_wndTable->m_nOpeIndex;
}

void CMainViewHost::ForgetTableSaved()
{
    m_view.m_wndTable->m_nSavedIndex = -999;
}

void CMainViewHost::RecordSaveChanges(const CChangedInfoArray *arr)
{
    // arr must point to at least four arrays, in the order the table takes them; no length is
    // passed or checked.
    m_view.m_wndTable->RecordCellChanges(arr[0], arr[1], arr[2], arr[3]);
}

void CMainViewHost::EditCell(int nRow, int nCol, const QString &text)
{
    m_view.SetCellAsEdit(nRow, nCol, text);
}

void CMainViewHost::CloseModelessDialogs()
{
    m_view.Finder().DestroyModelessDialogs();
}

void CMainViewHost::StoreLayout()
{
    CSettingsKey key;
    if (key.Open()) {
        const CTableCtrl &table = *m_view.m_wndTable;
        // Stops at the smaller of the two column counts, so neither a missing table column nor a
        // key beyond kColumnCount is touched. The widths go to Column0, Column1 and so on.
        for (int i = 0; i < kColumnCount && i < table.GetColumnCount(); ++i)
            key.SetInt(QStringLiteral("Column%1").arg(i), table.GetColumn(i).m_nWidth);
        key.SetInt(QStringLiteral("EditHeight"), m_view.m_nEditHeight);
    }
}
