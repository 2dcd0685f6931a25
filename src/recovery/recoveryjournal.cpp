#include "recovery/recoveryjournal.h"

#include "platform/errortext.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "workbook/atomicfile.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 MTimeNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Opens the replacement of a file of the journal's folder: written beside it and renamed
// over it once flushed (the folder flushed after), readable by the user alone.
bool OpenJournalFile(CAtomicFile &file)
{
    return file.Open() && ::fchmod(file.Handle(), 0600) == 0;
}

// Writes a file of the journal's folder completely and durably before it gets its name.
bool WriteDurably(const QString &path, const QByteArray &bytes)
{
    CAtomicFile file(path);
    if (OpenJournalFile(file) && file.Write(bytes.constData(), bytes.size()) && file.Commit())
        return true;
    errno = file.Error();
    return false;
}

// Copies the file into the journal's folder while hashing it; false when it cannot be read
// or is not, before and after the copy, the file the origin saw, or when abandoned() says
// the copy is no longer wanted.
bool CopyOrigin(const CJournalOrigin &origin, const QString &target, QByteArray &hash,
                const std::function<bool()> &abandoned)
{
    // Without waiting: a FIFO put in the file's place would block open() for ever (and the
    // editor's close with it); the checks below then refuse it.
    const int in = ::open(QFile::encodeName(origin.m_strPath).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat before
    {
    };
    CAtomicFile out(target);
    if (::fstat(in, &before) != 0 || !S_ISREG(before.st_mode) || origin.m_nSize < 0 ||
        before.st_size != origin.m_nSize || MTimeNs(before) != origin.m_nMTimeNs ||
        quint64(before.st_dev) != origin.m_nDevice || quint64(before.st_ino) != origin.m_nInode ||
        !OpenJournalFile(out)) {
        ::close(in);
        return false;
    }
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        if (abandoned()) {
            ok = false;
            break;
        }
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        sha.addData(QByteArrayView(buffer.constData(), n));
        if (!out.Write(buffer.constData(), n)) {
            ok = false;
            break;
        }
    }
    struct stat after
    {
    };
    ok = ok && ::fstat(in, &after) == 0 && after.st_size == before.st_size &&
         MTimeNs(after) == MTimeNs(before);
    ::close(in);
    // Without Commit the temporary file goes with out.
    if (!ok || !out.Commit())
        return false;
    hash = sha.result();
    return true;
}

QString NewJournalId()
{
    static std::atomic<int> s_nSerial{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
        .arg(qint64(::getpid()))
        .arg(++s_nSerial);
}

} // namespace

CJournalOrigin CJournalOrigin::OfFile(const QString &path, bool bZip)
{
    CJournalOrigin origin;
    origin.m_strPath = path;
    origin.m_bZip = bZip;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        origin.m_nSize = st.st_size;
        origin.m_nMTimeNs = MTimeNs(st);
        origin.m_nDevice = quint64(st.st_dev);
        origin.m_nInode = quint64(st.st_ino);
    }
    return origin;
}

CJournalOrigin CJournalOrigin::Untitled(int nBlankSets)
{
    CJournalOrigin origin;
    origin.m_nBlankSets = nBlankSets;
    return origin;
}

bool CJournalOrigin::SameFileAs(const CJournalOrigin &other) const
{
    return m_strPath == other.m_strPath && m_nSize >= 0 && m_nSize == other.m_nSize &&
           m_nMTimeNs == other.m_nMTimeNs && m_nDevice == other.m_nDevice &&
           m_nInode == other.m_nInode;
}

CRecoveryJournal::CRecoveryJournal()
{
    m_thread = std::thread([this] { Run(); });
}

CRecoveryJournal::~CRecoveryJournal()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    WritePending();
    // A folder without a log holds nothing to recover; a log stays for the next start.
    CloseJournal(m_nLogFd < 0);
}

