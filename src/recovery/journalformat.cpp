/*
 * Turns edits of a workbook into checksummed binary records and plays such records back onto a
 * workbook. The encoders build payloads and FrameRecord wraps them; ReadLog walks the frames of a
 * log, has the decoders unpack them and gathers the sound ones in a CLogContent, which ReplayLog
 * feeds entry by entry to a CReplay that changes the book. A log must begin with the magic, then a
 * header record, and a snapshot is accepted only as the first entry after it. Decoding checks the
 * form of a record, while its row and column numbers are checked during replay, when the number of
 * rows is known. Both halves stop at the first record that does not work, because later records
 * build on the state it would have left.
 */
#include "recovery/journalformat.h"

#include "recovery/rowslots.h"
#include "workbook/workbook.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Journal {

namespace {

constexpr char kMagic[8] = {'T', 'V', 'R', 'J', 'N', 'L', '0', '1'};
constexpr qsizetype kFrameSize = 9; // length, CRC-32, type

// The type is summed before the payload, so a changed type byte fails the check too. payload must
// not be null even for size 0: zlib answers a null buffer with its start value, and the type would
// drop out of the sum. An empty QByteArray still gives a valid pointer, so undo and redo records
// without a payload are fine.
quint32 Crc(unsigned char type, const char *payload, qsizetype size)
{
    uLong crc = crc32(0L, &type, 1);
    // zlib takes at most 4 GB per call; records stay below 2 GB.
    return quint32(crc32(crc, reinterpret_cast<const Bytef *>(payload), uInt(size)));
}

// Bounds-checked reading of a payload: every read past the end fails the whole decode.
class CReader
{
public:
    // Keeps a reference, not a copy: the array must outlive the reader. The reads throw
    // std::out_of_range, which each decoder catches and turns into false.
    explicit CReader(const QByteArray &bytes) : m_bytes(bytes) {}
    qint32 Int()
    {
        if (m_nPos + 4 > m_bytes.size())
            throw std::out_of_range("journal record too short");
        const qint32 n = qFromLittleEndian<qint32>(m_bytes.constData() + m_nPos);
        m_nPos += 4;
        return n;
    }
    qint64 Int64()
    {
        // Two statements, because the low half must be read first and the order of two calls
        // within one expression is not fixed. Both halves go through quint32 so that a negative
        // low half does not spread its sign into the high one.
        const quint32 low = quint32(Int());
        const quint32 high = quint32(Int());
        return qint64((quint64(high) << 32) | low);
    }
    QString String()
    {
        const qint32 n = Int();
        // The length counts UTF-16 units of two bytes each: a length of 3 needs 6 more bytes. It
        // is checked before the string is allocated, so a damaged length cannot ask for memory the
        // payload could never fill.
        if (n < 0 || qsizetype(n) * 2 > m_bytes.size() - m_nPos)
            throw std::out_of_range("journal text too long");
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), m_bytes.constData() + m_nPos, size_t(n) * 2);
        m_nPos += qsizetype(n) * 2;
        return s;
    }
    QByteArray Bytes()
    {
        const qint32 n = Int();
        if (n < 0 || n > m_bytes.size() - m_nPos)
            throw std::out_of_range("journal bytes too long");
        QByteArray b = m_bytes.mid(m_nPos, n);
        m_nPos += n;
        return b;
    }
    // A count of items of at least nItemSize bytes each that must still fit.
    qint32 Count(qsizetype nItemSize)
    {
        // Bounds a resize by the bytes that are left: with 48 bytes remaining and items of at
        // least 12 bytes, a count of 4 passes and 5 throws. The items may still turn out longer,
        // which their own reads catch.
        const qint32 n = Int();
        if (n < 0 || qsizetype(n) * nItemSize > m_bytes.size() - m_nPos)
            throw std::out_of_range("journal count too large");
        return n;
    }
    bool AtEnd() const { return m_nPos == m_bytes.size(); }

private:
    const QByteArray &m_bytes;
    qsizetype m_nPos = 0;
};

void PutInt(QByteArray &bytes, qint32 n)
{
    char buf[4];
    qToLittleEndian<qint32>(n, buf);
    bytes.append(buf, 4);
}

void PutInt64(QByteArray &bytes, qint64 n)
{
    PutInt(bytes, qint32(quint32(quint64(n) & 0xFFFFFFFFu)));
    PutInt(bytes, qint32(quint32(quint64(n) >> 32)));
}

