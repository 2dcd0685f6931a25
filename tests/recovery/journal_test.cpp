// The recovery journal on its own: the records, their replay on a workbook, logs that were
// cut short or damaged, and the journal writer with its copy of the file.
#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"
#include "recovery/recoveryjournal.h"
#include "workbook/workbook.h"
#include "workbook/ziparchive.h"

#include "support/childrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>

namespace {

using Journal::CLogContent;

// Each text becomes column 0 of a set. The answer is always "a" and the other two columns are
// empty, which the deletion steps below have to match.
std::vector<std::unique_ptr<CQSet>> Sets(std::initializer_list<const char *> questions)
{
    std::vector<std::unique_ptr<CQSet>> sets;
    for (const char *q : questions)
        sets.push_back(std::make_unique<CQSet>(QString::fromUtf8(q), QStringLiteral("a"), QString(),
                                               QString()));
    return sets;
}

// Empties the workbook first, so a book that was used before can be filled again. The sets go in
// directly and not as steps, so nothing of this is in a log.
void Fill(CWorkbook &book, std::initializer_list<const char *> questions)
{
    book.NewWorkbook(0);
    book.ReplaceReadQSets(Sets(questions));
}

// Column 0 of every set, with "*" for a bookmark.
QStringList Questions(const CWorkbook &book)
{
    QStringList list;
    for (int i = 0; i < book.GetCount(); ++i)
        list << book.GetQSet(i).GetText(0) + (book.GetQSet(i).m_bBookmark ? "*" : "");
    return list;
}

// One changed cell in column 0, current both before and after the step. The before text is what an
// undo writes back, so it should be what the cell holds when the step is made.
CJournalStep Modify(int row, const QString &before, const QString &after)
{
    CJournalStep step;
    step.m_nKind = CJournalStep::Modify;
    step.m_nCurRowBefore = step.m_nCurRowAfter = row;
    step.m_nCurColBefore = step.m_nCurColAfter = 0;
    step.m_arrModified.push_back({row, 0, before, after});
    return step;
}

// Builds a log as ReadLog expects it: the magic bytes, the header as the first record, then the
// given records, which must be framed already.
QByteArray Log(const CJournalHeader &header, const std::vector<QByteArray> &records)
{
    QByteArray log =
        Journal::Magic() + Journal::FrameRecord(Journal::Header, Journal::EncodeHeader(header));
    for (const QByteArray &record : records)
        log += record;
    return log;
}

QByteArray StepRecord(const CJournalStep &step)
{
    return Journal::FrameRecord(Journal::Step, Journal::EncodeStep(step));
}

// A header without a path and with no blank sets. The tests that use it fill the workbook
// themselves and hand it to the replay.
CJournalHeader Untitled()
{
    CJournalHeader header;
    header.m_nBlankSets = 0;
    return header;
}

} // namespace