void CRecoveryJournal::Post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void CRecoveryJournal::Run()
{
    // The workbooks this thread rebuilds belong to no window and have no observer.
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
        if (m_queue.empty() && m_bStop)
            return;
        std::deque<Task> batch;
        batch.swap(m_queue);
        m_bRunning = true;
        lock.unlock();
        for (Task &task : batch)
            task();
        batch.clear(); // the steps the tasks kept go here, off the window thread
        WritePending();
        CompactIfLarge();
        lock.lock();
        m_bRunning = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void CRecoveryJournal::DropQueued()
{
    // A copy of a large file under way is for the workbook that is going.
    ++m_nGeneration;
    // Records still waiting belong to a log that is about to end: they are not encoded.
    // They are freed on the journal's thread, since they may hold the last reference to a
    // large step.
    auto dropped = std::make_shared<std::deque<Task>>();
    {
        std::lock_guard lock(m_mutex);
        dropped->swap(m_queue);
    }
    if (!dropped->empty())
        Post([dropped] { dropped->clear(); });
}

void CRecoveryJournal::Restart(const CJournalOrigin &origin)
{
    DropQueued();
    Post([this, origin] {
        m_pending.clear();
        CloseJournal(true);
        m_bFailureReported = false; // another workbook
        m_origin = origin;
        m_base = CJournalHeader();
        m_base.m_strPath = origin.m_strPath;
        m_base.m_bZip = origin.m_bZip;
        m_base.m_nBlankSets = origin.m_nBlankSets;
        m_nBaseSerial = 0;
        CopyOriginFile();
    });
}

void CRecoveryJournal::Saved(const CJournalOrigin &origin)
{
    DropQueued();
    Post([this, origin] {
        // Records written before the save belong to the log that is now ended.
        m_pending.clear();
        m_origin = origin;
        m_base.m_strPath = origin.m_strPath;
        m_base.m_bZip = origin.m_bZip;
        m_base.m_nBlankSets = 0;
        CopyOriginFile();
        if (m_nLogFd >= 0)
            StartLog({});
    });
}

void CRecoveryJournal::Record(Journal::RecordType type, std::function<QByteArray()> encode)
{
    Post([this, type, encode = std::move(encode)] {
        if (m_nLogFd < 0 && !(MakeFolder() && StartLog({})))
            return;
        Append(Journal::FrameRecord(type, encode ? encode() : QByteArray()));
    });
}

void CRecoveryJournal::KeepFile(const QString &strName, const QString &strSource)
{
    if (strName.isEmpty() || strName.contains(u'/'))
        return;
    Post([this, strName, strSource] {
        if (!MakeFolder())
            return;
        const QString files = Folder() + Journal::KeptFilesFolder();
        if (!QDir().mkpath(files)) {
            Fail(GetSystemErrorText(errno));
            return;
        }
        QFile::remove(files + strName);
        if (!QFile::copy(strSource, files + strName))
            Fail(QStringLiteral("%1: %2").arg(strName, GetSystemErrorText(errno)));
    });
}

void CRecoveryJournal::Adopt(const CJournalInfo &info, CJournalLock lock, qsizetype nSoundLength)
{
    auto shared = std::make_shared<CJournalLock>(std::move(lock));
    Post([this, info, shared, nSoundLength] {
        m_pending.clear();
        CloseJournal(true);
        m_lock = std::move(*shared);
        const QByteArray log = QFile::encodeName(info.m_strFolder + QStringLiteral("log"));
        // Whatever followed the last record replayed (damage) goes, so that the records
        // written from now on follow sound ones.
        m_nLogFd = ::open(log.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_nLogFd < 0 || ::ftruncate(m_nLogFd, nSoundLength) != 0 ||
            ::lseek(m_nLogFd, 0, SEEK_END) < 0) {
            Fail(GetSystemErrorText(errno));
            if (m_nLogFd >= 0)
                ::close(m_nLogFd);
            m_nLogFd = -1;
            m_lock.Release();
            return;
        }
        ::fsync(m_nLogFd);
        const CJournalHeader &header = info.m_header;
        m_origin = CJournalOrigin();
        m_origin.m_strPath = header.m_strPath;
        m_origin.m_bZip = header.m_bZip;
        m_origin.m_nBlankSets = header.m_nBlankSets;
        m_base = header;
        m_nBaseSerial = header.m_strBaseName.section(u'.', 0, 0).section(u'-', 1).toInt();
        m_nLogSize = nSoundLength;
        m_nLogStart = nSoundLength;
        // What the log has grown to so far counts as the workbook's size, so the first
        // records added do not start it again at once.
        QFileInfo copy(info.m_strFolder + header.m_strBaseName);
        m_nWorkbookSize =
            std::max<qint64>(header.m_strBaseName.isEmpty() ? 0 : copy.size(), nSoundLength);
        std::lock_guard guard(m_mutex);
        m_strFolder = info.m_strFolder;
    });
}

void CRecoveryJournal::Remove()
{
    DropQueued();
    Post([this] {
        m_pending.clear();
        CloseJournal(true);
    });
}

void CRecoveryJournal::SetCompactionFloor(qint64 nBytes)
{
    m_nCompactionFloor = nBytes;
}

void CRecoveryJournal::Flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_bRunning; });
}

