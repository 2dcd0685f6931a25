#include "workbook/workfolder.h"

#include "platform/errortext.h"
#include "platform/pathutil.h"
#include "platform/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <climits>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStrFolderRefused = 5320;

} // namespace

// Makes sure path is a real folder of this user with mode 0700, creating it when missing.
// A folder in a shared temporary folder could have been put there by someone else, to
// read the extracted files or to redirect them through a link; such a folder is refused.
bool PrepareOwnedFolder(const QString &path, QString &strError)
{
    QString folder = path;
    if (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    const QByteArray native = QFile::encodeName(folder);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) ||
            ::lstat(native.constData(), &st) != 0) {
            strError = GetSystemErrorText(errno);
            return false;
        }
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        strError = LoadString(kStrFolderRefused).arg(path);
        return false;
    }
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        strError = GetSystemErrorText(errno);
        return false;
    }
    return true;
}

QString GetWorkFolder()
{
    return GetUserTempFolder() + QString::number(QCoreApplication::applicationPid(), 16) + u'/';
}

QString GetUserTempFolder()
{
    return QDir::tempPath() + QStringLiteral("/tovarel/");
}

bool PrepareUserTempFolder(QString &strError)
{
    const QString temp = QDir::tempPath();
    if (!QDir().mkpath(temp)) {
        strError = GetSystemErrorText(errno ? errno : ENOENT);
        return false;
    }
    return PrepareOwnedFolder(GetUserTempFolder(), strError);
}

bool PrepareWorkFolder(bool bEmpty, QString &strError)
{
    if (!PrepareUserTempFolder(strError) || !PrepareOwnedFolder(GetWorkFolder(), strError))
        return false;
    if (bEmpty) {
        if (const int code = DeleteFolderTree(GetWorkFolder(), false)) {
            strError = GetSystemErrorText(code);
            return false;
        }
    }
    return true;
}

QString GetIndexPath()
{
    const QString folder = GetWorkFolder();
    const QString path = CombinePath(folder, QStringLiteral("index.html"));
    return PathStartsWithFolder(path, folder) ? path : QString();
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

int CreateFolderTree(const QString &path)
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
        if (const int code = CreateFolderTree(parent))
            return code;
    }
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

int DeleteFolderTree(const QString &path, bool bRemoveSelf)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QByteArray native = QFile::encodeName(folder);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) // a link or a file in place of the folder: remove only it
        return bRemoveSelf && ::unlink(native.constData()) != 0 ? errno : 0;

    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return errno;
    QStringList folders;
    QStringList files;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString child = folder + u'/' + name;
        struct stat cst;
        if (::lstat(QFile::encodeName(child).constData(), &cst) == 0 && S_ISDIR(cst.st_mode))
            folders.append(child);
        else
            files.append(child);
    }
    ::closedir(dir);
    for (const QString &child : folders) {
        if (const int code = DeleteFolderTree(child, true))
            return code;
    }
    for (const QString &child : files) {
        if (::unlink(QFile::encodeName(child).constData()) != 0 && errno != ENOENT)
            return errno;
    }
    if (bRemoveSelf && ::rmdir(native.constData()) != 0)
        return errno;
    return 0;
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
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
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