void PutString(QByteArray &bytes, const QString &s)
{
    PutInt(bytes, qint32(s.size()));
    bytes.append(reinterpret_cast<const char *>(s.constData()), s.size() * 2);
}

void PutBytes(QByteArray &bytes, const QByteArray &b)
{
    PutInt(bytes, qint32(b.size()));
    bytes.append(b);
}

// Whether a workbook of nRows sets can take nAdded more.
bool FitsInWorkbook(int nRows, qint64 nAdded)
{
    // Added in 64 bits, since a count from a damaged record could overflow an int and then seem to
    // fit.
    return qint64(nRows) + nAdded <= kMaxQSetCount;
}

// A deleted row as it comes back: its texts (missing ones empty) and its bookmark.
std::unique_ptr<CQSet> DeletedSet(const CJournalStep::CDeleted &item)
{
    const QStringList &t = item.m_arrText;
    auto set = std::make_unique<CQSet>(t.value(0), t.value(1), t.value(2), t.value(3));
    set->m_bBookmark = item.m_bBookmark;
    return set;
}

} // namespace

QByteArray Magic()
{
    // The size is passed because the array has no terminating zero.
    return QByteArray(kMagic, sizeof kMagic);
}

// Puts nine bytes before the payload: a payload of 10 bytes gives a frame of 19, with the length
// 10 at offset 0, the CRC at 4, the type at 8 and the payload from 9. The length does not count
// the frame's own bytes; ReadLog relies on the same offsets.
QByteArray FrameRecord(RecordType type, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(kFrameSize + payload.size());
    char buf[4];
    qToLittleEndian<quint32>(quint32(payload.size()), buf);
    frame.append(buf, 4);
    qToLittleEndian<quint32>(Crc(type, payload.constData(), payload.size()), buf);
    frame.append(buf, 4);
    frame.append(char(type));
    frame.append(payload);
    return frame;
}

// DecodeHeader reads the fields in exactly this order, and nothing in the bytes names them: a
// field added, dropped or moved here needs the same change there. The version comes first so that
// a reader can refuse another layout before it reads any of it.
QByteArray EncodeHeader(const CJournalHeader &header)
{
    QByteArray bytes;
    PutInt(bytes, 1); // version
    PutString(bytes, header.m_strPath);
    PutInt(bytes, header.m_bZip ? 1 : 0);
    PutInt(bytes, header.m_nBlankSets);
    PutString(bytes, header.m_strBaseName);
    PutInt64(bytes, header.m_nSize);
    PutInt64(bytes, header.m_nMTimeNs);
    PutBytes(bytes, header.m_hash);
    PutInt64(bytes, header.m_nCreated);
    return bytes;
}

// On false the header may be partly filled, so its fields count only after true. Bytes left over
// after the last field also make it false.
bool DecodeHeader(const QByteArray &payload, CJournalHeader &header)
{
    try {
        CReader reader(payload);
        if (reader.Int() != 1)
            return false;
        header.m_strPath = reader.String();
        header.m_bZip = reader.Int() != 0;
        header.m_nBlankSets = reader.Int();
        header.m_strBaseName = reader.String();
        header.m_nSize = reader.Int64();
        header.m_nMTimeNs = reader.Int64();
        header.m_hash = reader.Bytes();
        header.m_nCreated = reader.Int64();
        // The copy lies in the journal's own folder: a name with a folder part is damage.
        if (header.m_strBaseName.contains(u'/') || header.m_strBaseName.startsWith(u'.'))
            return false;
        return reader.AtEnd() && header.m_nBlankSets >= 0 && header.m_nBlankSets <= kMaxQSetCount;
    } catch (const std::out_of_range &) {
        return false;
    }
}

// Writes the part that is common to each kind of step, then the caller adds what the kind needs
// and calls Take once.
CStepEncoder::CStepEncoder(int nKind, int nCurRowBefore, int nCurColBefore, int nCurRowAfter,
                           int nCurColAfter)
{
    PutInt(nKind);
    PutInt(nCurRowBefore);
    PutInt(nCurColBefore);
    PutInt(nCurRowAfter);
    PutInt(nCurColAfter);
    if (nKind == CJournalStep::Delete || nKind == CJournalStep::Modify) {
        // Deleted rows and modified cells are added one at a time, so their number is not known
        // yet. A zero holds its place, at offset 20 after the five numbers above, until PatchCount
        // overwrites it.
        m_nCountAt = m_bytes.size();
        PutInt(0);
    }
}

void CStepEncoder::PutInt(qint32 n)
{
    Journal::PutInt(m_bytes, n);
}

