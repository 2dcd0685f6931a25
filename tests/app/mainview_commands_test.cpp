// The commands of the main window as the keyboard, the menu and the dialogs reach them: the
// keyboard layer before the accelerators, the routing and enabling of the Edit commands,
// searching and replacing through the dialogs, the preview toggle and the options.
#include "app/mainframefixture.h"
#include "dialogs/colorbutton.h"
#include "dialogs/finddialog.h"
#include "dialogs/optiondialog.h"
#include "dialogs/replacedialog.h"
#include "preview/browserwnd.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace {

// Tests here prepare cells through SetCells, focus a pane, then send keys or run commands, and
// compare what comes out: stored cells, the edit pane's text, the table's undo count and the
// message pane. Cell reads the workbook, so text still being typed in the edit pane is not in it.
// The helpers that send input end in Settle, because the table's notifications are posted and
// would otherwise arrive after the checks.
class MainViewCommandsTest : public MainFrameTest
{
protected:
    // Keys go where a user's keys go: to the focused pane, through the application, with
    // the accelerators having their chance first. A modifier is held down, not pressed and
    // released around the key, so that a Ctrl+T prefix survives until ReleaseCtrl.
    void Key(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // simulateEvent sends the one key it is given and nothing for the modifier itself.
        // QTest::keyClick would add a press and a release of Ctrl around the key, and that release
        // would end a pending prefix.
        QTest::simulateEvent(target, true, key, modifiers, KeyText(key, modifiers), false);
        QTest::simulateEvent(target, false, key, modifiers, KeyText(key, modifiers), false);
        Settle();
    }
    // Builds the text that a key event carries beside its key code. Qt's letter codes are the
    // upper-case characters, so Key_Q (0x51) gives "Q" with Shift and "q" without. Shift changes
    // letters only: Shift with Key_1 still gives "1".
    static QString KeyText(int key, Qt::KeyboardModifiers modifiers)
    {
        // A Ctrl combination carries no text, so the window has to recognise it by key code and
        // modifier.
        if (modifiers & Qt::ControlModifier)
            return {};
        if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
            return QString(
                QChar(modifiers & Qt::ShiftModifier ? key : QChar(key).toLower().unicode()));
        if (key == Qt::Key_Return)
            return QStringLiteral("\r");
        if (key == Qt::Key_Tab)
            return QStringLiteral("\t");
        if (key == Qt::Key_Escape)
            return QStringLiteral("\x1b");
        // Keys such as Delete or the arrows have no text.
        return {};
    }
    void ReleaseCtrl(QWidget *target)
    {
        QTest::keyRelease(target, Qt::Key_Control);
        Settle();
    }
    QString Cell(int row, int col) const { return View()->Document().GetWorkbook().GetQSet(row).GetText(col); }
    bool Enabled(int id)
    {
        // Actions keep the state of their last update, so it is refreshed first; without this the
        // answer could describe an earlier focus or selection.
        Commands()->UpdateAll();
        return Commands()->Action(id)->isEnabled();
    }
    // The message as the view gave it; the pane may show it shortened to its width.
    QString Message() const { return Frame()->GetMessagePane()->GetMessage(); }
    // Writes the questions straight into the workbook, from row 0 down, and so leaves no undo step
    // in the table. Rows beyond the list keep what they had. The workbook must already have a row
    // for each entry; a fresh one has 100.
    void SetCells(const QStringList &questions)
    {
        for (int i = 0; i < questions.size(); ++i)
            View()->Document().GetWorkbook().GetQSet(i).SetQuestion(questions[i]);
        // The table knows nothing of the direct writes above. Loading the rows again, with row 0
        // current, also brings the new text into the edit pane.
        Table()->LoadRows(0, 0, false);
        Settle();
    }
};