TEST(JournalRecords, EveryKindOfStepReplaysForwardBackAndForwardAgain)
{
    // The workbook always starts as q0, q1*, q2, q3; after holds its questions once the step was
    // applied.
    struct Case
    {
        const char *name;
        CJournalStep step;
        QStringList after;
    };
    std::vector<Case> cases;
    {
        // Two blank sets go in before row 1, so q1 moves to row 3 and has to take its bookmark
        // along.
        CJournalStep s;
        s.m_nKind = CJournalStep::Insert;
        s.m_nFirst = 1;
        s.m_nCount = 2;
        cases.push_back({"insert", s, {"q0", "", "", "q1*", "q2", "q3"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Delete;
        // Bottom row first, with the bookmark and every text of each row.
        s.m_arrDeleted.push_back({3, {"q3", "a", "", ""}, false});
        // Row 3 went first, so index 1 still means q1 here.
        s.m_arrDeleted.push_back({1, {"q1", "a", "", ""}, true});
        cases.push_back({"delete", s, {"q0", "q2"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Delete;
        // Not bottom first: each row index as it was when that row went.
        s.m_arrDeleted.push_back({0, {"q0", "a", "", ""}, false});
        // Index 0 again: once q0 is gone, q1 is the first row.
        s.m_arrDeleted.push_back({0, {"q1", "a", "", ""}, true});
        cases.push_back({"delete one by one", s, {"q2", "q3"}});
    }
    {
        // Line break, markup and text outside ASCII must come through encoding and replay
        // unchanged. The second item empties row 0, so one step changes two cells.
        CJournalStep s = Modify(2, "q2", QStringLiteral("新しい\r\n<b>x</b>"));
        s.m_arrModified.push_back({0, 0, "q0", ""});
        cases.push_back({"modify", s, {"", "q1*", QStringLiteral("新しい\r\n<b>x</b>"), "q3"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Bookmark;
        // The step toggles: row 1 loses its bookmark and row 3 gets one. The same step applied
        // again is therefore its own undo.
        s.m_arrIndex = {1, 3};
        cases.push_back({"bookmark", s, {"q0", "q1", "q2", "q3*"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Sort;
        // Each entry names the old row that moves to its place: row 0 takes old row 3, row 2 takes
        // old row 0. Rows 0, 2 and 3 form a cycle of three, so an undo that applied the same order
        // once more would give a wrong result instead of passing by luck.
        s.m_arrIndex = {3, 1, 0, 2};
        cases.push_back({"sort", s, {"q3", "q1*", "q0", "q2"}});
    }
    const QStringList before{"q0", "q1*", "q2", "q3"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding gives back the same step.
        CJournalStep decoded;
        ASSERT_TRUE(Journal::DecodeStep(Journal::EncodeStep(c.step), decoded));
        // The steps are compared by their encoded bytes, so a field lost in decoding shows up as a
        // difference.
        EXPECT_EQ(Journal::EncodeStep(decoded), Journal::EncodeStep(c.step));

        // Undo and redo as this editor writes them (carrying the step) and as they were
        // written before (acting on the step replayed last).
        const QByteArray payload = Journal::EncodeStep(c.step);
        // An empty payload makes the undo and redo act on the step replayed before them; a full
        // one makes them use the step they carry. Both must give the same workbook.
        for (const QByteArray &carried : {payload, QByteArray()}) {
            SCOPED_TRACE(carried.isEmpty() ? "without the step" : "carrying the step");
            CWorkbook book;
            Fill(book, {"q0", "q1", "q2", "q3"});
            book.GetQSet(1).m_bBookmark = true;
            ASSERT_EQ(Questions(book), before);
            const QByteArray log =
                Log(Untitled(), {StepRecord(c.step), Journal::FrameRecord(Journal::Undo, carried),
                                 Journal::FrameRecord(Journal::Redo, carried)});
            const CLogContent content = Journal::ReadLog(log);
            ASSERT_TRUE(content.m_bHeader);
            ASSERT_EQ(content.m_arrEntry.size(), 3u);
            EXPECT_EQ(content.m_nLost, 0);
            // An undo or redo counts as a change like the step itself.
            EXPECT_EQ(content.ChangeCount(), 3);
            Journal::CReplay replay(book);
            // The entries are applied one at a time, so that the workbook can be looked at after
            // each.
            ASSERT_TRUE(replay.Apply(content.m_arrEntry[0]));
            EXPECT_EQ(Questions(book), c.after);
            ASSERT_TRUE(replay.Apply(content.m_arrEntry[1]));
            EXPECT_EQ(Questions(book), before);
            ASSERT_TRUE(replay.Apply(content.m_arrEntry[2]));
            EXPECT_EQ(Questions(book), c.after);
        }
    }
}

TEST(JournalRecords, AnUndoCarryingItsStepUndoesAStepMadeBeforeTheLogBegan)
{
    // The step was made, the workbook saved, and the log started again from the saved
    // file: only the undo is in the log.
    CWorkbook book;
    Fill(book, {"q0", "saved"});
    // The cursor moved with this step, from row 0 to row 1. That tells apart the rows an undo and
    // a redo leave current.
    CJournalStep earlier = Modify(1, "q1", "saved");
    earlier.m_nCurRowBefore = 0;
    // The book already holds "saved", so the cell goes to q1, back to "saved" and to q1 again.
    // None of the three records can rely on an earlier step in this log.
    const QByteArray log =
        Log(Untitled(), {Journal::FrameRecord(Journal::Undo, Journal::EncodeStep(earlier)),
                         Journal::FrameRecord(Journal::Redo, Journal::EncodeStep(earlier)),
                         Journal::FrameRecord(Journal::Undo, Journal::EncodeStep(earlier))});
    const Journal::CReplayResult result = Journal::ReplayLog(Journal::ReadLog(log), book);
    EXPECT_EQ(result.m_nApplied, 3);
    EXPECT_EQ(result.m_nLost, 0);
    EXPECT_EQ(Questions(book), (QStringList{"q0", "q1"}));
    EXPECT_EQ(result.m_nCurRow, 0) << "an undo leaves the cell current before the step";
}

TEST(JournalRecords, ASnapshotAtTheStartReplacesEverySetAndStandsForTheChangesBeforeIt)
{
    CWorkbook live;
    live.NewWorkbook(0);
    // Texts that a workbook file would not give back as they are.
    live.AppendReadQSet(
        std::make_unique<CQSet>("  spaced  ", "line\r\nbreak", "", "<b>tag</b>"));
    live.AppendReadQSet(std::make_unique<CQSet>("", "", "", ""));
    live.AppendReadQSet(std::make_unique<CQSet>(QStringLiteral("ねこ"), "", "h", "s"));
    live.GetQSet(1).m_bBookmark = true;
    // Of the three numbers, 7 is the count of changes the snapshot stands for, and 2 and 3 are the
    // current row and column, read back through the replay below.
    const QByteArray snapshot = Journal::EncodeSnapshot(live, 7, 2, 3);
    const QByteArray log = Log(Untitled(), {Journal::FrameRecord(Journal::Snapshot, snapshot),
                                            StepRecord(Modify(2, "ねこ", "cat"))});
    // With and without decoding the steps, the same log must give the same count, since a list of
    // journals and a rebuild would otherwise disagree.
    for (const bool bDecode : {true, false}) {
        const CLogContent content = Journal::ReadLog(log, bDecode);
        EXPECT_EQ(content.m_nLost, 0);
        EXPECT_EQ(content.ChangeCount(), 8) << "7 folded into the snapshot, 1 after it";
    }

    CWorkbook book;
    // Two other sets are in the book beforehand. Ending with three and not five shows that the
    // snapshot replaces them.
    Fill(book, {"something", "else"});
    Journal::CReplay replay(book);
    const CLogContent content = Journal::ReadLog(log);
    ASSERT_TRUE(replay.Apply(content.m_arrEntry[0]));
    ASSERT_EQ(book.GetCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < kColumnCount; ++col)
            EXPECT_EQ(book.GetQSet(row).GetText(col), live.GetQSet(row).GetText(col));
        EXPECT_EQ(book.GetQSet(row).m_bBookmark, live.GetQSet(row).m_bBookmark);
    }
    EXPECT_EQ(replay.CurRow(), 2);
    EXPECT_EQ(replay.CurCol(), 3);
    ASSERT_TRUE(replay.Apply(content.m_arrEntry[1]));
    EXPECT_EQ(book.GetQSet(2).GetText(0), QStringLiteral("cat"));

    // Anywhere but right after the header a snapshot is damage.
    const QByteArray late = Log(Untitled(), {StepRecord(Modify(0, "q0", "x")),
                                             Journal::FrameRecord(Journal::Snapshot, snapshot)});
    const CLogContent lateContent = Journal::ReadLog(late);
    // The step before the misplaced snapshot stays usable; only the snapshot counts as lost.
    EXPECT_EQ(lateContent.m_arrEntry.size(), 1u);
    EXPECT_EQ(lateContent.m_nLost, 1);
    // A snapshot cut short is no snapshot.
    CJournalSnapshot decoded;
    EXPECT_FALSE(Journal::DecodeSnapshot(snapshot.chopped(3), decoded, false));
    EXPECT_TRUE(Journal::DecodeSnapshot(snapshot, decoded, false));
    EXPECT_EQ(decoded.m_arrSet.size(), 3u);
}

TEST(JournalRecords, ANewStepAfterAnUndoDropsTheStepThatCouldHaveBeenRedone)
{
    CWorkbook book;
    Fill(book, {"q0"});
    // The cell goes q0, "one", q0, "two", q0, "two". The step to "two" drops "one" from what can
    // be redone, so the first redo gives "two" and the second finds nothing: five records applied,
    // one lost.
    const QByteArray log = Log(
        Untitled(), {StepRecord(Modify(0, "q0", "one")), Journal::FrameRecord(Journal::Undo, {}),
                     StepRecord(Modify(0, "q0", "two")), Journal::FrameRecord(Journal::Undo, {}),
                     Journal::FrameRecord(Journal::Redo, {}),
                     // Nothing left to redo: this one does not fit.
                     Journal::FrameRecord(Journal::Redo, {})});
    const Journal::CReplayResult result = Journal::ReplayLog(Journal::ReadLog(log), book);
    EXPECT_EQ(Questions(book), QStringList{"two"});
    EXPECT_EQ(result.m_nApplied, 5);
    EXPECT_EQ(result.m_nLost, 1);
}

TEST(JournalRecords, StepsThatDoNotFitTheWorkbookChangeNothing)
{
    // Row 5 does not exist in a workbook of two sets.
    CJournalStep outside = Modify(5, "x", "y");
    CJournalStep notAPermutation;
    notAPermutation.m_nKind = CJournalStep::Sort;
    // Names row 0 twice and row 1 not at all, so sorting by it would use one set twice and lose
    // the other.
    notAPermutation.m_arrIndex = {0, 0};
    CJournalStep deleteMissing;
    deleteMissing.m_nKind = CJournalStep::Delete;
    // The first deletion fits and the second does not. The whole step has to be tested before the
    // first row goes, or q1 would be missing after a step that was refused.
    deleteMissing.m_arrDeleted.push_back({1, {"q1"}, false});
    deleteMissing.m_arrDeleted.push_back({7, {"q7"}, false});
    for (const CJournalStep &step : {outside, notAPermutation, deleteMissing}) {
        CWorkbook book;
        Fill(book, {"q0", "q1"});
        Journal::CReplay replay(book);
        // The entry is made by hand, without encoding, so the refusal tested is that of Apply and
        // not of the decoding.
        Journal::CLogContent::CEntry entry;
        entry.m_type = Journal::Step;
        entry.m_pStep = std::make_shared<CJournalStep>(step);
        EXPECT_FALSE(replay.Apply(entry));
        EXPECT_EQ(Questions(book), (QStringList{"q0", "q1"}));
    }
}

TEST(JournalRecords, ACutShortOrDamagedLogReplaysEveryRecordBeforeTheDamage)
{
    // Step i turns the text i into i + 1, so after n steps the cell reads n. With one digit on
    // each side all five records have the same length, and the offsets below rest on that.
    std::vector<QByteArray> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(StepRecord(Modify(0, QString::number(i), QString::number(i + 1))));
    const QByteArray whole = Log(Untitled(), records);
    // What remains after taking off the five equal records is the magic and the header record.
    const qsizetype headerEnd = whole.size() - 5 * records[0].size();
    const qsizetype third = headerEnd + 2 * records[0].size(); // where record 3 begins
    struct Case
    {
        const char *name;
        QByteArray log;
        int applied;
        int lost;
    };
    QByteArray flippedPayload = whole;
    // The offsets count from the start of record 3: 1 is in its length, 8 is its type and 12 is in
    // its payload. Moving a field of the frame means changing them here.
    flippedPayload[third + 12] = char(flippedPayload[third + 12] ^ 0x04);
    QByteArray flippedLength = whole;
    flippedLength[third + 1] = char(flippedLength[third + 1] ^ 0x40);
    QByteArray flippedType = whole;
    flippedType[third + 8] = char(9);
    // Replay stops at the first bad record, even if those after it are sound, because each builds
    // on the one before. If the length can still be read, the rest can be counted: records 3, 4
    // and 5 make 3 lost. With a wrong length or a cut, where the next record begins is unknown, so
    // the rest counts as 1. A cut exactly between records cannot be told from a shorter log, so
    // nothing counts as lost.
    const Case cases[] = {
        {"whole", whole, 5, 0},
        {"cut at a record's end", whole.left(third), 2, 0},
        {"cut inside a frame", whole.left(third + 5), 2, 1},
        {"cut inside a payload", whole.left(third + 20), 2, 1},
        {"bit flipped in a payload", flippedPayload, 2, 3},
        {"bit flipped in a length", flippedLength, 2, 1},
        {"unknown record type", flippedType, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CWorkbook book;
        Fill(book, {"0"});
        const Journal::CReplayResult result = Journal::ReplayLog(Journal::ReadLog(c.log), book);
        EXPECT_EQ(result.m_nApplied, c.applied);
        EXPECT_EQ(result.m_nLost, c.lost);
        // The cell's text is the number of steps applied, so this also shows that they ran in
        // order, each once.
        EXPECT_EQ(Questions(book), QStringList{QString::number(c.applied)});
        // Appending after the last replayed record continues a sound log.
        EXPECT_EQ(result.m_nEnd, headerEnd + c.applied * records[0].size());
    }
    // Without a sound header nothing can be used, and nothing crashes.
    QByteArray badHeader = whole;
    badHeader[12] = char(badHeader[12] ^ 1);
    EXPECT_FALSE(Journal::ReadLog(badHeader).m_bHeader);
    EXPECT_FALSE(Journal::ReadLog(QByteArray("garbage")).m_bHeader);
    EXPECT_FALSE(Journal::ReadLog(QByteArray()).m_bHeader);
}

namespace {

CJournalStep InsertStep(int first, int count)
{
    CJournalStep step;
    step.m_nKind = CJournalStep::Insert;
    step.m_nFirst = first;
    step.m_nCount = count;
    return step;
}

// A deletion of the rows in the order given, each row's question "d<row>".
CJournalStep DeleteStep(std::initializer_list<int> rows)
{
    // Only the first of each row's columns is recorded, so an undo of this step has to cope with
    // missing texts.
    CJournalStep step;
    step.m_nKind = CJournalStep::Delete;
    for (const int row : rows)
        step.m_arrDeleted.push_back({row, {QStringLiteral("d%1").arg(row)}, false});
    return step;
}

// An undo or redo that carries its step and so needs no earlier record in the log.
QByteArray CarriedRecord(Journal::RecordType type, const CJournalStep &step)
{
    return Journal::FrameRecord(type, Journal::EncodeStep(step));
}

CJournalHeader Blank(int sets)
{
    CJournalHeader header;
    header.m_nBlankSets = sets;
    return header;
}

} // namespace

TEST(JournalReplay, AnUndoneInsertReachingPastTheLastRowIsDamageNotACrash)
{
    // Undoing an insert takes out count rows from first on. The book has one row, so it fits only
    // if neither number is negative and first + count is at most 1.
    struct Case
    {
        int first;
        int count;
        bool fits;
    };
    // The first ones wrap around when first + count is taken in 32 bits.
    const Case cases[] = {{0x7FFFFFF0, 0x100, false},
                          {INT_MAX, 1, false},
                          {1, INT_MAX, false},
                          {1, 1, false},
                          {0, 2, false},
                          {-1, 1, false},
                          {0, 1, true},
                          {1, 0, true}};
    for (const Case &c : cases) {
        // For the first case the sum is 2147483632 + 256 = 2147483888. In 32 bits that wraps to a
        // negative number, which would pass as "not past the last row". {-1, 1} has a harmless sum
        // of 0, so first has to be tested by itself.
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.count);
        CWorkbook book;
        Fill(book, {"q0"});
        const QByteArray log =
            Log(Blank(1), {CarriedRecord(Journal::Undo, InsertStep(c.first, c.count))});
        const Journal::CReplayResult result = Journal::ReplayLog(Journal::ReadLog(log), book);
        EXPECT_EQ(result.m_nApplied, c.fits ? 1 : 0);
        EXPECT_EQ(result.m_nLost, c.fits ? 0 : 1);
        // A fitting undo leaves 1 - count rows: none for {0, 1}, and one for {1, 0}, which counts
        // as applied although it takes out nothing.
        EXPECT_EQ(book.GetCount(), c.fits ? 1 - c.count : 1);
    }
}

TEST(JournalReplay, NoRecordGrowsTheWorkbookPastTheLargestCount)
{
    // Without a payload, both act on the steps replayed before them in the same log.
    const QByteArray undo = Journal::FrameRecord(Journal::Undo, {});
    const QByteArray redo = Journal::FrameRecord(Journal::Redo, {});
    struct Case
    {
        const char *name;
        std::vector<QByteArray> records;
        int applied;
        int count; // the sets after the replay, above the two fewer than the largest count
    };
    // Each case starts two sets below the largest count, and its last record is the one refused.
    // In the last case the insert fills the room, its undo frees it, and the undone deletion fills
    // it again with two rows. The redo of the insert would then go two past the limit, although
    // the same insert fitted before.
    const Case cases[] = {
        {"an insert up to the largest count, then one row more",
         {StepRecord(InsertStep(0, 2)), StepRecord(InsertStep(0, 1))},
         1,
         2},
        {"an insert of the largest count at once",
         {StepRecord(InsertStep(kMaxQSetCount - 2, kMaxQSetCount))},
         0,
         0},
        {"a redo carrying its insert", {CarriedRecord(Journal::Redo, InsertStep(0, 3))}, 0, 0},
        {"the undo of a deletion", {CarriedRecord(Journal::Undo, DeleteStep({2, 1, 0}))}, 0, 0},
        {"the redo of an insert after an undone deletion filled its room",
         {StepRecord(InsertStep(0, 2)), undo, CarriedRecord(Journal::Undo, DeleteStep({1, 0})),
          redo},
         3,
         2},
    };
    CWorkbook book;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One workbook serves all cases; NewWorkbook sets it back to the starting count each time.
        book.NewWorkbook(kMaxQSetCount - 2);
        const Journal::CReplayResult result =
            Journal::ReplayLog(Journal::ReadLog(Log(Blank(kMaxQSetCount - 2), c.records)), book);
        EXPECT_EQ(result.m_nApplied, c.applied);
        EXPECT_EQ(result.m_nLost, int(c.records.size()) - c.applied);
        EXPECT_EQ(book.GetCount(), kMaxQSetCount - 2 + c.count);
    }

    // A snapshot read from a log never holds more (its decoding stops there); one made by
    // hand is held to the same limit.
    auto snapshot = std::make_shared<CJournalSnapshot>();
    // One set more than allowed. After the refusal the book must still hold q0, so the size is
    // tested before the old sets go.
    snapshot->m_arrSet.resize(size_t(kMaxQSetCount) + 1);
    Fill(book, {"q0"});
    Journal::CReplay replay(book);
    EXPECT_FALSE(replay.Apply({Journal::Snapshot, nullptr, snapshot, nullptr, 0}));
    EXPECT_EQ(Questions(book), QStringList{"q0"});
    // The entry shares this snapshot, so taking one set off is enough to try again with exactly
    // the largest count, which is still allowed.
    snapshot->m_arrSet.pop_back();
    EXPECT_TRUE(replay.Apply({Journal::Snapshot, nullptr, snapshot, nullptr, 0}));
    EXPECT_EQ(book.GetCount(), kMaxQSetCount);
}

namespace {

// Every cell of every set, with "*" after a bookmarked set's last cell.
QStringList Cells(const CWorkbook &book)
{
    QStringList list;
    for (int i = 0; i < book.GetCount(); ++i) {
        for (int col = 0; col < kColumnCount; ++col)
            list << book.GetQSet(i).GetText(col);
        // The mark goes on the cell added last, so a bookmark on the wrong row makes the lists
        // differ.
        if (book.GetQSet(i).m_bBookmark)
            list.back() += u'*';
    }
    return list;
}

} // namespace

TEST(JournalRecords, TheChangeCountOfADamagedSnapshotStopsAtTheLargestInt)
{
    CWorkbook book;
    Fill(book, {"q0"});
    // The snapshot claims INT_MAX - 1 changes; two steps and the pane's text make three more. The
    // true sum, INT_MAX + 2, does not fit an int and would turn negative, so the count has to stop
    // at INT_MAX.
    const QByteArray log = Log(
        Untitled(),
        {Journal::FrameRecord(Journal::Snapshot, Journal::EncodeSnapshot(book, INT_MAX - 1, 0, 0)),
         StepRecord(Modify(0, "q0", "x")), StepRecord(Modify(0, "x", "y")),
         Journal::FrameRecord(Journal::Pending, Journal::EncodePending({0, 0, "typing"}))});
    for (const bool bDecode : {true, false}) {
        SCOPED_TRACE(bDecode ? "rebuilding" : "listing");
        EXPECT_EQ(Journal::ReadLog(log, bDecode).ChangeCount(), INT_MAX);
    }
}

TEST(JournalReplay, ADeletionAndItsUndoGiveWhatTakingOutAndPuttingBackEachRowInTurnGives)
{
    // The rows' texts as the deletion recorded them: some with fewer than four columns,
    // some bookmarked.
    auto item = [](int row, QStringList texts, bool bookmark) {
        return CJournalStep::CDeleted{row, std::move(texts), bookmark};
    };
    struct Case
    {
        std::string name;
        std::vector<CJournalStep::CDeleted> items;
    };
    // The recorded texts begin with q, those of the workbook with r. The undo therefore has to put
    // back what the step recorded and not what the deletion found. A row recorded with no texts
    // comes back with four empty cells. "The same index twice" takes out r3 and then r4, which has
    // moved up to row 3.
    std::vector<Case> cases = {
        {"rows apart, the first and the last among them",
         {item(9, {"q9", "a9", "h9", "s9"}, true), item(6, {"q6", "a6"}, false),
          item(5, {"q5", "a5", "h5", "s5"}, true), item(2, {}, false),
          item(0, {"q0", "a0", "h0", "s0"}, false)}},
        {"every row",
         {item(9, {"q9"}, false), item(8, {"q8"}, true), item(7, {"q7"}, false),
          item(6, {"q6"}, false), item(5, {"q5"}, false), item(4, {"q4"}, false),
          item(3, {"q3"}, true), item(2, {"q2"}, false), item(1, {"q1"}, false),
          item(0, {"q0"}, false)}},
        {"one row", {item(4, {"q4", "a4", "", "s4"}, true)}},
        {"no row", {}},
        {"one by one from the top",
         {item(0, {"q0"}, false), item(0, {"q1"}, true), item(3, {"q4"}, false)}},
        {"the same index twice", {item(3, {"q3"}, false), item(3, {"q4"}, false)}},
    };
    // Rows in no order at all, each index valid among the rows left at its turn.
    Case scattered{"scattered", {}};
    // A fixed seed gives the same rows in every run, so a failure can be repeated. The type is
    // unsigned because the multiplication overflows, which is defined only for unsigned numbers.
    unsigned seed = 12345;
    for (int left = 10; left > 1; --left) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits, because the low bits of such a generator repeat after a few steps.
        // The remainder is below left, the number of rows still there, so each index is valid at
        // its turn. The loop deletes nine of the ten rows.
        const int row = int((seed >> 16) % unsigned(left));
        scattered.items.push_back(item(row, {QStringLiteral("x%1").arg(left)}, left % 2 == 0));
    }
    cases.push_back(scattered);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CJournalStep step;
        step.m_nKind = CJournalStep::Delete;
        step.m_arrDeleted = c.items;
        const std::initializer_list<const char *> rows = {"r0", "r1", "r2", "r3", "r4",
                                                          "r5", "r6", "r7", "r8", "r9"};
        CWorkbook book;
        Fill(book, rows);
        // A bookmark that no step set: it has to move with r7 when rows above go, and to disappear
        // with it when r7 itself is deleted. A row put back has only the bookmark recorded for it.
        book.GetQSet(7).m_bBookmark = true;
        CWorkbook expected;
        Fill(expected, rows);
        expected.GetQSet(7).m_bBookmark = true;

        const QByteArray log =
            Log(Untitled(), {StepRecord(step), CarriedRecord(Journal::Undo, step)});
        const CLogContent content = Journal::ReadLog(log);
        ASSERT_EQ(content.m_arrEntry.size(), 2u);
        Journal::CReplay replay(book);

        ASSERT_TRUE(replay.Apply(content.m_arrEntry[0]));
        // expected is changed the slow and obvious way, one row at a time in the recorded order.
        // The replay may do it differently but has to end with the same cells.
        for (const auto &deleted : c.items)
            expected.RemoveQSet(deleted.m_nRow);
        EXPECT_EQ(Cells(book), Cells(expected));

        ASSERT_TRUE(replay.Apply(content.m_arrEntry[1]));
        // Backwards, so that each index means the same as when its row went. For 0, 0, 3, the row
        // at 3 goes back first, then q1 at 0 and last q0 at 0, which pushes q1 down to row 1.
        for (auto it = c.items.rbegin(); it != c.items.rend(); ++it) {
            const QStringList &t = it->m_arrText;
            // value() gives an empty string for a column that was not recorded, where an index
            // past the end would be an error.
            auto set = std::make_unique<CQSet>(t.value(0), t.value(1), t.value(2), t.value(3));
            set->m_bBookmark = it->m_bBookmark;
            expected.InsertQSet(it->m_nRow, std::move(set));
        }
        EXPECT_EQ(Cells(book), Cells(expected));
    }
}

namespace {

// A folder with a workbook file, and the journals' folder emptied.
class JournalWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A journal left by an earlier run would be listed with the one of this test, and
        // OnlyJournal would fail.
        DeleteAllJournals();
        m_path = m_dir.path() + QStringLiteral("/book.html");
        // Two sets, each a question line and an answer line, with an empty line between them.
        WriteFile(m_path, "q0\na0\n\nq1\na1\n");
    }
    void TearDown() override { DeleteAllJournals(); }
    static void DeleteAllJournals()
    {
        for (const CJournalInfo &info : ListJournals())
            RemoveJournalFolder(info.m_strFolder);
    }
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // A failed ASSERT leaves only this helper; the test is marked as failed but goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static void RecordStep(CRecoveryJournal &journal, const CJournalStep &step)
    {
        // The step is captured by value, so the function stays valid even if it is called after
        // the caller's step is gone.
        journal.Record(Journal::Step, [step] { return Journal::EncodeStep(step); });
    }
    // The only journal there is.
    static CJournalInfo OnlyJournal()
    {
        // ASSERT cannot be used in a function that returns a value. So a wrong number is reported
        // with EXPECT, and an empty list gives an empty info instead of a front() that does not
        // exist.
        const std::vector<CJournalInfo> list = ListJournals();
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? CJournalInfo{} : list.front();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(JournalWriter, TheFirstRecordCreatesAPrivateJournalWithACopyOfTheFile)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    // The tests look at the folder only after Flush(), so that what was asked of the journal so
    // far is on the disk.
    journal.Flush();
    EXPECT_TRUE(ListJournals().empty()) << "no journal before the first change";

    RecordStep(journal, Modify(1, "q1", "typed"));
    journal.Flush();
    const CJournalInfo info = OnlyJournal();
    EXPECT_EQ(info.m_header.m_strPath, m_path);
    EXPECT_EQ(info.m_nChanges, 1);
    // The journal object is still alive and holds its lock, which tells this journal from one left
    // behind.
    EXPECT_TRUE(info.m_bHeld);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(RecoveryFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(info.m_strFolder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(info.m_strFolder + "log").constData(), &st), 0);
    // For the folders the exact mode is tested. For the log only the bits of group and others
    // matter, and none of them may be set.
    EXPECT_EQ(st.st_mode & 077, 0u);

    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"q0", "typed"}));
    EXPECT_EQ(book.GetPath(), m_path);
    // The step is in the journal and not in the file, so the rebuilt workbook has something to
    // save.
    EXPECT_TRUE(book.IsModified());
    EXPECT_FALSE(result.m_bDiskChanged);
    EXPECT_EQ(result.m_replay.m_nCurRow, 1);
    // The file on disk is the one the work began from: saving over it asks nothing.
    EXPECT_EQ(book.GetFileStamp().m_strPath, m_path);
    EXPECT_FALSE(book.GetFileStamp().ChangedOnDisk());
}

TEST_F(JournalWriter, AFileChangedOnDiskIsRebuiltFromTheJournalsCopyAndSaysSo)
{
    {
        // The inner block ends the journal's life without Remove(), which is what leaves its
        // folder behind for the rebuild.
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(m_path, false));
        RecordStep(journal, Modify(0, "q0", "mine"));
        journal.Flush();
    } // the editor ends without removing its journal
    WriteFile(m_path, "other\nprogram\n\n");
    const CJournalInfo info = OnlyJournal();
    EXPECT_FALSE(info.m_bHeld);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_TRUE(result.m_bDiskChanged);
    // "mine" comes from the step and q1 from the journal's copy; nothing of the new file may
    // appear.
    EXPECT_EQ(Questions(book), (QStringList{"mine", "q1"}));
    // The other program's file is not what the work was made from: a save asks first.
    EXPECT_EQ(book.GetFileStamp().m_strPath, m_path);
    EXPECT_TRUE(book.GetFileStamp().ChangedOnDisk());
    // Nothing was written to the file on disk.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("other\nprogram\n\n"));
}

TEST_F(JournalWriter, TheCopyIsTakenWhenTheFileIsReadSoALaterRewriteDoesNotMatter)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    // This flush is what puts the copy before the rewrite. Without it the copy might be taken only
    // afterwards, from the changed file.
    journal.Flush();
    EXPECT_TRUE(ListJournals().empty()) << "a copy alone is no journal";
    // Another program rewrites the file after it was read and before the first change.
    WriteFile(m_path, "changed\nmeanwhile\n\nand\nlonger\n\n");
    RecordStep(journal, Modify(0, "q0", "mine"));
    journal.Flush();
    // The file on disk no longer fits its origin, but the copy was taken while it did, so this is
    // no error.
    EXPECT_TRUE(journal.LastError().isEmpty()) << journal.LastError().toStdString();
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(OnlyJournal(), book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"mine", "q1"}));
    EXPECT_TRUE(result.m_bDiskChanged);
}

TEST_F(JournalWriter, AFileThatChangedBeforeItWasCopiedIsNeverReplayedOnTheWrongContent)
{
    // The origin describes the file as it was read. It is taken here and used only after the file
    // was replaced, which is the gap this test is about.
    const CJournalOrigin read = CJournalOrigin::OfFile(m_path, false);
    // Rewritten (by a rename, as most programs save) between the read and the copy.
    const QString other = m_dir.path() + QStringLiteral("/other.html");
    WriteFile(other, "changed\nmeanwhile\n\nand\nlonger\n\n");
    // A rename puts a different file under the same path instead of changing the old one in place.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()),
              0);
    CRecoveryJournal journal;
    journal.Restart(read);
    RecordStep(journal, Modify(0, "q0", "mine"));
    journal.Flush();
    // The copy is refused, since the file at the path is not the one the origin describes.
    EXPECT_FALSE(journal.LastError().isEmpty());
    CWorkbook book;
    CRebuildResult result;
    QString error;
    // The journal is still listed, but with no sound copy to start from. Replaying the step on the
    // new file would put "mine" over an unrelated text, so the rebuild fails and says why.
    EXPECT_FALSE(RebuildJournal(OnlyJournal(), book, result, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(JournalWriter, AFifoPutInPlaceOfTheFileBeforeItWasCopiedIsRefusedWithoutWaiting)
{
    const CJournalOrigin read = CJournalOrigin::OfFile(m_path, false);
    ASSERT_TRUE(QFile::remove(m_path));
    // Opening a FIFO for reading normally waits until someone opens it for writing, and here
    // nobody does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    // In a child with an alarm: a copy that waits for a writer fails the test instead of
    // hanging it.
    const std::string result = RunInChild([&]() -> std::string {
        ::alarm(20);
        CRecoveryJournal journal;
        journal.Restart(read);
        RecordStep(journal, Modify(0, "q0", "mine"));
        journal.Flush();
        // The child reports by its text, empty for success, because a failed EXPECT in another
        // process would not reach this one.
        return journal.LastError().isEmpty() ? "the FIFO was taken for the file" : "";
    });
    EXPECT_EQ(result, "");
}

TEST_F(JournalWriter, ASaveStartsTheLogAgainFromTheSavedFile)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    RecordStep(journal, Modify(0, "q0", "first"));
    journal.Flush();
    const QString folder = OnlyJournal().m_strFolder;
    // The test plays the part of the editor here: it writes the saved file itself and then tells
    // the journal, with a new origin taken from that file.
    WriteFile(m_path, "first\na0\n\nq1\na1\n");
    journal.Saved(CJournalOrigin::OfFile(m_path, false));
    journal.Flush();
    // The journal is still there after a save but holds no change, because the first step is now
    // in the file.
    EXPECT_EQ(OnlyJournal().m_nChanges, 0);
    // Exactly one copy: the second has replaced the first, which no longer fits the new log.
    EXPECT_EQ(QDir(folder).entryList({"base-*"}, QDir::Files), QStringList{"base-2.html"});

    RecordStep(journal, Modify(1, "q1", "second"));
    journal.Flush();
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(OnlyJournal(), book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"first", "second"}));
    // Only the second step is replayed; "first" comes from the new copy.
    EXPECT_EQ(result.m_replay.m_nApplied, 1);
}