void CStepEncoder::PutString(const QString &s)
{
    Journal::PutString(m_bytes, s);
}

void CStepEncoder::SetInsert(int nFirst, int nCount)
{
    PutInt(nFirst);
    PutInt(nCount);
}

// Rows must be added in the order they were deleted, because each index is relative to the rows
// still there at that moment. The number of texts is stored with the row, so a list of another
// length than four can be read back.
void CStepEncoder::AddDeleted(int nRow, const QStringList &texts, bool bBookmark)
{
    PutInt(nRow);
    PutInt(bBookmark ? 1 : 0);
    PutInt(qint32(texts.size()));
    for (const QString &text : texts)
        PutString(text);
    ++m_nItems;
}

void CStepEncoder::AddModified(int nRow, int nCol, const QString &before, const QString &after)
{
    PutInt(nRow);
    PutInt(nCol);
    PutString(before);
    PutString(after);
    ++m_nItems;
}

void CStepEncoder::SetIndices(const std::vector<unsigned> &indices)
{
    PutInt(qint32(indices.size()));
    // Remembers an offset instead of a pointer, as the resize below may move the buffer. The whole
    // room is made at once and then filled in place, which spares an append for each index of a
    // large sort.
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + qsizetype(indices.size()) * 4);
    char *out = m_bytes.data() + at;
    for (unsigned index : indices) {
        qToLittleEndian<quint32>(index, out);
        out += 4;
    }
}

void CStepEncoder::PatchCount()
{
    // Insert, bookmark and sort steps reserved no count, and nothing is patched for them.
    if (m_nCountAt >= 0)
        qToLittleEndian<qint32>(m_nItems, m_bytes.data() + m_nCountAt);
}

// Moves the bytes out instead of copying them, so the count has to be patched before. An encoder
// makes one record: its count and offset are not reset here.
QByteArray CStepEncoder::Take()
{
    PatchCount();
    return std::move(m_bytes);
}

QByteArray EncodeStep(const CJournalStep &step)
{
    CStepEncoder encoder(step.m_nKind, step.m_nCurRowBefore, step.m_nCurColBefore,
                         step.m_nCurRowAfter, step.m_nCurColAfter);
    switch (step.m_nKind) {
    case CJournalStep::Insert:
        encoder.SetInsert(step.m_nFirst, step.m_nCount);
        break;
    case CJournalStep::Delete:
        for (const auto &item : step.m_arrDeleted)
            encoder.AddDeleted(item.m_nRow, item.m_arrText, item.m_bBookmark);
        break;
    case CJournalStep::Modify:
        for (const auto &cell : step.m_arrModified)
            encoder.AddModified(cell.m_nRow, cell.m_nCol, cell.m_strBefore, cell.m_strAfter);
        break;
    // Bookmark and Sort both consist of a list of indices only. Another kind would be written the
    // same way, but DecodeStep refuses it.
    default:
        encoder.SetIndices(step.m_arrIndex);
        break;
    }
    return encoder.Take();
}

// step must be freshly made: the texts of deleted rows are appended to what their lists hold.
// Fields of the other kinds are left untouched, so only those that belong to m_nKind may be used.
// On false the step may be half filled.
bool DecodeStep(const QByteArray &payload, CJournalStep &step)
{
    try {
        CReader reader(payload);
        step.m_nKind = reader.Int();
        step.m_nCurRowBefore = reader.Int();
        step.m_nCurColBefore = reader.Int();
        step.m_nCurRowAfter = reader.Int();
        step.m_nCurColAfter = reader.Int();
        switch (step.m_nKind) {
        case CJournalStep::Insert:
            step.m_nFirst = reader.Int();
            step.m_nCount = reader.Int();
            break;
        case CJournalStep::Delete: {
            // The smallest deleted row takes 12 bytes: its index, its bookmark and a text count of
            // 0.
            const qint32 n = reader.Count(12);
            step.m_arrDeleted.resize(size_t(n));
            for (auto &item : step.m_arrDeleted) {
                item.m_nRow = reader.Int();
                item.m_bBookmark = reader.Int() != 0;
                // Any number of texts that fits is accepted; DeletedSet later takes the first four
                // and fills missing ones with empty text.
                const qint32 nTexts = reader.Count(4);
                for (qint32 i = 0; i < nTexts; ++i)
                    item.m_arrText.append(reader.String());
            }
            break;
        }
        case CJournalStep::Modify: {
            // The smallest modified cell takes 16 bytes: row, column and the lengths of two empty
            // texts.
            const qint32 n = reader.Count(16);
            step.m_arrModified.resize(size_t(n));
            for (auto &cell : step.m_arrModified) {
                cell.m_nRow = reader.Int();
                cell.m_nCol = reader.Int();
                cell.m_strBefore = reader.String();
                cell.m_strAfter = reader.String();
            }
            break;
        }
        case CJournalStep::Bookmark:
        case CJournalStep::Sort: {
            const qint32 n = reader.Count(4);
            step.m_arrIndex.resize(size_t(n));
            for (auto &index : step.m_arrIndex)
                index = unsigned(reader.Int());
            break;
        }
        default:
            return false;
        }
        // Bytes left after the last field mean that the payload is not what its kind says, so the
        // whole step is refused.
        return reader.AtEnd();
    } catch (const std::out_of_range &) {
        return false;
    }
}