TEST_F(MainViewCommandsTest, CtrlTThenADigitWithCtrlHeldMakesEmptyHeadingsInTheSelectedCells)
{
    FocusPane(Table());
    // Selects rows 0 to 1 of column 0, so the tag has two cells to go into.
    Table()->SelectRange(0, 0, 1, 0, 0, true);
    Key(Table(), Qt::Key_T, Qt::ControlModifier);
    Key(Table(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("<h3></h3>"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("<h3></h3>"));
    // Both cells changed in one operation, so a single Undo takes both headings back.
    EXPECT_EQ(Table()->GetOpeCount(), 1);
}

TEST_F(MainViewCommandsTest, CtrlBDuringAPendingCtrlTGivesBoldNotBookmark)
{
    FocusPane(Table());
    Key(Table(), Qt::Key_T, Qt::ControlModifier);
    Key(Table(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("<b></b>"));
    EXPECT_FALSE(View()->Document().GetWorkbook().GetQSet(0).m_bBookmark);
    // Without a pending prefix Ctrl+B is the Bookmark accelerator.
    Key(Table(), Qt::Key_B, Qt::ControlModifier);
    // The Ctrl+B before it used the prefix up as its second key, although Ctrl was not released in
    // between.
    EXPECT_TRUE(View()->Document().GetWorkbook().GetQSet(0).m_bBookmark);
}

TEST_F(MainViewCommandsTest, ReleasingCtrlCancelsThePrefixAndTheNextKeyIsTyped)
{
    SetCells({QStringLiteral("ab")});
    FocusPane(Table());
    Key(Table(), Qt::Key_T, Qt::ControlModifier);
    ReleaseCtrl(Table());
    QTest::keyClicks(Table(), QStringLiteral("B"));
    Settle();
    EXPECT_TRUE(Edit()->hasFocus());
    // Typing in the table continues the cell at its end: "ab" and the typed "B" give "abB", with
    // the caret at 3.
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("abB"));
    int start = 0, end = 0;
    Edit()->GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("ab")); // not committed before the pane is left
}

TEST_F(MainViewCommandsTest, OnlyCharactersWithoutAltCtrlOrMetaContinueTheCell)
{
    SetCells({QStringLiteral("ab")});
    FocusPane(Table());
    // Alt+Q is no mnemonic of the menu bar; it types nothing either.
    for (Qt::KeyboardModifier modifier : {Qt::AltModifier, Qt::MetaModifier}) {
        // The event carries the text "q" even with the modifier, so it is the modifier that must
        // keep the key from typing, not a lack of text.
        QTest::simulateEvent(Table(), true, Qt::Key_Q, modifier, QStringLiteral("q"), false);
        QTest::simulateEvent(Table(), false, Qt::Key_Q, modifier, QStringLiteral("q"), false);
        Settle();
        EXPECT_TRUE(Table()->hasFocus()) << modifier;
        EXPECT_EQ(Edit()->GetText(), QStringLiteral("ab")) << modifier;
    }
    Key(Table(), Qt::Key_Q, Qt::ShiftModifier);
    EXPECT_TRUE(Edit()->hasFocus());
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("abQ"));
}

TEST_F(MainViewCommandsTest, APendingPrefixSaysWhatItWaitsForUntilItEnds)
{
    const struct
    {
        UiLanguage language;
        QString entityHint;           // the whole hint of Ctrl+E
        QStringList tagHintParts;     // parts of the hint of Ctrl+T, in this order
    } cases[] = {
        {UiLanguage::English,
         QStringLiteral("Ctrl+E: keep Ctrl held and press the character's key: S Space [&nbsp;], "
                        "L < [&lt;], G > [&gt;], A & [&amp;], Q \" [&quot;]"),
         {QStringLiteral("Ctrl+T: keep Ctrl held and press the tag's key: B Bold, I Italic, "),
          QStringLiteral(", Up Superscript, Down Subscript, F Font color, "),
          QStringLiteral(", 1 Heading 1, "), QStringLiteral(", R Break line")}},
        {UiLanguage::Japanese,
         QStringLiteral("Ctrl+E: Ctrlを押したまま、文字のキーを押してください: S 空白 [&nbsp;]、"
                        "L < [&lt;]、G > [&gt;]、A & [&amp;]、Q \" [&quot;]"),
         {QStringLiteral("Ctrl+T: Ctrlを押したまま、タグのキーを押してください: B 太字、I 斜体、"),
          QStringLiteral("、Up 上付き、Down 下付き、"), QStringLiteral("、1 見出し1、"),
          QStringLiteral("、R 改行")}},
    };
    for (const auto &c : cases) {
        {
            CMessageBoxAnswer no(QMessageBox::No, 0); // the last case's edit is not saved
            Frame()->close();
        }
        // The old application has to go before Start, which constructs the new one before its
        // assignment would destroy the old. The language is set in between, so the new window
        // starts in it.
        m_app.reset();
        SetUiLanguage(c.language);
        // Start and not SetUp: the application is made anew, but the settings file is not removed.
        Start();
        const QString ready = LoadString(IDS_READY);
        FocusPane(Table());
        Key(Table(), Qt::Key_T, Qt::ControlModifier);
        const QString tagHint = Message();
        qsizetype at = 0;
        for (const QString &part : c.tagHintParts) {
            const qsizetype found = tagHint.indexOf(part, at);
            EXPECT_GE(found, at) << part.toStdString() << " in " << tagHint.toStdString();
            // The next search begins where this part began, not behind it, so neighbouring parts
            // may share a separator such as ", ". A missing part gives -1, which fails the check
            // above, and max keeps the position for the parts that follow.
            at = std::max(at, found);
        }
        // Releasing Ctrl ends the prefix, and the hint goes.
        ReleaseCtrl(Table());
        EXPECT_EQ(Message(), ready);
        Key(Table(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(Message(), c.entityHint);
        // So does the second key.
        Key(Table(), Qt::Key_L, Qt::ControlModifier);
        // L was the second key, so the hint is gone although Ctrl is still held.
        EXPECT_EQ(Message(), ready);
        EXPECT_EQ(Cell(0, 0), QStringLiteral("&lt;"));
        ReleaseCtrl(Table());
    }
    // The language outlives the application object, and other tests compare English messages.
    SetUiLanguage(UiLanguage::English);
}

// A narrow window shows the keys that fit, whole, and "…"; the whole list is the tooltip.
TEST_F(MainViewCommandsTest, APendingPrefixsKeysAreShortenedToTheWindowByWholeKeys)
{
    // Under a window manager the new size arrives a moment later.
    const auto resizeFrame = [this](int width) {
        Frame()->resize(width, 500);
        // Waits up to two seconds for the width and returns whether it was reached. The callers
        // assert this, since the checks after it mean nothing at another width.
        const bool resized = QTest::qWaitFor([&] { return Frame()->width() == width; }, 2000);
        Settle();
        return resized;
    };
    FocusPane(Table());
    ASSERT_TRUE(resizeFrame(600));
    Key(Table(), Qt::Key_T, Qt::ControlModifier);
    CMessagePane *pane = Frame()->GetMessagePane();
    const QString whole = pane->GetMessage();
    const QString shown = pane->text();
    ASSERT_TRUE(shown.endsWith(QStringLiteral(", \u2026"))) << shown.toStdString();
    // Whole keys: what is shown before the ellipsis is the whole list up to a separator.
    const QString kept = shown.chopped(1);
    EXPECT_TRUE(whole.startsWith(kept)) << shown.toStdString();
    // The part of the hint's format before its first "%" is the fixed introduction. With "B Bold,
    // " behind it, the check requires that at least the first key survives the shortening.
    EXPECT_TRUE(kept.startsWith(LoadString(IDS_TAG_PREFIX_HINT).section(u'%', 0, 0) + "B Bold, "))
        << shown.toStdString();
    // The limit is in pixels of the pane's own font, with the ellipsis counted in.
    EXPECT_LE(pane->fontMetrics().horizontalAdvance(shown), pane->contentsRect().width());
    EXPECT_EQ(pane->toolTip(), whole);

    // A wider window shows more keys.
    ASSERT_TRUE(resizeFrame(900));
    // At 900 more keys fit than at 600, but still not the whole list, so the ellipsis stays.
    EXPECT_GT(pane->text().size(), shown.size());
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("\u2026")));
    ReleaseCtrl(Table());
    EXPECT_EQ(pane->text(), LoadString(IDS_READY));
    EXPECT_EQ(pane->toolTip(), QString());

    // A list that fits is shown whole, with no tooltip.
    ASSERT_TRUE(resizeFrame(1200));
    Key(Table(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(pane->text(), pane->GetMessage());
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("[&quot;]"))) << pane->text().toStdString();
    EXPECT_EQ(pane->toolTip(), QString());
    ReleaseCtrl(Table());
}

