#include "recovery/journalfolder.h"

#include "platform/errortext.h"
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
#include <sys/mman.h>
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
    // Missing folders above are made private too, as for every XDG base folder: one that
    // others may write lets them put a journals' folder of their own in its place.
    if (const int code = CreateFolderTree(PathFolderOf(folder.chopped(1)), 0700)) {
        strError = CFileException(folder, code).GetErrorMessage();
        return false;
    }
    return PrepareOwnedFolder(folder, strError);
}

bool CheckRecoveryFolder(QString &strError)
{
    const QString folder = RecoveryFolder();
    if (CheckOwnedFolder(folder, strError))
        return true;
    struct stat st;
    return ::lstat(QFile::encodeName(folder.chopped(1)).constData(), &st) != 0 && errno == ENOENT;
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

// Whether an open file may be read: a regular file (a device such as /dev/zero never ends),
// and for a file of a journal's folder (or that folder) the user's own. 0 or why not (EINVAL
// for no regular file, EPERM for another user's).
int CheckOpenFile(int fd, bool bFolder, bool bJournalFile, struct stat &st)
{
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!bFolder && !S_ISREG(st.st_mode))
        return EINVAL;
    if (bJournalFile && st.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

// Opens a file for reading without waiting (opening a FIFO would wait for a writer for ever)
// and only when CheckOpenFile allows it. A file of a journal's folder is reached through
// that folder and the file itself, neither of them a symbolic link. -1 with errno (ELOOP
// for a link, as CheckOpenFile says otherwise).
int OpenRegularFile(const QString &path, bool bJournalFile, struct stat &st)
{
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    int error = 0;
    if (!bJournalFile) {
        fd = ::open(QFile::encodeName(path).constData(), kFlags);
        error = fd < 0 ? errno : CheckOpenFile(fd, false, false, st);
    } else {
        const qsizetype slash = path.lastIndexOf(u'/');
        const int folderFd = ::open(QFile::encodeName(path.left(slash)).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        error = folderFd < 0 ? errno : CheckOpenFile(folderFd, true, true, st);
        if (error == 0) {
            fd = ::openat(folderFd, QFile::encodeName(path.mid(slash + 1)).constData(),
                          kFlags | O_NOFOLLOW);
            error = fd < 0 ? errno : CheckOpenFile(fd, false, true, st);
        }
        if (folderFd >= 0)
            ::close(folderFd);
    }
    if (error == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

CJournalInfo::Refusal RefusalOf(int error)
{
    switch (error) {
    case ELOOP:
        return CJournalInfo::Refusal::Link;
    case EPERM:
        return CJournalInfo::Refusal::OtherUser;
    case EINVAL:
        return CJournalInfo::Refusal::NotAFile;
    default:
        return CJournalInfo::Refusal::None;
    }
}

// The records of an open log. A log can be hundreds of megabytes: with bMap (the journal's
// lock is held, so no editor cuts the log meanwhile) it is mapped rather than copied.
Journal::CLogContent ReadLogFile(int fd, qint64 nSize, bool bMap, bool bDecodeSteps)
{
    if (bMap && nSize > 0) {
        void *mapped = ::mmap(nullptr, size_t(nSize), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            ::madvise(mapped, size_t(nSize), MADV_SEQUENTIAL);
            Journal::CLogContent content = Journal::ReadLog(
                QByteArray::fromRawData(static_cast<const char *>(mapped), nSize), bDecodeSteps);
            ::munmap(mapped, size_t(nSize));
            return content;
        }
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return Journal::ReadLog(file.readAll(), bDecodeSteps);
}

// The folder <id>/ as lstat sees it: false when it is no folder (and no link) at all.
bool CheckJournalFolder(const QString &folder, CJournalInfo::Refusal &refusal)
{
    struct stat st;
    if (::lstat(QFile::encodeName(folder.chopped(1)).constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        refusal = CJournalInfo::Refusal::Link;
    else if (!S_ISDIR(st.st_mode))
        return false;
    else if (st.st_uid != ::geteuid())
        refusal = CJournalInfo::Refusal::OtherUser;
    return true;
}

// Fills info from the journal's folder and log; false when id names no journal (no folder,
// or a folder without a log).
bool ReadInfo(const QString &id, CJournalInfo &info)
{
    info.m_strId = id;
    info.m_strFolder = RecoveryFolder() + id + u'/';
    if (!CheckJournalFolder(info.m_strFolder, info.m_refusal))
        return false;
    if (info.m_refusal != CJournalInfo::Refusal::None)
        return true;
    struct stat st;
    const int fd = OpenRegularFile(info.m_strFolder + QStringLiteral("log"), true, st);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        info.m_refusal = RefusalOf(errno);
        return true; // listed, unreadable
    }
    info.m_lastChange = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                       st.st_mtim.tv_nsec / 1000000);
    CJournalLock probe;
    info.m_bHeld = !probe.TryLock(info.m_strFolder, false);
    const Journal::CLogContent content = ReadLogFile(fd, st.st_size, !info.m_bHeld, false);
    ::close(fd);
    info.m_bReadable = content.m_bHeader;
    info.m_header = content.m_header;
    info.m_nChanges = content.ChangeCount();
    info.m_nLost = content.m_nLost;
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
    QString strError;
    if (!CheckRecoveryFolder(strError))
        return list;
    // Links too, so that they are listed as refused.
    const QStringList ids =
        QDir(RecoveryFolder())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        CJournalInfo info;
        if (IsJournalId(id) && ReadInfo(id, info))
            list.push_back(std::move(info));
    }
    std::stable_sort(list.begin(), list.end(), [](const CJournalInfo &a, const CJournalInfo &b) {
        return a.m_lastChange > b.m_lastChange;
    });
    return list;
}

bool FindJournal(const QString &strId, CJournalInfo &info)
{
    QString strError;
    return IsJournalId(strId) && CheckRecoveryFolder(strError) && ReadInfo(strId, info);
}

bool RemoveJournalFolder(const QString &folder)
{
    return DeleteFolderTree(folder, true) == 0;
}

bool HashFile(const QString &path, qint64 nSize, bool bJournalFile, QByteArray &hash)
{
    struct stat st;
    const int fd = OpenRegularFile(path, bJournalFile, st);
    if (fd < 0)
        return false;
    QFile file;
    bool ok =
        st.st_size == nSize && file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    // No more than the size expected, however the file grows meanwhile.
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QByteArray buffer(qsizetype(std::clamp<qint64>(nSize, 1, 1 << 20)), Qt::Uninitialized);
    for (qint64 nLeft = nSize; ok && nLeft > 0;) {
        const qint64 n = file.read(buffer.data(), std::min<qint64>(nLeft, buffer.size()));
        ok = n > 0;
        if (ok) {
            sha.addData(QByteArrayView(buffer.constData(), n));
            nLeft -= n;
        }
    }
    file.close();
    ::close(fd);
    if (ok)
        hash = sha.result();
    return ok;
}

bool RemoveUnusedJournalFolders()
{
    bool bAll = true;
    const QString root = RecoveryFolder();
    QString strError;
    if (!CheckRecoveryFolder(strError))
        return false;
    const QDir folder(root);
    const QStringList ids = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &id : ids) {
        const QString path = root + id + u'/';
        CJournalInfo::Refusal refusal = CJournalInfo::Refusal::None;
        if (!CheckJournalFolder(path, refusal) || refusal != CJournalInfo::Refusal::None)
            continue; // not this user's to delete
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
    // The workbook is not shown yet and has no observer: the window's title is set once it
    // is.
    const CJournalHeader &header = content.m_header;
    const bool bSnapshotFirst =
        !content.m_arrEntry.empty() && content.m_arrEntry.front().m_type == Journal::Snapshot;
    if (header.m_strPath.isEmpty()) {
        book.NewWorkbook(bSnapshotFirst ? 0 : header.m_nBlankSets);
    } else if (bSnapshotFirst && !(bWithFiles && header.m_bZip)) {
        // The snapshot holds every set: the copy of the file is needed only for the
        // pictures of a zip.
        book.SetPath(header.m_strPath);
        book.SetUntitledZip(header.m_bZip);
    } else {
        if (header.m_strBaseName.isEmpty() || header.m_strBaseName.contains(u'/')) {
            strError = LoadString(IDS_RECOVER_NO_COPY);
            return false;
        }
        // The copy kept in the journal is read, never the file on disk, which may have
        // changed since; the copy's hash tells that it is the file the log began from.
        const QString copy = folder + header.m_strBaseName;
        QByteArray hash;
        if (!HashFile(copy, header.m_nSize, true, hash) || hash != header.m_hash) {
            strError = LoadString(IDS_RECOVER_NO_COPY);
            return false;
        }
        book.SetPath(copy);
        if (!book.Load(strError))
            return false;
        book.SetPath(header.m_strPath);
        book.SetUntitledZip(header.m_bZip);
    }
    if (!header.m_strPath.isEmpty() && !header.m_bZip)
        book.SetHtmlFolder(PathFolderOf(header.m_strPath));
    replay = Journal::ReplayLog(content, book);
    // The rebuilt workbook differs from every file until it is saved.
    book.SetModified(true);
    return true;
}

bool RebuildJournal(const CJournalInfo &info, CWorkbook &book, CRebuildResult &result,
                    QString &strError)
{
    struct stat st;
    const int fd = info.m_refusal == CJournalInfo::Refusal::None
                       ? OpenRegularFile(info.m_strFolder + QStringLiteral("log"), true, st)
                       : -1;
    if (fd < 0) {
        strError = LoadString(IDS_RECOVER_UNREADABLE);
        return false;
    }
    // The caller may hold the lock (the editor) or not (tovarel-cli): the log is copied.
    const Journal::CLogContent content = ReadLogFile(fd, st.st_size, false, true);
    ::close(fd);
    if (!content.m_bHeader) {
        strError = LoadString(IDS_RECOVER_UNREADABLE);
        return false;
    }
    if (!BuildJournalWorkbook(info.m_strFolder, content, true, book, result.m_replay, strError))
        return false;
    result.m_nSoundLength = result.m_replay.m_nEnd;
    const CJournalHeader &header = content.m_header;
    if (!header.m_strPath.isEmpty()) {
        // Whatever the header names (a FIFO, a device) is looked at without waiting, and
        // no further than the size the copy had.
        QByteArray diskHash;
        result.m_bDiskChanged = header.m_nSize < 0 ||
                                !HashFile(header.m_strPath, header.m_nSize, false, diskHash) ||
                                diskHash != header.m_hash;
        // The workbook was read from the journal's copy: its next save compares with the
        // file on disk, which is someone else's work when it is not the file copied.
        book.SetFileStamp(result.m_bDiskChanged ? CFileStamp::Outdated(header.m_strPath)
                                                : CFileStamp::Take(header.m_strPath));
    }
    return true;
}