TEST_F(JournalWriter, AnUntitledWorkbookStartsFromItsBlankSetsAndRemoveDeletesTheJournal)
{
    CRecoveryJournal journal;
    // Three blank sets, so row 2 of the step below exists. There is no file to copy, and the
    // rebuild makes the sets from the header's number.
    journal.Restart(CJournalOrigin::Untitled(3));
    RecordStep(journal, Modify(2, "", "typed"));
    journal.Flush();
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(OnlyJournal(), book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"", "", "typed"}));
    EXPECT_TRUE(book.GetPath().isEmpty());
    // Removing is flushed like a record before the folder is looked at.
    journal.Remove();
    journal.Flush();
    EXPECT_TRUE(ListJournals().empty());
}

TEST_F(JournalWriter, AnAdoptedJournalGoesOnAfterItsLastSoundRecord)
{
    {
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(m_path, false));
        RecordStep(journal, Modify(0, "q0", "one"));
        journal.Flush();
        // A record written only in part when the editor was killed.
        QFile log(journal.Folder() + "log");
        ASSERT_TRUE(log.open(QIODevice::Append));
        // The first 11 bytes of a record that is longer, so the log ends inside it.
        log.write(StepRecord(Modify(0, "one", "lost")).left(11));
    }
    CJournalInfo info = OnlyJournal();
    // The cut is found just by listing the journals, before anything is rebuilt.
    EXPECT_EQ(info.m_nLost, 1);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error));
    EXPECT_EQ(result.m_replay.m_nLost, 1);
    CJournalLock lock;
    // The lock is free because the first journal is gone. It is taken before the adoption and
    // moved into the new journal, so no other process can take the folder in between.
    ASSERT_TRUE(lock.TryLock(info.m_strFolder, false));
    {
        CRecoveryJournal journal;
        // The sound length comes from the rebuild and tells where the next record goes. Written
        // after the partial record instead, it would sit behind the damage and would not be
        // replayed.
        journal.Adopt(info, std::move(lock), result.m_nSoundLength);
        RecordStep(journal, Modify(1, "q1", "two"));
        journal.Flush();
        EXPECT_TRUE(OnlyJournal().m_bHeld);
    }
    info = OnlyJournal();
    // The partial record is gone and not just skipped, so nothing counts as lost any more.
    EXPECT_EQ(info.m_nLost, 0);
    CWorkbook again;
    ASSERT_TRUE(RebuildJournal(info, again, result, error));
    EXPECT_EQ(Questions(again), (QStringList{"one", "two"}));
}