TEST_F(MainViewCommandsTest, CtrlEThenAnUnlistedKeyDoesNothingAndSwallowsTheKey)
{
    FocusPane(Table());
    Key(Table(), Qt::Key_E, Qt::ControlModifier);
    Key(Table(), Qt::Key_X, Qt::ControlModifier); // would be Cut
    EXPECT_EQ(Table()->GetOpeCount(), 0);
    EXPECT_TRUE(Table()->hasFocus());
    // Also shows that X ended the first prefix. Had it stayed pending, this Ctrl+E would have been
    // taken as its second key, and the L below would have come without a prefix.
    Key(Table(), Qt::Key_E, Qt::ControlModifier);
    Key(Table(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("&lt;"));
}

TEST_F(MainViewCommandsTest, EscInTheEditPaneDiscardsOrAppliesAsTheOptionSays)
{
    for (int escEdit : {0, 1}) {
        {
            // The option changes while the window is running, and the second round expects the new
            // behaviour, so Esc has to go by the stored value at the time and not by one read at
            // the start. The block closes the key before Esc is pressed.
            CSettingsKey key;
            ASSERT_TRUE(key.Open(SettingsKey::Settings));
            key.SetInt(QStringLiteral("EscEdit"), escEdit);
        }
        SetCells({QStringLiteral("old")});
        // Counted anew in each round, because the table keeps the undo steps of the round before.
        const int steps = Table()->GetOpeCount();
        FocusPane(Edit());
        QTest::keyClicks(Edit(), QStringLiteral("X"));
        Key(Edit(), Qt::Key_Escape);
        EXPECT_TRUE(Table()->hasFocus());
        // Moving the focus to the edit pane leaves the caret at the start, so X lands in front:
        // "Xold". With EscEdit 0 the typed text is dropped and the cell keeps "old".
        EXPECT_EQ(Cell(0, 0), escEdit == 1 ? QStringLiteral("Xold") : QStringLiteral("old"));
        // The option's value doubles as the expected number of new steps: 0 when the text is
        // discarded, 1 when it is applied.
        EXPECT_EQ(Table()->GetOpeCount(), steps + escEdit);
    }
}

TEST_F(MainViewCommandsTest, EscWithoutAChangeMovesToTheTableWithoutAnUndoStep)
{
    FocusPane(Edit());
    Key(Edit(), Qt::Key_Escape);
    EXPECT_TRUE(Table()->hasFocus());
    EXPECT_EQ(Table()->GetOpeCount(), 0);
}

TEST_F(MainViewCommandsTest, TabAndEnterMoveBetweenThePanesAndTabStoresTheEdit)
{
    FocusPane(Table());
    Key(Table(), Qt::Key_Tab);
    EXPECT_TRUE(Edit()->hasFocus());
    QTest::keyClicks(Edit(), QStringLiteral("typed"));
    Key(Edit(), Qt::Key_Return, Qt::ShiftModifier); // a line break in the edit pane
    Key(Edit(), Qt::Key_Tab);
    EXPECT_TRUE(Table()->hasFocus());
    // The line break typed after "typed" is not stored, since it stands at the end of the text. A
    // break between characters is kept, as the Shift+Enter test shows.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("typed"));
    // Storing the text also empties the edit pane's own undo history; from here on the change is
    // undone in the table.
    EXPECT_FALSE(Edit()->CanUndoStatus());
    Key(Table(), Qt::Key_Return);
    EXPECT_TRUE(Edit()->hasFocus());
}

TEST_F(MainViewCommandsTest, ShiftEnterInsideTheEditPaneStoresACrLfBreak)
{
    FocusPane(Edit());
    QTest::keyClicks(Edit(), QStringLiteral("ab"));
    Key(Edit(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Edit(), QStringLiteral("cd"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("ab\r\ncd"));
    int start = 0, end = 0;
    Edit()->GetSel(start, end);
    EXPECT_EQ(start, 6); // positions count the break as two code units
    Key(Edit(), Qt::Key_Tab);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("ab\r\ncd"));
}

TEST_F(MainViewCommandsTest, ReadOnlyTableKeysChangeNothingButUndoStillWorks)
{
    SetCells({QStringLiteral("a"), QStringLiteral("b")});
    FocusPane(Table());
    Table()->SetCurrentCell(0, 0, true);
    // Made before read-only is switched on, so that there is a step to undo afterwards.
    Key(Table(), Qt::Key_Delete);
    EXPECT_EQ(Cell(0, 0), QString());
    Commands()->Execute(ID_EDIT_READ_ONLY);
    const int rows = Table()->GetRowCount();
    Table()->SetCurrentCell(1, 0, true);
    // These three keys would otherwise clear the cell, delete the line and insert a line. The cell
    // text and the row count must both stay as they were.
    Key(Table(), Qt::Key_Delete);
    Key(Table(), Qt::Key_Delete, Qt::ShiftModifier);
    Key(Table(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("b"));
    EXPECT_EQ(Table()->GetRowCount(), rows);
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    // Read-only is still on here. It blocks new changes but not taking back an earlier one, so row
    // 0 gets its "a" again.
    Key(Table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("a"));
}

TEST_F(MainViewCommandsTest, ShiftEnterAndShiftDeleteInTheTableInsertAndDeleteLines)
{
    FocusPane(Table());
    Key(Table(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Table()->GetRowCount(), 101);
    Table()->SelectRange(0, 0, 2, 0, 0, true);
    Key(Table(), Qt::Key_Delete, Qt::ShiftModifier);
    // The selection covers rows 0 to 2, which is three lines: 101 - 3 = 98.
    EXPECT_EQ(Table()->GetRowCount(), 98);
}

TEST_F(MainViewCommandsTest, InputMethodTextCommittedInTheTableContinuesTheCell)
{
    SetCells({QStringLiteral("問")});
    FocusPane(Table());
    // Composition text comes first, as an input method sends it while the user is still choosing.
    // Only the committed character may end up in the cell, so "だい" must leave no trace in the
    // result.
    QInputMethodEvent compose(QStringLiteral("だい"), {});
    QApplication::sendEvent(Table(), &compose);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("題"));
    QApplication::sendEvent(Table(), &commit);
    Settle();
    EXPECT_TRUE(Edit()->hasFocus());
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("問題"));
}

TEST_F(MainViewCommandsTest, FindNextFromTheFindDialogSearchesThePaneThatHadTheFocus)
{
    SetCells({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("apple pie")});
    FocusPane(Table());
    Table()->SetCurrentCell(1, 0, true);
    Commands()->Execute(ID_EDIT_FIND);
    CFindDialog *dialog = View()->Finder().GetFindDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->m_cbFind->currentText(), QStringLiteral("banana")); // the current cell
    dialog->m_cbFind->setCurrentText(QStringLiteral("apple"));
    // The dialog now holds the focus itself, so the search has to go by the pane that had it
    // before.
    dialog->activateWindow();
    dialog->m_cbFind->setFocus();
    dialog->OnFindNext();
    Settle();
    // The search starts behind the current cell: from row 1 it reaches "apple pie" in row 2, not
    // "apple" in row 0.
    EXPECT_EQ(Table()->m_nCurRow, 2); // the table: the match after the current cell
    EXPECT_EQ(Message(), QString());

    // After the edit pane had the focus, the same button searches the edit pane.
    FocusPane(Edit());
    // Puts the caret in front of "apple pie", so that the match lies ahead of it. The search must
    // then select text in the edit pane and leave the table's current row alone.
    Edit()->SetSel(0, 0);
    dialog->activateWindow();
    dialog->m_cbFind->setFocus();
    Settle();
    dialog->OnFindNext();
    Settle();
    int start = 0, end = 0;
    Edit()->GetSel(start, end);
    EXPECT_EQ(Edit()->GetSelText(), QStringLiteral("apple"));
    EXPECT_EQ(Table()->m_nCurRow, 2);
}

TEST_F(MainViewCommandsTest, ASearchThatFindsNothingSaysSoUntilTheNextSuccess)
{
    SetCells({QStringLiteral("one"), QStringLiteral("two")});
    FocusPane(Table());
    Table()->SetCurrentCell(0, 0, true);
    Commands()->Execute(ID_EDIT_FIND);
    CFindDialog *dialog = View()->Finder().GetFindDialog();
    dialog->m_cbFind->setCurrentText(QStringLiteral("two"));
    // Searching backwards from row 0 must not wrap round to "two" in row 1.
    dialog->OnFindPrev();
    Settle();
    EXPECT_EQ(Message(), QStringLiteral("\"two\" is not found previous in the table"));
    dialog->reject();
    FocusPane(Table());
    // trigger() does nothing on a disabled action, and Find Next is disabled until there is a
    // search text. The refresh lets the action see the text that the dialog's search has set.
    Commands()->UpdateAll();                     // as when the event loop goes idle
    Commands()->Action(ID_FIND_NEXT)->trigger(); // F3
    Settle();
    EXPECT_EQ(Table()->m_nCurRow, 1);
    EXPECT_EQ(Message(), QString());
}

TEST_F(MainViewCommandsTest, ClearHighlightingDisablesFindNextUntilTheNextSearch)
{
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
    SetCells({QStringLiteral("x")});
    Commands()->Execute(ID_EDIT_FIND);
    View()->Finder().GetFindDialog()->m_cbFind->setCurrentText(QStringLiteral("x"));
    View()->Finder().GetFindDialog()->OnFindNext();
    Settle();
    EXPECT_TRUE(Enabled(ID_FIND_NEXT));
    EXPECT_TRUE(Enabled(ID_FIND_CLEAR));
    // Clearing the highlighting also drops the search text, and with it the three commands that
    // depend on it.
    Commands()->Execute(ID_FIND_CLEAR);
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
    EXPECT_FALSE(Enabled(ID_FIND_PREV));
    EXPECT_FALSE(Enabled(ID_FIND_CLEAR));
    EXPECT_TRUE(View()->Finder().GetFindText().isEmpty());
}

TEST_F(MainViewCommandsTest, AReplacementEqualToTheSearchChangesAndReportsNothing)
{
    SetCells({QStringLiteral("cat"), QStringLiteral("cat")});
    FocusPane(Table());
    Commands()->Execute(ID_EDIT_REPLACE);
    CReplaceDialog *dialog = View()->Finder().GetReplaceDialog();
    ASSERT_TRUE(dialog);
    dialog->m_cbFind->setCurrentText(QStringLiteral("cat"));
    dialog->m_cbReplace->setCurrentText(QStringLiteral("cat"));
    // An older message is put in the pane to prove that a replacement without effect empties it,
    // and does not merely add nothing.
    Frame()->SetMessageText(QStringLiteral("earlier"));
    ASSERT_TRUE(dialog->GetReplaceData());
    View()->Finder().ReplaceFromDialog(dialog, true);
    EXPECT_EQ(Table()->GetOpeCount(), 0);
    EXPECT_EQ(Message(), QString());

    dialog->m_cbReplace->setCurrentText(QStringLiteral("dog"));
    ASSERT_TRUE(dialog->GetReplaceData());
    // The same call with a different replacement changes both rows in one undo step, which shows
    // that it was the equal texts that held the first call back.
    View()->Finder().ReplaceFromDialog(dialog, true);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("dog"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("dog"));
    EXPECT_EQ(Table()->GetOpeCount(), 1);
}

TEST_F(MainViewCommandsTest, OpeningOneModelessDialogHidesTheOthers)
{
    Commands()->Execute(ID_EDIT_FIND);
    Commands()->Execute(ID_TOOL_CHECK_BLANK);
    EXPECT_FALSE(View()->Finder().GetFindDialog()->isVisible());
    EXPECT_TRUE(View()->Finder().GetCheckBlankDialog()->isVisible());
    Commands()->Execute(ID_EDIT_REPLACE);
    EXPECT_FALSE(View()->Finder().GetCheckBlankDialog()->isVisible());
    EXPECT_TRUE(View()->Finder().GetReplaceDialog()->isVisible());
}

TEST_F(MainViewCommandsTest, BookmarkMovesReportWhenThereIsNoFurtherBookmark)
{
    FocusPane(Table());
    Table()->GoToRow(3);
    Commands()->Execute(ID_VIEW_BOOKMARK);
    Table()->GoToRow(5);
    Settle();
    // Row 3 holds the one bookmark and the current row is 5. The command stays enabled although no
    // bookmark lies ahead; the message reports that once it runs.
    ASSERT_TRUE(Enabled(ID_VIEW_NEXT_BOOKMARK));
    Commands()->Execute(ID_VIEW_NEXT_BOOKMARK);
    EXPECT_EQ(Message(), QStringLiteral("Not found a next bookmark"));
    Commands()->Execute(ID_VIEW_PREV_BOOKMARK);
    // Going back from row 5 finds the bookmark in row 3, and the success clears the message of the
    // failed move.
    EXPECT_EQ(Table()->m_nCurRow, 3);
    EXPECT_EQ(Message(), QString());
}

// The Edit commands' enabled states for every combination of the facts they depend on.
TEST_F(MainViewCommandsTest, EditCommandsAreEnabledByFocusPreviewReadOnlyAndSelection)
{
    if (!View()->GetBrowser())
        GTEST_SKIP() << "the web engine cannot start here";
    enum Focus { TableFocus, EditFocus };
    struct Case
    {
        bool preview;
        Focus focus;
        bool readOnly;
        bool selection;
        // Undo, Cut, Copy, Paste, Delete, SelectAll, NewLine, DeleteLine, Bold, Replace, Bookmark,
        // Sort
        std::array<bool, 12> expected;
    };
    // Some rules to read from the rows: read-only leaves Undo, Select All, Sort and, with a
    // selection, Copy. New Line and Delete Line belong to the table alone. Without a selection
    // Paste is on in the edit pane but off in the table, while Bold needs none in either. The
    // preview leaves just Select All.
    const Case cases[] = {
        {false, TableFocus, false, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {false, TableFocus, false, false, {1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1}},
        {false, TableFocus, true, true, {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {false, TableFocus, true, false, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {false, EditFocus, false, true, {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1}},
        {false, EditFocus, false, false, {1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1}},
        {false, EditFocus, true, true, {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {false, EditFocus, true, false, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {true, TableFocus, false, false, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {true, TableFocus, true, false, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    };
    // Same order as the columns of expected, because the loop below pairs them by index. A new
    // command needs an entry in both places and a larger count.
    const int ids[12] = {ID_EDIT_UNDO,     ID_EDIT_CUT,         ID_EDIT_COPY,
                         ID_EDIT_PASTE,    ID_EDIT_CLEAR,       ID_EDIT_SELECT_ALL,
                         ID_EDIT_NEW_LINE, ID_EDIT_DELETE_LINE, TagCommand::Bold,
                         ID_EDIT_REPLACE,  ID_VIEW_BOOKMARK,    ID_TOOL_SORT};
    // With text on the clipboard, an empty one cannot be the reason when Paste is disabled.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "preview " << c.preview << ", focus " << c.focus << ", read-only "
                     << c.readOnly << ", selection " << c.selection);
        // A new workbook for each case, so that cells and undo steps of the case before do not
        // count.
        Commands()->Execute(ID_FILE_NEW);
        View()->Document().GetWorkbook().SetModified(false);
        SetCells({QStringLiteral("text")});
        // One undo step in each pane.
        Table()->BeginOpe(CTableCtrl::OPE_MODIFY);
        bool heightChanged = false;
        Table()->SetCellText(1, 0, QStringLiteral("step"), true, heightChanged);
        Table()->EndOpe();
        Table()->SetCurrentCell(0, 0, true);
        Settle();
        if (c.focus == EditFocus) {
            FocusPane(Edit());
            // Gives the edit pane a change of its own, so Undo has something to take back there
            // too.
            QTest::keyClicks(Edit(), QStringLiteral("!"));
            Edit()->SetSel(0, c.selection ? 2 : 0);
        } else {
            FocusPane(Table());
            // Making a cell current also selects it, so a case without a selection has to remove
            // it explicitly.
            if (!c.selection)
                Table()->DeselectAll(true);
        }
        // Switched on only after the edits above, which a read-only workbook would refuse. The
        // preview comes last, because it takes the place of the panes that were just focused.
        if (c.readOnly)
            Commands()->Execute(ID_EDIT_READ_ONLY);
        if (c.preview)
            Commands()->Execute(ID_VIEW_HTML);
        Settle();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Enabled(ids[i]), c.expected[size_t(i)]) << "command " << ids[i];
        // Both commands are toggles, so running them again returns to the normal view and to
        // editing before the next case.
        if (c.preview)
            Commands()->Execute(ID_VIEW_HTML);
        if (c.readOnly)
            Commands()->Execute(ID_EDIT_READ_ONLY);
        // Leaving the edit pane stores the typed text in the cell, so this has to happen before
        // the modified mark is cleared. Otherwise unsaved work could remain for a later question
        // about saving.
        FocusPane(Table());
        View()->Document().GetWorkbook().SetModified(false);
    }
}

TEST_F(MainViewCommandsTest, AnOpenMenuKeepsTheStatesOfThePaneThatHadTheFocus)
{
    // The second menu of the bar, counted from 0, is Edit.
    QMenu *edit = Frame()->menuBar()->actions().value(1)->menu();
    ASSERT_TRUE(edit);
    for (QWidget *pane : {static_cast<QWidget *>(Table()), static_cast<QWidget *>(Edit())}) {
        FocusPane(pane);
        // Alt+E: the menu bar takes the focus, then the menu opens.
        Frame()->menuBar()->setFocus(Qt::MenuBarFocusReason);
        Settle();
        // The menu bar has the focus now and neither pane does. New Line must still follow the
        // pane left last: enabled after the table, disabled after the edit pane.
        EXPECT_EQ(Enabled(ID_EDIT_NEW_LINE), pane == Table());
        edit->popup(Frame()->mapToGlobal(QPoint(10, 10)));
        Settle();
        ASSERT_TRUE(QApplication::activePopupWidget());
        EXPECT_EQ(Enabled(ID_EDIT_NEW_LINE), pane == Table());
        EXPECT_EQ(Enabled(ID_EDIT_DELETE_LINE), pane == Table());
        edit->hide();
        Settle();
    }
}

// Opens the context menu of pane as the menu key would; null when none opened.
QMenu *OpenContextMenu(QWidget *pane)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            pane->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane, &event);
    // This point is reached with the menu still open, so the pane has to show it without waiting
    // for it. A menu run with exec() would hold sendEvent until it was closed.
    QApplication::processEvents();
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

TEST_F(MainViewCommandsTest, TheEditPanesContextMenuLacksNewLineAndDeleteLine)
{
    const struct
    {
        QWidget *pane;
        bool lineItems;
    } cases[] = {{Table(), true}, {Edit(), false}};
    for (const auto &c : cases) {
        FocusPane(c.pane);
        QMenu *menu = OpenContextMenu(c.pane);
        ASSERT_TRUE(menu);
        const QList<QAction *> items = menu->actions();
        EXPECT_EQ(items.contains(Commands()->Action(ID_EDIT_NEW_LINE)), c.lineItems);
        EXPECT_EQ(items.contains(Commands()->Action(ID_EDIT_DELETE_LINE)), c.lineItems);
        for (int kept : {ID_EDIT_UNDO, ID_EDIT_PASTE, ID_EDIT_NEW_LINES, ID_EDIT_READ_ONLY})
            EXPECT_TRUE(items.contains(Commands()->Action(kept))) << kept;
        // The HTML Tag and Special Char submenus stay.
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](QAction *a) { return a->menu(); }),
                  2);
        // Closed before the next pane's turn, so that the active popup found then is that pane's
        // own menu.
        menu->hide();
        Settle();
    }
}

TEST_F(MainViewCommandsTest, AHighlightedContextMenuItemShowsItsPrompt)
{
    QAction *readOnly = Commands()->Action(ID_EDIT_READ_ONLY); // enabled in both panes
    for (QWidget *pane : {static_cast<QWidget *>(Table()), static_cast<QWidget *>(Edit())}) {
        FocusPane(pane);
        // A known starting text, so that the last check can tell whether closing the menu brings
        // it back.
        Frame()->SetMessageText(LoadString(IDS_READY));
        QMenu *menu = OpenContextMenu(pane);
        ASSERT_TRUE(menu);
        // Makes the item active as hovering or the arrow keys would, which has Qt send the item's
        // status tip to the window.
        menu->setActiveAction(readOnly);
        Settle();
        EXPECT_EQ(Message(), readOnly->statusTip());
        menu->hide();
        Settle();
        EXPECT_EQ(Message(), LoadString(IDS_READY));
    }
}

TEST_F(MainViewCommandsTest, ThePreviewIsMadeOnceThenOnlyScrolledUntilTheWorkbookChanges)
{
    CBrowserWnd *browser = View()->GetBrowser();
    if (!browser)
        GTEST_SKIP() << "the web engine cannot start here";
    QSignalSpy loads(browser, &CBrowserWnd::pageLoaded);
    SetCells({QStringLiteral("first")});
    Commands()->Execute(ID_VIEW_HTML);
    ASSERT_TRUE(loads.wait(20000));
    EXPECT_TRUE(View()->IsPreviewShown());
    EXPECT_FALSE(View()->Document().GetWorkbook().IsPreviewDirty());
    Commands()->Execute(ID_VIEW_HTML);
    EXPECT_FALSE(View()->IsPreviewShown());
    Commands()->Execute(ID_VIEW_HTML);
    // wait returns false when no signal comes in that time. The page was shown again without a
    // second load, and the count stays at 1.
    EXPECT_FALSE(loads.wait(1500));
    EXPECT_EQ(loads.size(), 1);

    Commands()->Execute(ID_VIEW_HTML);
    // Changed while the preview is hidden. The write marks the preview as out of date, so the next
    // switch has to build the page again.
    View()->Document().GetWorkbook().GetQSet(0).SetQuestion(QStringLiteral("changed"));
    Commands()->Execute(ID_VIEW_HTML);
    ASSERT_TRUE(loads.wait(20000));
    EXPECT_EQ(loads.size(), 2);
}

TEST_F(MainViewCommandsTest, HtmlViewOfALargeWorkbookShowsTheRowsAroundTheCurrentRow)
{
    CBrowserWnd *browser = View()->GetBrowser();
    if (!browser)
        GTEST_SKIP() << "the web engine cannot start here";
    CWorkbook &book = View()->Document().GetWorkbook();
    // Rows are appended directly to the workbook, without the table: from 100 up to 12000.
    // LoadRows then makes the table take the new count, with row 9000 current.
    while (book.GetCount() < 12000)
        book.AppendReadQSet(std::make_unique<CQSet>(QStringLiteral("more")));
    Table()->LoadRows(9000, 0, false);
    Settle();
    QSignalSpy loads(browser, &CBrowserWnd::pageLoaded);
    Commands()->Execute(ID_VIEW_HTML);
    ASSERT_TRUE(loads.wait(20000));
    auto shown = browser->GetShownRows();
    ASSERT_TRUE(shown.has_value());
    // The range is half open: m_nFirst is shown, m_nLast is the row after the last one shown.
    // Their difference is therefore the number of rows, and below 12000 it proves that only a part
    // was loaded.
    EXPECT_TRUE(shown->m_nFirst <= 9000 && 9000 < shown->m_nLast);
    EXPECT_LT(shown->m_nLast - shown->m_nFirst, 12000);

    // Back at another row, nothing changed: the preview moves to that row's rows.
    Commands()->Execute(ID_VIEW_HTML);
    Table()->SetCurrentCell(100, 0, true);
    Settle();
    Commands()->Execute(ID_VIEW_HTML);
    // Row 100 is outside the rows loaded around 9000, so a new page is needed although the
    // workbook is unchanged.
    ASSERT_TRUE(loads.wait(20000));
    EXPECT_FALSE(book.IsPreviewDirty());
    shown = browser->GetShownRows();
    EXPECT_TRUE(shown->m_nFirst <= 100 && 100 < shown->m_nLast);
}

TEST_F(MainViewCommandsTest, ARowLinkOfThePreviewLeavesItAtThatRow)
{
    if (!View()->GetBrowser())
        GTEST_SKIP() << "the web engine cannot start here";
    Commands()->Execute(ID_VIEW_HTML);
    ASSERT_TRUE(View()->IsPreviewShown());
    Q_EMIT View()->GetBrowser()->rowRequested(11);
    Settle();
    EXPECT_FALSE(View()->IsPreviewShown());
    EXPECT_EQ(Table()->m_nCurRow, 11);
    EXPECT_EQ(Frame()->GetPositionPane()->text(), QStringLiteral("Line[ 12 / 100 ], Column[ 1 ]"));

    // A row beyond the table only turns the preview off.
    Commands()->Execute(ID_VIEW_HTML);
    // The table has rows 0 to 99, so 100 is the first one beyond it. This signal already turns the
    // preview off; the -1 that follows arrives with the preview hidden and must not toggle it on
    // again.
    Q_EMIT View()->GetBrowser()->rowRequested(100);
    Q_EMIT View()->GetBrowser()->rowRequested(-1);
    Settle();
    EXPECT_FALSE(View()->IsPreviewShown());
    EXPECT_EQ(Table()->m_nCurRow, 11);
}

TEST_F(MainViewCommandsTest, ChangingOnlyTheFindColourRepaintsAndStoresTheDisplayValues)
{
    // Set up before the command, because the option dialog is modal and Execute does not return
    // until it is closed. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<COptionDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->m_btnFind->SetColor(0x00FF00); // green
        dialog->accept();
    });
    // A new search colour does not concern the preview page, so its state must be the same after
    // the dialog as before.
    const bool dirtyBefore = View()->Document().GetWorkbook().IsPreviewDirty();
    Commands()->Execute(ID_TOOL_OPTION);
    EXPECT_EQ(ColorRefFromColor(Table()->m_crFind), 0x00FF00u);
    EXPECT_EQ(View()->Document().GetWorkbook().IsPreviewDirty(), dirtyBefore);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::Settings));
    EXPECT_EQ(key.GetInt(QStringLiteral("FindColor"), -1), 0x00FF00);
    // The default of -1 shows up if a value was not written. OK stores the display values that
    // were not touched as well.
    EXPECT_EQ(key.GetInt(QStringLiteral("TagColor"), -1), 0x808000);
    EXPECT_EQ(key.GetInt(QStringLiteral("BookmarkColor"), -1), 0xD5EAFF);
    EXPECT_EQ(key.GetInt(QStringLiteral("LineSpace"), -1), 4);
    EXPECT_TRUE(key.GetString(QStringLiteral("FontName")).isEmpty()); // the font is unchanged
}

