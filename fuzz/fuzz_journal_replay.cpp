// Reading a recovery journal's log and rebuilding a small workbook from it, as a restore
// does with a log damaged on disk. The input's first byte chooses the workbook (up to 15
// sets, some bookmarked) and whether the log is cut short; the rest is a list of records
// (type byte, 16-bit length, payload), the first meant as the header, which are framed with
// their CRC here so that the fuzzer reaches the decoders and the replay instead of stopping
// at the checksum. Every record replayed must keep the workbook within what a workbook can
// hold, a record that does not fit must leave it as it was, and a deletion must give what
// taking out or putting back its rows one at a time gives.
#include "fuzzinput.h"
#include "recovery/journalformat.h"
#include "workbook/workbook.h"

#include <QStringList>

#include <vector>

namespace {

// Small enough to compare after every record; larger workbooks (grown by inserts) are only
// held to the count.
constexpr int kComparedSets = 256;

// Each set as its four texts and "*" when bookmarked.
using CRows = std::vector<QStringList>;

CRows Rows(const CWorkbook &book)
{
    CRows rows;
    for (int i = 0; i < book.GetCount(); ++i) {
        const CQSet &set = book.GetQSet(i);
        QStringList row;
        for (int col = 0; col < kColumnCount; ++col)
            row << set.GetText(col);
        rows.push_back(row << (set.m_bBookmark ? QStringLiteral("*") : QString()));
    }
    return rows;
}

// What a deletion that fitted gives when its rows are taken out, or put back, one at a time.
CRows DeletedRowByRow(CRows rows, const CJournalStep &step, bool bUndo)
{
    const auto &items = step.m_arrDeleted;
    if (!bUndo) {
        for (const auto &item : items)
            rows.erase(rows.begin() + item.m_nRow);
        return rows;
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const QStringList &t = it->m_arrText;
        rows.insert(rows.begin() + it->m_nRow, {t.value(0), t.value(1), t.value(2), t.value(3),
                                                it->m_bBookmark ? QStringLiteral("*") : QString()});
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const bool bCutShort = (choice & 0x10) != 0;
    QByteArray log = Journal::Magic();
    while (input.Left() > 0) {
        const auto type = Journal::RecordType(input.Byte());
        const size_t length = std::min<size_t>(input.Word(), input.Left());
        QByteArray payload(qsizetype(length), Qt::Uninitialized);
        for (char &c : payload)
            c = char(input.Byte());
        log += Journal::FrameRecord(type, payload);
    }
    if (bCutShort && log.size() > 9)
        log.chop(1 + choice % 9);

    const Journal::CLogContent listed = Journal::ReadLog(log, false);
    const Journal::CLogContent content = Journal::ReadLog(log);
    FUZZ_CHECK(content.m_nSoundLength <= log.size());
    FUZZ_CHECK(listed.m_nSoundLength >= content.m_nSoundLength);
    FUZZ_CHECK(content.m_bHeader || content.m_arrEntry.empty());
    FUZZ_CHECK(listed.ChangeCount() >= 0 && content.ChangeCount() >= 0);
    if (!content.m_bHeader)
        return 0;

    CWorkbook book;
    book.NewWorkbook(0);
    for (int i = 0; i < (choice & 0x0F); ++i) {
        const QString n = QString::number(i);
        book.m_arrQSet.push_back(std::make_unique<CQSet>(
            QStringLiteral("q") + n, QStringLiteral("a") + n, QString(), QString()));
        book.m_arrQSet.back()->m_bBookmark = i % 3 == 0;
    }
    Journal::CReplay replay(book);
    for (const Journal::CLogContent::CEntry &entry : content.m_arrEntry) {
        const bool bCompare = book.GetCount() <= kComparedSets;
        const CRows before = bCompare ? Rows(book) : CRows();
        const bool bPaneText = replay.PendingText().m_nRow >= 0;
        const bool bApplied = replay.Apply(entry);
        FUZZ_CHECK(book.GetCount() <= kMaxQSetCount);
        if (!bApplied) {
            FUZZ_CHECK(!bCompare || Rows(book) == before);
            break;
        }
        // A deletion, in whatever order its rows were recorded, goes and comes back in one
        // pass with the same result as row by row.
        if (bCompare && !bPaneText && entry.m_pStep &&
            entry.m_pStep->m_nKind == CJournalStep::Delete) {
            FUZZ_CHECK(Rows(book) ==
                       DeletedRowByRow(before, *entry.m_pStep, entry.m_type == Journal::Undo));
        }
        const CJournalPending &pending = replay.PendingText();
        FUZZ_CHECK(pending.m_nRow < book.GetCount());
    }
    return 0;
}