// nFolded goes first because DecodeSnapshot can stop right after it when only the count is wanted.
QByteArray EncodeSnapshot(const CWorkbook &book, int nFolded, int nCurRow, int nCurCol)
{
    QByteArray bytes;
    // Reserves the size up front so that a large workbook is not copied again and again as the
    // array grows: 16 bytes for the four leading numbers, then for each set 20 for its bookmark
    // and four text lengths, plus two per character. One set with texts of 3, 2, 0 and 0
    // characters comes to 16 + 20 + 10 = 46.
    qsizetype estimate = 16;
    for (int i = 0; i < book.GetCount(); ++i) {
        const CQSet &set = book.GetQSet(i);
        estimate += 20 + 2 * (set.m_strQuestion.size() + set.m_strAnswer.size() +
                              set.m_strHint.size() + set.m_strSupplement.size());
    }
    bytes.reserve(estimate);
    PutInt(bytes, nFolded);
    PutInt(bytes, nCurRow);
    PutInt(bytes, nCurCol);
    PutInt(bytes, book.GetCount());
    for (int i = 0; i < book.GetCount(); ++i) {
        const CQSet &set = book.GetQSet(i);
        PutInt(bytes, set.m_bBookmark ? 1 : 0);
        for (int nCol = 0; nCol < kColumnCount; ++nCol)
            PutString(bytes, set.GetText(nCol));
    }
    return bytes;
}

// With bCountOnly only m_nFolded is filled and the sets are not looked at, so a true then says
// nothing about whether they can be decoded.
bool DecodeSnapshot(const QByteArray &payload, CJournalSnapshot &snapshot, bool bCountOnly)
{
    try {
        CReader reader(payload);
        snapshot.m_nFolded = reader.Int();
        if (snapshot.m_nFolded < 0)
            return false;
        if (bCountOnly)
            return true;
        snapshot.m_nCurRow = reader.Int();
        snapshot.m_nCurCol = reader.Int();
        const qint32 n = reader.Count(20);
        // Refused before the resize, so that no more sets are allocated than a workbook may have.
        if (n > kMaxQSetCount)
            return false;
        snapshot.m_arrSet.resize(size_t(n));
        for (auto &set : snapshot.m_arrSet) {
            set.m_bBookmark = reader.Int() != 0;
            for (QString &text : set.m_arrText)
                text = reader.String();
        }
        return reader.AtEnd();
    } catch (const std::out_of_range &) {
        return false;
    }
}

QByteArray EncodePending(const CJournalPending &pending)
{
    QByteArray bytes;
    PutInt(bytes, pending.m_nRow);
    PutInt(bytes, pending.m_nCol);
    PutString(bytes, pending.m_strText);
    return bytes;
}

bool DecodePending(const QByteArray &payload, CJournalPending &pending)
{
    try {
        CReader reader(payload);
        pending.m_nRow = reader.Int();
        pending.m_nCol = reader.Int();
        pending.m_strText = reader.String();
        // A row of -1 is sound and means that no text is pending; lower ones are damage. Whether
        // row and column exist in the workbook is left to ApplyPending.
        return reader.AtEnd() && pending.m_nRow >= -1;
    } catch (const std::out_of_range &) {
        return false;
    }
}

// Undo and redo records count as changes of their own, and pending text counts once, only if it
// ends the log. With 40 changes folded into the snapshot, then a step, an undo and pending text
// for row 2, the result is 40 + 1 + 1 + 1 = 43.
int CLogContent::ChangeCount() const
{
    // A damaged snapshot may claim any count folded into it: the sum stops at the largest
    // int instead of wrapping to a negative count.
    qint64 nChanges = m_nFolded;
    for (const CEntry &entry : m_arrEntry) {
        if (entry.m_type != Snapshot && entry.m_type != Pending)
            ++nChanges;
    }
    nChanges += TrailingPending() ? 1 : 0;
    return int(std::min<qint64>(nChanges, std::numeric_limits<int>::max()));
}

