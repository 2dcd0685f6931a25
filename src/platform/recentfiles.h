// The recent-file list: the workbooks last opened, newest first, each with the table cell
// that was current when it was left. It lives in the settings ("RecentFiles", values "0" to
// "8", each "path:row,col") and is re-read before every change and written back at once, so
// that several running editors do not lose each other's entries.
#pragma once

#include <QList>
#include <QString>

struct CMRUFileInfo
{
    QString m_strPath;
    int m_nRow = 0;
    int m_nCol = 0;
    friend bool operator==(const CMRUFileInfo &, const CMRUFileInfo &) = default;
};

using CMRUFileList = QList<CMRUFileInfo>;

void LoadRecentFiles(CMRUFileList &list);
void SaveRecentFiles(const CMRUFileList &list);

// Puts path first with the cell (row, col); a negative row or column keeps the one stored
// for path (0 when it was not in the list). False when path already led with that cell.
bool AddRecentFile(CMRUFileList &list, const QString &path, int nRow, int nCol);
// Removes every entry of path (compared exactly: file names are case-sensitive); the cell of
// the first one is reported. False when there was none.
bool RemoveRecentFile(CMRUFileList &list, const QString &path, int *pRow = nullptr,
                      int *pCol = nullptr);

// path with the cell of its stored entry, or {path, 0, 0} when it has none.
CMRUFileInfo FindRecentFile(const QString &path);
// One read-modify-write of the stored list: removes strRemoved, puts strOld first with its
// cell, then strNew first with its stored cell. Empty paths are skipped.
void UpdateRecentFiles(const QString &strOld, int nRow, int nCol, const QString &strNew,
                       const QString &strRemoved);
void NoteRecentFile(const QString &path, int nRow, int nCol);
