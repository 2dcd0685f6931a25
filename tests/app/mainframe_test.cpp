// The editor's main window driven as a user drives it: typing, leaving the edit pane,
// saving, the conversion and save questions, the recent files, read-only files, closing.
#include "app/mainframefixture.h"

#include <functional>

namespace {

// These are the values used when the settings hold nothing else. StoredLayoutIsUsedAtTheNextStart
// changes the column widths, the edit height and the number of rows through the settings and finds
// them here instead.
TEST_F(MainFrameTest, FreshStartShowsTheDefaultWorkbookAndLayout)
{
    EXPECT_EQ(Table()->GetRowCount(), 100);
    ASSERT_EQ(Table()->GetColumnCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Table()->GetColumn(i).m_nWidth, 200);
    EXPECT_EQ(View()->GetEditHeight(), 100);
    EXPECT_EQ(Edit()->height(), 100);
    EXPECT_EQ(Frame()->GetPositionPane()->text(), QStringLiteral("Line[ 1 / 100 ], Column[ 1 ]"));
    EXPECT_EQ(Title(), QStringLiteral("Untitled - ") + AppTitle());
    EXPECT_EQ(Frame()->GetMessagePane()->text(), QStringLiteral("Ready"));
}

TEST_F(MainFrameTest, MovingInTheTableUpdatesThePositionPaneAndTheEditPane)
{
    CQSet &set = View()->Document().GetWorkbook().GetQSet(4);
    set.SetHint(QStringLiteral("the hint"));
    Table()->SetCurrentCell(4, 2, true);
    Settle();
    EXPECT_EQ(Frame()->GetPositionPane()->text(), QStringLiteral("Line[ 5 / 100 ], Column[ 3 ]"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("the hint"));
}

TEST_F(MainFrameTest, ThePositionPaneIsAsWideAsItsTextNeeds)
{
    QLabel *pane = Frame()->GetPositionPane();
    // The cases run from short numbers to six digits, with zeros and a larger font in between or
    // after them, because each of these changes how much room the text needs.
    const struct
    {
        int line, lines, column, pointSize; // pointSize 0: the pane's own font
    } cases[] = {{1, 100, 1, 0}, {0, 100, 0, 0}, {200000, 200000, 4, 0}, {1, 200000, 1, 0},
                 {1, 100, 1, 24}};
    for (const auto &c : cases) {
        // The font stays on the pane after the loop. The larger one is therefore last in the
        // table, and it still applies to the check of the constant width below.
        if (c.pointSize) {
            QFont font = pane->font();
            font.setPointSize(c.pointSize);
            pane->setFont(font);
        }
        Frame()->ShowPosition(c.line, c.lines, c.column);
        // A label like the pane, without a fixed width, says what the text needs.
        QLabel probe(pane->text());
        // Font and frame both count in a label's size hint, so the probe must copy them or its
        // hint would not be comparable with the pane's width.
        probe.setFont(pane->font());
        probe.setFrameStyle(pane->frameStyle());
        EXPECT_GE(pane->width(), probe.sizeHint().width()) << pane->text().toStdString();
        EXPECT_GE(pane->width(), 160);
    }
    // Moving to a row with fewer digits keeps the width: the pane does not jitter.
    Frame()->ShowPosition(200000, 200000, 4);
    // Measured at the widest text, six digits twice. The next call shows a one-digit line, and a
    // width computed from that text alone would be smaller.
    const int wide = pane->width();
    Frame()->ShowPosition(1, 200000, 1);
    EXPECT_EQ(pane->width(), wide);
}

// Presses the left button on the splitter band between the panes and drags it dy pixels.
void StartSplitterDrag(QWidget *view, QWidget *edit, int dy)
{
    // Two pixels above the edit pane lies on the band, in the view's own coordinates. The events
    // go to the view, because the band belongs to it and not to either pane.
    const QPoint band(50, edit->geometry().top() - 2);
    QMouseEvent press(QEvent::MouseButtonPress, band, view->mapToGlobal(band), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    const QPoint to = band + QPoint(0, dy);
    // A move has no button that caused it, so the button is NoButton while the held buttons still
    // include the left one. No release is sent: the drag is still open when this function returns,
    // and the caller has to end it.
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// Each case opens a drag, takes the mouse away without a release and then checks two things: the
// height the view stores is brought back to what the pane really has, and a later move is no
// longer taken as part of the drag.
TEST_F(MainFrameTest, ASplitterDragEndsWhenTheMouseGrabIsLost)
{
    const struct
    {
        const char *how;
        std::function<void()> loseGrab;
    } cases[] = {
        {"another window is activated",
         [] {
             // The widget deletes itself when closed, so nothing else has to free it. Events are
             // processed before the close so that the change of active window reaches the view
             // while the other window still exists.
             auto *other = new QWidget;
             other->setAttribute(Qt::WA_DeleteOnClose);
             other->show();
             QApplication::setActiveWindow(other);
             QApplication::processEvents();
             other->close();
         }},
        {"another widget grabs the mouse",
         [this] {
             // Sent straight to the view, this is the event Qt delivers when a widget loses its
             // mouse grab, so no second widget has to grab the mouse.
             QEvent ungrab(QEvent::UngrabMouse);
             QApplication::sendEvent(View(), &ungrab);
         }},
    };
    for (const auto &c : cases) {
        // The first case makes another window active, so the frame has to be activated again
        // before a new drag starts.
        ActivateFrame();
        // Far above the top: the dragged height is more than the edit pane can get.
        StartSplitterDrag(View(), Edit(), -5000);
        // The stored height must differ from the real one here. If they were equal already, the
        // comparison after the lost grab would hold even if nothing had been corrected.
        ASSERT_GT(View()->GetEditHeight(), Edit()->height()) << c.how;
        c.loseGrab();
        Settle();
        // The height is what the pane really has, and moves no longer drag.
        EXPECT_EQ(View()->GetEditHeight(), Edit()->height()) << c.how;
        const int height = Edit()->height();
        const QPoint below(50, View()->height() - 10);
        // The left button is still reported as held, so a view that believed the drag was going on
        // would follow this move and resize the pane.
        QMouseEvent move(QEvent::MouseMove, below, View()->mapToGlobal(below), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
        EXPECT_EQ(Edit()->height(), height) << c.how;
        // Back to the usual layout for the next case.
        StartSplitterDrag(View(), Edit(), Edit()->height() - 100);
        // The drag just started goes down by the height less 100, which aims at a pane 100 high:
        // from 400 it moves 300 pixels. The release then ends it, so that the next case begins
        // with a press of its own.
        const QPoint top(50, 0);
        QMouseEvent release(QEvent::MouseButtonRelease, top, View()->mapToGlobal(top),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &release);
    }
}

TEST_F(MainFrameTest, LeavingTheEditPaneCommitsTheTrimmedTextAsOneUndoStep)
{
    FocusPane(Edit());
    QTest::keyClicks(Edit(), QStringLiteral("abc  "));
    QTest::keyClick(Edit(), Qt::Key_Return);
    QTest::keyClicks(Edit(), QStringLiteral("d "));
    FocusPane(Table());
    // The spaces at the end of both lines are gone, and the Return key is stored as a carriage
    // return and a line feed. The typing is not recorded key by key: the commit on leaving the
    // pane makes a single step.
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("abc\r\nd"));
    EXPECT_EQ(Table()->GetOpeCount(), 1);
    EXPECT_EQ(Title(), QStringLiteral("Untitled * - ") + AppTitle());

    // Leaving again without a change records nothing more.
    FocusPane(Edit());
    FocusPane(Table());
    EXPECT_EQ(Table()->GetOpeCount(), 1);
}

TEST_F(MainFrameTest, AnUntouchedCellWithALoneLineFeedLeavesNoUndoStep)
{
    // The question contains a line feed without a carriage return, unlike the line breaks the edit
    // pane commits. A plain comparison of the pane's text with the cell could take that difference
    // for an edit.
    WriteFile(Path(QStringLiteral("lf.html")), "first\nline<br>\r\nanswer\r\n");
    OpenFile(Path(QStringLiteral("lf.html")));
    // Makes sure that loading kept a line feed in the cell. Without one the checks below would
    // pass and prove nothing.
    ASSERT_TRUE(View()->Document().GetWorkbook().GetQSet(0).GetText(0).contains(u'\n'));
    FocusPane(Edit());
    FocusPane(Table());
    EXPECT_EQ(Table()->GetOpeCount(), 0);
    EXPECT_FALSE(View()->Document().GetWorkbook().IsModified());
    EXPECT_FALSE(Title().contains(u'*'));
}

TEST_F(MainFrameTest, SaveAsWritesHtmlAndZipWorkbooksAndRenamesTheWindow)
{
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("Q1"));
    View()->Document().GetWorkbook().SetModified(true);
    // The hook stands in for the save dialog: it gets the proposed name and the filter and returns
    // the chosen path. An empty string means that the user cancelled.
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &initial, const QString &filter) {
        EXPECT_EQ(initial, QStringLiteral("Untitled.html"));
        EXPECT_TRUE(filter.startsWith(QStringLiteral("HTML files")));
        return Path(QStringLiteral("one.html"));
    };
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE_AS));
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("one.html"))).contains("Q1"));
    EXPECT_EQ(Title(), QStringLiteral("one.html - ") + AppTitle());

    // A name ending in .zip writes a zip workbook whatever the filter was.
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return Path(QStringLiteral("two.zip"));
    };
    // The texts of the message boxes are collected in m_texts, so an empty list later shows that
    // nothing was asked, although the workbook has no links and a zip name was chosen.
    CMessageBoxAnswer none(QMessageBox::Ok, 0);
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE_AS));
    // These four bytes open the first entry of a zip archive, which shows that the name's
    // extension decided the format and not only the name of the file.
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("two.zip"))).startsWith("PK\x03\x04"));
    EXPECT_TRUE(none.m_texts.isEmpty());
    EXPECT_EQ(Title(), QStringLiteral("two.zip - ") + AppTitle());
    // The recent list has the newest file first, so the file just saved is at index 0.
    EXPECT_EQ(CollectRecentPaths().value(0), Path(QStringLiteral("two.zip")));
}