// Pending text that is followed by any other record no longer counts, since replay takes it out
// again before that record. A last record with row -1 gives null as well. The pointer belongs to
// the content's entry and must not outlive it.
const CJournalPending *CLogContent::TrailingPending() const
{
    if (m_arrEntry.empty() || m_arrEntry.back().m_type != Pending)
        return nullptr;
    const CJournalPending *pending = m_arrEntry.back().m_pPending.get();
    return pending && pending->m_nRow >= 0 ? pending : nullptr;
}

// Without bDecodeSteps the steps are checked by their CRC only and their entries carry no step:
// enough for counting changes, but content meant for ReplayLog must be read with it. The result is
// usable only when m_bHeader is set.
CLogContent ReadLog(const QByteArray &log, bool bDecodeSteps)
{
    CLogContent content;
    if (!log.startsWith(Magic())) {
        // An empty log has lost nothing; anything else that does not start with the magic counts
        // as one lost record, as no frame can be found in it.
        content.m_nLost = log.isEmpty() ? 0 : 1;
        return content;
    }
    qsizetype pos = sizeof kMagic;
    content.m_nSoundLength = pos;
    bool bDamaged = false;
    while (pos < log.size()) {
        if (log.size() - pos < kFrameSize) {
            bDamaged = true;
            break;
        }
        const quint32 length = qFromLittleEndian<quint32>(log.constData() + pos);
        const quint32 crc = qFromLittleEndian<quint32>(log.constData() + pos + 4);
        const auto type = static_cast<unsigned char>(log[pos + 8]);
        // The length is not trusted before it is known to lie within the log, because the CRC
        // below reads that many bytes. This also catches a last record that was cut off while
        // being written.
        if (length > kMaxRecordSize || qsizetype(length) > log.size() - pos - kFrameSize) {
            bDamaged = true;
            break;
        }
        const char *payload = log.constData() + pos + kFrameSize;
        if (Crc(type, payload, length) != crc) {
            bDamaged = true;
            break;
        }
        // A view into log without a copy, valid only as long as log is.
        const QByteArray bytes = QByteArray::fromRawData(payload, length);
        bool bSound = true;
        if (!content.m_bHeader) {
            // Everything hangs on the header: without it no record can be used.
            bSound = type == Header && DecodeHeader(QByteArray(bytes), content.m_header);
            content.m_bHeader = bSound;
            content.m_nHeaderEnd = pos + kFrameSize + length;
        } else if (type == Step) {
            CLogContent::CEntry entry{Step, nullptr, nullptr, nullptr, pos + kFrameSize + length};
            if (bDecodeSteps) {
                auto step = std::make_shared<CJournalStep>();
                bSound = DecodeStep(QByteArray(bytes), *step);
                entry.m_pStep = std::move(step);
            }
            if (bSound)
                content.m_arrEntry.push_back(std::move(entry));
        } else if (type == Undo || type == Redo) {
            CLogContent::CEntry entry{RecordType(type), nullptr, nullptr, nullptr,
                                      pos + kFrameSize + length};
            // An undo or redo with an empty payload refers to a step that the replay already
            // holds. One with a payload brings the step itself along, and it must decode like any
            // other.
            if (bDecodeSteps && length > 0) {
                auto step = std::make_shared<CJournalStep>();
                bSound = DecodeStep(QByteArray(bytes), *step);
                entry.m_pStep = std::move(step);
            }
            if (bSound)
                content.m_arrEntry.push_back(std::move(entry));
        } else if (type == Pending) {
            // Small, and read even for a listing: whether a log ends with one tells whether
            // it holds anything.
            auto pending = std::make_shared<CJournalPending>();
            bSound = DecodePending(QByteArray(bytes), *pending);
            if (bSound)
                content.m_arrEntry.push_back(
                    {Pending, nullptr, nullptr, std::move(pending), pos + kFrameSize + length});
        } else if (type == Snapshot && content.m_arrEntry.empty()) {
            auto snapshot = std::make_shared<CJournalSnapshot>();
            bSound = DecodeSnapshot(QByteArray(bytes), *snapshot, !bDecodeSteps);
            if (bSound) {
                content.m_nFolded = snapshot->m_nFolded;
                content.m_arrEntry.push_back(
                    {Snapshot, nullptr, std::move(snapshot), nullptr, pos + kFrameSize + length});
            }
        } else {
            bSound = false;
        }
        if (!bSound) {
            bDamaged = true;
            break;
        }
        // Moves on only after a sound record, so on damage pos still points at the bad one and
        // m_nSoundLength is the end of the last good one.
        pos += kFrameSize + length;
        content.m_nSoundLength = pos;
    }
    if (bDamaged) {
        // Count the records that follow as far as their lengths still lead somewhere; the
        // first unusable one counts however its frame looks.
        content.m_nLost = 1;
        // If the fourth record fails its CRC and two whole frames follow it, the loss is 1 + 2 =
        // 3. When the bad record's own length is impossible, nothing after it can be located and
        // the loss stays 1. A length that leads past the end of the log ends the loop as well, and
        // so does a tail shorter than a frame.
        qsizetype next = pos;
        if (log.size() - next >= kFrameSize) {
            const quint32 length = qFromLittleEndian<quint32>(log.constData() + next);
            next = length <= kMaxRecordSize ? next + kFrameSize + length : log.size();
        } else {
            next = log.size();
        }
        while (next < log.size() && log.size() - next >= kFrameSize) {
            const quint32 length = qFromLittleEndian<quint32>(log.constData() + next);
            if (length > kMaxRecordSize || qsizetype(length) > log.size() - next - kFrameSize)
                break;
            ++content.m_nLost;
            next += kFrameSize + length;
        }
    }
    return content;
}