namespace {

// The log's records as they are read now.
CLogContent ReadJournalLog(const CJournalInfo &info)
{
    // The list of journals tells only numbers; the tests read the log itself to see what kind of
    // record it starts with.
    QFile file(info.m_strFolder + "log");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Journal::ReadLog(file.readAll());
}

} // namespace

TEST_F(JournalWriter, ALogLargerThanItsWorkbookStartsAgainFromASnapshotOfIt)
{
    CRecoveryJournal journal;
    journal.SetCompactionFloor(0); // the workbook's own size decides
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    RecordStep(journal, Modify(0, "q0", "first"));
    CJournalStep bookmark;
    bookmark.m_nKind = CJournalStep::Bookmark;
    // Toggles the bookmark of row 1, so q1 gets one.
    bookmark.m_arrIndex = {1};
    RecordStep(journal, bookmark);
    CJournalStep sort;
    sort.m_nKind = CJournalStep::Sort;
    // Swaps the two rows. The steps so far make q0, q1 into first, q1*, and this makes it q1*,
    // first. The cell at row 1, column 2 becomes current, which the snapshot has to keep.
    sort.m_arrIndex = {1, 0};
    sort.m_nCurRowAfter = 1;
    sort.m_nCurColAfter = 2;
    RecordStep(journal, sort);
    journal.Flush();
    // The records outgrew the 15-byte file: the log now starts from a snapshot.
    CJournalInfo info = OnlyJournal();
    CLogContent content = ReadJournalLog(info);
    // An ASSERT, because front() on an empty list would be an error.
    ASSERT_FALSE(content.m_arrEntry.empty());
    EXPECT_EQ(content.m_arrEntry.front().m_type, Journal::Snapshot);
    EXPECT_EQ(info.m_nChanges, 3) << "the changes since the open, folded into the snapshot";
    EXPECT_EQ(QDir(info.m_strFolder).entryList({"base-*"}, QDir::Files).size(), 1)
        << "the copy of the file stays: it is what tells a changed file on disk";

    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"q1*", "first"}));
    EXPECT_EQ(result.m_replay.m_nCurRow, 1);
    EXPECT_EQ(result.m_replay.m_nCurCol, 2);
    EXPECT_FALSE(result.m_bDiskChanged);
    EXPECT_EQ(book.GetPath(), m_path);

    // The undo of a step the snapshot folded in still replays, as do new steps.
    journal.Record(Journal::Undo, [sort] { return Journal::EncodeStep(sort); });
    // The undone sort gives first, q1*, so row 1 is the bookmarked set when this step writes
    // "again" into it. That is why the result is "again*".
    RecordStep(journal, Modify(1, "first", "again"));
    journal.Flush();
    info = OnlyJournal();
    // Three changes folded into the snapshot, the undo and the new step.
    EXPECT_EQ(info.m_nChanges, 5);
    EXPECT_TRUE(journal.LastError().isEmpty()) << journal.LastError().toStdString();
    CWorkbook again;
    ASSERT_TRUE(RebuildJournal(info, again, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(again), (QStringList{"first", "again*"}));
    EXPECT_EQ(result.m_replay.m_nLost, 0);
}