TEST_F(MainFrameTest, AFileNameHoldingTheModifiedPlaceholderIsShownAsItIs)
{
    // Qt replaces "[*]" in a window title by its modified marker, and reads two in a row as one
    // literal "[*]". The second name has exactly that doubled form, so passing a name on unchanged
    // would lose part of it.
    for (const QString &name : {QStringLiteral("a[*]b.html"), QStringLiteral("[*][*].html")}) {
        WriteFile(Path(name), "q\r\na\r\n");
        OpenFile(Path(name));
        // A widget has no window handle before its native window exists, so this is checked before
        // the title is read through it.
        ASSERT_TRUE(Frame()->windowHandle());
        // What the window system shows, after Qt's handling of "[*]".
        EXPECT_EQ(Frame()->windowHandle()->title(), name + QStringLiteral(" - ") + AppTitle());
        View()->Document().GetWorkbook().SetModified(true);
        Settle();
        EXPECT_EQ(Frame()->windowHandle()->title(),
                  name + QStringLiteral(" * - ") + AppTitle());
        // Without this, opening the next file would bring up the question whether to save.
        View()->Document().GetWorkbook().SetModified(false);
    }
}

TEST_F(MainFrameTest, LocalLinksAskToBecomeAZipWorkbookBeforeSaving)
{
    WriteFile(Path(QStringLiteral("a.png")),
              QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z"
                                     "8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    struct Case
    {
        QMessageBox::StandardButton answer;
        QString proposed; // the name the save dialog starts with; empty: no dialog
    };
    for (const Case &c : {Case{QMessageBox::Yes, QStringLiteral("Untitled.zip")},
                          Case{QMessageBox::No, QStringLiteral("Untitled.html")},
                          Case{QMessageBox::Cancel, QString()}}) {
        Commands()->Execute(ID_FILE_NEW);
        // The link in the question is relative, so the workbook needs the folder that holds a.png
        // for the link to lead to a local file.
        View()->Document().GetWorkbook().SetHtmlFolder(m_dir.path() + u'/');
        View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("<img src=\"a.png\">"));
        QString proposed;
        // The variable is empty at the start of each round and is set only here. If it is still
        // empty afterwards the dialog never opened, which is what Cancel at the question must lead
        // to.
        View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &initial, const QString &) {
            proposed = initial;
            return QString(); // cancel the file dialog: only the proposal matters here
        };
        CMessageBoxAnswer answer(c.answer);
        // The result is not checked: in all three cases the save is given up, either at the
        // question or in the file dialog.
        ExecuteAndWait(ID_FILE_SAVE);
        ASSERT_EQ(answer.m_texts.size(), 1);
        EXPECT_EQ(answer.m_texts[0], LoadString(IDS_CHANGE_TO_ZIP));
        EXPECT_EQ(proposed, c.proposed);
        // The set question left the workbook modified, and New in the next round would ask about
        // it and add a second message.
        View()->Document().GetWorkbook().SetModified(false);
    }
}

