// The recovery journal in the editor: when it is made, emptied and removed as the workbook
// goes through open, edits, save, New and close, and Recover Workbooks at start.
#include "mainframefixture.h"

#include "dialogs/recoverdialog.h"
#include "recovery/recoveryjournal.h"

#include <QPushButton>

namespace {

// The helpers play the two sides of a recovery. TypeIntoCell and Journals work on the running
// editor, LeaveJournal writes a journal with no editor involved, and StartAndAnswer ends the
// present editor and starts another that finds what was left on disk.
class RecoveryTest : public MainFrameTest
{
protected:
    void TypeIntoCell(int nRow, int nCol, const QString &text)
    {
        // The text goes to the selected cells, so the old selection is dropped and the range
        // shrunk to this one cell first; otherwise a selection left by an earlier call could take
        // the text too.
        Table()->DeselectAll(false);
        Table()->SetCurrentCell(nRow, nCol, false);
        Table()->SelectRange(nRow, nCol, nRow, nCol, 0, false);
        Table()->SetSelectedCellsText(text);
        Settle();
    }
    std::vector<CJournalInfo> Journals()
    {
        // The cases compare the listing right after an edit, so what the document still has to
        // write is flushed first. This needs a living View(); after m_app.reset() or an accepted
        // close the cases call ListJournals() directly.
        View()->Document().FlushJournal();
        return ListJournals();
    }
    // A journal of book.html with one typed cell, left by an editor that was killed.
    QString LeaveJournal(const QString &typed)
    {
        // A blank line separates the rows of the file, so "a1" is row 1, column 1, the cell that
        // the step below changes. The file has to exist before Restart, which is given it as the
        // journal's origin.
        const QString path = Path("book.html");
        WriteFile(path, "q0\na0\n\nq1\na1\n");
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(path, false));
        CJournalStep step;
        step.m_nKind = CJournalStep::Modify;
        // The current cell is put at (1, 1) rather than (0, 0), so that a restore which ignores
        // the recorded position shows up in the cases that check it.
        step.m_nCurRowBefore = step.m_nCurRowAfter = 1;
        step.m_nCurColBefore = step.m_nCurColAfter = 1;
        // Row, column, the text before and the text after. The old text matches the file written
        // above, as it would for a real edit.
        step.m_arrModified.push_back({1, 1, "a1", typed});
        // The lambda holds its own copy of the step, so the encoding does not depend on when it is
        // run.
        journal.Record(Journal::Step, [step] { return Journal::EncodeStep(step); });
        journal.Flush();
        // The journal object ends with this return, but its folder stays on disk for the next
        // start to find.
        return journal.Folder();
    }
    // Starts an editor that clicks button of Recover Workbooks once it shows.
    void StartAndAnswer(QPushButton *(CRecoverDialog::*button)() const, bool *pShown)
    {
        *pShown = false;
        // The question is modal and may come up while Start() is still running, when code after
        // that call cannot answer it. The timer is therefore set going first and fires from
        // whichever event loop is running then.
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<CRecoverDialog *>(QApplication::activeModalWidget());
            // No question yet: the timer keeps running and looks again 10 ms later.
            if (!dialog)
                return;
            *pShown = true;
            // Stopped before the click, so that no later tick clicks a second time while the
            // answer is being carried out. The wait below also reads the stopped timer as
            // "answered".
            timer.stop();
            (dialog->*button)()->click();
        });
        timer.start();
        // The old editor has to be gone before the new one starts, so that a journal it held is
        // given up and can be offered.
        m_app.reset();
        Start();
        QDeadlineTimer deadline(2000);
        // Ends as soon as the question is answered. When none comes, the full two seconds pass and
        // *pShown stays false, which is how a case shows that nothing was offered.
        while (timer.isActive() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The click may only begin a restore, so the cases look at the workbook after the editor
        // has come to rest.
        WaitIdle();
    }
};

} // namespace

