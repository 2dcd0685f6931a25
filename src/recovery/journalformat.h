// The bytes of a recovery journal and how they rebuild a workbook. A journal's log is a magic
// word followed by records, each framed by its length and a CRC-32, so that a log cut short
// by a kill or damaged on disk is read up to its last sound record. The first record names
// the workbook the log starts from; a log that grew larger than its workbook is started
// again with a full copy of the workbook's sets as its second record. The others are the
// table's edit steps as they were recorded for undo, and the undoing and redoing of them,
// each carrying its step, so that a log never depends on steps before its start; and the
// text typed into the edit pane that is not in its cell yet.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CWorkbook;

// What the journal's log starts from: the file the workbook was read from (its path and the
// copy of its bytes kept beside the log), or an untitled workbook of so many blank sets.
struct CJournalHeader
{
    QString m_strPath; // empty for an untitled workbook
    bool m_bZip = false;
    int m_nBlankSets = 0;  // untitled: the sets a new workbook starts with
    QString m_strBaseName; // the copy of the file in the journal's folder
    qint64 m_nSize = -1;   // the file's size, modification time and SHA-256 when copied
    qint64 m_nMTimeNs = 0;
    QByteArray m_hash;
    qint64 m_nCreated = 0; // milliseconds since the epoch
};

// One edit step in the table's own terms (kinds as CTableCtrl::OpeKind).
struct CJournalStep
{
    enum Kind { Insert = 0, Delete = 1, Modify = 2, Bookmark = 3, Sort = 4 };
    struct CDeleted
    {
        int m_nRow = 0;
        QStringList m_arrText;
        bool m_bBookmark = false;
    };
    struct CModified
    {
        int m_nRow = 0;
        int m_nCol = 0;
        QString m_strBefore;
        QString m_strAfter;
    };
    int m_nKind = Modify;
    int m_nCurRowBefore = -1, m_nCurColBefore = -1;
    int m_nCurRowAfter = -1, m_nCurColAfter = -1;
    int m_nFirst = -1, m_nCount = 0;    // Insert
    std::vector<CDeleted> m_arrDeleted; // Delete, bottom row first
    std::vector<CModified> m_arrModified;
    std::vector<unsigned> m_arrIndex; // Bookmark: rows; Sort: new row i = old row [i]
};

// Every set of a workbook at one moment, with the current cell then, and how many changes
// since the last save it stands for.
struct CJournalSnapshot
{
    struct CSet
    {
        QString m_arrText[4];
        bool m_bBookmark = false;
    };
    int m_nFolded = 0;
    int m_nCurRow = -1, m_nCurCol = -1;
    std::vector<CSet> m_arrSet;
};

// Text typed into the edit pane and not yet put into its cell: what the cell would hold if
// the pane were left now. A row of -1 says the pane holds nothing of the kind any more.
struct CJournalPending
{
    int m_nRow = -1, m_nCol = -1;
    QString m_strText;
};

