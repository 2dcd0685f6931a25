#include "platform/recentfiles.h"

#include "platform/settings.h"
#include "platform/settingskey.h"
#include "text/htmlscan.h"
#include "text/textmatch.h"

#include <algorithm>
#include <climits>

namespace {

int ClampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// The stored strings "path:row,col" as entries; strings without ":" and "," after it are
// dropped.
CMRUFileList ParseRecentFiles(const QStringList &stored)
{
    CMRUFileList list;
    for (const QString &text : stored) {
        // The last colon separates the path (which may hold colons itself) from "row,col".
        const qsizetype colon = text.lastIndexOf(u':');
        if (colon < 0)
            continue;
        const qsizetype comma = text.indexOf(u',', colon + 1);
        if (comma < 0)
            continue;
        CMRUFileInfo info;
        info.m_strPath = text.left(colon);
        info.m_nRow = ClampToInt(LeadingNumber(QStringView(text).mid(colon + 1)));
        info.m_nCol = ClampToInt(LeadingNumber(QStringView(text).mid(comma + 1)));
        list.append(info);
    }
    return list;
}

QStringList FormatRecentFiles(const CMRUFileList &list)
{
    QStringList stored;
    for (const CMRUFileInfo &info : list)
        stored.append(
            QStringLiteral("%1:%2,%3").arg(info.m_strPath).arg(info.m_nRow).arg(info.m_nCol));
    return stored;
}

// File names are case-sensitive on this system: an entry stands for a path only when it
// is that path exactly (A.html and a.html are two files).
bool SamePath(const QString &stored, const QString &path)
{
    return stored == path;
}

} // namespace

void LoadRecentFiles(CMRUFileList &list)
{
    QStringList stored;
    {
        CSettingsKey key;
        if (key.Open(SettingsKey::RecentFiles))
            key.GetStringList(kRecentFileMax, stored);
    }
    list = ParseRecentFiles(stored);
}

void SaveRecentFiles(const CMRUFileList &list)
{
    CSettingsKey key;
    if (key.Open(SettingsKey::RecentFiles))
        key.SetStringList(FormatRecentFiles(list));
}

bool RemoveRecentFile(CMRUFileList &list, const QString &path, int *pRow, int *pCol)
{
    bool removed = false;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (!SamePath(list[i].m_strPath, path))
            continue;
        // Going backwards, the last one reported is the first in list order.
        if (pRow)
            *pRow = list[i].m_nRow;
        if (pCol)
            *pCol = list[i].m_nCol;
        list.removeAt(i);
        removed = true;
    }
    return removed;
}

bool AddRecentFile(CMRUFileList &list, const QString &path, int nRow, int nCol)
{
    if (!list.isEmpty() && list.first().m_strPath == path &&
        (nRow < 0 || nRow == list.first().m_nRow) && (nCol < 0 || nCol == list.first().m_nCol))
        return false;
    int oldRow = 0, oldCol = 0;
    RemoveRecentFile(list, path, &oldRow, &oldCol);
    list.prepend({path, nRow < 0 ? oldRow : nRow, nCol < 0 ? oldCol : nCol});
    if (list.size() > kRecentFileMax)
        list.resize(kRecentFileMax);
    return true;
}

CMRUFileInfo FindRecentFile(const QString &path)
{
    CMRUFileList list;
    LoadRecentFiles(list);
    // The file opened is always the one asked for; an entry gives only its cell.
    for (const CMRUFileInfo &info : std::as_const(list)) {
        if (SamePath(info.m_strPath, path))
            return {path, info.m_nRow, info.m_nCol};
    }
    return {path, 0, 0};
}

void UpdateRecentFiles(const QString &strOld, int nRow, int nCol, const QString &strNew,
                       const QString &strRemoved)
{
    if (strOld.isEmpty() && strNew.isEmpty() && strRemoved.isEmpty())
        return;
    // One read-modify-write under the settings file's lock, so that two editors recording
    // their files at the same moment keep both entries.
    CSettingsKey key;
    if (!key.Open(SettingsKey::RecentFiles))
        return;
    QStringList stored;
    key.UpdateStringList(kRecentFileMax, stored, [&](QStringList &strings) {
        CMRUFileList list = ParseRecentFiles(strings);
        bool changed = false;
        if (!strRemoved.isEmpty())
            changed |= RemoveRecentFile(list, strRemoved);
        if (!strOld.isEmpty())
            changed |= AddRecentFile(list, strOld, nRow, nCol);
        if (!strNew.isEmpty())
            changed |= AddRecentFile(list, strNew, -1, -1);
        if (changed)
            strings = FormatRecentFiles(list);
        return changed;
    });
}

void NoteRecentFile(const QString &path, int nRow, int nCol)
{
    UpdateRecentFiles(path, nRow, nCol, {}, {});
}