TEST_F(RecoveryTest, TheJournalComesWithTheFirstChangeAndASaveEmptiesIt)
{
    const QString path = Path("book.html");
    WriteFile(path, "q0\na0\n\n");
    OpenFile(path);
    // Opening a file is no change, so there is nothing to list yet.
    EXPECT_TRUE(Journals().empty());
    TypeIntoCell(0, 1, "typed");
    auto journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].m_header.m_strPath, path);
    EXPECT_EQ(journals[0].m_nChanges, 1);
    EXPECT_TRUE(journals[0].m_bHeld);

    // The save keeps the journal in the list and takes its count back to 0; the folder does not go
    // away while the workbook is open.
    ExecuteAndWait(ID_FILE_SAVE);
    journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].m_nChanges, 0);
    // After a save the undo is itself a change against the file, so the count goes from 0 to 1 and
    // not below.
    Table()->Undo();
    EXPECT_EQ(Journals()[0].m_nChanges, 1);
}

TEST_F(RecoveryTest, NewAndOpenRemoveTheJournalOnceTheirQuestionIsAnswered)
{
    TypeIntoCell(0, 0, "untitled text");
    ASSERT_EQ(Journals().size(), 1u);
    {
        // Each answer lives in its own block, so it is gone before the next question, which needs
        // a different one.
        CMessageBoxAnswer cancel(QMessageBox::Cancel);
        Commands()->Execute(ID_FILE_NEW);
    }
    EXPECT_EQ(Journals().size(), 1u) << "Cancel keeps the workbook and its journal";
    {
        CMessageBoxAnswer no(QMessageBox::No);
        Commands()->Execute(ID_FILE_NEW);
    }
    EXPECT_TRUE(Journals().empty());

    // The same again for Open: the untitled workbook gets a new change and with it a journal,
    // which must go once No lets the other file in.
    TypeIntoCell(0, 0, "again");
    const QString path = Path("other.html");
    WriteFile(path, "x\ny\n\n");
    {
        CMessageBoxAnswer no(QMessageBox::No);
        OpenFile(path);
    }
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), path);
    EXPECT_TRUE(Journals().empty());
}

TEST_F(RecoveryTest, NoAtCloseRemovesTheJournalAndCancelKeepsIt)
{
    TypeIntoCell(0, 0, "text");
    {
        CMessageBoxAnswer cancel(QMessageBox::Cancel);
        Frame()->close();
    }
    EXPECT_EQ(Journals().size(), 1u);
    {
        CMessageBoxAnswer no(QMessageBox::No);
        Frame()->close();
    }
    // Listed without the helper, because the window has accepted its close and the document is not
    // asked to flush any more.
    EXPECT_TRUE(ListJournals().empty());
}