QString CRecoveryJournal::Folder() const
{
    std::lock_guard lock(m_mutex);
    return m_strFolder;
}

QString CRecoveryJournal::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_strError;
}

void CRecoveryJournal::SetFailureHandler(std::function<void(const QString &)> handler)
{
    m_fnFailure = std::move(handler);
}

void CRecoveryJournal::Fail(const QString &text, bool bProtectionLost)
{
    {
        std::lock_guard lock(m_mutex);
        m_strError = text;
    }
    if (bProtectionLost && !m_bFailureReported && m_fnFailure) {
        m_bFailureReported = true;
        m_fnFailure(text);
    }
}

void CRecoveryJournal::CloseJournal(bool bDelete)
{
    if (m_nLogFd >= 0) {
        ::close(m_nLogFd);
        m_nLogFd = -1;
    }
    m_bLogHasTail = false;
    QString folder;
    {
        std::lock_guard lock(m_mutex);
        folder = m_strFolder;
        m_strFolder.clear();
    }
    // The files go before the lock is given up, so no other editor finds a half-deleted
    // journal without an owner.
    if (bDelete && !folder.isEmpty())
        RemoveJournalFolder(folder);
    m_lock.Release();
    m_base.m_strBaseName.clear();
}

bool CRecoveryJournal::MakeFolder()
{
    if (!Folder().isEmpty())
        return true;
    QString strError;
    if (!PrepareRecoveryFolder(strError)) {
        Fail(strError);
        return false;
    }
    const QString folder = RecoveryFolder() + NewJournalId() + u'/';
    if (!PrepareOwnedFolder(folder, strError)) {
        Fail(strError);
        return false;
    }
    if (!m_lock.TryLock(folder, true)) {
        Fail(GetSystemErrorText(errno));
        RemoveJournalFolder(folder);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_strFolder = folder;
    return true;
}

void CRecoveryJournal::CopyOriginFile()
{
    if (m_origin.m_strPath.isEmpty() || !MakeFolder())
        return;
    const QString folder = Folder();
    // Each copy has a name of its own, so that the log that uses the copy before stays
    // usable until a new log replaces it.
    const QString oldName = m_base.m_strBaseName;
    const QString name = QStringLiteral("base-%1.%2")
                             .arg(++m_nBaseSerial)
                             .arg(m_origin.m_bZip ? QStringLiteral("zip") : QStringLiteral("html"));
    QByteArray hash;
    const unsigned nGeneration = m_nGeneration;
    const auto abandoned = [this, nGeneration] { return m_nGeneration != nGeneration; };
    if (CopyOrigin(m_origin, folder + name, hash, abandoned)) {
        m_base.m_strBaseName = name;
        m_base.m_nSize = m_origin.m_nSize;
        m_base.m_nMTimeNs = m_origin.m_nMTimeNs;
        m_base.m_hash = hash;
    } else {
        // The file is no longer the one read or written: a log that follows cannot be
        // replayed on anything, which a restore then says.
        m_base.m_strBaseName.clear();
        m_base.m_nSize = -1;
        m_base.m_hash.clear();
        if (!abandoned())
            Fail(LoadString(IDS_RECOVER_NO_COPY) + u'\n' + m_origin.m_strPath);
    }
    // Without a log nothing uses the old copy any more.
    if (m_nLogFd < 0 && !oldName.isEmpty())
        QFile::remove(folder + oldName);
}

bool CRecoveryJournal::StartLog(const QByteArray &firstRecord)
{
    const QString folder = Folder();
    CJournalHeader header = m_base;
    header.m_nCreated = QDateTime::currentMSecsSinceEpoch();
    const QByteArray log = Journal::Magic() +
                           Journal::FrameRecord(Journal::Header, Journal::EncodeHeader(header)) +
                           firstRecord;
    if (m_nLogFd >= 0) {
        ::close(m_nLogFd);
        m_nLogFd = -1;
    }
    if (!WriteDurably(folder + QStringLiteral("log"), log)) {
        Fail(GetSystemErrorText(errno));
        return false;
    }
    m_nLogFd = ::open(QFile::encodeName(folder + QStringLiteral("log")).constData(),
                      O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (m_nLogFd < 0) {
        Fail(GetSystemErrorText(errno));
        return false;
    }
    m_nLogSize = log.size();
    m_nLogStart = log.size();
    m_bLogHasTail = false;
    m_nWorkbookSize =
        firstRecord.isEmpty() ? std::max<qint64>(header.m_nSize, 0) : firstRecord.size();
    // Copies of the file that no log names any more go.
    const QStringList names = QDir(folder).entryList({QStringLiteral("base-*")}, QDir::Files);
    for (const QString &name : names) {
        if (name != header.m_strBaseName)
            QFile::remove(folder + name);
    }
    return true;
}

void CRecoveryJournal::Append(const QByteArray &frame)
{
    m_pending.append(frame);
}

void CRecoveryJournal::WritePending()
{
    if (m_pending.isEmpty() || m_nLogFd < 0) {
        m_pending.clear();
        return;
    }
    // A failed write may have left part of a record behind, and records appended after it
    // could never be read: the log is cut back to its last whole record before anything
    // else goes into it.
    if (m_bLogHasTail && !CutLogBack())
        return; // the batch waits (its failure was said already)
    // A power loss keeps what fdatasync reached; a record written only in part is cut off
    // by its length and checksum when the log is read.
    if (WriteAll(m_nLogFd, m_pending.constData(), m_pending.size()) && ::fdatasync(m_nLogFd) == 0) {
        m_nLogSize += m_pending.size();
        m_pending.clear();
        return;
    }
    const int error = errno;
    // The batch stays and goes again with the next one (once the disk has room, say), so
    // that the records after it still apply to what the log holds.
    CutLogBack();
    Fail(GetSystemErrorText(error));
}

bool CRecoveryJournal::CutLogBack()
{
    // The offset too: an adopted log is not written in append mode.
    m_bLogHasTail = ::ftruncate(m_nLogFd, m_nLogSize) != 0 ||
                    ::lseek(m_nLogFd, m_nLogSize, SEEK_SET) != m_nLogSize;
    return !m_bLogHasTail;
}

void CRecoveryJournal::CompactIfLarge()
{
    const qint64 nRecords = m_nLogSize - m_nLogStart;
    if (m_nLogFd < 0 || nRecords <= std::max<qint64>(m_nWorkbookSize, m_nCompactionFloor))
        return;
    // Whatever happens below, the log is not looked at again until it has grown as much
    // once more.
    m_nLogStart = m_nLogSize;
    const QString folder = Folder();
    QByteArray snapshot, paneText;
    {
        CWorkbook book;
        Journal::CReplayResult replay;
        int nChanges = 0;
        {
            QFile file(folder + QStringLiteral("log"));
            if (!file.open(QIODevice::ReadOnly))
                return;
            const Journal::CLogContent content = Journal::ReadLog(file.readAll(), true);
            // Only a log read whole, as it was written, is replaced.
            if (!content.m_bHeader || content.m_nLost > 0 || content.m_nSoundLength != m_nLogSize)
                return;
            QString strError;
            if (!BuildJournalWorkbook(folder, content, false, book, replay, strError) ||
                replay.m_nLost > 0) {
                // The log goes on growing; nothing of it is lost.
                Fail(strError.isEmpty() ? QStringLiteral("the log does not fit its workbook")
                                        : strError,
                     false);
                return;
            }
            nChanges = content.ChangeCount();
        } // the records go before the snapshot is made
        // Text still in the edit pane stays a record of its own after the snapshot: it is
        // not in its cell yet.
        const CJournalPending &pending = replay.m_pending;
        if (pending.m_nRow >= 0) {
            book.GetQSet(pending.m_nRow).SetText(pending.m_nCol, replay.m_strPendingBefore);
            --nChanges;
            paneText = Journal::FrameRecord(Journal::Pending, Journal::EncodePending(pending));
        }
        snapshot = Journal::EncodeSnapshot(book, nChanges, replay.m_nCurRow, replay.m_nCurCol);
    }
    if (quint64(snapshot.size()) > Journal::kMaxRecordSize)
        return; // too large for one record: the log goes on growing
    StartLog(Journal::FrameRecord(Journal::Snapshot, snapshot) + paneText);
}
