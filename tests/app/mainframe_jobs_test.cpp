// Reading and writing files as jobs: while a file is written nothing else may touch the
// workbook (a drop, a command, a close, another editor's request), the window's panes are
// never bound to a workbook that is not shown, and the end of the session agreed to and then
// cancelled leaves the window closing as usual.
#include "app/mainframefixture.h"

#include "workbook/ziparchive.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

// A workbook file of count sets, the first question being first.
QByteArray LargeWorkbook(int count, const QByteArray &first)
{
    QByteArray bytes;
    bytes.reserve(count * 24);
    bytes += first + "\r\nanswer 1\r\n\r\n";
    for (int i = 2; i <= count; ++i)
        bytes += "question " + QByteArray::number(i) + "\r\nanswer\r\n\r\n";
    return bytes;
}

TEST_F(MainFrameTest, NothingThatArrivesDuringASaveTouchesTheWorkbookOrItsWindow)
{
    const QString big = Path(QStringLiteral("big.html"));
    const QString other = Path(QStringLiteral("other.html"));
    WriteFile(big, LargeWorkbook(kMaxQSetCount, "first"));
    WriteFile(other, "dropped\r\nanswer\r\n");
    OpenFile(big);
    ASSERT_EQ(View()->Document().GetWorkbook().GetCount(), kMaxQSetCount);
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("edited"));
    Frame()->RefreshRecentFilesMenu();

    // Everything a person or the system can send while the file is written: at once, and
    // again a little later. Timers run whatever the window's thread is doing, so they
    // would also run inside an event loop nested in the save.
    QStringList refused;
    bool closeReturned = true;
    auto everything = [&] {
        DropFile(View(), other);
        DropFile(Edit(), other);
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_MRU_FIRST, ID_FILE_SAVE_AS,
                       ID_TOOL_OPTION, ID_TOOL_SORT, ID_EDIT_DELETE_LINE, ID_EDIT_UNDO}) {
            if (!Commands()->Execute(id))
                refused.append(QString::number(id));
        }
        QTest::keyClick(Table(), Qt::Key_Delete);
        QTest::keyClicks(Edit(), QStringLiteral("typed"));
        closeReturned = Frame()->close();
    };
    QTimer::singleShot(0, Frame(), everything);
    QTimer::singleShot(30, Frame(), everything);
    CMessageBoxAnswer none(QMessageBox::No, 0);
    ASSERT_TRUE(Commands()->Execute(ID_FILE_SAVE));
    WaitIdle();
    // The deferred close runs after the save; let it finish.
    Settle();

    EXPECT_TRUE(none.m_texts.isEmpty()) << none.m_texts.join(u'|').toStdString();
    EXPECT_EQ(refused.size(), 16);
    EXPECT_FALSE(closeReturned);
    CWorkbook written;
    written.SetPath(big);
    QString strError;
    ASSERT_TRUE(written.Load(strError)) << strError.toStdString();
    EXPECT_EQ(written.GetCount(), kMaxQSetCount);
    EXPECT_EQ(written.GetQSet(0).GetText(0), QStringLiteral("edited"));
    EXPECT_EQ(written.GetQSet(kMaxQSetCount - 1).GetText(0),
              QStringLiteral("question %1").arg(kMaxQSetCount));
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), big);
    EXPECT_EQ(View()->Document().GetWorkbook().GetCount(), kMaxQSetCount);
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("edited"));
    EXPECT_FALSE(View()->Document().GetWorkbook().IsModified());
    // The close that came during the save ran once the save had ended.
    EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(MainFrameTest, ADropAcceptedJustBeforeASaveOpensOnceTheSaveHasEnded)
{
    const QString big = Path(QStringLiteral("big.html"));
    const QString other = Path(QStringLiteral("other.html"));
    WriteFile(big, LargeWorkbook(100000, "first"));
    WriteFile(other, "dropped\r\nanswer\r\n");
    OpenFile(big);
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("edited"));
    ASSERT_TRUE(Commands()->Execute(ID_FILE_SAVE));
    ASSERT_TRUE(View()->Document().Jobs().IsBusy());
    // What the drop handler does once the drag source has finished.
    View()->Document().OpenDroppedFile(other);
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), big);
    WaitIdle();
    EXPECT_TRUE(ReadFile(big).contains("edited"));
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), other);
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("dropped"));
}

TEST_F(MainFrameTest, OpeningReturnsToTheEventLoopWithTheBusyCursorWhileTheFileIsRead)
{
    const QString big = Path(QStringLiteral("big.html"));
    WriteFile(big, LargeWorkbook(200000, "first"));
    View()->Document().OpenDroppedFile(big);
    Settle();
    ASSERT_TRUE(View()->Document().Jobs().IsBusy());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    WaitIdle();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(View()->Document().GetWorkbook().GetCount(), 200000);
}