TEST_F(JournalWriter, ASmallLogIsKeptUntilItPassesTheFloor)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::Untitled(2));
    // Twenty small records stay below the floor in force when none is set, so the log keeps its
    // steps as they are.
    for (int i = 0; i < 20; ++i)
        RecordStep(journal, Modify(0, QString::number(i), QString::number(i + 1)));
    journal.Flush();
    EXPECT_NE(ReadJournalLog(OnlyJournal()).m_arrEntry.front().m_type, Journal::Snapshot);

    // An untitled workbook has no file to compare with: past the floor it is a snapshot.
    journal.SetCompactionFloor(600);
    for (int i = 20; i < 40; ++i)
        RecordStep(journal, Modify(0, QString::number(i), QString::number(i + 1)));
    journal.Flush();
    const CJournalInfo info = OnlyJournal();
    EXPECT_EQ(ReadJournalLog(info).m_arrEntry.front().m_type, Journal::Snapshot);
    // The changes folded into the snapshot still count: 20 + 20.
    EXPECT_EQ(info.m_nChanges, 40);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"40", ""}));
    EXPECT_TRUE(book.GetPath().isEmpty());
}

TEST_F(JournalWriter, AZipWorkbookStartedAgainFromASnapshotKeepsItsPictures)
{
    const QString packed = m_dir.path() + "/packed/";
    // The picture is first written to a folder of its own, from which the archive is packed.
    ASSERT_TRUE(QDir().mkpath(packed));
    WriteFile(packed + "dot.png", QByteArray("\x89PNG picture bytes"));
    const QString zip = m_dir.path() + "/book.zip";
    QString error;
    ASSERT_TRUE(
        CreateArchive(zip, "q0\n<img src=\"dot.png\">\n\nq1\na1\n", packed, {"dot.png"}, error))
        << error.toStdString();
    CRecoveryJournal journal;
    journal.SetCompactionFloor(0);
    journal.Restart(CJournalOrigin::OfFile(zip, true));
    CJournalStep insert;
    insert.m_nKind = CJournalStep::Insert;
    // Row 2 is just past the two sets of the archive, so the new blank set goes to the end. The
    // next step writes into it.
    insert.m_nFirst = 2;
    insert.m_nCount = 1;
    RecordStep(journal, insert);
    // More than the archive's size in records.
    const QString longText(int(QFileInfo(zip).size()), u'x');
    RecordStep(journal, Modify(2, "", longText));
    journal.Flush();
    EXPECT_TRUE(journal.LastError().isEmpty()) << journal.LastError().toStdString();
    const CJournalInfo info = OnlyJournal();
    EXPECT_EQ(ReadJournalLog(info).m_arrEntry.front().m_type, Journal::Snapshot);

    CWorkbook book;
    CRebuildResult result;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"q0", "q1", longText}));
    // The snapshot keeps the picture's tag but not its bytes. Those have to come from the copied
    // archive, so the copy must stay after the log starts again.
    EXPECT_EQ(book.GetQSet(0).GetText(1), QStringLiteral("<img src=\"dot.png\">"));
    EXPECT_EQ(book.GetPath(), zip);
    EXPECT_TRUE(QFileInfo(book.GetBaseFolder() + "dot.png").isFile())
        << "the picture comes from the journal's copy of the archive";
}

