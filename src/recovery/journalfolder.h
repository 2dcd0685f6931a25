// Where recovery journals live and what can be done with one that no editor holds: list it,
// rebuild its workbook, delete it. Each journal is a folder of its own,
// "$XDG_STATE_HOME/tovarel/recovery/<id>/", holding "lock" (locked with flock by the editor
// that writes the journal), "log" and the copy of the file the log starts from. The copy
// is taken as soon as a workbook is read or saved, before the log exists: a folder without
// a log holds nothing to recover.
#pragma once

#include "recovery/journalformat.h"

#include <QDateTime>
#include <QString>

#include <vector>

class CWorkbook;

// The journals' folder with a trailing "/": $XDG_STATE_HOME/tovarel/recovery/, or
// ~/.local/state/tovarel/recovery/ without XDG_STATE_HOME (or with a relative one).
QString RecoveryFolder();
// Creates the folder (mode 0700, and its missing parents 0700) when missing; false with
// strError when it cannot be used.
bool PrepareRecoveryFolder(QString &strError);
// Whether the journals' folder may be read: a real folder of this user, no symbolic link.
// Another user who could write a parent folder could otherwise put journals of their own
// here. True when it does not exist (there is nothing to read); false with strError.
bool CheckRecoveryFolder(QString &strError);

// An flock held on a journal's lock file; released when destroyed.
class CJournalLock
{
public:
    CJournalLock() = default;
    ~CJournalLock();
    CJournalLock(CJournalLock &&other) noexcept;
    CJournalLock &operator=(CJournalLock &&other) noexcept;
    CJournalLock(const CJournalLock &) = delete;
    CJournalLock &operator=(const CJournalLock &) = delete;

    // Takes the lock of the journal in folder without waiting (creating the lock file with
    // bCreate); false when another editor holds it or it cannot be opened.
    bool TryLock(const QString &folder, bool bCreate);
    bool IsLocked() const { return m_fd >= 0; }
    void Release();

private:
    int m_fd = -1;
};

struct CJournalInfo
{
    QString m_strId;
    QString m_strFolder;      // with a trailing "/"
    bool m_bReadable = false; // the log has a sound header
    CJournalHeader m_header;
    int m_nChanges = 0;     // sound records after the header
    int m_nLost = 0;        // records a damage makes unusable
    QDateTime m_lastChange; // when the log was last written
    bool m_bHeld = false;   // a running editor holds it
    // Why the journal is not read at all: its folder or log could have been put there by
    // someone else, to have their content rebuilt (and saved over a file of their choice)
    // by this user's editor.
    enum class Refusal { None, Link, OtherUser, NotAFile };
    Refusal m_refusal = Refusal::None;
};
// Every journal in the journals' folder, newest change first; the refused ones are listed
// too, with nothing read of them. Nothing when the folder itself is refused.
std::vector<CJournalInfo> ListJournals();
// The journal of that id (perhaps a refused one); false when there is none.
bool FindJournal(const QString &strId, CJournalInfo &info);
// Deletes a journal's folder; its lock goes with it.
bool RemoveJournalFolder(const QString &folder);

// Deletes the folders of journals that never got a log (the copy of a workbook opened
// by an editor that ended before its first change) and that no editor holds.
bool RemoveUnusedJournalFolders();

// The workbook a log's records make: what the log starts from (the journal's copy of the
// file, a new workbook or the snapshot the log begins with), then every sound record. With
// bWithFiles a zip's files are extracted into book's own work folder even when a snapshot
// holds every set.
bool BuildJournalWorkbook(const QString &folder, const Journal::CLogContent &content,
                          bool bWithFiles, CWorkbook &book, Journal::CReplayResult &replay,
                          QString &strError);

// Rebuilds the journal's workbook into book: the copy of its file (or a new workbook),
// then every sound record. book's path becomes the file the journal was made for (empty
// for an untitled one); a zip's files are extracted into book's own work folder.
// bDiskChanged tells that the file on disk is no longer the one the journal began from.
struct CRebuildResult
{
    Journal::CReplayResult m_replay;
    bool m_bDiskChanged = false;
    qsizetype m_nSoundLength = 0; // where the last record replayed ends in the log
};
bool RebuildJournal(const CJournalInfo &info, CWorkbook &book, CRebuildResult &result,
                    QString &strError);

// The SHA-256 of a regular file that holds nSize bytes; false when it cannot be read, is no
// regular file (a FIFO or a device named in a journal must not hang the reader) or holds
// another size. bJournalFile: a file of a journal's folder, which must also be the user's
// own and no symbolic link (a workbook's own path may lead through links).
bool HashFile(const QString &path, qint64 nSize, bool bJournalFile, QByteArray &hash);