TEST_F(MainFrameTest, WithNoCurrentCellTheEditPaneIsEmptyReadOnlyAndCommitsNothing)
{
    const QString a = Path(QStringLiteral("a.html"));
    const QString b = Path(QStringLiteral("b.html"));
    WriteFile(a, "q1\r\na1\r\n\r\nq2\r\na2\r\n\r\nq3\r\na3\r\n");
    WriteFile(b, "b1\r\nb2\r\n");
    OpenFile(a);
    ASSERT_EQ(Table()->GetRowCount(), 3);
    Table()->InsertLines(1);
    Settle();
    Table()->SetCurrentCell(3, 0, true);
    Settle();
    {
        CMessageBoxAnswer no(QMessageBox::No); // leave the added row unsaved
        OpenFile(b);
        ASSERT_EQ(no.m_texts.size(), 1);
    }
    // a.html is remembered at its fourth row, which the file does not have.
    ASSERT_EQ(FindRecentFile(a).m_nRow, 3);
    Frame()->RefreshRecentFilesMenu();
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_MRU_FIRST + 1));
    ASSERT_EQ(View()->Document().GetWorkbook().GetPath(), a);

    EXPECT_EQ(Table()->m_nCurRow, -1);
    EXPECT_EQ(Edit()->GetText(), QString());
    EXPECT_EQ(Edit()->m_nRow, -1);
    EXPECT_TRUE(Edit()->isReadOnly());
    EXPECT_EQ(Frame()->GetPositionPane()->text(), QStringLiteral("Line[ - / 3 ], Column[ - ]"));
    FocusPane(Edit());
    QTest::keyClicks(Edit(), QStringLiteral("stray"));
    FocusPane(Table());
    EXPECT_FALSE(View()->Document().GetWorkbook().IsModified());
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("q1"));
    EXPECT_EQ(Table()->GetOpeCount(), 0);

    // A cell made current binds the pane again, writable.
    Table()->SetCurrentCell(1, 1, true);
    Settle();
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("a2"));
    EXPECT_FALSE(Edit()->isReadOnly());
    EXPECT_EQ(Frame()->GetPositionPane()->text(), QStringLiteral("Line[ 2 / 3 ], Column[ 2 ]"));
}

TEST_F(MainFrameTest, ACancelledEndOfTheSessionLeavesTheNextCloseAskingAgain)
{
    FocusPane(Edit());
    QTest::keyClicks(Edit(), QStringLiteral("before"));
    FocusPane(Table());
    {
        CMessageBoxAnswer no(QMessageBox::No);
        EXPECT_TRUE(Frame()->PrepareSessionEnd());
        EXPECT_EQ(no.m_texts, QStringList{QStringLiteral("Save modified \"Untitled\" ?")});
    }
    // Another program cancelled the end of the session; the user goes on editing.
    EXPECT_TRUE(Frame()->isVisible());
    FocusPane(Edit());
    QTest::keyClick(Edit(), Qt::Key_End);
    QTest::keyClicks(Edit(), QStringLiteral(" and after"));
    FocusPane(Table());
    {
        CMessageBoxAnswer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(Frame()->close());
        EXPECT_EQ(cancel.m_texts, QStringList{QStringLiteral("Save modified \"Untitled\" ?")});
    }
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("before and after"));

    // Agreed to again and nothing changed since: the session's close asks no second time.
    {
        CMessageBoxAnswer no(QMessageBox::No);
        EXPECT_TRUE(Frame()->PrepareSessionEnd());
        EXPECT_EQ(no.m_texts.size(), 1);
    }
    CMessageBoxAnswer none(QMessageBox::Cancel, 0);
    EXPECT_TRUE(Frame()->close());
    EXPECT_TRUE(none.m_texts.isEmpty());
}

TEST_F(MainFrameTest, TheEndOfTheSessionSavesBeforeItAnswers)
{
    const QString path = Path(QStringLiteral("session.html"));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) { return path; };
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("kept"));
    CMessageBoxAnswer yes(QMessageBox::Yes);
    EXPECT_TRUE(Frame()->PrepareSessionEnd());
    // No event loop ran: the file is there when the answer is given.
    EXPECT_FALSE(View()->Document().Jobs().IsBusy());
    EXPECT_TRUE(ReadFile(path).contains("kept"));
}