// Taking the pending text out first also keeps the remembered cell text right when one pending
// record follows another: with "a" in the cell and then "ab" and "abc" pending, the text to go
// back to stays "a". It also has to happen before rows move, while the pending row number still
// names the same row.
bool CReplay::Apply(const CLogContent::CEntry &entry)
{
    // Pane text was never in its cell in the table: it goes before anything else is
    // replayed (and comes back if the record does not fit).
    const CJournalPending pending = m_pending;
    TakeOutPending();
    if (ApplyRecord(entry))
        return true;
    if (pending.m_nRow >= 0)
        ApplyPending(pending);
    return false;
}

bool CReplay::ApplyRecord(const CLogContent::CEntry &entry)
{
    switch (entry.m_type) {
    case Pending:
        return entry.m_pPending && ApplyPending(*entry.m_pPending);
    case Step: {
        if (!entry.m_pStep || !ApplyStep(*entry.m_pStep, false))
            return false;
        // A new step throws away the steps that could have been redone, as in the table.
        m_arrStep.resize(size_t(m_nIndex + 1));
        m_arrStep.push_back(entry.m_pStep);
        ++m_nIndex;
        m_nCurRow = entry.m_pStep->m_nCurRowAfter;
        m_nCurCol = entry.m_pStep->m_nCurColAfter;
        return true;
    }
    case Undo:
    case Redo:
        // A step that comes with its record is applied directly and leaves m_arrStep and m_nIndex
        // as they are; only records without one move through the list.
        if (entry.m_pStep) {
            const bool bUndo = entry.m_type == Undo;
            if (!ApplyStep(*entry.m_pStep, bUndo))
                return false;
            m_nCurRow = bUndo ? entry.m_pStep->m_nCurRowBefore : entry.m_pStep->m_nCurRowAfter;
            m_nCurCol = bUndo ? entry.m_pStep->m_nCurColBefore : entry.m_pStep->m_nCurColAfter;
            return true;
        }
        return entry.m_type == Undo ? UndoReplayed() : RedoReplayed();
    case Snapshot:
        return entry.m_pSnapshot && ApplySnapshot(*entry.m_pSnapshot);
    default:
        return false;
    }
}

bool CReplay::UndoReplayed()
{
    // The index is tested before it is used, and m_nIndex moves only once the step was applied, so
    // a refused undo leaves the position in the list unchanged.
    if (m_nIndex < 0 || !ApplyStep(*m_arrStep[size_t(m_nIndex)], true))
        return false;
    const CJournalStep &step = *m_arrStep[size_t(m_nIndex)];
    m_nCurRow = step.m_nCurRowBefore;
    m_nCurCol = step.m_nCurColBefore;
    --m_nIndex;
    return true;
}

bool CReplay::RedoReplayed()
{
    // The step to redo lies just after m_nIndex; when there is none, the record is refused.
    if (m_nIndex + 1 >= int(m_arrStep.size()) ||
        !ApplyStep(*m_arrStep[size_t(m_nIndex + 1)], false))
        return false;
    ++m_nIndex;
    const CJournalStep &step = *m_arrStep[size_t(m_nIndex)];
    m_nCurRow = step.m_nCurRowAfter;
    m_nCurCol = step.m_nCurColAfter;
    return true;
}

