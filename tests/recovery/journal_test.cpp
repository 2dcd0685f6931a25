// The recovery journal on its own: the records, their replay on a workbook, logs that were
// cut short or damaged, and the journal writer with its copy of the file.
#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"
#include "recovery/recoveryjournal.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using Journal::CLogContent;

std::vector<std::unique_ptr<CQSet>> Sets(std::initializer_list<const char *> questions)
{
    std::vector<std::unique_ptr<CQSet>> sets;
    for (const char *q : questions)
        sets.push_back(std::make_unique<CQSet>(QString::fromUtf8(q), QStringLiteral("a"), QString(),
                                               QString()));
    return sets;
}

void Fill(CWorkbook &book, std::initializer_list<const char *> questions)
{
    book.NewWorkbook(0);
    book.m_arrQSet = Sets(questions);
}

// Column 0 of every set, with "*" for a bookmark.
QStringList Questions(const CWorkbook &book)
{
    QStringList list;
    for (int i = 0; i < book.GetCount(); ++i)
        list << book.GetQSet(i).GetText(0) + (book.GetQSet(i).m_bBookmark ? "*" : "");
    return list;
}

CJournalStep Modify(int row, const QString &before, const QString &after)
{
    CJournalStep step;
    step.m_nKind = CJournalStep::Modify;
    step.m_nCurRowBefore = step.m_nCurRowAfter = row;
    step.m_nCurColBefore = step.m_nCurColAfter = 0;
    step.m_arrModified.push_back({row, 0, before, after});
    return step;
}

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

CJournalHeader Untitled()
{
    CJournalHeader header;
    header.m_nBlankSets = 0;
    return header;
}

} // namespace

