// The File menu and everything else that replaces, saves or closes the workbook.
#include "view/mainview.h"

#include "dialogs/linkdialog.h"
#include "edit/celledit.h"
#include "platform/frametitle.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "text/htmlscan.h"
#include "view/commandmanager.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file-name part of a path, or "Untitled".
QString DisplayName(const QString &path)
{
    return path.isEmpty() ? LoadString(IDS_UNTITLED) : QFileInfo(path).fileName();
}

bool HasWorkbookExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QStringView ext = dot < 0 ? QStringView() : QStringView(name).mid(dot);
    return EqualsNoCaseAscii(ext, QLatin1StringView(".zip")) ||
           EqualsNoCaseAscii(ext, QLatin1StringView(".html")) ||
           EqualsNoCaseAscii(ext, QLatin1StringView(".htm"));
}

// The file's read-only attribute: nobody may write it. Root may write anything, so for the
// attribute only the permission bits count.
bool IsReadOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::access(name.constData(), W_OK) != 0;
}

QMessageBox::StandardButton Ask(QWidget *parent, const QString &text,
                                QMessageBox::StandardButtons buttons)
{
    return QMessageBox::question(parent, LoadString(IDS_APP_TITLE), text, buttons);
}

void ShowError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, LoadString(IDS_APP_TITLE), text);
}

} // namespace

void CMainView::BindFileCommands()
{
    m_pCommands->Bind(ID_FILE_NEW, this, &CMainView::OnFileNew);
    m_pCommands->Bind(ID_FILE_OPEN, this, &CMainView::OnFileOpen);
    m_pCommands->Bind(ID_FILE_SAVE, this, &CMainView::OnFileSave, &CMainView::OnUpdateFileSave);
    m_pCommands->Bind(ID_FILE_SAVE_AS, this, &CMainView::OnFileSaveAs);
    m_pCommands->BindRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, this, &CMainView::OnRecentFile);
    m_pCommands->Bind(ID_FILE_CLEAR_RECENT, this, &CMainView::OnClearRecentFiles);
    m_pCommands->Bind(ID_EDIT_READ_ONLY, this, &CMainView::OnReadOnly,
                      &CMainView::OnUpdateReadOnly);
}

