#include "workbook/atomicfile.h"

#include "platform/errortext.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes the temporary file unless the rename has consumed it.
class CTempFileGuard
{
public:
    explicit CTempFileGuard(QByteArray path) : m_path(std::move(path)) {}
    ~CTempFileGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    CTempFileGuard(const CTempFileGuard &) = delete;
    CTempFileGuard &operator=(const CTempFileGuard &) = delete;
    int m_fd = -1;
    QByteArray m_path;
};

} // namespace

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    // Writing through a link keeps the link and replaces the file it points to.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink())
        target = info.symLinkTarget();
    const QByteArray nativeTarget = QFile::encodeName(target);

    // Replacing by rename would get around a file that may not be written: refuse it, as
    // writing into that file would be refused.
    struct stat old;
    const bool exists = ::stat(nativeTarget.constData(), &old) == 0;
    if (exists && ::access(nativeTarget.constData(), W_OK) != 0)
        throw CFileException(path, errno);

    QByteArray pattern = nativeTarget + ".tmpXXXXXX";
    CTempFileGuard temp(QByteArray{});
    temp.m_fd = ::mkstemp(pattern.data());
    if (temp.m_fd < 0)
        throw CFileException(path, errno);
    temp.m_path = pattern;

    // The new file gets the old one's permissions and, where allowed, its owner; or the
    // usual permissions of a new file.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
        if (::fchown(temp.m_fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's group or root's rights allow it; the file is still written.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(temp.m_fd, mode) != 0)
        throw CFileException(path, errno);

    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(temp.m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw CFileException(path, n < 0 ? errno : ENOSPC);
        data += n;
        left -= n;
    }
    if (::fsync(temp.m_fd) != 0)
        throw CFileException(path, errno);
    const int fd = temp.m_fd;
    temp.m_fd = -1;
    if (::close(fd) != 0)
        throw CFileException(path, errno);
    if (::rename(temp.m_path.constData(), nativeTarget.constData()) != 0)
        throw CFileException(path, errno);
    temp.m_path.clear();
}