bool CReplay::ApplyPending(const CJournalPending &pending)
{
    // A record that says nothing is pending succeeds without a change: Apply has already put the
    // old text back.
    if (pending.m_nRow < 0)
        return true;
    if (pending.m_nRow >= m_book.GetCount() || pending.m_nCol < 0 || pending.m_nCol >= kColumnCount)
        return false;
    CQSet &set = m_book.GetQSet(pending.m_nRow);
    // Saved before the cell is overwritten, for TakeOutPending. Earlier pending text must be out
    // of the table by now, or its saved text would be lost.
    m_strPendingBefore = set.GetText(pending.m_nCol);
    set.SetText(pending.m_nCol, pending.m_strText);
    m_pending = pending;
    m_nCurRow = pending.m_nRow;
    m_nCurCol = pending.m_nCol;
    return true;
}

void CReplay::TakeOutPending()
{
    // The row needs no new check, as ApplyPending checked it and nothing has changed the table
    // since.
    if (m_pending.m_nRow >= 0)
        m_book.GetQSet(m_pending.m_nRow).SetText(m_pending.m_nCol, m_strPendingBefore);
    m_pending = CJournalPending();
    m_strPendingBefore.clear();
}

bool CReplay::ApplySnapshot(const CJournalSnapshot &snapshot)
{
    if (snapshot.m_arrSet.size() > size_t(kMaxQSetCount))
        return false;
    // The new sets are complete before the book's own are replaced.
    std::vector<std::unique_ptr<CQSet>> sets;
    sets.reserve(snapshot.m_arrSet.size());
    for (const auto &item : snapshot.m_arrSet) {
        const QString *t = item.m_arrText;
        auto set = std::make_unique<CQSet>(t[0], t[1], t[2], t[3]);
        set->m_bBookmark = item.m_bBookmark;
        sets.push_back(std::move(set));
    }
    m_book.ReplaceReadQSets(std::move(sets));
    // What was replayed before the snapshot is not undone through it.
    m_arrStep.clear();
    m_nIndex = -1;
    m_nCurRow = snapshot.m_nCurRow;
    m_nCurCol = snapshot.m_nCurCol;
    return true;
}

