// Reading a recovery journal's log and rebuilding a small workbook from it, as a restore
// does with a log damaged on disk. The input's first byte chooses the workbook (up to 15
// sets, some bookmarked) and whether the log is cut short; the rest is a list of records
// (type byte, 16-bit length, payload), the first meant as the header, which are framed with
// their CRC here so that the fuzzer reaches the decoders and the replay instead of stopping
// at the checksum. Every record replayed must keep the workbook within what a workbook can
// hold, and a record that does not fit must leave it as it was.
#include "fuzzinput.h"
#include "recovery/journalformat.h"
#include "workbook/workbook.h"

#include <QStringList>

namespace {

// Small enough to compare after every record; larger workbooks (grown by inserts) are only
// held to the count.
constexpr int kComparedSets = 256;

QStringList Cells(const CWorkbook &book)
{
    QStringList cells;
    for (int i = 0; i < book.GetCount(); ++i) {
        const CQSet &set = book.GetQSet(i);
        for (int col = 0; col < kColumnCount; ++col)
            cells << set.GetText(col);
        cells << (set.m_bBookmark ? QStringLiteral("*") : QString());
    }
    return cells;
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
        const QStringList before = bCompare ? Cells(book) : QStringList();
        const bool bApplied = replay.Apply(entry);
        FUZZ_CHECK(book.GetCount() <= kMaxQSetCount);
        if (!bApplied) {
            FUZZ_CHECK(!bCompare || Cells(book) == before);
            break;
        }
        const CJournalPending &pending = replay.PendingText();
        FUZZ_CHECK(pending.m_nRow < book.GetCount());
    }
    return 0;
}
