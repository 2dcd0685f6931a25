// Pictures pasted or dropped into cells: each is written as a file of the workbook's own,
// where a save finds it (beside an HTML workbook in "<name>_files/", in a zip workbook's
// extraction folder), and the cell gets the link that reaches it.
#include "workbook/workbook.h"

#include "platform/pathutil.h"
#include "workbook/filescope.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path segment as a link: the characters that would end or change a URL are escaped;
// letters of any script stay as they are, so that the link stays readable in the file.
QString LinkSegment(const QString &segment)
{
    QString link;
    link.reserve(segment.size());
    for (const QChar c : segment) {
        const char16_t u = c.unicode();
        if (u < 0x21 || u == 0x7f || u == u'%' || u == u'#' || u == u'?' || u == u'"' ||
            u == u'<' || u == u'>' || u == u'\\' || u == u'&' || u == u'\'') {
            link += QStringLiteral("%%1").arg(int(u), 2, 16, QChar(u'0')).toUpper();
        } else {
            link += c;
        }
    }
    return link;
}

QString NumberedName(const QString &name, int n)
{
    if (n < 2)
        return name;
    const QString extension = PathFindExtension(name);
    return QStringLiteral("%1-%2%3").arg(name.left(name.size() - extension.size())).arg(n).arg(extension);
}

// Creates a new file in folder under name or a numbered form of it; the descriptor, or -1
// with errno.
int CreateFreeFile(const QString &folder, const QString &name, QString &chosen)
{
    for (int n = 1; n < 10000; ++n) {
        chosen = NumberedName(name, n);
        if (chosen == ArchiveBodyName())
            continue;
        const int fd = ::open(QFile::encodeName(folder + chosen).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

} // namespace

bool CWorkbook::GetPictureFolder(QString &strFolder, QString &strLinkPrefix, int &nError) const
{
    if (IsZip() || m_strPath.isEmpty()) {
        QString strError;
        if (!PrepareExtractFolder(m_strExtractFolder, strError)) {
            nError = EACCES;
            return false;
        }
        strFolder = m_strExtractFolder;
        strLinkPrefix.clear();
        return true;
    }
    const QString own = GetTitlePart(m_strPath) + QStringLiteral("_files");
    strFolder = PathFolderOf(m_strPath) + own + u'/';
    strLinkPrefix = LinkSegment(own) + u'/';
    nError = CreateFolderTree(strFolder);
    return nError == 0;
}

void CWorkbook::PictureAdded()
{
    // The first picture of an untitled workbook makes it a zip workbook, so that its first
    // save proposes an archive that holds the picture.
    if (m_strPath.isEmpty() && !m_bZip)
        ChangeToZip();
}

int CWorkbook::AddPictureBytes(const QByteArray &bytes, const QString &strName, CPicture &picture)
{
    QString folder, prefix, name;
    int error = 0;
    if (!GetPictureFolder(folder, prefix, error))
        return error;
    const int fd = CreateFreeFile(folder, strName, name);
    if (fd < 0)
        return errno;
    error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(QFile::encodeName(folder + name).constData());
        return error;
    }
    picture.m_strFile = folder + name;
    picture.m_strLink = prefix + LinkSegment(name);
    PictureAdded();
    return 0;
}

int CWorkbook::AddPictureFile(const QString &strPath, CPicture &picture)
{
    const QString real = RealPath(strPath);
    if (real.isEmpty())
        return ENOENT;
    // The folder whose files the workbook links by their relative path.
    const QString home = IsZip() || m_strPath.isEmpty() ? m_strExtractFolder
                                                       : RealPath(PathFolderOf(m_strPath));
    const QString homeReal = home.isEmpty() ? QString() : RealPath(home);
    if (!homeReal.isEmpty()) {
        const QString folder = homeReal.endsWith(u'/') ? homeReal : homeReal + u'/';
        if (PathStartsWithFolder(real, folder)) {
            QStringList segments = real.mid(folder.size()).split(u'/');
            for (QString &segment : segments)
                segment = LinkSegment(segment);
            picture.m_strFile = real;
            picture.m_strLink = segments.join(u'/');
            return 0;
        }
    }
    QFile file(real);
    if (file.size() > kMaxPictureBytes)
        return EFBIG;
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return EIO;
    return AddPictureBytes(bytes, real.mid(real.lastIndexOf(u'/') + 1), picture);
}
