#include "workbook/exportmedia.h"

#include "text/htmlscan.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

bool SameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

// The n-th name for a file: "cat.png", then "cat-2.png", "cat-3.png", ...
QString NumberedName(const QString &fileName, int n)
{
    if (n == 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return QStringLiteral("%1-%2").arg(fileName).arg(n);
    return QStringLiteral("%1-%2%3").arg(fileName.left(dot)).arg(n).arg(fileName.mid(dot));
}

} // namespace

bool CopyLinkedMedia(const CWorkbook &book, const QString &strFolder, CExportMedia &media,
                     QString &strError)
{
    QStringList values;
    for (const auto &set : book.GetQSets()) {
        for (int column = 0; column < kColumnCount; ++column) {
            const QString &text = set->GetText(column);
            if (text.contains(u'<'))
                CollectLinks(text, values); // each value once, ASCII case ignored
        }
    }
    const QString base = book.GetBaseFolder();
    const QDir folder(strFolder);
    // The media folder's names handed out by this export (folded: flash-card programs run on
    // systems whose file names ignore case), and the file each stands for.
    QHash<QString, QString> sourceOfName;
    QHash<QString, QString> nameOfSource;
    for (const QString &value : std::as_const(values)) {
        if (value.startsWith(u'#'))
            continue; // a place in the same page
        const QString path = UrlToPath(value);
        if (path.isEmpty())
            continue; // a web address
        const QString source = path.startsWith(u'/') ? path : CombinePath(base, path);
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            media.m_arrMissing << value;
            continue;
        }
        QString name = nameOfSource.value(source);
        // A double quote would end the attribute that names the copy.
        const QString fileName = QFileInfo(source).fileName().replace(u'"', u'_');
        for (int n = 1; name.isEmpty(); ++n) {
            const QString candidate = NumberedName(fileName, n);
            const QString key = candidate.toLower();
            const QString target = folder.filePath(candidate);
            if (sourceOfName.contains(key)) {
                if (SameBytes(sourceOfName[key], source))
                    name = candidate;
                continue;
            }
            if (QFileInfo::exists(target)) {
                if (!SameBytes(target, source))
                    continue; // another deck's file: never overwritten
            } else if (!QFile::copy(source, target)) {
                strError = QStringLiteral("cannot copy '%1' to '%2'").arg(source, target);
                return false;
            } else {
                ++media.m_nCopied;
            }
            sourceOfName.insert(key, source);
            name = candidate;
        }
        nameOfSource.insert(source, name);
        if (name != value) {
            media.m_arrOld << value;
            media.m_arrNew << name;
        }
    }
    return true;
}