namespace Journal {

enum RecordType : unsigned char {
    Header = 1,
    Step = 2,
    Undo = 3,
    Redo = 4,
    Snapshot = 5,
    Pending = 6
};

// No record's payload is larger than this; a length beyond it is damage, not a record.
constexpr quint32 kMaxRecordSize = 0x7FFF0000u;

// The folder (in a journal's folder, with "/") of the pictures that lived only in the
// workbook's work folder.
inline QString KeptFilesFolder()
{
    return QStringLiteral("files/");
}

// The first bytes of every log.
QByteArray Magic();

// One framed record: length, CRC-32 of type and payload, type, payload.
QByteArray FrameRecord(RecordType type, const QByteArray &payload);
QByteArray EncodeHeader(const CJournalHeader &header);
bool DecodeHeader(const QByteArray &payload, CJournalHeader &header);

// Builds a step's payload piece by piece, so that the table's own step is encoded without
// first being copied into a CJournalStep.
class CStepEncoder
{
public:
    CStepEncoder(int nKind, int nCurRowBefore, int nCurColBefore, int nCurRowAfter,
                 int nCurColAfter);
    void SetInsert(int nFirst, int nCount);
    void AddDeleted(int nRow, const QStringList &texts, bool bBookmark);
    void AddModified(int nRow, int nCol, const QString &before, const QString &after);
    void SetIndices(const std::vector<unsigned> &indices);
    // The payload; the encoder is spent.
    QByteArray Take();

private:
    void PutInt(qint32 n);
    void PutString(const QString &s);
    void PatchCount();
    QByteArray m_bytes;
    qsizetype m_nCountAt = -1;
    qint32 m_nItems = 0;
};
QByteArray EncodeStep(const CJournalStep &step);
bool DecodeStep(const QByteArray &payload, CJournalStep &step);

QByteArray EncodePending(const CJournalPending &pending);
bool DecodePending(const QByteArray &payload, CJournalPending &pending);

QByteArray EncodeSnapshot(const CWorkbook &book, int nFolded, int nCurRow, int nCurCol);
// bCountOnly reads only what the listing of journals needs (m_nFolded).
bool DecodeSnapshot(const QByteArray &payload, CJournalSnapshot &snapshot, bool bCountOnly);

// The records of a log read as far as they are sound.
struct CLogContent
{
    bool m_bHeader = false;
    CJournalHeader m_header;
    struct CEntry
    {
        RecordType m_type;
        // The step of a Step, and of an Undo or Redo that carries it (older logs wrote
        // them without: they act on the steps replayed before).
        std::shared_ptr<const CJournalStep> m_pStep;
        std::shared_ptr<const CJournalSnapshot> m_pSnapshot; // for Snapshot
        std::shared_ptr<const CJournalPending> m_pPending;   // for Pending
        qsizetype m_nEnd = 0;                                // where the record ends in the log
    };
    qsizetype m_nHeaderEnd = 0;
    // A Snapshot comes only right after the header.
    std::vector<CEntry> m_arrEntry;
    // The changes since the last save a snapshot at the start stands for.
    int m_nFolded = 0;
    // Where the sound records end, and how many records from there on could not be used
    // (at least one when the log is damaged, 0 when it ends cleanly).
    qsizetype m_nSoundLength = 0;
    int m_nLost = 0;
    // The changes since the last save the sound records hold (pane text counts while no
    // other record follows it).
    int ChangeCount() const;
    // The pane text the sound records end with; nullptr when they end otherwise.
    const CJournalPending *TrailingPending() const;
};
// bDecodeSteps false only counts the steps (listing journals stays cheap).
CLogContent ReadLog(const QByteArray &log, bool bDecodeSteps = true);

// Replays the log's records on a workbook holding the content the log starts from. The
// undo and redo records act on the steps replayed so far, as they did in the table. A
// record that does not fit the workbook stops the replay (counted as lost with the rest).
struct CReplayResult
{
    int m_nApplied = 0;   // records replayed
    qsizetype m_nEnd = 0; // where the last record replayed ends in the log
    int m_nLost = 0;      // records not replayed because of damage
    int m_nCurRow = -1;   // the current cell after the last replayed record
    int m_nCurCol = -1;
    // Pane text the replay ended with: it is in its cell in the workbook, which held
    // m_strPendingBefore without it (m_pending.m_nRow -1 when there is none).
    CJournalPending m_pending;
    QString m_strPendingBefore;
};
class CReplay
{
public:
    explicit CReplay(CWorkbook &book) : m_book(book) {}
    // False (and nothing changed) when the record does not fit the workbook.
    bool Apply(const CLogContent::CEntry &entry);
    int CurRow() const { return m_nCurRow; }
    int CurCol() const { return m_nCurCol; }
    // The pane text the replay has put into its cell for now (row -1 when none): the next
    // record takes it out again first, as the cell never held it in the table.
    const CJournalPending &PendingText() const { return m_pending; }
    const QString &PendingBefore() const { return m_strPendingBefore; }

private:
    bool ApplyStep(const CJournalStep &step, bool bUndo);
    bool ApplySnapshot(const CJournalSnapshot &snapshot);
    bool ApplyRecord(const CLogContent::CEntry &entry);
    bool ApplyPending(const CJournalPending &pending);
    void TakeOutPending();
    // Undo and Redo records without their step (written by older editors).
    bool UndoReplayed();
    bool RedoReplayed();
    CWorkbook &m_book;
    std::vector<std::shared_ptr<const CJournalStep>> m_arrStep;
    int m_nIndex = -1;
    int m_nCurRow = -1;
    int m_nCurCol = -1;
    CJournalPending m_pending;
    QString m_strPendingBefore;
};
CReplayResult ReplayLog(const CLogContent &content, CWorkbook &book);

} // namespace Journal