TEST_F(MainFrameTest, AZipWorkbookWithoutLinksAsksToBecomeHtml)
{
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("plain"));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return Path(QStringLiteral("b.zip"));
    };
    {
        CMessageBoxAnswer none(QMessageBox::Ok, 0);
        // Choosing a zip name in Save As is taken as it is. Only the plain Save further down asks
        // whether a zip workbook without links should become HTML.
        ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE_AS));
        EXPECT_TRUE(none.m_texts.isEmpty());
    }
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("b.zip"))));

    // No keeps the kind.
    View()->Document().GetWorkbook().GetQSet(1).SetQuestion(QStringLiteral("more"));
    {
        CMessageBoxAnswer no(QMessageBox::No);
        ExecuteAndWait(ID_FILE_SAVE);
        EXPECT_EQ(no.m_texts, QStringList{LoadString(IDS_CHANGE_TO_HTML)});
    }
    // Only the kind is kept by answering No; the save itself goes on to the same path.
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), Path(QStringLiteral("b.zip")));

    // Yes saves it as b.html without a file dialog, renames the window and the recent entry.
    View()->Document().GetWorkbook().GetQSet(2).SetQuestion(QStringLiteral("again"));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        // The new name comes from the old one with another extension, so calling the dialog at all
        // is a failure here.
        ADD_FAILURE() << "Save asked for a name";
        return QString();
    };
    {
        CMessageBoxAnswer yes(QMessageBox::Yes);
        ExecuteAndWait(ID_FILE_SAVE);
        EXPECT_EQ(yes.m_texts.size(), 1);
    }
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), Path(QStringLiteral("b.html")));
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("b.html"))).contains("again"));
    EXPECT_EQ(Title(), QStringLiteral("b.html - ") + AppTitle());
    EXPECT_EQ(CollectRecentPaths().value(0), Path(QStringLiteral("b.html")));
}

