/*
 * Answers whether a path is within a set of permitted folders and files. Adding and asking both go
 * through RealPath, so stored and queried paths are compared in the same resolved form.
 */
#include "workbook/filescope.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

QString RealPath(const QString &path)
{
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return {};
    const QString result = QFile::decodeName(real);
    // With a null buffer, realpath allocates its result, which the caller must free.
    std::free(real);
    return result;
}

void CFileScope::AddFolder(const QString &strFolder)
{
    if (strFolder.isEmpty())
        return;
    const QString real = RealPath(strFolder);
    // The trailing slash stops "/a/deck" from matching "/a/deck2/x.png".
    if (!real.isEmpty())
        m_arrFolders.append(real.endsWith(u'/') ? real : real + u'/');
}

void CFileScope::AddFile(const QString &strPath)
{
    const QString real = RealPath(strPath);
    if (!real.isEmpty())
        m_setFiles.insert(real);
}

bool CFileScope::Holds(const QString &strPath) const
{
    const QString real = RealPath(strPath);
    if (real.isEmpty())
        return false;
    return m_setFiles.contains(real) ||
           std::any_of(m_arrFolders.begin(), m_arrFolders.end(),
                       [&](const QString &folder) { return real.startsWith(folder); });
}
