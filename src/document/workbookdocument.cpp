#include "document/workbookdocument.h"

#include "document/documenthost.h"
#include "document/documenttext.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "text/htmlscan.h"
#include "view/commandmanager.h"
#include "workbook/workfolder.h"

#include <QApplication>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace DocumentText;

namespace {

using Answer = CDocumentHost::Answer;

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

} // namespace

CWorkbookDocument::CWorkbookDocument(CDocumentHost &host, CCommandManager *pCommands,
                                     QObject *parent)
    : QObject(parent), m_host(host), m_pCommands(pCommands)
{
    // Told on the thread that changed the workbook: the signal crosses to the window's.
    m_workbook.SetChangeObserver([this] { Q_EMIT titleChanged(); });
}

CWorkbookDocument::~CWorkbookDocument()
{
    // A job still running reads or writes this workbook.
    m_jobs.WaitForJob();
}

void CWorkbookDocument::BindCommands()
{
    m_pCommands->Bind(ID_FILE_NEW, this, &CWorkbookDocument::OnFileNew);
    m_pCommands->Bind(ID_FILE_OPEN, this, &CWorkbookDocument::OnFileOpen);
    m_pCommands->Bind(ID_FILE_SAVE, this, &CWorkbookDocument::OnFileSave,
                      &CWorkbookDocument::OnUpdateFileSave);
    m_pCommands->Bind(ID_FILE_SAVE_AS, this, &CWorkbookDocument::OnFileSaveAs);
    m_pCommands->BindRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, this,
                           &CWorkbookDocument::OnRecentFile);
    m_pCommands->Bind(ID_FILE_CLEAR_RECENT, this, &CWorkbookDocument::OnClearRecentFiles);
    m_pCommands->Bind(ID_EDIT_READ_ONLY, this, &CWorkbookDocument::OnReadOnly,
                      &CWorkbookDocument::OnUpdateReadOnly);
}

void CWorkbookDocument::StartUntitled()
{
    m_workbook.NewWorkbook(GetNewItemCt());
    m_host.LoadTable(0, 0, false);
    StartJournal();
    SetReadOnly(false);
    Q_EMIT titleChanged();
}

void CWorkbookDocument::SetReadOnly(bool bReadOnly)
{
    m_bReadOnly = bReadOnly;
    Q_EMIT readOnlyChanged(bReadOnly);
    m_pCommands->Invalidate();
}

bool CWorkbookDocument::WebPicturesAllowed() const
{
    return m_bWebPictures || GetAlwaysShowWebPictures();
}

void CWorkbookDocument::ShowNewContent(int nRow, int nCol, bool bReadOnly)
{
    // Another workbook: whose web pictures the user has not let in yet.
    m_bWebPictures = false;
    m_host.LoadTable(nRow, nCol, bReadOnly);
    m_bReadOnly = bReadOnly;
}

void CWorkbookDocument::NoteCurrentFile()
{
    if (!m_workbook.GetPath().isEmpty())
        NoteRecentFile(m_workbook.GetPath(), m_host.CurrentRow(), m_host.CurrentCol());
}

// --- Opening ---

void CWorkbookDocument::OpenWorkbook(const CMRUFileInfo &entry,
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
        m_host.ShowStatus(Format(IDS_OPEN_IN_OTHER_WINDOW, DisplayName(entry.m_strPath)));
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
    job->m_loaded.SetPath(entry.m_strPath);
    m_jobs.Start(
        [job] {
            const QString &path = job->m_loaded.GetPath();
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
            ShowNewContent(entry.m_nRow, entry.m_nCol, IsReadOnlyFile(entry.m_strPath));
            JournalWorkbookReplaced(job->m_read);
            m_host.ContentShown();
            QApplication::restoreOverrideCursor();
            SetReadOnly(m_bReadOnly);
            Q_EMIT titleChanged();
            done(true, {});
        },
        false);
}

void CWorkbookDocument::FinishOpen(const QString &oldPath, int oldRow, int oldCol,
                                   const QString &strFront, const QString &strError)
{
    if (!strError.isEmpty())
        m_host.ShowError(strError);
    UpdateRecentFiles(oldPath, oldRow, oldCol, strFront, {});
}

void CWorkbookDocument::OnFileNew()
{
    SaveModified([this](bool bGoOn) {
        if (!bGoOn)
            return;
        NoteCurrentFile();
        m_workbook.NewWorkbook(GetNewItemCt());
        ShowNewContent(0, 0, false);
        JournalWorkbookReplaced(CJournalOrigin::Untitled(m_workbook.GetCount()));
        m_host.ContentShown();
        SetReadOnly(false);
        Q_EMIT titleChanged();
    });
}