TEST_F(JournalWriter, CopiesOfWorkbooksThatNeverChangedGoAtTheNextStart)
{
    CRecoveryJournal running;
    running.Restart(CJournalOrigin::OfFile(m_path, false));
    running.Flush();
    const QString live = running.Folder();
    // The folder exists once the file was copied, even with no change recorded; ListJournals does
    // not show such a folder.
    ASSERT_FALSE(live.isEmpty());
    // What a killed editor leaves of a workbook it only read: its folder with the copy.
    const QString left = RecoveryFolder() + "left-by-a-killed-editor/";
    ASSERT_TRUE(QDir().mkpath(left));
    // Copying the lock file does not copy the lock. The new folder therefore looks like one whose
    // editor has ended, while the running journal still holds its own.
    ASSERT_TRUE(QFile::copy(live + "lock", left + "lock"));
    ASSERT_TRUE(QFile::copy(live + "base-1.html", left + "base-1.html"));

    EXPECT_TRUE(RemoveUnusedJournalFolders());
    // Both folders have the same files. Only the lock held by the running journal decides which of
    // them goes.
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(live + "base-1.html")) << "a running editor's copy stays";
    EXPECT_TRUE(ListJournals().empty());
}

namespace {

// Text typed into a cell's pane that is not yet a step of the workbook.
QByteArray PendingRecord(int row, int col, const QString &text)
{
    return Journal::FrameRecord(Journal::Pending, Journal::EncodePending({row, col, text}));
}

} // namespace