// Applies the step forwards, or backwards with bUndo, but touches neither the list of steps nor
// the cursor; those are the caller's to update after a true.
bool CReplay::ApplyStep(const CJournalStep &step, bool bUndo)
{
    const int nRows = m_book.GetCount();
    // Every index is checked before anything changes, so a step that does not fit leaves
    // the workbook as it was. A damaged record may hold any value: sums of its numbers are
    // taken in 64 bits, and no record may grow the workbook past what a workbook can hold
    // (a few bytes of log would otherwise ask for millions of sets).
    switch (step.m_nKind) {
    case CJournalStep::Insert: {
        const qint64 nFirst = step.m_nFirst;
        const qint64 nCount = step.m_nCount;
        if (nCount < 0 || nFirst < 0)
            return false;
        if (bUndo) {
            // With 12 rows, an insertion of 2 at row 10 can be undone, as 10 + 2 reaches exactly
            // the end.
            if (nFirst + nCount > nRows)
                return false;
            std::vector<bool> remove(size_t(nRows), false);
            std::fill(remove.begin() + nFirst, remove.begin() + nFirst + nCount, true);
            m_book.RemoveQSets(remove);
        } else {
            // nFirst may equal the number of rows, which appends. The record carries no texts, so
            // the new rows start out empty.
            if (nFirst > nRows || !FitsInWorkbook(nRows, nCount))
                return false;
            std::vector<std::pair<int, std::unique_ptr<CQSet>>> sets;
            sets.reserve(size_t(nCount));
            for (int i = 0; i < int(nCount); ++i)
                sets.emplace_back(int(nFirst) + i, std::make_unique<CQSet>(QString(), QString(),
                                                                           QString(), QString()));
            m_book.InsertQSets(std::move(sets));
        }
        return true;
    }
    case CJournalStep::Delete: {
        const auto &items = step.m_arrDeleted;
        // Each index was valid when its row went (the table records the bottom row first,
        // older or damaged logs may not): walked in that order the rows go, and in the
        // other order they come back. Where each row was before the deletion is worked out
        // first, so that the rows go or come back in one pass over the workbook.
        if (bUndo && !FitsInWorkbook(nRows, qint64(items.size())))
            return false;
        const int nBefore = bUndo ? nRows + int(items.size()) : nRows;
        int nCount = nRows;
        if (bUndo) {
            // Rows come back last deleted first, each into a table one row longer than before. An
            // index equal to the current count is allowed here, since a row may return at the very
            // end, while a deletion needs an index below the count.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if (it->m_nRow < 0 || it->m_nRow > nCount)
                    return false;
                ++nCount;
            }
        } else {
            for (const auto &item : items) {
                if (item.m_nRow < 0 || item.m_nRow >= nCount)
                    return false;
                --nCount;
            }
        }
        // The row that went first was at its recorded index; each later one was at the
        // recorded index among the rows that had not gone yet.
        CRowSlots rowSlots(static_cast<size_t>(nBefore));
        std::vector<int> arrRowBefore;
        arrRowBefore.reserve(items.size());
        for (const auto &item : items)
            arrRowBefore.push_back(int(rowSlots.Take(size_t(item.m_nRow))));
        if (bUndo) {
            // Placing each set at its old row puts them in ascending order without a sort,
            // whatever order the record had; rows that were not deleted stay null and are skipped.
            std::vector<std::unique_ptr<CQSet>> back(static_cast<size_t>(nBefore));
            for (size_t i = 0; i < items.size(); ++i)
                back[size_t(arrRowBefore[i])] = DeletedSet(items[i]);
            std::vector<std::pair<int, std::unique_ptr<CQSet>>> sets;
            sets.reserve(items.size());
            for (int row = 0; row < nBefore; ++row) {
                if (back[size_t(row)])
                    sets.emplace_back(row, std::move(back[size_t(row)]));
            }
            m_book.InsertQSets(std::move(sets));
        } else {
            std::vector<bool> remove(size_t(nRows), false);
            for (const int row : arrRowBefore)
                remove[size_t(row)] = true;
            m_book.RemoveQSets(remove);
        }
        return true;
    }
    case CJournalStep::Modify:
        for (const auto &cell : step.m_arrModified) {
            if (cell.m_nRow < 0 || cell.m_nRow >= nRows || cell.m_nCol < 0 ||
                cell.m_nCol >= kColumnCount)
                return false;
        }
        for (auto it = step.m_arrModified.rbegin(); it != step.m_arrModified.rend(); ++it)
            m_book.GetQSet(it->m_nRow)
                .SetText(it->m_nCol, bUndo ? it->m_strBefore : it->m_strAfter);
        return true;
    // Toggling is its own reverse, so bUndo makes no difference here.
    case CJournalStep::Bookmark:
        // Rows beyond the end are skipped, as the table skips them.
        for (unsigned row : step.m_arrIndex) {
            // An index above the largest int turns negative in the cast, which the first test
            // catches.
            if (int(row) >= 0 && int(row) < nRows)
                m_book.GetQSet(int(row)).ToggleBookmark();
        }
        return true;
    case CJournalStep::Sort:
        try {
            // The same list of indices serves both directions, chosen by the second argument. A
            // list that Reorder rejects is turned into false, so it ends the replay like any other
            // step that does not fit.
            m_book.Reorder(step.m_arrIndex, !bUndo);
        } catch (const std::invalid_argument &) {
            return false;
        }
        return true;
    default:
        return false;
    }
}

// Stops at the first entry that cannot be applied. If the entry at index 7 of 10 fails and ReadLog
// had already counted 2 lost, then 7 are applied and 3 + 2 = 5 lost. m_nEnd is where the last
// applied entry ends, or the end of the header when none was.
CReplayResult ReplayLog(const CLogContent &content, CWorkbook &book)
{
    CReplayResult result;
    CReplay replay(book);
    result.m_nEnd = content.m_nHeaderEnd;
    const int nEntries = int(content.m_arrEntry.size());
    for (int i = 0; i < nEntries; ++i) {
        if (!replay.Apply(content.m_arrEntry[size_t(i)])) {
            result.m_nLost = nEntries - i;
            break;
        }
        ++result.m_nApplied;
        result.m_nEnd = content.m_arrEntry[size_t(i)].m_nEnd;
    }
    result.m_nLost += content.m_nLost;
    result.m_nCurRow = replay.CurRow();
    result.m_nCurCol = replay.CurCol();
    // Pending text at the end of the log is still in its cell in book; the result hands out the
    // text and what the cell held before, so that the caller can tell them apart.
    result.m_pending = replay.PendingText();
    result.m_strPendingBefore = replay.PendingBefore();
    return result;
}

} // namespace Journal