TEST(JournalRecords, EveryKindOfStepReplaysForwardBackAndForwardAgain)
{
    struct Case
    {
        const char *name;
        CJournalStep step;
        QStringList after;
    };
    std::vector<Case> cases;
    {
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
        s.m_arrDeleted.push_back({1, {"q1", "a", "", ""}, true});
        cases.push_back({"delete", s, {"q0", "q2"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Delete;
        // Not bottom first: each row index as it was when that row went.
        s.m_arrDeleted.push_back({0, {"q0", "a", "", ""}, false});
        s.m_arrDeleted.push_back({0, {"q1", "a", "", ""}, true});
        cases.push_back({"delete one by one", s, {"q2", "q3"}});
    }
    {
        CJournalStep s = Modify(2, "q2", QStringLiteral("新しい\r\n<b>x</b>"));
        s.m_arrModified.push_back({0, 0, "q0", ""});
        cases.push_back({"modify", s, {"", "q1*", QStringLiteral("新しい\r\n<b>x</b>"), "q3"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Bookmark;
        s.m_arrIndex = {1, 3};
        cases.push_back({"bookmark", s, {"q0", "q1", "q2", "q3*"}});
    }
    {
        CJournalStep s;
        s.m_nKind = CJournalStep::Sort;
        s.m_arrIndex = {3, 1, 0, 2};
        cases.push_back({"sort", s, {"q3", "q1*", "q0", "q2"}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CWorkbook book;
        Fill(book, {"q0", "q1", "q2", "q3"});
        book.GetQSet(1).m_bBookmark = true;
        const QStringList before = Questions(book);
        // Decoding gives back the same step.
        CJournalStep decoded;
        ASSERT_TRUE(Journal::DecodeStep(Journal::EncodeStep(c.step), decoded));
        EXPECT_EQ(Journal::EncodeStep(decoded), Journal::EncodeStep(c.step));

        const QByteArray log =
            Log(Untitled(), {StepRecord(c.step), Journal::FrameRecord(Journal::Undo, {}),
                             Journal::FrameRecord(Journal::Redo, {})});
        const CLogContent content = Journal::ReadLog(log);
        ASSERT_TRUE(content.m_bHeader);
        ASSERT_EQ(content.m_arrEntry.size(), 3u);
        EXPECT_EQ(content.m_nLost, 0);
        Journal::CReplay replay(book);
        ASSERT_TRUE(replay.Apply(content.m_arrEntry[0]));
        EXPECT_EQ(Questions(book), c.after);
        ASSERT_TRUE(replay.Apply(content.m_arrEntry[1]));
        EXPECT_EQ(Questions(book), before);
        ASSERT_TRUE(replay.Apply(content.m_arrEntry[2]));
        EXPECT_EQ(Questions(book), c.after);
    }
}

TEST(JournalRecords, ANewStepAfterAnUndoDropsTheStepThatCouldHaveBeenRedone)
{
    CWorkbook book;
    Fill(book, {"q0"});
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
    CJournalStep outside = Modify(5, "x", "y");
    CJournalStep notAPermutation;
    notAPermutation.m_nKind = CJournalStep::Sort;
    notAPermutation.m_arrIndex = {0, 0};
    CJournalStep deleteMissing;
    deleteMissing.m_nKind = CJournalStep::Delete;
    deleteMissing.m_arrDeleted.push_back({1, {"q1"}, false});
    deleteMissing.m_arrDeleted.push_back({7, {"q7"}, false});
    for (const CJournalStep &step : {outside, notAPermutation, deleteMissing}) {
        CWorkbook book;
        Fill(book, {"q0", "q1"});
        Journal::CReplay replay(book);
        EXPECT_FALSE(replay.Apply({Journal::Step, std::make_shared<CJournalStep>(step), 0}));
        EXPECT_EQ(Questions(book), (QStringList{"q0", "q1"}));
    }
}

TEST(JournalRecords, ACutShortOrDamagedLogReplaysEveryRecordBeforeTheDamage)
{
    std::vector<QByteArray> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(StepRecord(Modify(0, QString::number(i), QString::number(i + 1))));
    const QByteArray whole = Log(Untitled(), records);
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
    flippedPayload[third + 12] = char(flippedPayload[third + 12] ^ 0x04);
    QByteArray flippedLength = whole;
    flippedLength[third + 1] = char(flippedLength[third + 1] ^ 0x40);
    QByteArray flippedType = whole;
    flippedType[third + 8] = char(9);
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

// A folder with a workbook file, and the journals' folder emptied.
class JournalWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeleteAllJournals();
        m_path = m_dir.path() + QStringLiteral("/book.html");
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
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static void RecordStep(CRecoveryJournal &journal, const CJournalStep &step)
    {
        journal.Record(Journal::Step, [step] { return Journal::EncodeStep(step); });
    }
    // The only journal there is.
    static CJournalInfo OnlyJournal()
    {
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
    journal.Flush();
    EXPECT_TRUE(ListJournals().empty()) << "no journal before the first change";

    RecordStep(journal, Modify(1, "q1", "typed"));
    journal.Flush();
    const CJournalInfo info = OnlyJournal();
    EXPECT_EQ(info.m_header.m_strPath, m_path);
    EXPECT_EQ(info.m_nChanges, 1);
    EXPECT_TRUE(info.m_bHeld);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(RecoveryFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(info.m_strFolder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(info.m_strFolder + "log").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"q0", "typed"}));
    EXPECT_EQ(book.m_strPath, m_path);
    EXPECT_TRUE(book.IsModified());
    EXPECT_FALSE(result.m_bDiskChanged);
    EXPECT_EQ(result.m_replay.m_nCurRow, 1);
}

TEST_F(JournalWriter, AFileChangedOnDiskIsRebuiltFromTheJournalsCopyAndSaysSo)
{
    {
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
    EXPECT_EQ(Questions(book), (QStringList{"mine", "q1"}));
    // Nothing was written to the file on disk.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("other\nprogram\n\n"));
}

TEST_F(JournalWriter, AFileThatChangedBeforeItWasCopiedIsNeverReplayedOnTheWrongContent)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    // Another program rewrites the file after it was read and before the first change.
    WriteFile(m_path, "changed\nmeanwhile\n\nand\nlonger\n\n");
    RecordStep(journal, Modify(0, "q0", "mine"));
    journal.Flush();
    EXPECT_FALSE(journal.LastError().isEmpty());
    CWorkbook book;
    CRebuildResult result;
    QString error;
    EXPECT_FALSE(RebuildJournal(OnlyJournal(), book, result, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(JournalWriter, ASaveStartsTheLogAgainFromTheSavedFile)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::OfFile(m_path, false));
    RecordStep(journal, Modify(0, "q0", "first"));
    journal.Flush();
    const QString folder = OnlyJournal().m_strFolder;
    WriteFile(m_path, "first\na0\n\nq1\na1\n");
    journal.Saved(CJournalOrigin::OfFile(m_path, false));
    journal.Flush();
    EXPECT_EQ(OnlyJournal().m_nChanges, 0);
    EXPECT_EQ(QDir(folder).entryList({"base-*"}, QDir::Files), QStringList{"base-2.html"});

    RecordStep(journal, Modify(1, "q1", "second"));
    journal.Flush();
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(OnlyJournal(), book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"first", "second"}));
    EXPECT_EQ(result.m_replay.m_nApplied, 1);
}

TEST_F(JournalWriter, AnUntitledWorkbookStartsFromItsBlankSetsAndRemoveDeletesTheJournal)
{
    CRecoveryJournal journal;
    journal.Restart(CJournalOrigin::Untitled(3));
    RecordStep(journal, Modify(2, "", "typed"));
    journal.Flush();
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(OnlyJournal(), book, result, error)) << error.toStdString();
    EXPECT_EQ(Questions(book), (QStringList{"", "", "typed"}));
    EXPECT_TRUE(book.m_strPath.isEmpty());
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
        log.write(StepRecord(Modify(0, "one", "lost")).left(11));
    }
    CJournalInfo info = OnlyJournal();
    EXPECT_EQ(info.m_nLost, 1);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(info, book, result, error));
    EXPECT_EQ(result.m_replay.m_nLost, 1);
    CJournalLock lock;
    ASSERT_TRUE(lock.TryLock(info.m_strFolder, false));
    {
        CRecoveryJournal journal;
        journal.Adopt(info, std::move(lock), result.m_nSoundLength);
        RecordStep(journal, Modify(1, "q1", "two"));
        journal.Flush();
        EXPECT_TRUE(OnlyJournal().m_bHeld);
    }
    info = OnlyJournal();
    EXPECT_EQ(info.m_nLost, 0);
    CWorkbook again;
    ASSERT_TRUE(RebuildJournal(info, again, result, error));
    EXPECT_EQ(Questions(again), (QStringList{"one", "two"}));
}