TEST_F(RecoveryTest, RestoreAtStartRebuildsTheWorkbookModifiedAtItsLastCurrentCell)
{
    m_app.reset();
    LeaveJournal("typed before the kill");
    bool bShown = false;
    StartAndAnswer(&CRecoverDialog::GetRestoreButton, &bShown);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), Path("book.html"));
    EXPECT_EQ(Table()->GetCellText(1, 1), QStringLiteral("typed before the kill"));
    // Row 1 and column 1 come from the recorded step; a workbook merely loaded from the file would
    // not show that the position was replayed.
    EXPECT_EQ(Table()->m_nCurRow, 1);
    EXPECT_EQ(Table()->m_nCurCol, 1);
    EXPECT_TRUE(Title().startsWith(QStringLiteral("book.html *"))) << Title().toStdString();
    // Nothing is written to the file until the user saves.
    QFile file(Path("book.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("q0\na0\n\nq1\na1\n"));
    file.close();
    // The editor goes on with that journal: further changes add to it.
    TypeIntoCell(0, 0, "more");
    const auto journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_TRUE(journals[0].m_bHeld);
    // The step recorded by LeaveJournal and the one just typed make 2. A count of 1 would mean
    // that the restore had begun a new journal and dropped the recovered change.
    EXPECT_EQ(journals[0].m_nChanges, 2);

    ExecuteAndWait(ID_FILE_SAVE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("typed before the kill")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("more"));
    EXPECT_FALSE(Title().contains(u'*'));
}

TEST_F(RecoveryTest, LaterKeepsTheJournalAndADamagedOneSaysHowManyChangesWereLost)
{
    m_app.reset();
    const QString folder = LeaveJournal("typed");
    bool bShown = false;
    StartAndAnswer(&CRecoverDialog::GetLaterButton, &bShown);
    ASSERT_TRUE(bShown);
    // Later leaves the editor with the untitled workbook, which has GetNewItemCt() rows, and not
    // with the two rows of book.html.
    EXPECT_EQ(View()->Document().GetWorkbook().GetCount(), GetNewItemCt());
    ASSERT_EQ(Journals().size(), 1u);
    // Not held by this editor, so the second start below can offer the same journal again.
    EXPECT_FALSE(Journals()[0].m_bHeld);

    // A record cut short at the end of the log.
    {
        // The inner block closes the log before the editor starts and reads it.
        QFile log(folder + "log");
        ASSERT_TRUE(log.open(QIODevice::Append));
        // The length is given because the bytes contain zeros; without it QByteArray would stop at
        // the first one and append a single byte.
        log.write(QByteArray("\x20\0\0\0\x11\x22", 6));
    }
    CMessageBoxAnswer ok(QMessageBox::Ok);
    StartAndAnswer(&CRecoverDialog::GetRestoreButton, &bShown);
    ASSERT_TRUE(bShown);
    // The whole record in front of the damaged one is still replayed, and the message names the 1
    // change that was lost.
    EXPECT_EQ(Table()->GetCellText(1, 1), QStringLiteral("typed"));
    ASSERT_EQ(ok.m_texts.size(), 1);
    EXPECT_TRUE(ok.m_texts[0].contains(u'1')) << ok.m_texts[0].toStdString();
}

TEST_F(RecoveryTest, TheJournalsAreReadWhileTheWindowGoesOnAndOfferedOnceRead)
{
    // The fixture's editor stays alive here: OfferRecovery is called on its document directly, so
    // that the state right after the call can be seen.
    LeaveJournal("typed before the kill");
    bool bShown = false;
    bool bNext = false;
    // Answers Later whenever the question comes, so that a question asked inside
    // OfferRecovery cannot hang the test.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<CRecoverDialog *>(QApplication::activeModalWidget())) {
            bShown = true;
            dialog->GetLaterButton()->click();
        }
    });
    // Started before the offer, for a question raised inside the call would otherwise wait for an
    // answer that nobody gives.
    answer.start();
    View()->Document().OfferRecovery([&] { bNext = true; });
    // Nothing is read on the window thread: the question comes after the call returns,
    // and the view refuses commands meanwhile.
    EXPECT_FALSE(bShown);
    EXPECT_TRUE(View()->Document().Jobs().IsBusy());
    QDeadlineTimer deadline(5000);
    // Waits for the callback and not for the dialog, since bNext is set only when the whole offer
    // is over, answer included.
    while (!bNext && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(bNext);
    EXPECT_FALSE(View()->Document().Jobs().IsBusy());
    ASSERT_EQ(Journals().size(), 1u);
    EXPECT_FALSE(Journals()[0].m_bHeld) << "Later gives the journal up";
}