TEST_F(MainFrameTest, ReopeningFromTheRecentListReturnsToTheRememberedCell)
{
    QByteArray rows;
    for (int i = 1; i <= 30; ++i)
        rows += "q" + QByteArray::number(i) + "\r\na\r\n\r\n";
    WriteFile(Path(QStringLiteral("first.html")), rows);
    WriteFile(Path(QStringLiteral("second.html")), "x\r\ny\r\n");
    OpenFile(Path(QStringLiteral("first.html")));
    Table()->SetCurrentCell(19, 1, true);
    // Opening another file is what records the cell of the one being left, here row 19, column 1
    // of first.html.
    OpenFile(Path(QStringLiteral("second.html")));
    Table()->SetCurrentCell(0, 1, true);
    Settle();

    Frame()->RefreshRecentFilesMenu();
    const QList<QAction *> items = Frame()->GetRecentFilesMenu()->actions();
    ASSERT_EQ(items.size(), 4); // two files, the separator, Clear Recent File List
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1. second.html"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2. first.html"));
    EXPECT_EQ(items[1]->statusTip(), Path(QStringLiteral("first.html")));

    // Menu ids count from 0 in the order of the list. The second file was opened last and is at 0,
    // so + 1 means first.html.
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_MRU_FIRST + 1));
    Settle();
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), Path(QStringLiteral("first.html")));
    // Row 19 is the twentieth set, q20. It exists because the file was written with 30 sets; a
    // remembered row beyond the end would leave no current cell.
    EXPECT_EQ(Table()->m_nCurRow, 19);
    EXPECT_EQ(Table()->m_nCurCol, 1);
    // The file left keeps its own cell.
    EXPECT_EQ(FindRecentFile(Path(QStringLiteral("second.html"))).m_nCol, 1);
}

TEST_F(MainFrameTest, AFileDroppedOnTheEditPaneIsOpenedNotTyped)
{
    const QString other = Path(QStringLiteral("other.html"));
    WriteFile(other, "dropped\r\nanswer\r\n");
    FocusPane(Edit());
    // A scrolling text widget receives drops on its viewport, so the event has to go there to take
    // the same path as a real drop.
    DropFile(Edit()->viewport(), other);
    Settle(); // the drop opens the file once the drag source has finished
    WaitIdle();
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), other);
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("dropped"));
    // A text widget's usual handling of a dropped file would insert its address as text, and this
    // catches it.
    EXPECT_FALSE(Edit()->GetText().contains(QStringLiteral("file:")));
}

