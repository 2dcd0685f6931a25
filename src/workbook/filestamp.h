// What a workbook's file was when this editor last read or wrote it, so that a save can tell
// whether another program or window has written the file since.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct CFileStamp
{
    QString m_strPath;
    bool m_bKnown = false; // false: no file was read or written (untitled, or it was missing)
    quint64 m_nDevice = 0;
    quint64 m_nInode = 0;
    qint64 m_nSize = 0;
    qint64 m_nMTimeNs = 0;
    // The SHA-256 of the file, taken only when its modification time cannot tell a later
    // write apart: one in the same tick of the file system's clock would leave the time as
    // it is. Empty otherwise.
    QByteArray m_hash;

    // The file at path as it is now; not known when it cannot be read.
    static CFileStamp Take(const QString &path);
    // A stamp of path that no file there matches: the work was not made from the file that
    // is there now (a restore from a copy of an older one).
    static CFileStamp Outdated(const QString &path);
    // Whether the file at m_strPath is no longer the one this stamp describes: replaced or
    // written. A removed file, or an unknown stamp, is no change: nothing would be
    // overwritten.
    bool ChangedOnDisk() const;
};
