#include "recovery/journalfolder.h"

#include "platform/errortext.h"
#include "platform/frametitle.h"
#include "platform/pathutil.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString RecoveryFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as for every XDG base folder.
    if (state.isEmpty() || !state.startsWith(u'/'))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    if (!state.endsWith(u'/'))
        state += u'/';
    return state + QStringLiteral("tovarel/recovery/");
}

bool PrepareRecoveryFolder(QString &strError)
{
    const QString folder = RecoveryFolder();
    // The folders above are ordinary ones of the user's; only the last one is private.
    if (const int code = CreateFolderTree(PathFolderOf(folder.chopped(1)))) {
        strError = CFileException(folder, code).GetErrorMessage();
        return false;
    }
    return PrepareOwnedFolder(folder, strError);
}

CJournalLock::~CJournalLock()
{
    Release();
}

CJournalLock::CJournalLock(CJournalLock &&other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

CJournalLock &CJournalLock::operator=(CJournalLock &&other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool CJournalLock::TryLock(const QString &folder, bool bCreate)
{
    Release();
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("lock"));
    // Close on exec: a program this editor starts must not keep the lock alive after it.
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (bCreate ? O_CREAT : 0);
    const int fd = ::open(path.constData(), flags, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CJournalLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool ReadInfo(const QString &id, CJournalInfo &info)
{
    info.m_strId = id;
    info.m_strFolder = RecoveryFolder() + id + u'/';
    const QString logPath = info.m_strFolder + QStringLiteral("log");
    const QFileInfo logInfo(logPath);
    if (!logInfo.isFile())
        return false;
    info.m_lastChange = logInfo.lastModified();
    const Journal::CLogContent content = Journal::ReadLog(ReadAll(logPath), false);
    info.m_bReadable = content.m_bHeader;
    info.m_header = content.m_header;
    info.m_nChanges = content.ChangeCount();
    info.m_nLost = content.m_nLost;
    CJournalLock probe;
    info.m_bHeld = !probe.TryLock(info.m_strFolder, false);
    return true;
}

bool IsJournalId(const QString &id)
{
    return !id.isEmpty() && !id.startsWith(u'.') && !id.contains(u'/');
}

} // namespace

std::vector<CJournalInfo> ListJournals()
{
    std::vector<CJournalInfo> list;
    const QDir folder(RecoveryFolder());
    const QStringList ids = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &id : ids) {
        CJournalInfo info;
        if (ReadInfo(id, info))
            list.push_back(std::move(info));
    }
    std::stable_sort(list.begin(), list.end(), [](const CJournalInfo &a, const CJournalInfo &b) {
        return a.m_lastChange > b.m_lastChange;
    });
    return list;
}

bool FindJournal(const QString &strId, CJournalInfo &info)
{
    return IsJournalId(strId) && ReadInfo(strId, info);
}

bool RemoveJournalFolder(const QString &folder)
{
    return DeleteFolderTree(folder, true) == 0;
}

bool HashFile(const QString &path, QByteArray &hash, qint64 &nSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    if (!sha.addData(&file))
        return false;
    hash = sha.result();
    nSize = file.size();
    return true;
}

bool RemoveUnusedJournalFolders()
{
    bool bAll = true;
    const QString root = RecoveryFolder();
    const QDir folder(root);
    const QStringList ids = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &id : ids) {
        const QString path = root + id + u'/';
        if (QFileInfo(path + QStringLiteral("log")).exists())
            continue;
        // A folder without its lock file may be one an editor is making just now; it is
        // left alone until it is clearly old.
        const QFileInfo lockInfo(path + QStringLiteral("lock"));
        if (!lockInfo.exists() &&
            QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 60)
            continue;
        CJournalLock lock;
        if (lockInfo.exists() && !lock.TryLock(path, false))
            continue; // the copy of a running editor's workbook, before its first change
        bAll = RemoveJournalFolder(path) && bAll;
    }
    return bAll;
}

bool BuildJournalWorkbook(const QString &folder, const Journal::CLogContent &content,
                          bool bWithFiles, CWorkbook &book, Journal::CReplayResult &replay,
                          QString &strError)
{
    // The workbook is not shown yet: the window's title is set once it is.
    const CFrameTitleMute mute;
    const CJournalHeader &header = content.m_header;
    const bool bSnapshotFirst =
        !content.m_arrEntry.empty() && content.m_arrEntry.front().m_type == Journal::Snapshot;
    if (header.m_strPath.isEmpty()) {
        book.NewWorkbook(bSnapshotFirst ? 0 : header.m_nBlankSets);
    } else if (bSnapshotFirst && !(bWithFiles && header.m_bZip)) {
        // The snapshot holds every set: the copy of the file is needed only for the
        // pictures of a zip.
        book.m_strPath = header.m_strPath;
        book.m_bZip = header.m_bZip;
    } else {
        if (header.m_strBaseName.isEmpty()) {
            strError = LoadString(IDS_RECOVER_NO_COPY);
            return false;
        }
        // The copy kept in the journal is read, never the file on disk, which may have
        // changed since; the copy's hash tells that it is the file the log began from.
        const QString copy = folder + header.m_strBaseName;
        QByteArray hash;
        qint64 nSize = 0;
        if (!HashFile(copy, hash, nSize) || hash != header.m_hash) {
            strError = LoadString(IDS_RECOVER_NO_COPY);
            return false;
        }
        book.m_strPath = copy;
        if (!book.Load(strError))
            return false;
        book.m_strPath = header.m_strPath;
        book.m_bZip = header.m_bZip;
    }
    if (!header.m_strPath.isEmpty() && !header.m_bZip)
        book.m_strHtmlFolder = PathFolderOf(header.m_strPath);
    replay = Journal::ReplayLog(content, book);
    // The rebuilt workbook differs from every file until it is saved.
    book.SetModified(true);
    return true;
}

bool RebuildJournal(const CJournalInfo &info, CWorkbook &book, CRebuildResult &result,
                    QString &strError)
{
    const Journal::CLogContent content =
        Journal::ReadLog(ReadAll(info.m_strFolder + QStringLiteral("log")), true);
    if (!content.m_bHeader) {
        strError = LoadString(IDS_RECOVER_UNREADABLE);
        return false;
    }
    if (!BuildJournalWorkbook(info.m_strFolder, content, true, book, result.m_replay, strError))
        return false;
    result.m_nSoundLength = result.m_replay.m_nEnd;
    const CJournalHeader &header = content.m_header;
    if (!header.m_strPath.isEmpty()) {
        QByteArray diskHash;
        qint64 nDiskSize = 0;
        result.m_bDiskChanged =
            !HashFile(header.m_strPath, diskHash, nDiskSize) || diskHash != header.m_hash;
    }
    return true;
}
