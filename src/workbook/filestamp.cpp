#include "workbook/filestamp.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 MTimeNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// How long after a write the file system's clock may still show the same time for another
// write. A time with no fraction of a second comes from a clock of whole seconds (two on
// FAT); a finer one is still taken from the kernel's coarse clock, which ticks every few
// milliseconds.
qint64 ClockTickNs(qint64 nMTimeNs)
{
    return nMTimeNs % 1000000000 == 0 ? qint64(2000000000) : qint64(20000000);
}

qint64 NowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The SHA-256 of the regular file at path. A device, a pipe or anything else that is not a
// plain file is not read (nor waited for: it is opened without blocking).
bool HashRegularFile(const QString &path, QByteArray &hash)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        sha.addData(QByteArrayView(buffer, n));
    }
    ::close(fd);
    if (ok)
        hash = sha.result();
    return ok;
}

} // namespace

CFileStamp CFileStamp::Take(const QString &path)
{
    CFileStamp stamp;
    stamp.m_strPath = path;
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return stamp;
    stamp.m_nDevice = quint64(st.st_dev);
    stamp.m_nInode = quint64(st.st_ino);
    stamp.m_nSize = st.st_size;
    stamp.m_nMTimeNs = MTimeNs(st);
    // A file written within the clock's last tick may be written again without its time
    // changing: its content is what tells then.
    if (NowNs() - stamp.m_nMTimeNs < ClockTickNs(stamp.m_nMTimeNs) &&
        !HashRegularFile(path, stamp.m_hash)) {
        stamp.m_hash.clear();
        return stamp;
    }
    stamp.m_bKnown = true;
    return stamp;
}

CFileStamp CFileStamp::Outdated(const QString &path)
{
    CFileStamp stamp;
    stamp.m_strPath = path;
    stamp.m_bKnown = true;
    stamp.m_nSize = -1; // no file has that size
    return stamp;
}

bool CFileStamp::ChangedOnDisk() const
{
    if (!m_bKnown)
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(m_strPath).constData(), &st) != 0)
        return errno != ENOENT; // a file that cannot even be looked at is not the same one
    if (quint64(st.st_dev) != m_nDevice || quint64(st.st_ino) != m_nInode ||
        st.st_size != m_nSize || MTimeNs(st) != m_nMTimeNs)
        return true;
    if (m_hash.isEmpty())
        return false;
    QByteArray hash;
    return !HashRegularFile(m_strPath, hash) || hash != m_hash;
}