TEST_F(RecoveryTest, AJournalWithNoChangeSinceTheSaveIsNeverOfferedAndIsRemoved)
{
    TypeIntoCell(0, 0, "x");
    const QString path = Path("saved.html");
    // The untitled workbook has no path, so Save asks for one. The replaced host function answers
    // at once and no file dialog opens.
    View()->Host().m_fnChooseSaveFile = [path](QWidget *, const QString &, const QString &) {
        return path;
    };
    ExecuteAndWait(ID_FILE_SAVE);
    ASSERT_EQ(Journals().size(), 1u);
    EXPECT_EQ(Journals()[0].m_nChanges, 0);
    // The editor ends without its normal close (the journal stays as after a kill).
    m_app.reset();
    // Makes sure that there is a journal to pass over; with none left, the missing question below
    // would prove nothing.
    ASSERT_EQ(ListJournals().size(), 1u);
    bool bShown = false;
    StartAndAnswer(&CRecoverDialog::GetRestoreButton, &bShown);
    EXPECT_FALSE(bShown);
    EXPECT_TRUE(ListJournals().empty());
}

TEST_F(RecoveryTest, AnUndoAfterASaveOfAStepMadeBeforeItIsRecoverable)
{
    const QString path = Path("book.html");
    WriteFile(path, "q0\na0\n\nq1\na1\n");
    OpenFile(path);
    TypeIntoCell(1, 0, "before the save");
    ExecuteAndWait(ID_FILE_SAVE);
    // Back past the save: the undone step belongs to the log that the save ended.
    Table()->Undo();
    TypeIntoCell(0, 1, "after");
    const auto journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    // The undo and the typed text: both came after the save, so both count.
    EXPECT_EQ(journals[0].m_nChanges, 2);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    // The rebuild starts from the saved state, in which cell (1, 0) reads "before the save". The
    // undo must be replayed with enough of the older step to bring "q1" back.
    ASSERT_TRUE(RebuildJournal(journals[0], book, result, error)) << error.toStdString();
    EXPECT_EQ(result.m_replay.m_nLost, 0);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < kColumnCount; ++col)
            EXPECT_EQ(book.GetQSet(row).GetText(col), Table()->GetCellText(row, col))
                << row << "," << col;
    }
    EXPECT_EQ(book.GetQSet(1).GetText(0), QStringLiteral("q1"));
}

TEST_F(RecoveryTest, AFileRewrittenByAnotherProgramBeforeTheFirstChangeIsNotNeededToRecover)
{
    const QString path = Path("book.html");
    WriteFile(path, "q0\na0\n\nq1\na1\n");
    OpenFile(path);
    // The journal's copy is taken as the file is read (given the moment it needs here).
    View()->Document().FlushJournal();
    WriteFile(path, "another\nprogram\n\n");
    TypeIntoCell(1, 1, "typed");
    const auto journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(journals[0], book, result, error)) << error.toStdString();
    // The rebuild reports that the file differs, yet takes the workbook from the journal's copy.
    // The rewritten file has one row, so the count of 2 and "q0" can come only from the copy.
    EXPECT_TRUE(result.m_bDiskChanged);
    ASSERT_EQ(book.GetCount(), 2);
    EXPECT_EQ(book.GetQSet(0).GetText(0), QStringLiteral("q0"));
    EXPECT_EQ(book.GetQSet(1).GetText(1), QStringLiteral("typed"));
}

