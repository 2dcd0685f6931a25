// The local files a zip workbook links to: which of them a save packs, copying them into the
// workbook's extraction folder so that the archive packed from there is complete, and how
// the links are pointed there. Files outside the workbook's own folders are packed only when
// the save is told to, so that a cell cannot smuggle any file of the user's into an archive.
#include "workbook/workbook.h"

#include "platform/pathutil.h"
#include "platform/strings.h"
#include "text/htmlscan.h"
#include "workbook/filescope.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QFile>
#include <QUrl>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStrLinkedFileGone = 5331;

bool IsLocalLinkValue(const QString &link)
{
    return !PathIsURL(link) || link.left(5).compare(u"file:", Qt::CaseInsensitive) == 0;
}

QString FoldAsciiCase(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 0x20);
    }
    return folded;
}

// The local link values of every cell, each once (ASCII case ignored), in cell order. A cell
// without "<" holds no tag and is passed over at once, which keeps the scan of the largest
// workbooks quick when they link to nothing.
QStringList CollectLocalLinkValues(const std::vector<std::unique_ptr<CQSet>> &arrQSet)
{
    QStringList values;
    QSet<QString> seen;
    QStringList links;
    for (const auto &set : arrQSet) {
        for (int column = 0; column < kColumnCount; ++column) {
            const QString &text = set->GetText(column);
            if (!text.contains(u'<'))
                continue;
            links.clear();
            CollectLinks(text, links);
            for (const QString &link : std::as_const(links)) {
                if (!IsLocalLinkValue(link))
                    continue;
                const QString key = FoldAsciiCase(link);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    values.append(link);
                }
            }
        }
    }
    return values;
}

bool StatRegularFile(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsRegularFile(const QString &path)
{
    struct stat st;
    return StatRegularFile(path, st);
}

// A name for a copy in an archive's folder that no file there has yet, nor the archive's
// body: "a.png", "a(1).png", ...
QString FreeNameIn(const QString &folder, const QString &fileName)
{
    const auto taken = [&](const QString &name) {
        if (name == ArchiveBodyName())
            return true;
        struct stat st;
        return ::lstat(QFile::encodeName(folder + name).constData(), &st) == 0;
    };
    if (!taken(fileName))
        return fileName;
    const QString title = GetTitlePart(fileName);
    const QString extension = PathFindExtension(fileName);
    for (int n = 1;; ++n) {
        QString name = QStringLiteral("%1(%2)%3").arg(title).arg(n).arg(extension);
        if (!taken(name))
            return name;
    }
}

// Copies source into a new file target (which must not exist yet); 0 or the errno of the
// failure, with nothing left at target.
int CopyIntoNewFile(const QString &source, const QString &target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno;
    const QByteArray targetNative = QFile::encodeName(target);
    const int out = ::open(targetNative.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < n && !error;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                error = w < 0 ? errno : ENOSPC;
            else
                done += w;
        }
        if (error)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno;
    if (error)
        ::unlink(targetNative.constData());
    return error;
}

} // namespace

bool TextHasLocalLinks(const QString &text)
{
    if (!text.contains(u'<'))
        return false;
    QStringList links;
    CollectLinks(text, links);
    return std::any_of(links.begin(), links.end(), IsLocalLinkValue);
}

bool CWorkbook::HasLocalLinks() const
{
    for (const auto &set : m_arrQSet) {
        for (int column = 0; column < kColumnCount; ++column) {
            if (TextHasLocalLinks(set->GetText(column)))
                return true;
        }
    }
    return false;
}

QString CWorkbook::ResolveRelativeLink(const QString &folder, const QString &path) const
{
    // Links this program writes escape what a URL cannot hold ("%20"), which the preview
    // reads decoded; a file named as the link is written comes first.
    QStringList forms{path};
    if (path.contains(u'%')) {
        const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
        if (decoded != path)
            forms.append(decoded);
    }
    QString first;
    for (const QString &form : std::as_const(forms)) {
        const QString absolute = CombinePath(folder, form);
        if (first.isEmpty())
            first = absolute;
        if (!absolute.isEmpty() && IsRegularFile(absolute))
            return absolute;
        // A workbook that was an HTML file keeps its pictures beside that file.
        if (!m_strHtmlFolder.isEmpty()) {
            const QString besideHtml = CombinePath(m_strHtmlFolder, form);
            if (!besideHtml.isEmpty() && IsRegularFile(besideHtml))
                return besideHtml;
        }
    }
    return first;
}