TEST_F(MainFrameTest, OpeningAFileWhoseNameDiffersOnlyInCaseFromARecentOneOpensIt)
{
    const QString upper = Path(QStringLiteral("A.html"));
    const QString lower = Path(QStringLiteral("a.html"));
    // The test needs a file system that tells upper and lower case apart. On another one the
    // second write would replace the content of the first file.
    WriteFile(upper, "upper\r\nanswer\r\n");
    WriteFile(lower, "lower\r\nanswer\r\n");
    // Puts A.html in the list with a cell other than the first. A comparison that ignored case
    // would find this entry for a.html and take over its row.
    NoteRecentFile(upper, 3, 1);
    OpenFile(lower);
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), lower);
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("lower"));
    EXPECT_EQ(Table()->m_nCurRow, 0); // the cell of A.html is not taken for a.html
    EXPECT_EQ(CollectRecentPaths(), (QStringList{lower, upper}));
}

TEST_F(MainFrameTest, AFileWithoutAWorkbookExtensionIsRefusedAndNothingChanges)
{
    // The content would do for a workbook: the same bytes are opened as ro.html in another test.
    // Only the extension leads to the refusal.
    WriteFile(Path(QStringLiteral("notes.txt")), "q\r\na\r\n");
    CMessageBoxAnswer ok(QMessageBox::Ok);
    OpenFile(Path(QStringLiteral("notes.txt")));
    EXPECT_EQ(ok.m_texts, QStringList{LoadString(IDS_NOT_WORKBOOK)});
    EXPECT_TRUE(View()->Document().GetWorkbook().GetPath().isEmpty());
    EXPECT_EQ(Table()->GetRowCount(), 100);
}

TEST_F(MainFrameTest, AFileThatCannotBeReadLeavesTheOpenWorkbookAsItWas)
{
    WriteFile(Path(QStringLiteral("good.html")), "kept\r\nanswer\r\n");
    OpenFile(Path(QStringLiteral("good.html")));
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("edited"));
    WriteFile(Path(QStringLiteral("broken.zip")), "this is not an archive");
    {
        CMessageBoxAnswer answers(QMessageBox::No, 0); // keep the edit unsaved, then the error
        OpenFile(Path(QStringLiteral("broken.zip")));
        // The order matters: first the question about the edited workbook, then the error about
        // the archive. Answering No to the first does not throw the edit away, because the
        // workbook is replaced only after a successful read.
        ASSERT_EQ(answers.m_texts.size(), 2);
        EXPECT_EQ(answers.m_texts[0], QStringLiteral("Save modified \"good.html\" ?"));
    }
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), Path(QStringLiteral("good.html")));
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("edited"));
    EXPECT_TRUE(View()->Document().GetWorkbook().IsModified());
    EXPECT_EQ(Title(), QStringLiteral("good.html * - ") + AppTitle());
    // The table must still be bound to the workbook that stayed open, so both have to agree on the
    // number of rows.
    EXPECT_EQ(Table()->GetRowCount(), View()->Document().GetWorkbook().GetCount());
    // The file that failed is not the one a later Save writes.
    CMessageBoxAnswer none(QMessageBox::Ok, 0);
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE));
    EXPECT_TRUE(none.m_texts.isEmpty());
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("good.html"))).contains("edited"));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("broken.zip"))), QByteArray("this is not an archive"));
}

TEST_F(MainFrameTest, AZipThatCannotBeReadLeavesTheOpenZipWorkbookItsPictures)
{
    WriteFile(Path(QStringLiteral("a.png")),
              QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z"
                                     "8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    WriteFile(Path(QStringLiteral("pic.html")), "<img src=\"a.png\">\r\nanswer\r\n");
    OpenFile(Path(QStringLiteral("pic.html")));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return Path(QStringLiteral("pic.zip"));
    };
    {
        CMessageBoxAnswer yes(QMessageBox::Yes); // change to a zip workbook
        ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE_AS));
    }
    OpenFile(Path(QStringLiteral("pic.zip")));
    // Opening a zip workbook unpacks it into a base folder, and its links are resolved there. This
    // checks that the picture was packed and unpacked before the failing open is tried.
    ASSERT_TRUE(QFile::exists(View()->Document().GetWorkbook().GetBaseFolder() + QStringLiteral("a.png")));

    WriteFile(Path(QStringLiteral("broken.zip")), "this is not an archive");
    {
        CMessageBoxAnswer ok(QMessageBox::Ok, 0);
        // The unsuccessful open must not empty or replace the folder that the open workbook still
        // uses. The error is the only message, since nothing was modified.
        OpenFile(Path(QStringLiteral("broken.zip")));
        EXPECT_EQ(ok.m_texts.size(), 1);
    }
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), Path(QStringLiteral("pic.zip")));
    EXPECT_TRUE(QFile::exists(View()->Document().GetWorkbook().GetBaseFolder() + QStringLiteral("a.png")));
    EXPECT_TRUE(
        QFile::exists(View()->Document().GetWorkbook().GetBaseFolder() + QStringLiteral("index.html")));
}

