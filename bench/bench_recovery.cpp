// The recovery journal on the largest workbook: what the window thread spends handing a step
// to the journal (a small edit, a Sort, a Replace All; the time reported is that hand-over
// alone, the "writer_ms" counter how long the journal's thread then took to encode and write
// it, starting the log again from a snapshot when it outgrew the workbook, and "log_mb" what
// the log holds then), rebuilding the workbook from a journal of 10000 small steps and from
// one that deleted half of it and undid that, and closing the workbook right after it was
// opened.
#include "support/benchdata.h"
#include "support/benchtable.h"

#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"
#include "recovery/recoveryjournal.h"
#include "table/journalstep.h"
#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The journals go to a folder of the benchmark's own, never the user's.
void UsePrivateStateFolder()
{
    static QTemporaryDir folder;
    static const bool set = qputenv("XDG_STATE_HOME", folder.path().toLocal8Bit());
    (void)set;
}

// The largest workbook as it is now, saved into folder.
QString SaveLargestWorkbook(const QString &folder)
{
    CWorkbook &book = LargestWorkbook();
    const QString path = folder + QStringLiteral("/largest.html");
    book.SetPath(path);
    CChangedInfoArray changed[kColumnCount];
    QString error;
    CWorkbook::CSaveOptions options;
    options.m_bBackup = false;
    options.m_bUpdateWorkbook = false;
    book.Save(changed[0], changed[1], changed[2], changed[3], error, options);
    book.SetPath(QString());
    return path;
}

// A table of the largest workbook, read from a file, whose steps go to a journal as the main
// view hands them over, timing the hand-over of the last step.
struct CJournalledTable
{
    CJournalledTable()
    {
        UsePrivateStateFolder();
        m_pTable = MakeBenchTable(LargestWorkbook());
        m_pTable->LoadRows(0, 0, false);
        m_journal.Restart(CJournalOrigin::OfFile(SaveLargestWorkbook(m_dir.path()), false));
        m_journal.Flush(); // the copy of the file, taken as it is read
        m_pTable->SetStepObserver([this](CTableCtrl::StepEvent event,
                                         std::shared_ptr<const CTableCtrl::COpe> ope) {
            const auto start = std::chrono::steady_clock::now();
            const Journal::RecordType type = event == CTableCtrl::StepEvent::Done ? Journal::Step
                                             : event == CTableCtrl::StepEvent::Undone
                                                 ? Journal::Undo
                                                 : Journal::Redo;
            m_journal.Record(type, [ope = std::move(ope)] { return EncodeJournalStep(*ope); });
            m_handOver = std::chrono::steady_clock::now() - start;
        });
    }
    ~CJournalledTable()
    {
        m_journal.Remove();
        m_journal.Flush();
    }
    // Reports the hand-over of the last step as the iteration's time, and how long the
    // journal's thread needs to catch up (on average, as "writer_ms").
    void Report(benchmark::State &state)
    {
        state.SetIterationTime(std::chrono::duration<double>(m_handOver).count());
        QElapsedTimer timer;
        timer.start();
        m_journal.Flush();
        m_writerMs += double(timer.nsecsElapsed()) / 1e6;
        state.counters["writer_ms"] = m_writerMs / double(++m_nReports);
        state.counters["log_mb"] =
            double(QFileInfo(m_journal.Folder() + QStringLiteral("log")).size()) / 1e6;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CTableCtrl> m_pTable;
    CRecoveryJournal m_journal;
    std::chrono::steady_clock::duration m_handOver{};
    double m_writerMs = 0;
    int m_nReports = 0;
};

void JournalSmallEdit(benchmark::State &state)
{
    CJournalledTable t;
    int i = 0;
    for (auto _ : state) {
        const int row = (i * 7919) % kLargestWorkbook;
        t.m_pTable->DeselectAll(false);
        t.m_pTable->SetCurrentCell(row, 1, false);
        t.m_pTable->SelectRange(row, 1, row, 1, 0, false);
        t.m_pTable->SetSelectedCellsText(QStringLiteral("typed %1").arg(++i));
        t.Report(state);
    }
}
BENCHMARK(JournalSmallEdit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void JournalSort(benchmark::State &state)
{
    CJournalledTable t;
    bool ascending = true;
    for (auto _ : state) {
        t.m_pTable->Sort(0, ascending);
        ascending = !ascending;
        t.Report(state);
    }
}
BENCHMARK(JournalSort)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2);

void JournalReplaceAll(benchmark::State &state)
{
    CJournalledTable t;
    int cells = 0;
    for (auto _ : state) {
        t.m_pTable->ClearFind();
        // Every non-empty cell holds a space: about 1.4 million cells change.
        t.m_pTable->m_strFind = QStringLiteral(" ");
        t.m_pTable->m_nFindColumns = -1;
        t.m_pTable->Replace(QStringLiteral("_"), true);
        t.Report(state);
        const auto &data = *t.m_pTable->GetOpe(t.m_pTable->m_nOpeIndex).m_pData;
        if (const auto *mod = std::get_if<CTableCtrl::COpe::CModCellArray>(&data))
            cells = int(mod->m_arr.size());
        state.PauseTiming();
        t.m_pTable->Undo();
        t.m_journal.Flush();
        state.ResumeTiming();
    }
    state.counters["cells"] = cells;
}
BENCHMARK(JournalReplaceAll)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2);

