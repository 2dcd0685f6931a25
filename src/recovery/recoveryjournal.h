// The recovery journal of the open workbook, written by a thread of its own: the window
// thread only hands over records (a step it shares, a closure that encodes it) and never
// waits for the disk. As soon as a workbook is read from a file or saved to one, the thread
// copies that file into the journal's folder (while it is still the file that was read or
// written), so that the log can be replayed on it later whatever happens to the file. The
// log itself comes with the first record; each batch of records is appended and flushed as
// soon as the thread has it, the log starts again when the workbook is saved, and a log
// that grows larger than its workbook starts again from a full copy of the workbook.
#pragma once

#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// What the next journal starts from: a file as it was when the workbook was read from it or
// saved to it, or a new workbook of so many blank sets.
struct CJournalOrigin
{
    QString m_strPath; // empty: untitled
    bool m_bZip = false;
    int m_nBlankSets = 0;
    // The file as stat saw it when it was read or written; m_nSize -1 when unknown.
    qint64 m_nSize = -1;
    qint64 m_nMTimeNs = 0;
    quint64 m_nDevice = 0;
    quint64 m_nInode = 0;
    // The file as it is now.
    static CJournalOrigin OfFile(const QString &path, bool bZip);
    static CJournalOrigin Untitled(int nBlankSets);
    // Whether other is the same file, unchanged.
    bool SameFileAs(const CJournalOrigin &other) const;
};

class CRecoveryJournal
{
public:
    CRecoveryJournal();
    // Writes what is queued and stops; the journal stays on disk (a normal close calls
    // Remove first).
    ~CRecoveryJournal();
    CRecoveryJournal(const CRecoveryJournal &) = delete;
    CRecoveryJournal &operator=(const CRecoveryJournal &) = delete;

    // The workbook was replaced (open, New): the journal of the old one is deleted and the
    // next record starts a new one from origin.
    void Restart(const CJournalOrigin &origin);
    // The workbook was saved: the journal, if there is one, starts its log again from the
    // file just written; otherwise the next record starts one from it.
    void Saved(const CJournalOrigin &origin);
    // A record; encode (none for an empty payload) runs on the journal's thread and returns
    // the payload.
    void Record(Journal::RecordType type, std::function<QByteArray()> encode);
    // Goes on writing the journal a restore rebuilt from (its lock handed over), after its
    // last record replayed.
    void Adopt(const CJournalInfo &info, CJournalLock lock, qsizetype nSoundLength);
    // A picture that lives only in the workbook's work folder (pasted into a zip or an
    // untitled workbook): a copy goes into the journal's folder, "files/" + strName, and a
    // restore puts it back into the rebuilt workbook's work folder.
    void KeepFile(const QString &strName, const QString &strSource);
    // Deletes the journal (the workbook was closed normally).
    void Remove();
    // A log whose records take more than this many bytes, and more than the workbook they
    // apply to, starts again from a snapshot of the workbook (tests make it small).
    void SetCompactionFloor(qint64 nBytes);
    // Returns once everything handed over so far is on disk.
    void Flush();
    // Called on the journal's thread with the reason when the journal of a workbook first
    // fails to keep its changes (set before anything is handed over).
    void SetFailureHandler(std::function<void(const QString &)> handler);

    // The journal's folder ("" while there is none); read on the journal's thread only by
    // tests after Flush.
    QString Folder() const;
    // The last failure to write the journal, empty when it is fine.
    QString LastError() const;

private:
    using Task = std::function<void()>;
    void Post(Task task);
    void DropQueued();
    void Run();
    // Thread side.
    void CloseJournal(bool bDelete);
    bool MakeFolder();
    void CopyOriginFile();
    bool StartLog(const QByteArray &firstRecord);
    void Append(const QByteArray &frame);
    void WritePending();
    // Cuts the log back to its last whole record after a failed write; false when it
    // could not be cut (m_bLogHasTail stays set).
    bool CutLogBack();
    void CompactIfLarge();
    // bProtectionLost: the changes are not kept as they should be (the failure handler
    // hears of it once per workbook).
    void Fail(const QString &text, bool bProtectionLost = true);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_queue;
    bool m_bStop = false;
    bool m_bRunning = false; // a batch is being worked on
    std::thread m_thread;

    // Owned by the thread (read by others only under m_mutex where noted).
    CJournalOrigin m_origin;
    // What the next log's header says: the origin and the journal's copy of its file.
    CJournalHeader m_base;
    int m_nBaseSerial = 0;
    QString m_strFolder; // under m_mutex; the folder exists and is locked
    CJournalLock m_lock;
    int m_nLogFd = -1; // the log exists
    QByteArray m_pending;
    qint64 m_nLogSize = 0;      // what the log holds on disk
    bool m_bLogHasTail = false; // bytes of a failed write follow m_nLogSize
    qint64 m_nLogStart = 0;     // its header and snapshot
    qint64 m_nWorkbookSize = 0; // the workbook as the journal keeps it (copy or snapshot)
    std::atomic<qint64> m_nCompactionFloor{1 << 20};
    // Counts the workbooks replaced, saved or closed, so that a copy under way for an
    // earlier one stops instead of keeping the next task waiting (any thread).
    std::atomic<unsigned> m_nGeneration{0};
    QString m_strError; // under m_mutex
    std::function<void(const QString &)> m_fnFailure;
    bool m_bFailureReported = false;
};