TEST_F(MainFrameTest, AMissingRecentFileIsReportedAndRemovedFromTheList)
{
    const QString gone = Path(QStringLiteral("gone.html"));
    // The entry names a file that was never written, with a row and column as a real one would
    // have.
    SaveRecentFiles({{gone, 3, 1}});
    Frame()->RefreshRecentFilesMenu();
    CMessageBoxAnswer ok(QMessageBox::Ok);
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_MRU_FIRST));
    EXPECT_EQ(ok.m_texts, QStringList{QStringLiteral("\"%1\" do not exists").arg(gone)});
    EXPECT_TRUE(CollectRecentPaths().isEmpty());
}

TEST_F(MainFrameTest, AReadOnlyFileTurnsOnReadOnlyUntilNew)
{
    const QString path = Path(QStringLiteral("ro.html"));
    WriteFile(path, "q\r\na\r\n");
    // Takes the write permission from everyone, the owner included, which is how the editor can
    // tell that the file is read-only.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    OpenFile(path);
    // The state of the actions is brought up to date on request, so this has to come before
    // isChecked and isEnabled are read.
    Commands()->UpdateAll();
    EXPECT_TRUE(Commands()->Action(ID_EDIT_READ_ONLY)->isChecked());
    EXPECT_TRUE(Edit()->isReadOnly());
    EXPECT_FALSE(Commands()->Action(ID_FILE_SAVE)->isEnabled());
    // Typing into the read-only pane changes nothing.
    FocusPane(Edit());
    QTest::keyClicks(Edit(), QStringLiteral("zz"));
    FocusPane(Table());
    EXPECT_FALSE(View()->Document().GetWorkbook().IsModified());

    // Read-only mode came from the file and not from the user, so a new workbook has to be
    // writable again. No save question stands in the way because the typing changed nothing.
    Commands()->Execute(ID_FILE_NEW);
    Commands()->UpdateAll();
    EXPECT_FALSE(Commands()->Action(ID_EDIT_READ_ONLY)->isChecked());
    EXPECT_FALSE(Edit()->isReadOnly());
    EXPECT_TRUE(Commands()->Action(ID_FILE_SAVE)->isEnabled());
}

TEST_F(MainFrameTest, CancelAtTheSaveQuestionKeepsTheWindowAndTheWorkbook)
{
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("keep me"));
    ASSERT_TRUE(View()->Document().GetWorkbook().IsModified());
    {
        CMessageBoxAnswer cancel(QMessageBox::Cancel);
        // A close that is refused returns false, and the checks below show that the window, the
        // text and the modified mark all outlast it.
        EXPECT_FALSE(Frame()->close());
        EXPECT_EQ(cancel.m_texts, QStringList{QStringLiteral("Save modified \"Untitled\" ?")});
    }
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(View()->Document().GetWorkbook().GetQSet(0).GetText(0), QStringLiteral("keep me"));
    EXPECT_TRUE(View()->Document().GetWorkbook().IsModified());
}

TEST_F(MainFrameTest, ClosingStoresTheLayoutAndRemovesTheWorkFolder)
{
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return Path(QStringLiteral("w.zip"));
    };
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("zipped"));
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE_AS));
    OpenFile(Path(QStringLiteral("w.zip")));
    // The folder must exist before the close, or finding it gone afterwards would say nothing
    // about the cleaning up.
    ASSERT_TRUE(QDir(GetWorkFolder()).exists());
    Table()->SetColumnWidth(2, 123);

    EXPECT_TRUE(Frame()->close());
    EXPECT_FALSE(QDir(GetWorkFolder()).exists());
    CSettingsKey key;
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(key.GetInt(QStringLiteral("Column2"), 0), 123);
    EXPECT_EQ(key.GetInt(QStringLiteral("EditHeight"), 0), 100);
    EXPECT_TRUE(key.GetBinary(QStringLiteral("WinRect")).has_value());
    // Sixteen bytes are four 32-bit numbers; the test of the maximised window reads them one by
    // one.
    EXPECT_EQ(key.GetBinary(QStringLiteral("WinRect"))->size(), 16);
}

