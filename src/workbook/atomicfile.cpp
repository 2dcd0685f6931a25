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

    QByteArray pattern = nativeTarget + ".tmpXXXXXX";
    CTempFileGuard temp(QByteArray{});
    temp.m_fd = ::mkstemp(pattern.data());
    if (temp.m_fd < 0)
        throw CFileException(path, errno);
    temp.m_path = pattern;

    // The new file gets the old one's permissions, or the usual ones of a new file.
    struct stat st;
    mode_t mode;
    if (::stat(nativeTarget.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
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