bool CMainView::SaveModified()
{
    if (EditHasFocus())
        CommitEdit();
    if (!m_workbook.IsModified())
        return true;
    const QString text = LoadString(IDS_SAVE_MODIFIED)
                             .replace(QStringLiteral("%s"), DisplayName(m_workbook.m_strPath));
    const auto answer = Ask(this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return SaveWorkbook(true);
    return answer == QMessageBox::No;
}

QString CMainView::AskSaveFileName(const QString &strInitial, bool bZip)
{
    const QString filter =
        CLinkDialog::ToDialogFilter(LoadString(bZip ? IDS_FILTER_ZIP_SAVE : IDS_FILTER_HTML_SAVE));
    if (m_fnChooseSaveFile)
        return m_fnChooseSaveFile(this, strInitial, filter);
    QFileDialog dialog(this, QString(), strInitial, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(bZip ? QStringLiteral("zip") : QStringLiteral("html"));
    dialog.selectFile(strInitial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool CMainView::SaveWorkbook(bool bUseCurrentPath)
{
    const bool bLinks = m_workbook.HasLocalLinks();
    if (bLinks && !m_workbook.IsZip()) {
        const auto answer = Ask(this, LoadString(IDS_CHANGE_TO_ZIP),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes)
            m_workbook.ChangeToZip();
    } else if (!bLinks && m_workbook.IsZip()) {
        const auto answer = Ask(this, LoadString(IDS_CHANGE_TO_HTML),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes)
            m_workbook.ChangeToHtml();
    }
    if (!bUseCurrentPath || m_workbook.m_strPath.isEmpty()) {
        const bool bZip = m_workbook.IsZip();
        const QString initial = m_workbook.m_strPath.isEmpty()
                                    ? LoadString(IDS_UNTITLED) +
                                          (bZip ? QStringLiteral(".zip") : QStringLiteral(".html"))
                                    : m_workbook.m_strPath;
        const QString chosen = AskSaveFileName(initial, bZip);
        if (chosen.isEmpty())
            return false;
        m_workbook.m_strPath = QFileInfo(chosen).absoluteFilePath();
        UpdateFrameTitle();
    }
    CChangedInfoArray arrChanged[kColumnCount];
    QString strError;
    const bool saved = RunBusy([&] {
        return m_workbook.Save(arrChanged[0], arrChanged[1], arrChanged[2], arrChanged[3],
                               strError);
    });
    if (!saved) {
        ShowError(this, strError);
        return false;
    }
    m_wndTable->m_nSavedIndex = m_wndTable->m_nOpeIndex;
    if (!arrChanged[0].IsEmpty() || !arrChanged[1].IsEmpty() || !arrChanged[2].IsEmpty() ||
        !arrChanged[3].IsEmpty())
        m_wndTable->RecordCellChanges(arrChanged[0], arrChanged[1], arrChanged[2], arrChanged[3]);
    m_pCommands->Invalidate();
    return true;
}

bool CMainView::OpenWorkbook(const CMRUFileInfo &entry, QString &strError)
{
    if (!HasWorkbookExtension(entry.m_strPath)) {
        strError = LoadString(IDS_NOT_WORKBOOK);
        return false;
    }
    // The file is read into a workbook of its own on another thread, so the window stays
    // painted; a file that cannot be read leaves the open workbook exactly as it was.
    CWorkbook loaded;
    loaded.m_strPath = entry.m_strPath;
    if (!RunBusy([&] { return loaded.Load(strError); })) {
        RestoreWorkFolder(loaded);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_workbook.AdoptContent(loaded);
    m_wndTable->LoadRows(entry.m_nRow, entry.m_nCol, IsReadOnlyFile(entry.m_strPath));
    QApplication::restoreOverrideCursor();
    SetReadOnlyState(g_bReadOnly);
    UpdateFrameTitle();
    if (IsPreviewShown())
        ShowPreviewPage(QStringLiteral("Workbook"), {});
    return true;
}

void CMainView::RestoreWorkFolder(const CWorkbook &failed)
{
    // Reading a zip workbook empties the work folder first; when the workbook that stays
    // open is a zip workbook too, its pictures were there. They come back from its archive,
    // which holds everything the folder held since it was last opened or saved.
    if (!failed.IsZip() || !m_workbook.IsZip() || m_workbook.m_strPath.isEmpty())
        return;
    QString strError;
    if (!PrepareWorkFolder(true, strError) ||
        !ExtractArchive(m_workbook.m_strPath, GetWorkFolder(), strError))
        ShowError(this, strError);
}

void CMainView::OnFileNew()
{
    if (!SaveModified())
        return;
    if (!m_workbook.m_strPath.isEmpty())
        NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
    m_workbook.NewWorkbook(GetNewItemCt());
    m_wndTable->LoadRows(0, 0, false);
    SetReadOnlyState(false);
    UpdateFrameTitle();
    if (IsPreviewShown())
        ShowPreviewPage(QStringLiteral("Workbook"), {});
}

void CMainView::OnFileOpen()
{
    if (!SaveModified())
        return;
    const QString oldPath = m_workbook.m_strPath;
    const int oldRow = CurrentRow(), oldCol = CurrentCol();
    const QString filter = CLinkDialog::ToDialogFilter(LoadString(IDS_FILTER_OPEN));
    QString chosen = m_fnChooseOpenFile
                         ? m_fnChooseOpenFile(this, QString(), filter)
                         : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!chosen.isEmpty()) {
        chosen = QFileInfo(chosen).absoluteFilePath();
        QString strError;
        if (!OpenWorkbook(FindRecentFile(chosen), strError)) {
            ShowError(this, strError);
            chosen.clear();
        }
    }
    UpdateRecentFiles(oldPath, oldRow, oldCol, chosen, {});
}

void CMainView::OpenDroppedFile(const QString &dropped)
{
    if (!SaveModified())
        return;
    QString path = dropped.isEmpty() ? dropped : QFileInfo(dropped).absoluteFilePath();
    const QString oldPath = m_workbook.m_strPath;
    const int oldRow = CurrentRow(), oldCol = CurrentCol();
    QString strError;
    if (!OpenWorkbook(FindRecentFile(path), strError)) {
        ShowError(this, strError);
        path.clear();
    }
    UpdateRecentFiles(oldPath, oldRow, oldCol, path, {});
}

void CMainView::OnRecentFile(int nID)
{
    if (!SaveModified())
        return;
    const QString oldPath = m_workbook.m_strPath;
    const int oldRow = CurrentRow(), oldCol = CurrentCol();
    const int index = nID - ID_FILE_MRU_FIRST;
    if (!m_pRecent || index < 0 || index >= m_pRecent->size())
        return;
    const CMRUFileInfo entry = m_pRecent->at(index);
    if (QFileInfo::exists(entry.m_strPath)) {
        QString strError;
        if (!OpenWorkbook(entry, strError))
            ShowError(this, strError);
        UpdateRecentFiles(oldPath, oldRow, oldCol, entry.m_strPath, {});
    } else {
        ShowError(this,
                  LoadString(IDS_FILE_NOT_EXISTS).replace(QStringLiteral("%s"), entry.m_strPath));
        UpdateRecentFiles(oldPath, oldRow, oldCol, {}, entry.m_strPath);
    }
}

void CMainView::OnFileSave()
{
    if (EditHasFocus())
        CommitEdit();
    if (!SaveWorkbook(true))
        return;
    if (!m_workbook.m_strPath.isEmpty())
        NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
    UpdateFrameTitle();
}

void CMainView::OnFileSaveAs()
{
    // The edit pane's text reaches its cell when the first prompt or the file dialog takes
    // the focus away from it.
    if (!SaveWorkbook(false))
        return;
    if (!m_workbook.m_strPath.isEmpty())
        NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
    UpdateFrameTitle();
}

void CMainView::OnUpdateFileSave(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!g_bReadOnly || m_workbook.IsModified());
}

void CMainView::OnClearRecentFiles()
{
    if (Ask(this, LoadString(IDS_CLEAR_RECENT), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes)
        SaveRecentFiles({});
}

void CMainView::OnReadOnly()
{
    SetReadOnlyState(!g_bReadOnly);
}

void CMainView::OnUpdateReadOnly(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(g_bReadOnly);
}

bool CMainView::PrepareClose()
{
    DestroyModelessDialogs();
    if (!SaveModified())
        return false;
    if (!m_workbook.m_strPath.isEmpty())
        NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
    {
        CSettingsKey key;
        if (key.Open()) {
            for (int i = 0; i < kColumnCount && i < m_wndTable->GetColumnCount(); ++i)
                key.SetInt(QStringLiteral("Column%1").arg(i), m_wndTable->GetColumn(i).m_nWidth);
            key.SetInt(QStringLiteral("EditHeight"), m_nEditHeight);
        }
    }
    DeleteFolderTree(GetWorkFolder(), true);
    return true;
}