// The session manager asks once: a job running when it asks is finished and the answer
// given, instead of a refusal that nobody repeats.
TEST_F(MainFrameTest, TheEndOfTheSessionDuringAJobFinishesTheJobThenAgrees)
{
    const QString big = Path(QStringLiteral("big.html"));
    const QString other = Path(QStringLiteral("other.html"));
    const QString dropped = Path(QStringLiteral("dropped.html"));
    WriteFile(other, "other\r\nanswer\r\n");
    WriteFile(dropped, "dropped\r\nanswer\r\n");
    enum class Job { Save, Open, SaveThenTheOpenItWasFor };
    for (const Job job : {Job::Save, Job::Open, Job::SaveThenTheOpenItWasFor}) {
        SCOPED_TRACE(int(job));
        WriteFile(big, LargeWorkbook(100000, "first"));
        OpenFile(big);
        if (job != Job::Open)
            View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("edited"));
        if (job == Job::Save) {
            ASSERT_TRUE(Commands()->Execute(ID_FILE_SAVE));
        } else {
            CMessageBoxAnswer yes(QMessageBox::Yes); // the edit is saved before the open
            View()->Document().OpenDroppedFile(other);
        }
        ASSERT_TRUE(View()->Document().Jobs().IsBusy());
        // A drop that came during the job waits for it.
        View()->Document().OpenDroppedFile(dropped);

        CMessageBoxAnswer none(QMessageBox::Cancel, 0);
        EXPECT_TRUE(Frame()->PrepareSessionEnd());
        EXPECT_FALSE(View()->Document().Jobs().IsBusy());
        EXPECT_TRUE(none.m_texts.isEmpty()) << none.m_texts.join(u'|').toStdString();
        if (job != Job::Open) {
            EXPECT_TRUE(ReadFile(big).contains("edited"));
        }
        EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), job == Job::Save ? big : other);
        EXPECT_FALSE(View()->Document().GetWorkbook().IsModified());
        EXPECT_TRUE(Frame()->isVisible());

        // What waited for the job runs afterwards, from the event loop.
        Settle();
        WaitIdle();
        EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), dropped);
        EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("dropped"));
    }
}

// A close that was under way when the session's end came, waiting for its save or for a job
// to end, ends with the session's answer instead of refusing the end of the session.
TEST_F(MainFrameTest, TheEndOfTheSessionDuringACloseFinishesItsSaveAndTheWindowCloses)
{
    const QString path = Path(QStringLiteral("closing.html"));
    for (const bool bCloseWaitsForTheSave : {false, true}) {
        SCOPED_TRACE(bCloseWaitsForTheSave);
        if (!Frame()->isVisible()) {
            m_app.reset();
            Start();
        }
        WriteFile(path, LargeWorkbook(100000, "first"));
        OpenFile(path);
        View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("edited"));
        if (bCloseWaitsForTheSave) {
            // The save is running when the close comes.
            ASSERT_TRUE(Commands()->Execute(ID_FILE_SAVE));
            EXPECT_FALSE(Frame()->close());
        } else {
            // The close asks, and saves.
            CMessageBoxAnswer yes(QMessageBox::Yes);
            EXPECT_FALSE(Frame()->close());
            ASSERT_EQ(yes.m_texts.size(), 1);
        }
        ASSERT_TRUE(View()->Document().Jobs().IsBusy());

        CMessageBoxAnswer none(QMessageBox::Cancel, 0);
        EXPECT_TRUE(Frame()->PrepareSessionEnd());
        EXPECT_TRUE(ReadFile(path).contains("edited"));
        Settle();
        EXPECT_FALSE(Frame()->isVisible());
        EXPECT_TRUE(none.m_texts.isEmpty()) << none.m_texts.join(u'|').toStdString();
    }
}

TEST_F(MainFrameTest, FilesFromOutsideTheWorkbooksFoldersArePackedOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("book")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("home/.ssh")));
    const QString secret = Path(QStringLiteral("home/.ssh/id_ed25519"));
    WriteFile(secret, "PRIVATE KEY");
    const QString link = QStringLiteral("<img src=\"%1\">").arg(secret);
    struct Case
    {
        QMessageBox::StandardButton answer;
        bool bSaved;
        bool bPacked;
    };
    for (const Case &c : {Case{QMessageBox::Cancel, false, false},
                          Case{QMessageBox::No, true, false}, Case{QMessageBox::Yes, true, true}}) {
        SCOPED_TRACE(c.answer);
        View()->Document().GetWorkbook().SetModified(false); // the last round's workbook is not asked about
        Commands()->Execute(ID_FILE_NEW);
        View()->Document().GetWorkbook().ChangeToZip();
        View()->Document().GetWorkbook().GetQSet(0).SetQuestion(link);
        const QString book = Path(QStringLiteral("book/deck%1.zip").arg(int(c.answer)));
        View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
            return book;
        };
        CMessageBoxAnswer answer(c.answer);
        ExecuteAndWait(ID_FILE_SAVE_AS);
        ASSERT_EQ(answer.m_texts.size(), 1);
        EXPECT_TRUE(answer.m_texts[0].contains(secret)) << answer.m_texts[0].toStdString();
        EXPECT_EQ(QFile::exists(book), c.bSaved);
        if (!c.bSaved)
            continue;
        QTemporaryDir unpacked;
        QString strError;
        QStringList names;
        ASSERT_TRUE(ExtractArchive(book, unpacked.path() + u'/', strError, &names));
        EXPECT_EQ(names.contains(QStringLiteral("id_ed25519")), c.bPacked) << names.join(u' ').toStdString();
        // Not packed: the link is left exactly as it was.
        EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0),
                  c.bPacked ? QStringLiteral("<img src=\"id_ed25519\">") : link);
    }
}

} // namespace