TEST_F(RecoveryTest, TextTypedIntoThePaneAndNotYetInItsCellIsRecoveredIntoItsCell)
{
    const QString path = Path("book.html");
    WriteFile(path, "q0\na0\n\nq1\na1\n");
    OpenFile(path);
    FocusPane(Table());
    // Down and Right lead from cell (0, 0) to (1, 1).
    QTest::keyClick(Table(), Qt::Key_Down);
    QTest::keyClick(Table(), Qt::Key_Right);
    FocusPane(Edit());
    // End puts the caret behind "a1", so the pane then reads "a1 typed".
    QTest::keyClick(Edit(), Qt::Key_End);
    QTest::keyClicks(Edit(), " typed");
    EXPECT_EQ(Table()->GetCellText(1, 1), QStringLiteral("a1")) << "not in its cell yet";
    // Within about a second the journal has it.
    QDeadlineTimer deadline(5000);
    // Journals() flushes at each turn, but the typed text is handed to the journal only after a
    // pause, so the loop keeps asking for up to five seconds.
    while (Journals().empty() && !deadline.hasExpired())
        QTest::qWait(100);
    auto journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].m_nChanges, 1);
    CWorkbook book;
    CRebuildResult result;
    QString error;
    ASSERT_TRUE(RebuildJournal(journals[0], book, result, error)) << error.toStdString();
    EXPECT_EQ(book.GetQSet(1).GetText(1), QStringLiteral("a1 typed"));
    // The replay also tells which cell the pending text belongs to and what the cell held before,
    // so the caller can turn it into an ordinary edit.
    EXPECT_EQ(result.m_replay.m_pending.m_nRow, 1);
    EXPECT_EQ(result.m_replay.m_strPendingBefore, QStringLiteral("a1"));
    m_app.reset();
    // What the first half left is removed, so that the next start finds just the journal written
    // below.
    for (const CJournalInfo &info : ListJournals())
        RemoveJournalFolder(info.m_strFolder);

    // What an editor killed while the pane held typed text leaves: the next start puts the
    // text into its cell.
    {
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(path, false));
        const CJournalPending pending{1, 1, QStringLiteral("a1 typed")};
        journal.Record(Journal::Pending, [pending] { return Journal::EncodePending(pending); });
        journal.Flush();
    }
    bool bShown = false;
    StartAndAnswer(&CRecoverDialog::GetRestoreButton, &bShown);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(Table()->m_nCurRow, 1);
    EXPECT_EQ(Table()->m_nCurCol, 1);
    EXPECT_EQ(Table()->GetCellText(1, 1), QStringLiteral("a1 typed"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("a1 typed"));
    EXPECT_TRUE(Title().startsWith(QStringLiteral("book.html *"))) << Title().toStdString();
    journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].m_nChanges, 1) << "the pane's text, now an edit of its cell";
    CWorkbook again;
    ASSERT_TRUE(RebuildJournal(journals[0], again, result, error)) << error.toStdString();
    EXPECT_EQ(again.GetQSet(1).GetText(1), QStringLiteral("a1 typed"));
    // A negative row means that no pending text is left: it has become a step, and replaying both
    // would count it twice.
    EXPECT_LT(result.m_replay.m_pending.m_nRow, 0);
    // An edit like any other: undo takes it back.
    Table()->Undo();
    EXPECT_EQ(Table()->GetCellText(1, 1), QStringLiteral("a1"));
}

TEST_F(RecoveryTest, AJournalThatCannotBeWrittenIsSaidOncePerWorkbook)
{
    // The state folder lies below a file: the journal's folder cannot be made.
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const QString blocker = Path("not-a-folder");
    WriteFile(blocker, "x");
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocker + "/state"));
    {
        CMessageBoxAnswer ok(QMessageBox::Ok, 0);
        TypeIntoCell(0, 0, "first");
        TypeIntoCell(1, 0, "second");
        View()->Document().FlushJournal();
        // Gives a second message time to appear, so that the count of one is not merely taken too
        // early.
        QTest::qWait(200);
        ASSERT_EQ(ok.m_texts.size(), 1) << "once, not at every change";
        // Compares the first line of the message alone; the rest of the text is left out of the
        // check.
        EXPECT_TRUE(ok.m_texts[0].startsWith(LoadString(IDS_JOURNAL_FAILED).section(u'\n', 0, 0)))
            << ok.m_texts[0].toStdString();
    }
    {
        CMessageBoxAnswer no(QMessageBox::No);
        Commands()->Execute(ID_FILE_NEW);
    }
    // Another workbook: said again for it.
    CMessageBoxAnswer ok(QMessageBox::Ok, 0);
    TypeIntoCell(0, 0, "third");
    View()->Document().FlushJournal();
    QTest::qWait(200);
    EXPECT_EQ(ok.m_texts.size(), 1);
    qputenv("XDG_STATE_HOME", state);
}
