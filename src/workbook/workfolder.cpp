#include "workbook/workfolder.h"

#include "platform/errortext.h"
#include "platform/pathutil.h"
#include "platform/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStrFolderRefused = 5320;

QByteArray NativeFolderPath(const QString &path)
{
    QString folder = path;
    if (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    return QFile::encodeName(folder);
}

// lstat's view of a folder that no other user can have put there or redirected elsewhere.
bool IsOwnedFolder(const struct stat &st)
{
    return !S_ISLNK(st.st_mode) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

// Makes sure path is a real folder of this user with mode 0700, creating it when missing.
// A folder in a shared temporary folder could have been put there by someone else, to
// read the extracted files or to redirect them through a link; such a folder is refused.
bool PrepareOwnedFolder(const QString &path, QString &strError)
{
    const QByteArray native = NativeFolderPath(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) ||
            ::lstat(native.constData(), &st) != 0) {
            strError = GetSystemErrorText(errno);
            return false;
        }
    }
    if (!IsOwnedFolder(st)) {
        strError = LoadString(kStrFolderRefused).arg(path);
        return false;
    }
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        strError = GetSystemErrorText(errno);
        return false;
    }
    return true;
}

bool CheckOwnedFolder(const QString &path, QString &strError)
{
    struct stat st;
    if (::lstat(NativeFolderPath(path).constData(), &st) != 0) {
        strError = GetSystemErrorText(errno);
        return false;
    }
    if (!IsOwnedFolder(st)) {
        strError = LoadString(kStrFolderRefused).arg(path);
        return false;
    }
    return true;
}

QString GetTemporaryFolder()
{
    const QByteArray tmpdir = qgetenv("TMPDIR");
    if (tmpdir.startsWith('/')) {
        const QString folder = QDir::cleanPath(QFile::decodeName(tmpdir));
        const QByteArray native = QFile::encodeName(folder);
        struct stat st;
        if (folder != QLatin1String("/") && ::stat(native.constData(), &st) == 0 &&
            S_ISDIR(st.st_mode) && ::access(native.constData(), W_OK | X_OK) == 0)
            return folder + u'/';
    }
    return QStringLiteral("/tmp/");
}

QString GetUserTempFolder()
{
    return GetTemporaryFolder() + QStringLiteral("tovarel-%1/").arg(::geteuid());
}

QString GetWorkFolder()
{
    return GetUserTempFolder() + QString::number(QCoreApplication::applicationPid(), 16) + u'/';
}

QString NewExtractFolder()
{
    static std::atomic<quint64> s_nLast{0};
    return GetWorkFolder() + QString::number(++s_nLast) + u'/';
}

bool PrepareUserTempFolder(QString &strError)
{
    return PrepareOwnedFolder(GetUserTempFolder(), strError);
}

bool PrepareWorkFolder(QString &strError)
{
    return PrepareUserTempFolder(strError) && PrepareOwnedFolder(GetWorkFolder(), strError);
}

bool PrepareExtractFolder(const QString &folder, QString &strError)
{
    // The work folder that holds it is the one of the process that named it (a forked
    // child's own work folder is another).
    return PrepareUserTempFolder(strError) &&
           PrepareOwnedFolder(GetFolderPart(folder.chopped(1)), strError) &&
           PrepareOwnedFolder(folder, strError);
}

QString CombinePath(const QString &folder, const QString &relative)
{
    if (folder.size() + relative.size() >= PATH_MAX)
        return {};
    QString joined;
    if (relative.startsWith(u'/') || folder.isEmpty())
        joined = relative;
    else if (folder.endsWith(u'/'))
        joined = folder + relative;
    else
        joined = folder + u'/' + relative;
    if (joined.isEmpty())
        return {};
    // Lexical clean-up of "." and ".." steps; a trailing "/" (a folder) is kept.
    QString clean = QDir::cleanPath(joined);
    if (joined.endsWith(u'/') && !clean.endsWith(u'/'))
        clean += u'/';
    return clean;
}

QString UrlToPath(const QString &text)
{
    if (!PathIsURL(text))
        return text;
    if (!text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return {};
    const QUrl url(text);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    return path.size() < PATH_MAX ? path : QString();
}

QString GetFolderPart(const QString &path)
{
    return PathFolderOf(path);
}

QString GetTitlePart(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString extension = PathFindExtension(name);
    return name.left(name.size() - extension.size());
}

int CreateFolderTree(const QString &path, int nMode)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty())
        return 0;
    const QByteArray native = QFile::encodeName(folder);
    struct stat st;
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : EEXIST;
    const QString parent = GetFolderPart(folder);
    if (!parent.isEmpty() && parent != folder) {
        if (const int code = CreateFolderTree(parent, nMode))
            return code;
    }
    if (::mkdir(native.constData(), mode_t(nMode)) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

namespace {

// Deletes everything in the open folder folderFd. Each entry is first removed as a file; one
// that is a folder is opened by its name relative to folderFd, refusing a link, and emptied
// through its own handle. Whatever is swapped in meanwhile, only entries of the folders
// opened here are ever removed.
int DeleteContentAt(int folderFd)
{
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0)
        return errno;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        const int error = errno;
        ::close(listFd);
        return error;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        if (::unlinkat(folderFd, name.constData(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR && errno != EPERM)
            return errno;
        const int sub =
            ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            if (errno == ENOENT)
                continue;
            if (errno != ELOOP && errno != ENOTDIR)
                return errno;
            // No longer a folder (a link put in its place): removed as what it is now.
            if (::unlinkat(folderFd, name.constData(), 0) == 0 || errno == ENOENT)
                continue;
            return errno;
        }
        const int code = DeleteContentAt(sub);
        ::close(sub);
        if (code)
            return code;
        if (::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            continue;
        if (errno != ENOTDIR || ::unlinkat(folderFd, name.constData(), 0) != 0)
            return errno;
    }
    return 0;
}

} // namespace

int DeleteFolderTree(const QString &path, bool bRemoveSelf)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(u'/');
    const QByteArray parent =
        QFile::encodeName(slash > 0 ? folder.left(slash) : (slash == 0 ? "/" : "."));
    const QByteArray name = QFile::encodeName(folder.mid(slash + 1));
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno == ENOENT ? 0 : errno;
    int code = 0;
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        code = errno == ENOENT ? 0 : errno;
        if (code == ELOOP || code == ENOTDIR) {
            // A link or a file in place of the folder: only it is removed.
            code = 0;
            if (bRemoveSelf && ::unlinkat(parentFd, name.constData(), 0) != 0 && errno != ENOENT)
                code = errno;
        }
    } else {
        code = DeleteContentAt(fd);
        ::close(fd);
        if (code == 0 && bRemoveSelf && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0 &&
            errno != ENOENT)
            code = errno;
    }
    ::close(parentFd);
    return code;
}

bool PathStartsWithFolder(const QString &path, const QString &folder)
{
    // File names on this system are case-sensitive, so the folder is compared exactly.
    return path.startsWith(folder);
}

int RemoveStaleWorkFolders()
{
    QString strError;
    if (!PrepareUserTempFolder(strError))
        return 0;
    int removed = 0;
    const QString root = GetUserTempFolder();
    const QStringList names =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok, 16);
        // Only folders named like a work folder: a process number in lower-case hex.
        if (!ok || pid <= 0 || pid > INT_MAX || name != QString::number(pid, 16))
            continue;
        if (pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // that editor still runs (or belongs to someone we may not signal)
        if (DeleteFolderTree(root + name + u'/', true) == 0)
            ++removed;
    }
    return removed;
}