TEST(JournalRecords, PaneTextIsInItsCellOnlyWhileNoOtherRecordFollowsIt)
{
    // Moves every row down by one, so pane text for row 1 would land in the wrong set if it were
    // kept after this step.
    CJournalStep insertAbove;
    insertAbove.m_nKind = CJournalStep::Insert;
    insertAbove.m_nFirst = 0;
    insertAbove.m_nCount = 1;
    struct Case
    {
        const char *name;
        std::vector<QByteArray> records;
        QStringList questions;
        int pendingRow; // -1: the replay ends without pane text
        int changes;
        int lost;
    };
    // Pane text replaces earlier pane text, so typing twice is one change. Any other record after
    // it takes it out again: after the inserted row the cell is q1, and after the commit the step
    // has put the same text there. Row -1 stands for no pane text and counts as no change.
    const Case cases[] = {
        {"typing, then more typing",
         {PendingRecord(1, 0, "typ"), PendingRecord(1, 0, "typing")},
         {"q0", "typing"},
         1,
         1,
         0},
        {"typing, then a row inserted above",
         {PendingRecord(1, 0, "typing"), StepRecord(insertAbove)},
         {"", "q0", "q1"},
         -1,
         1,
         0},
        {"typing, then its commit",
         {PendingRecord(1, 0, "typing"), StepRecord(Modify(1, "q1", "typing"))},
         {"q0", "typing"},
         -1,
         1,
         0},
        {"typing taken back",
         {PendingRecord(1, 0, "typing"), PendingRecord(-1, -1, "")},
         {"q0", "q1"},
         -1,
         0,
         0},
        {"typing in a row that is not there",
         {PendingRecord(5, 0, "typing")},
         {"q0", "q1"},
         -1,
         0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray log = Log(Untitled(), c.records);
        // Reading the log cannot tell that the workbook has no row 5, so that record still counts
        // as a change here. It is found not to fit only in the replay, hence changes plus lost.
        EXPECT_EQ(Journal::ReadLog(log, false).ChangeCount(), c.changes + c.lost);
        CWorkbook book;
        Fill(book, {"q0", "q1"});
        const Journal::CReplayResult result = Journal::ReplayLog(Journal::ReadLog(log), book);
        EXPECT_EQ(Questions(book), c.questions);
        EXPECT_EQ(result.m_pending.m_nRow, c.pendingRow);
        EXPECT_EQ(result.m_nLost, c.lost);
        if (c.pendingRow >= 0) {
            // The pane's text is in the cell, and the text it covers is kept beside it, so the
            // typing can still be made a step or taken back.
            EXPECT_EQ(result.m_strPendingBefore, QStringLiteral("q1"));
            EXPECT_EQ(result.m_nCurRow, c.pendingRow);
        }
    }
}

TEST_F(JournalWriter, PaneTextStaysARecordOfItsOwnAfterASnapshot)
{
    CRecoveryJournal journal;
    journal.SetCompactionFloor(0);
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    // Longer than the workbook's file, so with a floor of 0 this one step makes the log start
    // again.
    RecordStep(journal, Modify(0, "q0", "a step longer than the whole file"));
    // The snapshot must not take this in as a change: the text is not a step yet and may still be
    // taken back.
    journal.Record(Journal::Pending, [] { return Journal::EncodePending({1, 0, "typing"}); });
    journal.Flush();
    const CJournalInfo info = OnlyJournal();
    const CLogContent content = ReadJournalLog(info);
    ASSERT_EQ(content.m_arrEntry.size(), 2u);
    EXPECT_EQ(content.m_arrEntry[0].m_type, Journal::Snapshot);
    EXPECT_EQ(content.m_arrEntry[1].m_type, Journal::Pending);
    // The step folded into the snapshot and the pane's text after it.
    EXPECT_EQ(info.m_nChanges, 2);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"a step longer than the whole file", "typing"}));
    EXPECT_EQ(result.m_replay.m_strPendingBefore, QStringLiteral("q1"))
        << "the snapshot holds the cell without the pane's text";
}