// The file the journal began from, and 10000 small steps after it.
struct CJournalOnDisk
{
    CJournalOnDisk()
    {
        UsePrivateStateFolder();
        CWorkbook &book = LargestWorkbook();
        m_path = SaveLargestWorkbook(m_dir.path());
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(m_path, false));
        for (int i = 0; i < 10000; ++i) {
            CJournalStep step;
            step.m_nKind = CJournalStep::Modify;
            const int row = (i * 7919) % kLargestWorkbook;
            step.m_nCurRowBefore = step.m_nCurRowAfter = row;
            step.m_nCurColBefore = step.m_nCurColAfter = 1;
            step.m_arrModified.push_back(
                {row, 1, book.GetQSet(row).GetText(1), QStringLiteral("typed %1").arg(i)});
            journal.Record(Journal::Step, [step] { return Journal::EncodeStep(step); });
        }
        journal.Flush();
        FindJournal(journal.Folder().section(u'/', -2, -2), m_info);
    } // the journal stays, as after a kill
    ~CJournalOnDisk() { RemoveJournalFolder(m_info.m_strFolder); }

    QTemporaryDir m_dir;
    QString m_path;
    CJournalInfo m_info;
};

void RebuildFrom10000SmallSteps(benchmark::State &state)
{
    CJournalOnDisk journal;
    int applied = 0;
    for (auto _ : state) {
        CWorkbook book;
        CRebuildResult result;
        QString error;
        if (!RebuildJournal(journal.m_info, book, result, error))
            state.SkipWithError(error.toUtf8().constData());
        applied = result.m_replay.m_nApplied;
    }
    state.counters["steps"] = applied;
}
BENCHMARK(RebuildFrom10000SmallSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every other row of the largest workbook deleted and the deletion undone, replayed on the
// workbook the log starts from (rebuilt, not timed, for every iteration): the rows come
// back in one pass, as the table's own undo brings them back.
void RebuildAfterUndoingADeleteOfHalf(benchmark::State &state)
{
    const CWorkbook &largest = LargestWorkbook();
    CJournalStep step;
    step.m_nKind = CJournalStep::Delete;
    for (int row = kLargestWorkbook - 1; row >= 0; row -= 2) { // bottom row first
        const CQSet &set = largest.GetQSet(row);
        step.m_arrDeleted.push_back(
            {row,
             {set.GetText(0), set.GetText(1), set.GetText(2), set.GetText(3)},
             set.m_bBookmark});
    }
    const QByteArray payload = Journal::EncodeStep(step);
    const QByteArray log =
        Journal::Magic() + Journal::FrameRecord(Journal::Header, Journal::EncodeHeader({})) +
        Journal::FrameRecord(Journal::Step, payload) + Journal::FrameRecord(Journal::Undo, payload);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CWorkbook> book = MakeWorkbook(kLargestWorkbook);
        state.ResumeTiming();
        const Journal::CReplayResult result = Journal::ReplayLog(Journal::ReadLog(log), *book);
        state.PauseTiming();
        if (result.m_nApplied != 2 || book->GetCount() != kLargestWorkbook)
            state.SkipWithError("the deletion and its undo did not replay");
        book.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(step.m_arrDeleted.size());
    state.counters["log_mb"] = double(log.size()) / 1e6;
}
BENCHMARK(RebuildAfterUndoingADeleteOfHalf)->Unit(benchmark::kMillisecond)->Iterations(3);

// A workbook closed right after it was opened: the copy of its file under way stops, so the
// journal's thread is free again at once instead of after copying the whole file.
void CloseRightAfterOpen(benchmark::State &state)
{
    UsePrivateStateFolder();
    QTemporaryDir dir;
    const QString path = SaveLargestWorkbook(dir.path());
    CRecoveryJournal journal;
    for (auto _ : state) {
        journal.Restart(CJournalOrigin::OfFile(path, false));
        journal.Remove();
        journal.Flush();
    }
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(CloseRightAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same file read without a journal: the part of the rebuild that is the replay is the
// difference.
void LoadWithoutJournal(benchmark::State &state)
{
    CJournalOnDisk journal;
    for (auto _ : state) {
        CWorkbook book;
        book.SetPath(journal.m_path);
        QString error;
        if (!book.Load(error))
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(LoadWithoutJournal)->Unit(benchmark::kMillisecond)->Iterations(3);

// Listing the journals when one of them holds a log of about 200 MB (an editor that was
// killed in the middle of large edits): the listing reads the header and counts the records,
// on the job's thread at start, without copying the log into memory.
void ListJournalsWithALargeLog(benchmark::State &state)
{
    UsePrivateStateFolder();
    QString error;
    if (!PrepareRecoveryFolder(error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const QString folder = RecoveryFolder() + QStringLiteral("large-log/");
    QDir().mkpath(folder);
    QFile log(folder + QStringLiteral("log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("cannot write the log");
        return;
    }
    CJournalHeader header;
    header.m_nBlankSets = 1;
    log.write(Journal::Magic() +
              Journal::FrameRecord(Journal::Header, Journal::EncodeHeader(header)));
    // Each step replaces a cell of half a million characters by another.
    const QString before(500000, u'a'), after(500000, u'b');
    constexpr int kSteps = 100; // 2 MB each: the text is kept as UTF-16
    for (int i = 0; i < kSteps; ++i) {
        CJournalStep step;
        step.m_nKind = CJournalStep::Modify;
        step.m_nCurRowBefore = step.m_nCurRowAfter = 0;
        step.m_nCurColBefore = step.m_nCurColAfter = 0;
        step.m_arrModified.push_back({0, 0, i % 2 ? after : before, i % 2 ? before : after});
        log.write(Journal::FrameRecord(Journal::Step, Journal::EncodeStep(step)));
    }
    log.close();
    int changes = 0;
    for (auto _ : state) {
        const std::vector<CJournalInfo> list = ListJournals();
        changes = list.empty() ? 0 : list.front().m_nChanges;
    }
    if (changes != kSteps)
        state.SkipWithError("the listing counted the records wrong");
    state.counters["log_mb"] = double(QFileInfo(log).size()) / 1e6;
    RemoveJournalFolder(folder);
}
BENCHMARK(ListJournalsWithALargeLog)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