std::vector<CWorkbook::CLinkedFile> CWorkbook::ClassifyLocalLinks() const
{
    std::vector<CLinkedFile> files;
    const QStringList values = CollectLocalLinkValues(m_arrQSet);
    if (values.isEmpty())
        return files;

    const QString folder = m_strExtractFolder;
    const CFileScope own = GetOwnFiles();

    for (const QString &value : values) {
        const QString path = UrlToPath(value);
        if (path.isEmpty())
            continue;
        CLinkedFile file;
        file.m_strValue = value;
        QString absolute = path;
        if (!path.startsWith(u'/')) {
            absolute = ResolveRelativeLink(folder, path);
            if (absolute.isEmpty())
                continue;
        }
        file.m_strPath = absolute;
        struct stat st;
        if (PathStartsWithFolder(absolute, folder)) {
            file.m_strName = absolute.mid(folder.size());
            const bool there = ::lstat(QFile::encodeName(absolute).constData(), &st) == 0;
            if (there && S_ISREG(st.st_mode)) {
                file.m_kind = CLinkedFile::InFolder;
                file.m_nDevice = st.st_dev;
                file.m_nInode = st.st_ino;
                files.push_back(file);
                continue;
            }
            if (!there || !S_ISLNK(st.st_mode)) {
                file.m_kind = !there && m_setFolderFiles.contains(file.m_strName)
                                  ? CLinkedFile::Gone
                                  : CLinkedFile::Skipped;
                files.push_back(file);
                continue;
            }
            // A link put into the folder is judged by the file it leads to, like any other.
            file.m_strName.clear();
        }
        if (!StatRegularFile(absolute, st)) {
            files.push_back(file); // missing, a folder or a device: nothing is packed
            continue;
        }
        file.m_kind = own.Holds(absolute) ? CLinkedFile::Own : CLinkedFile::Outside;
        file.m_nDevice = st.st_dev;
        file.m_nInode = st.st_ino;
        files.push_back(file);
    }
    return files;
}

CFileScope CWorkbook::GetOwnFiles() const
{
    CFileScope own;
    own.AddFolder(m_strExtractFolder);
    own.AddFolder(m_strHtmlFolder);
    if (!m_strPath.isEmpty())
        own.AddFolder(PathFolderOf(m_strPath));
    for (const QString &folder : m_arrOwnFolders)
        own.AddFolder(folder);
    return own;
}

QStringList CWorkbook::ListOutsideLinkedFiles() const
{
    QStringList outside;
    std::set<std::pair<quint64, quint64>> seen;
    for (const CLinkedFile &file : ClassifyLocalLinks()) {
        if (file.m_kind == CLinkedFile::Outside &&
            seen.insert({file.m_nDevice, file.m_nInode}).second)
            outside.append(file.m_strPath);
    }
    return outside;
}

bool CWorkbook::GatherLocalLinks(bool bGatherOutside, QStringList &arrNames, QStringList &arrCopies,
                                 CChangedInfoArray *arrChanged[kColumnCount], QString &strError)
{
    const QString folder = m_strExtractFolder;
    const std::vector<CLinkedFile> files = ClassifyLocalLinks();
    for (const CLinkedFile &file : files) {
        if (file.m_kind == CLinkedFile::Gone) {
            strError = LoadString(kStrLinkedFileGone).arg(file.m_strPath);
            return false;
        }
    }

    // One file reached by several paths (a symbolic link, a relative and an absolute path)
    // is one entry, and every link to it names that entry.
    std::map<std::pair<quint64, quint64>, QString> entryOfFile;
    QStringList arrOld;
    QStringList arrNew;
    for (const CLinkedFile &file : files) {
        QString name = file.m_strName;
        switch (file.m_kind) {
        case CLinkedFile::Gone:
        case CLinkedFile::Skipped:
            break;
        case CLinkedFile::Outside:
            if (!bGatherOutside)
                continue; // its links stay exactly as they are
            [[fallthrough]];
        case CLinkedFile::Own:
        case CLinkedFile::InFolder: {
            const std::pair<quint64, quint64> id{file.m_nDevice, file.m_nInode};
            if (const auto known = entryOfFile.find(id); known != entryOfFile.end()) {
                name = known->second;
                break;
            }
            // The folder's own copy of the body is packed under another name too: the
            // archive's body takes that name.
            if (file.m_kind != CLinkedFile::InFolder || name == ArchiveBodyName()) {
                name = FreeNameIn(folder, file.m_strPath.mid(file.m_strPath.lastIndexOf(u'/') + 1));
                if (const int error = CopyIntoNewFile(file.m_strPath, folder + name)) {
                    for (const QString &copy : std::as_const(arrCopies))
                        QFile::remove(folder + copy);
                    arrCopies.clear();
                    strError = LinkedFileErrorText(file.m_strPath, error);
                    return false;
                }
                arrCopies.append(name);
            }
            entryOfFile.emplace(id, name);
            arrNames.append(name);
            break;
        }
        }
        // A link that does not already name its file as the archive holds it is pointed
        // there (a missing file inside the folder keeps the rule: its name in the folder).
        if (!name.isEmpty() && name != UrlToPath(file.m_strValue)) {
            arrOld.append(file.m_strValue);
            arrNew.append(name);
        }
    }

    if (arrOld.isEmpty())
        return true;
    for (size_t row = 0; row < m_arrQSet.size(); ++row) {
        const CQSet &set = *m_arrQSet[row];
        for (int column = 0; column < kColumnCount; ++column) {
            const QString &before = set.GetText(column);
            if (!before.contains(u'<'))
                continue;
            const QString after = ReplaceLinks(before, arrOld, arrNew);
            if (!after.isEmpty() && after != before)
                arrChanged[column]->Add(int(row), before, after);
        }
    }
    return true;
}