TEST_F(JournalWriter, RecordsAfterAFailedWriteAreReadBackOnceTheDiskTakesThemAgain)
{
    // In a child: the file size limit stands for a full disk, and it holds for the whole
    // process.
    const std::string result = RunInChild([&]() -> std::string {
        // Writing past the limit sends a signal that ends the process by default. Ignored, it lets
        // the write fail with an error, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(m_path, false));
        RecordStep(journal, Modify(0, "q0", "one"));
        // The first record must be on the disk before the log is measured, since the limit is set
        // from that size.
        journal.Flush();
        const QString log = journal.Folder() + "log";
        const qint64 nSound = QFileInfo(log).size();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is changed. A process may raise it again up to the hard limit
        // without special rights.
        const rlim_t unlimited = limit.rlim_cur;
        // Room for a few bytes of the next record only.
        limit.rlim_cur = rlim_t(nSound + 8);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RecordStep(journal, Modify(1, "q1", "two"));
        journal.Flush();
        if (journal.LastError().isEmpty())
            return "the write did not fail";
        // The bytes that still fitted have to be cut off again. Left in the log, they would be
        // damage, and every record written after them would be lost.
        if (QFileInfo(log).size() != nSound)
            return "the part of the record written stays in the log";
        // Room again: the journal goes on, the record that failed included.
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The new record comes after the one that failed, which has to be written first or the log
        // would miss a step.
        RecordStep(journal, Modify(0, "one", "three"));
        journal.Flush();
        const std::vector<CJournalInfo> list = ListJournals();
        if (list.size() != 1)
            return "journals: " + std::to_string(list.size());
        // All three steps count, the one that failed at first included, and no damage is left
        // between them.
        if (list[0].m_nLost != 0 || list[0].m_nChanges != 3)
            return "changes " + std::to_string(list[0].m_nChanges) + ", lost " +
                   std::to_string(list[0].m_nLost);
        CWorkbook book;
        CRebuildResult rebuilt;
        QString error;
        if (!RebuildJournal(list[0], book, rebuilt, error))
            return "not rebuilt: " + error.toStdString();
        // Row 0 went from q0 to "one" to "three"; "two" in row 1 shows that the failed record was
        // written after all.
        if (Questions(book) != QStringList{"three", "two"})
            return "rebuilt: " + Questions(book).join(u',').toStdString();
        return {};
    });
    EXPECT_EQ(result, "");
}