TEST_F(MainFrameTest, StoredLayoutIsUsedAtTheNextStart)
{
    Frame()->close(); // closing writes the layout of this window
    m_app.reset();
    {
        // Written after the old window has closed and before the new one starts. Any earlier, and
        // the layout stored by the close would replace these values.
        CSettingsKey key;
        ASSERT_TRUE(key.Open());
        key.SetInt(QStringLiteral("Column1"), 150);
        key.SetString(QStringLiteral("Column3"), QStringLiteral("300")); // wrong type: ignored
        key.SetInt(QStringLiteral("EditHeight"), 160);
        // The same object is opened again on another key: the number of rows for a new workbook is
        // kept with the settings and not with the layout.
        ASSERT_TRUE(key.Open(SettingsKey::Settings));
        key.SetInt(QStringLiteral("NewItemCt"), 7);
    }
    Start();
    EXPECT_EQ(Table()->GetColumn(1).m_nWidth, 150);
    // The stored value is a string where a number is expected, so the column falls back to its
    // default of 200.
    EXPECT_EQ(Table()->GetColumn(3).m_nWidth, 200);
    EXPECT_EQ(View()->GetEditHeight(), 160);
    EXPECT_EQ(Table()->GetRowCount(), 7);
}

TEST_F(MainFrameTest, AWindowClosedMaximisedStartsMaximisedAndRestoresToItsRectangle)
{
    // A window manager places a new window when it gets to it, and applies geometry and
    // maximising after Qt has recorded the request: wait for what it does.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    QTest::qWait(200);
    Frame()->setGeometry(QRect(40, 50, 700, 500));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Frame()->geometry().size() == QSize(700, 500); }));
    QTest::qWait(200);
    Frame()->showMaximized();
    // The maximised state can be reported before the new size arrives, so the width must have
    // grown past 700 as well.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Frame()->isMaximized() && Frame()->width() > 700; }));
    QTest::qWait(200);
    ASSERT_TRUE(Frame()->close());
    m_app.reset();
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open());
        // The state and the rectangle are stored apart: this flag says that the window was
        // maximised, while the rectangle is the one it had before.
        EXPECT_EQ(key.GetInt(QStringLiteral("WinZoom"), 0), 1);
        // If the value is missing this gives an empty array, and the size check below fails
        // instead of the code reading a value that is not there.
        const QByteArray rect = key.GetBinary(QStringLiteral("WinRect")).value_or(QByteArray());
        ASSERT_EQ(rect.size(), 16);
        const auto *values = reinterpret_cast<const qint32 *>(rect.constData());
        // The numbers are left, top, right and bottom, with right and bottom just outside the
        // window. QRect takes the last pixel inside, hence the - 1: 40, 50, 740, 550 becomes the
        // corners (40, 50) and (739, 549), a size of 700 by 500.
        EXPECT_EQ(QRect(QPoint(values[0], values[1]), QPoint(values[2] - 1, values[3] - 1)),
                  QRect(40, 50, 700, 500));
    }
    Start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Frame()->isMaximized(); }));
    // Leaving the maximised state shows whether the stored rectangle was really given to the
    // window and not only its flag.
    Frame()->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Frame()->geometry().size() == QSize(700, 500); }))
        << Frame()->geometry().width() << "x" << Frame()->geometry().height();

    // A rectangle of another size than 16 bytes is ignored.
    Frame()->close();
    m_app.reset();
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open());
        // One byte short of the four numbers, so the value must be dropped as a whole and the
        // default size used.
        key.SetBinary(QStringLiteral("WinRect"), QByteArray(15, '\x10'));
        key.SetInt(QStringLiteral("WinZoom"), 0);
    }
    Start();
    EXPECT_FALSE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->size(), QSize(1000, 700)); // the default size
}