void CWorkbookDocument::OnFileOpen()
{
    SaveModified([this](bool bGoOn) {
        if (!bGoOn)
            return;
        const QString oldPath = m_workbook.GetPath();
        const int oldRow = m_host.CurrentRow(), oldCol = m_host.CurrentCol();
        QString chosen = m_host.ChooseOpenFile(LoadString(IDS_FILTER_OPEN));
        if (chosen.isEmpty()) {
            FinishOpen(oldPath, oldRow, oldCol, {}, {});
            return;
        }
        chosen = QFileInfo(chosen).absoluteFilePath();
        OpenWorkbook(FindRecentFile(chosen),
                     [this, oldPath, oldRow, oldCol, chosen](bool bOpened, const QString &error) {
                         FinishOpen(oldPath, oldRow, oldCol, bOpened ? chosen : QString(), error);
                     });
    });
}

void CWorkbookDocument::OpenDroppedFile(const QString &dropped)
{
    // A drop accepted just before a job started is opened once the job has ended.
    m_jobs.WhenIdle([this, dropped] {
        SaveModified([this, dropped](bool bGoOn) {
            if (!bGoOn)
                return;
            const QString path =
                dropped.isEmpty() ? dropped : QFileInfo(dropped).absoluteFilePath();
            const QString oldPath = m_workbook.GetPath();
            const int oldRow = m_host.CurrentRow(), oldCol = m_host.CurrentCol();
            OpenWorkbook(FindRecentFile(path),
                         [this, oldPath, oldRow, oldCol, path](bool bOpened, const QString &error) {
                             FinishOpen(oldPath, oldRow, oldCol, bOpened ? path : QString(), error);
                         });
        });
    });
}

void CWorkbookDocument::OnRecentFile(int nID)
{
    SaveModified([this, nID](bool bGoOn) {
        if (!bGoOn)
            return;
        const QString oldPath = m_workbook.GetPath();
        const int oldRow = m_host.CurrentRow(), oldCol = m_host.CurrentCol();
        const int index = nID - ID_FILE_MRU_FIRST;
        if (!m_pRecent || index < 0 || index >= m_pRecent->size())
            return;
        const CMRUFileInfo entry = m_pRecent->at(index);
        if (!QFileInfo::exists(entry.m_strPath)) {
            m_host.ShowError(Format(IDS_FILE_NOT_EXISTS, entry.m_strPath));
            UpdateRecentFiles(oldPath, oldRow, oldCol, {}, entry.m_strPath);
            return;
        }
        // The entry moves to the front even when opening it failed.
        OpenWorkbook(
            entry, [this, oldPath, oldRow, oldCol, entry](bool bOpened, const QString &error) {
                FinishOpen(oldPath, oldRow, oldCol, entry.m_strPath, bOpened ? QString() : error);
            });
    });
}

void CWorkbookDocument::OnClearRecentFiles()
{
    if (m_host.Ask(LoadString(IDS_CLEAR_RECENT), false) == Answer::Yes)
        SaveRecentFiles({});
}

void CWorkbookDocument::OnReadOnly()
{
    SetReadOnly(!m_bReadOnly);
}

void CWorkbookDocument::OnUpdateReadOnly(CCmdUI *pCmdUI)
{
    pCmdUI->SetCheck(m_bReadOnly);
}

// --- Other editors ---

bool CWorkbookDocument::HoldsFile(quint64 nDevice, quint64 nInode) const
{
    struct stat st
    {
    };
    return !m_bReadOnly && !m_workbook.GetPath().isEmpty() &&
           ::stat(QFile::encodeName(m_workbook.GetPath()).constData(), &st) == 0 &&
           quint64(st.st_dev) == nDevice && quint64(st.st_ino) == nInode;
}

void CWorkbookDocument::NoteHeldFileRequested()
{
    m_host.ShowStatus(Format(IDS_OPEN_IN_THIS_WINDOW, DisplayName(m_workbook.GetPath())));
}

// --- Closing ---

void CWorkbookDocument::PrepareClose(Done done)
{
    m_host.CloseModelessDialogs();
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

bool CWorkbookDocument::PrepareSessionEnd()
{
    // The session manager waits for the answer and asks only once, so a file being read or
    // written is finished first and a save runs to its end here; the work folder stays,
    // since another program may still cancel the end of the session.
    m_jobs.FinishJob();
    bool bGoOn = false;
    m_jobs.SetInline(true);
    m_host.CloseModelessDialogs();
    SaveModified([&bGoOn](bool b) { bGoOn = b; });
    m_jobs.SetInline(false);
    if (bGoOn)
        StoreClosingState();
    return bGoOn;
}

void CWorkbookDocument::StoreClosingState()
{
    NoteCurrentFile();
    m_host.StoreLayout();
}