TEST_F(MainViewCommandsTest, TheTableTextTakesThePalettesTextColourAtStartAndAfterOptionOk)
{
    // The table paints on Base; its text is Text, the colour paired with it, even when a
    // theme gives the window's own text (WindowText) another colour.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    // Two clearly different colours, so the check tells which of the two roles the table took.
    palette.setColor(QPalette::Text, Qt::red);
    palette.setColor(QPalette::WindowText, Qt::green);
    Frame()->close();
    m_app.reset();
    // Set while no window exists, so that the new one meets this palette at its start.
    QApplication::setPalette(palette);
    Start();
    EXPECT_EQ(Table()->m_crText, QColor(Qt::red));
    QTimer::singleShot(0, [] {
        // OK without a change in the dialog must not replace the colour taken from the palette.
        if (auto *dialog = qobject_cast<COptionDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    Commands()->Execute(ID_TOOL_OPTION);
    EXPECT_EQ(Table()->m_crText, QColor(Qt::red));
    // The palette belongs to the whole application and would colour the windows of later tests.
    QApplication::setPalette(saved);
}

TEST_F(MainViewCommandsTest, AnEditorWithoutThePreviewEngineStillWorksAndHtmlViewSaysWhy)
{
    // Chromium refuses to run as root unless its sandbox is switched off by a flag, so only root
    // can bring about the failure wanted here.
    if (geteuid() != 0)
        GTEST_SKIP() << "only a root process lacks the engine's sandbox";
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    Frame()->close();
    m_app.reset();
    // Without flags the engine cannot start as root. They are emptied only for the start and put
    // back right after it, because the environment is shared by the whole process.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "");
    Start();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    EXPECT_EQ(View()->GetBrowser(), nullptr);
    CMessageBoxAnswer ok(QMessageBox::Ok);
    Commands()->Execute(ID_VIEW_HTML);
    // Exactly one message, naming the sandbox as the reason, and the view stays on the editor.
    ASSERT_EQ(ok.m_texts.size(), 1);
    EXPECT_TRUE(ok.m_texts[0].contains(QStringLiteral("sandbox"), Qt::CaseInsensitive));
    EXPECT_FALSE(View()->IsPreviewShown());
    FocusPane(Edit());
    QTest::keyClicks(Edit(), QStringLiteral("still edits"));
    FocusPane(Table());
    // Moving to the table stored the text, so editing works from typing to the workbook without
    // the engine.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("still edits"));
}

} // namespace
