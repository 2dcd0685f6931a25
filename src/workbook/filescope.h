// Which local files a workbook may use without asking: those under its own folders, and
// single files let in besides. Paths are compared by their real paths, so that neither ".."
// steps nor symbolic links lead a file out of a folder unnoticed.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class CFileScope
{
public:
    // A folder that does not exist adds nothing.
    void AddFolder(const QString &strFolder);
    // A file that does not exist adds nothing.
    void AddFile(const QString &strPath);
    // Whether path is an existing file or folder under one of the folders, or one of the files.
    bool Holds(const QString &strPath) const;

private:
    QStringList m_arrFolders; // real paths, each with a trailing "/"
    QSet<QString> m_setFiles; // real paths
};

// The path with every link and "." or ".." step resolved; empty when it does not exist.
QString RealPath(const QString &path);
