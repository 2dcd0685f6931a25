#include "workbook/atomicfile.h"

#include "platform/errortext.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mask as the kernel reports it, without changing it; only where /proc cannot tell is
// it set and put back, which happens here before main() and so before any thread runs.
mode_t ReadStartUmask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (n > 0) {
            buffer[n] = '\0';
            if (const char *line = std::strstr(buffer, "\nUmask:")) {
                char *end = nullptr;
                const long mask = std::strtol(line + 7, &end, 8);
                if (end != line + 7 && mask >= 0 && mask <= 0777)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const mode_t g_nStartUmask = ReadStartUmask();

constexpr int kMaxLinkHops = 40; // as the kernel's own limit on a path

// The file a path finally names: every symbolic link on the way is followed, a relative
// one from its own folder. False (errno ELOOP) for a chain that does not end.
bool FollowLinkChain(QByteArray &path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
        if (n < 0)
            return true; // not a link (or not there yet): this is the file
        QByteArray target(buffer, n);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash >= 0 ? path.left(slash + 1) : QByteArray());
        }
        path = target;
    }
    errno = ELOOP;
    return false;
}

// ".tovarel-<8 hex digits>-" from the target's name: short whatever the name's length, and
// the same for every save of that one file, so that its leftovers can be found again.
QByteArray TempPrefixFor(const QByteArray &baseName)
{
    quint32 hash = 2166136261u; // FNV-1a
    for (const char c : baseName) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return ".tovarel-" + QByteArray::number(hash, 16).rightJustified(8, '0') + '-';
}

constexpr int kRandomLength = 6;
constexpr char kTempSuffix[] = ".tmp";

QByteArray RandomTempName(const QByteArray &prefix)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = prefix;
    for (int i = 0; i < kRandomLength; ++i)
        name += kChars[QRandomGenerator::system()->bounded(int(sizeof kChars - 1))];
    return name + kTempSuffix;
}

bool LockFile(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of this target that a killed save left behind. A file that
// another running save holds locked is in use and stays; so does any file of another user.
void RemoveStaleTemporaries(int folderFd, const QByteArray &prefix)
{
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() == prefix.size() + kRandomLength + qsizetype(sizeof kTempSuffix - 1) &&
            name.startsWith(prefix) && name.endsWith(kTempSuffix))
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        const int fd =
            ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        // The lock is taken before the name is checked again: a save that has just made
        // its file locks it at once and then makes sure the name is still its own.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
    }
}

} // namespace

mode_t ProcessUmask()
{
    return g_nStartUmask;
}

CAtomicFile::CAtomicFile(const QString &path) : m_strPath(path) {}

CAtomicFile::~CAtomicFile()
{
    Discard();
}

bool CAtomicFile::Fail(int error)
{
    m_nError = error ? error : EIO;
    Discard();
    return false;
}

bool CAtomicFile::Open()
{
    Discard();
    m_nError = 0;
    m_target = QFile::encodeName(m_strPath);
    if (!FollowLinkChain(m_target))
        return Fail(errno);
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? m_target.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const QByteArray baseName = m_target.mid(slash + 1);

    // Replacing by rename would get around a file that may not be written: refuse it, as
    // writing into that file would be refused.
    struct stat old;
    const bool exists = ::stat(m_target.constData(), &old) == 0;
    if (exists && ::access(m_target.constData(), W_OK) != 0)
        return Fail(errno);

    m_nFolderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_nFolderFd < 0)
        return Fail(errno);
    const QByteArray prefix = TempPrefixFor(baseName);
    RemoveStaleTemporaries(m_nFolderFd, prefix);

    if (!OpenLockedTemporary(prefix))
        return Fail(errno);

    // The new file gets the old one's permissions and, where allowed, its owner; or the
    // usual permissions of a new file.
    mode_t mode = 0666 & ~ProcessUmask();
    if (exists) {
        mode = old.st_mode & 07777;
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's group or root's rights allow it; the file is still written.
        }
    }
    if (::fchmod(m_fd, mode) != 0)
        return Fail(errno);
    return true;
}

bool CAtomicFile::OpenLockedTemporary(const QByteArray &prefix)
{
    // Where the file system can, the file is made without a name, locked, and only then
    // given its name: no other editor's clean-up can ever see it unlocked.
    const int unnamed = ::openat(m_nFolderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        if (LockFile(unnamed)) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray name = RandomTempName(prefix);
                if (::linkat(AT_FDCWD, self.constData(), m_nFolderFd, name.constData(),
                             AT_SYMLINK_FOLLOW) == 0 ||
                    ::linkat(unnamed, "", m_nFolderFd, name.constData(), AT_EMPTY_PATH) == 0) {
                    m_fd = unnamed;
                    m_tempName = name;
                    return true;
                }
                if (errno != EEXIST)
                    break;
            }
        }
        ::close(unnamed); // no /proc and no right to link it: made by name below
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = RandomTempName(prefix);
        const int fd = ::openat(m_nFolderFd, name.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Locked at once, so that another editor's clean-up leaves it alone; if that
        // clean-up took the file in the moment before, the name is no longer this file.
        struct stat held;
        struct stat named;
        if (LockFile(fd) && ::fstat(fd, &held) == 0 &&
            ::fstatat(m_nFolderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named)) {
            m_fd = fd;
            m_tempName = name;
            return true;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return false;
}

bool CAtomicFile::Write(const char *data, qsizetype size)
{
    if (m_fd < 0)
        return Fail(EBADF);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const QByteArray baseName = m_target.mid(m_target.lastIndexOf('/') + 1);
    if (::renameat(m_nFolderFd, m_tempName.constData(), m_nFolderFd, baseName.constData()) != 0)
        return Fail(errno);
    m_tempName.clear();
    // The rename itself reaches the disk only with its folder. The file is in place either
    // way; a folder that cannot be flushed (some file systems refuse) changes nothing now.
    ::fsync(m_nFolderFd);
    Discard(); // closes the file, which ends its lock, and the folder
    return true;
}

void CAtomicFile::Discard()
{
    if (!m_tempName.isEmpty() && m_nFolderFd >= 0)
        ::unlinkat(m_nFolderFd, m_tempName.constData(), 0);
    m_tempName.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_nFolderFd >= 0)
        ::close(m_nFolderFd);
    m_nFolderFd = -1;
}

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    CAtomicFile file(path);
    if (!file.Open() || !file.Write(bytes.constData(), bytes.size()) || !file.Commit())
        throw CFileException(path, file.Error());
}
