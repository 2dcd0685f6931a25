// The File menu and everything else that replaces, saves or closes the workbook.
#include "view/mainview.h"

#include "dialogs/linkdialog.h"
#include "edit/celledit.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "table/tablectrl.h"
#include "text/htmlscan.h"
#include "view/commandmanager.h"
#include "view/findcontroller.h"
#include "view/outsidefiles.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QAbstractButton>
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

// Whether two paths name one file (through links, or spelled differently).
bool IsSameFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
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

void CMainView::SaveModified(Done done)
{
    if (EditHasFocus())
        CommitEdit();
    if (!m_workbook.IsModified()) {
        done(true);
        return;
    }
    const QString text = LoadString(IDS_SAVE_MODIFIED)
                             .replace(QStringLiteral("%s"), DisplayName(m_workbook.m_strPath));
    const auto answer = Ask(this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        SaveWorkbook(true, std::move(done));
        return;
    }
    done(answer == QMessageBox::No);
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

void CMainView::SaveWorkbook(bool bUseCurrentPath, Done done)
{
    if (!done)
        done = [](bool) {};
    const bool bLinks = m_workbook.HasLocalLinks();
    if (bLinks && !m_workbook.IsZip()) {
        const auto answer = Ask(this, LoadString(IDS_CHANGE_TO_ZIP),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            done(false);
            return;
        }
        if (answer == QMessageBox::Yes)
            m_workbook.ChangeToZip();
    } else if (!bLinks && m_workbook.IsZip()) {
        const auto answer = Ask(this, LoadString(IDS_CHANGE_TO_HTML),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            done(false);
            return;
        }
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
        if (chosen.isEmpty()) {
            done(false);
            return;
        }
        m_workbook.m_strPath = QFileInfo(chosen).absoluteFilePath();
        Q_EMIT titleChanged();
    }
    // Writing over the file this window read or wrote last first makes sure nobody else
    // has written it since; any other file is the file dialog's question.
    const bool bCheckDisk = IsSameFile(m_workbook.m_strPath, m_workbook.GetFileStamp().m_strPath);
    // Files from elsewhere on the disk go into an archive that may be handed to others
    // only when the user agrees to each of them.
    bool bGatherOutside = false;
    if (m_workbook.IsZip()) {
        const QStringList outside = m_workbook.ListOutsideLinkedFiles();
        if (!outside.isEmpty()) {
            const auto answer = Ask(this, OutsideFilesQuestion(IDS_OUTSIDE_FILES_QUESTION, outside),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
                done(false);
                return;
            }
            bGatherOutside = answer == QMessageBox::Yes;
        }
    }
    RunSave(bGatherOutside, bCheckDisk, std::move(done));
}

void CMainView::RunSave(bool bGatherOutside, bool bCheckDisk, Done done)
{
    struct CSaveJob
    {
        CChangedInfoArray m_arrChanged[kColumnCount];
        QString m_strError;
        bool m_bChangedOnDisk = false; // nothing was written: someone else wrote the file
        CWorkbook::CSaveOptions m_options;
        CJournalOrigin m_written; // the file as the save left it
    };
    auto job = std::make_shared<CSaveJob>();
    // The options are read here: the settings belong to this thread.
    job->m_options = CWorkbook::CSaveOptions::FromSettings();
    job->m_options.m_bGatherOutside = bGatherOutside;
    // The worker only reads the workbook; the cells whose links it moved change here once
    // the file is safely written, so the table may paint the workbook meanwhile.
    job->m_options.m_bUpdateWorkbook = false;
    m_pJobs->Start(
        [this, job, bCheckDisk] {
            // Looked at in the job: telling a file apart may mean reading all of it.
            if (bCheckDisk && m_workbook.GetFileStamp().ChangedOnDisk()) {
                job->m_bChangedOnDisk = true;
                return false;
            }
            const bool bSaved =
                m_workbook.Save(job->m_arrChanged[0], job->m_arrChanged[1], job->m_arrChanged[2],
                                job->m_arrChanged[3], job->m_strError, job->m_options);
            if (bSaved)
                job->m_written = CJournalOrigin::OfFile(m_workbook.m_strPath, m_workbook.IsZip());
            return bSaved;
        },
        [this, job, bGatherOutside, done = std::move(done)](bool bSaved) mutable {
            Q_EMIT titleChanged();
            if (job->m_bChangedOnDisk) {
                AskChangedOnDisk(bGatherOutside, std::move(done));
                return;
            }
            if (!bSaved) {
                ShowError(this, job->m_strError);
                done(false);
                return;
            }
            const CChangedInfoArray *arr = job->m_arrChanged;
            m_workbook.AcceptSave(arr[0], arr[1], arr[2], arr[3]);
            m_wndTable->m_nSavedIndex = m_wndTable->m_nOpeIndex;
            // The journal starts again from the file just written, before the step of the
            // links the save moved, which belongs to the new log.
            JournalWorkbookSaved(job->m_written);
            if (!arr[0].IsEmpty() || !arr[1].IsEmpty() || !arr[2].IsEmpty() || !arr[3].IsEmpty())
                m_wndTable->RecordCellChanges(arr[0], arr[1], arr[2], arr[3]);
            m_pCommands->Invalidate();
            Q_EMIT titleChanged();
            done(true);
        },
        false);
}

void CMainView::AskChangedOnDisk(bool bGatherOutside, Done done)
{
    auto *box = new QMessageBox(QMessageBox::Question, LoadString(IDS_APP_TITLE),
                                LoadString(IDS_CHANGED_ON_DISK)
                                    .replace(QStringLiteral("%s"), DisplayName(m_workbook.m_strPath)),
                                QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Yes)->setText(LoadString(IDS_OVERWRITE));
    box->button(QMessageBox::Save)->setText(LoadString(IDS_SAVE_AS_BUTTON));
    // Leaving the other's work in place is what Enter and Esc do.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    auto answered = [this, box, bGatherOutside, done = std::move(done)]() mutable {
        switch (box->standardButton(box->clickedButton())) {
        case QMessageBox::Yes:
            RunSave(bGatherOutside, false, std::move(done));
            return;
        case QMessageBox::Save:
            SaveWorkbook(false, std::move(done));
            return;
        default:
            done(false);
        }
    };
    // At the session's end the answer is needed before this returns; otherwise the
    // question comes back through the event loop like a job's end, with no loop of its own
    // running inside whatever delivered that end.
    if (m_pJobs->IsInline()) {
        box->exec();
        answered();
        return;
    }
    connect(box, &QDialog::finished, this, std::move(answered), Qt::SingleShotConnection);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

void CMainView::OpenWorkbook(const CMRUFileInfo &entry,
                             std::function<void(bool, const QString &)> done)
{
    if (!HasWorkbookExtension(entry.m_strPath)) {
        done(false, LoadString(IDS_NOT_WORKBOOK));
        return;
    }
    // Two windows writing one file would each overwrite the other's saves: the window that
    // has it open comes forward instead. A file opened read-only writes nothing.
    if (m_fnActivateHolderOf && !IsReadOnlyFile(entry.m_strPath) &&
        m_fnActivateHolderOf(entry.m_strPath)) {
        ShowMessage(LoadString(IDS_OPEN_IN_OTHER_WINDOW)
                        .replace(QStringLiteral("%s"), DisplayName(entry.m_strPath)),
                    false);
        done(false, {});
        return;
    }
    // The file is read into a workbook of its own, so a file that cannot be read leaves the
    // open workbook exactly as it was, and the table may paint it meanwhile.
    struct COpenJob
    {
        CWorkbook m_loaded;
        QString m_strError;
        CJournalOrigin m_read; // the file as it was read
    };
    auto job = std::make_shared<COpenJob>();
    job->m_loaded.m_strPath = entry.m_strPath;
    m_pJobs->Start(
        [job] {
            const QString &path = job->m_loaded.m_strPath;
            const bool bZip = job->m_loaded.IsZip();
            job->m_read = CJournalOrigin::OfFile(path, bZip);
            if (!job->m_loaded.Load(job->m_strError))
                return false;
            // A file that changed while it was read is not the one the sets came from: the
            // journal gets no copy of it rather than a wrong one.
            if (!job->m_read.SameFileAs(CJournalOrigin::OfFile(path, bZip)))
                job->m_read.m_nSize = -1;
            return true;
        },
        [this, job, entry, done = std::move(done)](bool bLoaded) {
            if (!bLoaded) {
                done(false, job->m_strError);
                return;
            }
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_workbook.AdoptContent(job->m_loaded);
            m_wndTable->LoadRows(entry.m_nRow, entry.m_nCol, IsReadOnlyFile(entry.m_strPath));
            JournalWorkbookReplaced(job->m_read);
            BindEditToCurrentCell();
            QApplication::restoreOverrideCursor();
            SetReadOnlyState(m_wndTable->IsReadOnly());
            Q_EMIT titleChanged();
            if (IsPreviewShown())
                ShowPreviewPage(QStringLiteral("Workbook"), {});
            done(true, {});
        },
        false);
}

void CMainView::FinishOpen(const QString &oldPath, int oldRow, int oldCol,
                           const QString &strFront, const QString &strError)
{
    if (!strError.isEmpty())
        ShowError(this, strError);
    UpdateRecentFiles(oldPath, oldRow, oldCol, strFront, {});
}

void CMainView::OnFileNew()
{
    SaveModified([this](bool bGoOn) {
        if (!bGoOn)
            return;
        if (!m_workbook.m_strPath.isEmpty())
            NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
        m_workbook.NewWorkbook(GetNewItemCt());
        m_wndTable->LoadRows(0, 0, false);
        JournalWorkbookReplaced(CJournalOrigin::Untitled(m_workbook.GetCount()));
        BindEditToCurrentCell();
        SetReadOnlyState(false);
        Q_EMIT titleChanged();
        if (IsPreviewShown())
            ShowPreviewPage(QStringLiteral("Workbook"), {});
    });
}

void CMainView::OnFileOpen()
{
    SaveModified([this](bool bGoOn) {
        if (!bGoOn)
            return;
        const QString oldPath = m_workbook.m_strPath;
        const int oldRow = CurrentRow(), oldCol = CurrentCol();
        const QString filter = CLinkDialog::ToDialogFilter(LoadString(IDS_FILTER_OPEN));
        QString chosen = m_fnChooseOpenFile
                             ? m_fnChooseOpenFile(this, QString(), filter)
                             : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        if (chosen.isEmpty()) {
            FinishOpen(oldPath, oldRow, oldCol, {}, {});
            return;
        }
        chosen = QFileInfo(chosen).absoluteFilePath();
        OpenWorkbook(FindRecentFile(chosen),
                     [this, oldPath, oldRow, oldCol, chosen](bool bOpened, const QString &error) {
                         FinishOpen(oldPath, oldRow, oldCol, bOpened ? chosen : QString(),
                                    error);
                     });
    });
}

void CMainView::OpenDroppedFile(const QString &dropped)
{
    // A drop accepted just before a job started is opened once the job has ended.
    WhenIdle([this, dropped] {
        SaveModified([this, dropped](bool bGoOn) {
            if (!bGoOn)
                return;
            const QString path =
                dropped.isEmpty() ? dropped : QFileInfo(dropped).absoluteFilePath();
            const QString oldPath = m_workbook.m_strPath;
            const int oldRow = CurrentRow(), oldCol = CurrentCol();
            OpenWorkbook(FindRecentFile(path), [this, oldPath, oldRow, oldCol,
                                                path](bool bOpened, const QString &error) {
                FinishOpen(oldPath, oldRow, oldCol, bOpened ? path : QString(), error);
            });
        });
    });
}

void CMainView::OnRecentFile(int nID)
{
    SaveModified([this, nID](bool bGoOn) {
        if (!bGoOn)
            return;
        const QString oldPath = m_workbook.m_strPath;
        const int oldRow = CurrentRow(), oldCol = CurrentCol();
        const int index = nID - ID_FILE_MRU_FIRST;
        if (!m_pRecent || index < 0 || index >= m_pRecent->size())
            return;
        const CMRUFileInfo entry = m_pRecent->at(index);
        if (!QFileInfo::exists(entry.m_strPath)) {
            ShowError(this, LoadString(IDS_FILE_NOT_EXISTS)
                                .replace(QStringLiteral("%s"), entry.m_strPath));
            UpdateRecentFiles(oldPath, oldRow, oldCol, {}, entry.m_strPath);
            return;
        }
        // The entry moves to the front even when opening it failed.
        OpenWorkbook(entry,
                     [this, oldPath, oldRow, oldCol, entry](bool bOpened, const QString &error) {
                         FinishOpen(oldPath, oldRow, oldCol, entry.m_strPath,
                                    bOpened ? QString() : error);
                     });
    });
}

void CMainView::OnFileSave()
{
    if (EditHasFocus())
        CommitEdit();
    SaveWorkbook(true, [this](bool bSaved) {
        if (!bSaved)
            return;
        if (!m_workbook.m_strPath.isEmpty())
            NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
        Q_EMIT titleChanged();
    });
}

void CMainView::OnFileSaveAs()
{
    // The edit pane's text reaches its cell when the first prompt or the file dialog takes
    // the focus away from it.
    SaveWorkbook(false, [this](bool bSaved) {
        if (!bSaved)
            return;
        if (!m_workbook.m_strPath.isEmpty())
            NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
        Q_EMIT titleChanged();
    });
}

bool CMainView::HoldsFile(quint64 nDevice, quint64 nInode) const
{
    struct stat st
    {
    };
    return !m_wndTable->IsReadOnly() && !m_workbook.m_strPath.isEmpty() &&
           ::stat(QFile::encodeName(m_workbook.m_strPath).constData(), &st) == 0 &&
           quint64(st.st_dev) == nDevice && quint64(st.st_ino) == nInode;
}

void CMainView::NoteHeldFileRequested()
{
    ShowMessage(LoadString(IDS_OPEN_IN_THIS_WINDOW)
                    .replace(QStringLiteral("%s"), DisplayName(m_workbook.m_strPath)),
                false);
}

void CMainView::OnUpdateFileSave(CCmdUI *pCmdUI)
{
    pCmdUI->Enable(!m_wndTable->IsReadOnly() || m_workbook.IsModified());
}

void CMainView::OnClearRecentFiles()
{
    if (Ask(this, LoadString(IDS_CLEAR_RECENT), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes)
        SaveRecentFiles({});
}

void CMainView::OnReadOnly()
{
    SetReadOnlyState(!m_wndTable->IsReadOnly());
}

void CMainView::OnUpdateReadOnly(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(m_wndTable->IsReadOnly());
}

void CMainView::PrepareClose(Done done)
{
    m_pFinder->DestroyModelessDialogs();
    SaveModified([this, done = std::move(done)](bool bGoOn) {
        if (!bGoOn) {
            done(false);
            return;
        }
        StoreClosingState();
        // Saved, or its changes given up: nothing is left to recover.
        if (m_pJournal)
            m_pJournal->Remove();
        DeleteFolderTree(GetWorkFolder(), true);
        done(true);
    });
}

bool CMainView::PrepareSessionEnd()
{
    // The session manager waits for the answer and asks only once, so a file being read or
    // written is finished first and a save runs to its end here; the work folder stays,
    // since another program may still cancel the end of the session.
    FinishJob();
    bool bGoOn = false;
    m_pJobs->SetInline(true);
    m_pFinder->DestroyModelessDialogs();
    SaveModified([&bGoOn](bool b) { bGoOn = b; });
    m_pJobs->SetInline(false);
    if (bGoOn)
        StoreClosingState();
    return bGoOn;
}

void CMainView::StoreClosingState()
{
    if (!m_workbook.m_strPath.isEmpty())
        NoteRecentFile(m_workbook.m_strPath, CurrentRow(), CurrentCol());
    CSettingsKey key;
    if (key.Open()) {
        for (int i = 0; i < kColumnCount && i < m_wndTable->GetColumnCount(); ++i)
            key.SetInt(QStringLiteral("Column%1").arg(i), m_wndTable->GetColumn(i).m_nWidth);
        key.SetInt(QStringLiteral("EditHeight"), m_nEditHeight);
    }
}