TEST_F(MainFrameTest, DisabledCommandsDoNothingWhateverTriggersThem)
{
    View()->Document().SetReadOnly(true);
    Commands()->UpdateAll();
    ASSERT_FALSE(View()->Document().GetWorkbook().IsModified());
    QAction *save = Commands()->Action(ID_FILE_SAVE);
    EXPECT_FALSE(save->isEnabled());
    bool asked = false;
    // The hook only notes that it was called. An untitled workbook needs a name to be saved, so a
    // Save that got through would open this dialog.
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        asked = true;
        return QString();
    };
    EXPECT_FALSE(ExecuteAndWait(ID_FILE_SAVE));
    // The second way to the command: it is posted and runs from the event loop, so Settle has to
    // come before the flag is looked at.
    Commands()->Post(ID_FILE_SAVE);
    Settle();
    EXPECT_FALSE(asked);
    View()->Document().SetReadOnly(false);
}

TEST_F(MainFrameTest, StatusPromptsComeFromTheCommandStrings)
{
    QAction *html = Commands()->Action(ID_VIEW_HTML);
    EXPECT_EQ(html->toolTip(), QStringLiteral("HTML View"));
    EXPECT_EQ(html->statusTip(), QStringLiteral("Show or hide the HTML view"));
    // Tag commands share one prompt text. Bold, the heading three ids after the first and the line
    // break are taken as samples of them.
    for (int id : {TagCommand::Bold, TagCommand::Heading1 + 3, TagCommand::BreakLine})
        EXPECT_EQ(Commands()->Action(id)->statusTip(), LoadString(IDS_TAG_PROMPT));
    EXPECT_EQ(Commands()->Action(TagCommand::QuoteChar)->statusTip(),
              LoadString(IDS_SPECIAL_CHAR_PROMPT));
    // A prompt reaches the message pane; when it ends the idle text comes back.
    QStatusTipEvent tip(html->statusTip());
    QApplication::sendEvent(Frame(), &tip);
    EXPECT_EQ(Frame()->GetMessagePane()->text(), html->statusTip());
    // The braces are needed: with round ones, the compiler would read this line as the declaration
    // of a function.
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(Frame(), &none);
    EXPECT_EQ(Frame()->GetMessagePane()->text(), QStringLiteral("Ready"));
}

TEST_F(MainFrameTest, TheMenuHoldsEveryCommandOfTheCommandTableWithItsShortcutText)
{
    const QList<QAction *> menus = Frame()->menuBar()->actions();
    QStringList titles;
    for (QAction *menu : menus)
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Find", "&View", "&Tool", "&Help"}));
    // Qt menus show what follows the tab in the shortcut column. Here it names two keys pressed
    // one after the other, while the commands below are checked for a real key sequence.
    EXPECT_EQ(Commands()->Action(TagCommand::Bold)->text(),
              QStringLiteral("&Bold <b>..</b>\tCtrl+T>B"));
    EXPECT_EQ(Commands()->Action(ID_FILE_SAVE)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(Commands()->Action(ID_VIEW_HTML)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
}

TEST_F(MainFrameTest, AJapaneseSystemGetsJapaneseMenusTextsAndFileDescription)
{
    Frame()->close();
    m_app.reset();
    // The texts are loaded when the application starts, so the language is set after the old
    // window is gone and before the new one is created.
    SetUiLanguage(UiLanguage::Japanese);
    Start();
    EXPECT_EQ(Frame()->menuBar()->actions().value(0)->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(Frame()->GetPositionPane()->text(), QStringLiteral("行[ 1 / 100 ]、列[ 1 ]"));
    EXPECT_EQ(Title(), QStringLiteral("無題 - 「トヴァレル」問題集エディタ"));
    EXPECT_EQ(Table()->GetColumn(0).m_strTitle, QStringLiteral("問題"));
    EXPECT_EQ(Commands()->Action(TagCommand::Bold)->text(),
              QStringLiteral("太字(&B) <b>..</b>\tCtrl+T>B"));

    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("問1"));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return Path(QStringLiteral("ja.html"));
    };
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE_AS));
    QFile description(QStringLiteral(":/format/description.ja.txt"));
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    const QByteArray text = description.readAll();
    // Pins the length of the resource in bytes, so that a change of its text, encoding or line
    // ends is noticed here.
    EXPECT_EQ(text.size(), 778);
    // The description stands at the very start of the saved file, byte for byte as in the resource
    // for this language.
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("ja.html"))).startsWith(text));
    // The language outlives the application object, so it is set back for the tests that run
    // afterwards in the same process.
    SetUiLanguage(UiLanguage::English);
}

} // namespace
