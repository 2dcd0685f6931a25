// The recovery journal of the open workbook, written by a thread of its own: the window
// thread only hands over records (a step it shares, a closure that encodes it) and never
// waits for the disk. The thread creates the journal at the first record, copies the file
// the workbook was read from into it, appends and flushes each batch of records as soon as
// it has them, and starts the log again when the workbook is saved.
#pragma once

#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"

#include <QByteArray>
#include <QString>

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
    qint64 m_nSize = -1; // as stat saw the file then
    qint64 m_nMTimeNs = 0;
    // The file as it is now (a stat on the calling thread).
    static CJournalOrigin OfFile(const QString &path, bool bZip);
    static CJournalOrigin Untitled(int nBlankSets);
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
    // Deletes the journal (the workbook was closed normally).
    void Remove();
    // Returns once everything handed over so far is on disk.
    void Flush();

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
    bool CreateJournal();
    bool StartLog(const QString &folder, bool bCopyFile);
    void Append(const QByteArray &frame);
    void WritePending();
    void Fail(const QString &text);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_queue;
    bool m_bStop = false;
    bool m_bRunning = false; // a batch is being worked on
    std::thread m_thread;

    // Owned by the thread (read by others only under m_mutex where noted).
    CJournalOrigin m_origin;
    QString m_strFolder; // under m_mutex
    CJournalLock m_lock;
    int m_nLogFd = -1;
    QByteArray m_pending;
    int m_nBaseSerial = 0;
    QString m_strBaseName;
    QString m_strError; // under m_mutex
};
