// Gathering the local files a zip workbook links to into the work folder, so that the
// archive packed from that folder is complete, and pointing the links there.
#include "workbook/workbook.h"

#include "platform/pathutil.h"
#include "text/htmlscan.h"
#include "workbook/workfolder.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool IsExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// A name for a copy in folder that no file there has yet: "a.png", "a(1).png", ...
QString FreeNameIn(const QString &folder, const QString &fileName)
{
    if (!QFileInfo::exists(folder + fileName))
        return fileName;
    const QString title = GetTitlePart(fileName);
    const QString extension = PathFindExtension(fileName);
    for (int n = 1;; ++n) {
        QString name = QStringLiteral("%1(%2)%3").arg(title).arg(n).arg(extension);
        if (!QFileInfo::exists(folder + name))
            return name;
    }
}

} // namespace

void CWorkbook::CollectLocalLinks(QStringList &arrNames,
                                  CChangedInfoArray *arrChanged[kColumnCount])
{
    const QString workFolder = GetWorkFolder();
    QStringList values;
    for (const auto &set : m_arrQSet) {
        for (int column = 0; column < kColumnCount; ++column) {
            const QString &text = set->GetText(column);
            if (text.contains(u'<'))
                CollectLinks(text, values); // keeps each value once, ASCII case ignored
        }
    }

    QStringList arrOld;
    QStringList arrNew;
    for (const QString &value : std::as_const(values)) {
        const QString path = UrlToPath(value);
        if (path.isEmpty())
            continue;
        QString absolute = path;
        if (!path.startsWith(u'/')) {
            absolute = CombinePath(workFolder, path);
            if (absolute.isEmpty())
                continue;
            // A workbook that was an HTML file keeps its pictures beside that file.
            if (!IsExistingFile(absolute) && !m_strHtmlFolder.isEmpty()) {
                const QString besideHtml = CombinePath(m_strHtmlFolder, path);
                if (!besideHtml.isEmpty() && IsExistingFile(besideHtml))
                    absolute = besideHtml;
            }
        }
        if (PathStartsWithFolder(absolute, workFolder)) {
            const QString name = absolute.mid(workFolder.size());
            if (IsExistingFile(absolute))
                arrNames.append(name);
            if (name != path) {
                arrOld.append(value);
                arrNew.append(name);
            }
            continue;
        }
        if (!IsExistingFile(absolute))
            continue;
        const QString name = FreeNameIn(workFolder, QFileInfo(absolute).fileName());
        if (!QFile::copy(absolute, workFolder + name))
            continue;
        arrNames.append(name);
        arrOld.append(value);
        arrNew.append(name);
    }

    if (arrOld.isEmpty())
        return;
    for (size_t row = 0; row < m_arrQSet.size(); ++row) {
        CQSet &set = *m_arrQSet[row];
        for (int column = 0; column < kColumnCount; ++column) {
            const QString before = set.GetText(column);
            const QString after = ReplaceLinks(before, arrOld, arrNew);
            if (!after.isEmpty() && set.SetText(column, after))
                arrChanged[column]->Add(int(row), before, after);
        }
    }
}
