/*
 * Drives a shown CCellEdit pane with synthetic keys, mouse, clipboard and focus events, then
 * checks its text, selection and snapshot history. The fixture builds a new pane for each test, so
 * no history carries over, but the clipboard and the active window are shared with the whole
 * process. Positions are in pane form, where a line break is CR LF and counts as two, while the
 * pane's QTextCursor counts it as one. SetText starts the history again with one snapshot, so
 * after it a count of 2 means exactly one recorded change.
 */
#include "edit/celledit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class CellEditTest : public ::testing::Test
{
protected:
    // The window must be shown before it can be activated, and activation may arrive later through
    // the event loop, hence the wait. If it never comes, the fatal assertion keeps the test body
    // from running, as the focus tests would mean nothing.
    void SetUp() override
    {
        m_edit = std::make_unique<CCellEdit>();
        m_edit->resize(320, 200);
        m_edit->show();
        m_edit->activateWindow();
        m_edit->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_edit.get()));
    }

    // GetSel gives the lower position first whichever end holds the caret, so SetSel(5, 1) reads
    // back as (1, 5). Tests that care about the caret's end look at textCursor().position() as
    // well.
    std::pair<int, int> Sel() const
    {
        int nStart = 0;
        int nEnd = 0;
        m_edit->GetSel(nStart, nEnd);
        return {nStart, nEnd};
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(m_edit.get(), key, mods);
    }

    // The viewport point in the middle of the character at pane position nPos.
    QPoint PointAt(int nPos)
    {
        // Moves the caret as a side effect, so a caller has to set the selection it wants
        // afterwards. cursorRect() is in viewport coordinates, the same as mouse events sent to
        // the viewport use.
        m_edit->SetSel(nPos, nPos);
        return m_edit->cursorRect().center();
    }

    std::unique_ptr<CCellEdit> m_edit;
};

using P = std::pair<int, int>;

} // namespace

TEST_F(CellEditTest, TextPutInFromOutsideIsTheOnlySnapshot)
{
    m_edit->SetText(QStringLiteral("one"));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
    EXPECT_EQ(m_edit->GetStatusIndex(), 0);
    // With the index at 0 and a count of 1 there is no snapshot on either side, so both queries
    // and both moves must report false.
    EXPECT_FALSE(m_edit->CanUndoStatus());
    EXPECT_FALSE(m_edit->CanRedoStatus());
    EXPECT_FALSE(m_edit->UndoStatus());
    EXPECT_FALSE(m_edit->RedoStatus());
}

TEST_F(CellEditTest, TypingRecordsOneSnapshotPerCharacterAndUndoGoesBackStepByStep)
{
    m_edit->SetText(QStringLiteral("x"));
    // SetText leaves the caret at 0; without this move the typed letters would go in front and
    // give "abx".
    m_edit->SetSel(1, 1);
    QTest::keyClicks(m_edit.get(), QStringLiteral("ab"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("xab"));
    // The snapshots are "x", "xa" and "xab", each holding the text after its change, and the index
    // points at the last one.
    EXPECT_EQ(m_edit->GetStatusCount(), 3);
    EXPECT_EQ(m_edit->GetStatusIndex(), 2);

    ASSERT_TRUE(m_edit->UndoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("xa"));
    EXPECT_EQ(Sel(), P(2, 2)); // the selection just after the change that made "xa"
    ASSERT_TRUE(m_edit->UndoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("x"));
    // Snapshot 0 stored its selection when the text was loaded. The later SetSel(1, 1) was a mere
    // caret move and did not update it, so undo returns to 0 and not to 1.
    EXPECT_EQ(Sel(), P(0, 0)); // as loaded
    EXPECT_FALSE(m_edit->UndoStatus());
    EXPECT_EQ(m_edit->GetStatusCount(), 3); // undo keeps the snapshots for redo

    ASSERT_TRUE(m_edit->RedoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("xa"));
    ASSERT_TRUE(m_edit->RedoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("xab"));
    EXPECT_FALSE(m_edit->RedoStatus());
}

TEST_F(CellEditTest, TypingAfterUndoDiscardsTheRedoBranch)
{
    m_edit->SetText(QString());
    // The history is now "", "a", "ab". Undo steps to index 1, and typing "c" there drops "ab"
    // before adding "ac", which is why the count is 3 again and not 4.
    QTest::keyClicks(m_edit.get(), QStringLiteral("ab"));
    ASSERT_TRUE(m_edit->UndoStatus());
    QTest::keyClicks(m_edit.get(), QStringLiteral("c"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ac"));
    EXPECT_EQ(m_edit->GetStatusCount(), 3);
    EXPECT_EQ(m_edit->GetStatusIndex(), 2);
    EXPECT_FALSE(m_edit->CanRedoStatus());
    ASSERT_TRUE(m_edit->UndoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a"));
}

TEST_F(CellEditTest, ChangeLeavingTheTextAsItWasAddsNoSnapshot)
{
    m_edit->SetText(QStringLiteral("abc"));
    // Typing "a" over the selected "a" is a real edit that ends in the same text. Snapshots are
    // added only when the text differs from the current one, and a direct SaveStatus() call
    // follows the same rule.
    m_edit->SetSel(0, 1);
    QTest::keyClicks(m_edit.get(), QStringLiteral("a"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("abc"));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
    m_edit->SaveStatus();
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
}

TEST_F(CellEditTest, UndoAndRedoKeysUseTheSnapshotsAndTheWidgetHasNoUndoOfItsOwn)
{
    m_edit->SetText(QStringLiteral("a"));
    m_edit->SetSel(1, 1);
    QTest::keyClicks(m_edit.get(), QStringLiteral("b"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a"));
    EXPECT_EQ(m_edit->GetStatusIndex(), 0);
    // The second undo key arrives at index 0, where nothing is left to go back to, and must leave
    // the text alone. The document's own undo has to stay unavailable, or the pane would have two
    // histories that could disagree.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a"));
    EXPECT_FALSE(m_edit->document()->isUndoAvailable());
}

TEST_F(CellEditTest, ClearStatusDeletesTheHistory)
{
    m_edit->SetText(QStringLiteral("a"));
    QTest::keyClicks(m_edit.get(), QStringLiteral("b"));
    m_edit->ClearStatus();
    EXPECT_EQ(m_edit->GetStatusCount(), 0);
    // An empty history is marked by index -1, so the next recorded change becomes snapshot 0. The
    // count is then 1 and not 2: the text from before that change is not added.
    EXPECT_EQ(m_edit->GetStatusIndex(), -1);
    EXPECT_FALSE(m_edit->UndoStatus());
    QTest::keyClicks(m_edit.get(), QStringLiteral("c")); // recording goes on
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
}

TEST_F(CellEditTest, EnterInsertsACrLfLineBreak)
{
    m_edit->SetText(QStringLiteral("ab"));
    m_edit->SetSel(1, 1);
    // The break goes in at 1 and takes positions 1 and 2, so the caret ends at 3. The snapshot
    // stores its selection in the same pane positions, so it also says 3.
    Key(Qt::Key_Return);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(Sel(), P(3, 3));
    EXPECT_EQ(m_edit->GetStatus(1).m_strText, QStringLiteral("a\r\nb"));
    EXPECT_EQ(m_edit->GetStatus(1).m_nStart, 3);
}

TEST_F(CellEditTest, TextKeepsEveryCharacterAndNormalisesLineBreaks)
{
    // QTextDocument::toPlainText() turns a no-break space into an ordinary one, so text read back
    // that way would fail this comparison.
    const QString nbsp = QStringLiteral("a") + QChar::Nbsp + QStringLiteral("\tb");
    m_edit->SetText(nbsp);
    EXPECT_EQ(m_edit->GetText(), nbsp);
    // A lone LF, a lone CR and a CR LF pair each become one CR LF. Three letters and three breaks
    // of two characters make the length 9.
    m_edit->SetText(QStringLiteral("a\nb\rc\r\n"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(m_edit->GetTextLength(), 9);
}

TEST_F(CellEditTest, SelectionPositionsCountCrLfAsTwo)
{
    m_edit->SetText(QStringLiteral("ab\r\ncd"));
    // The pane positions are a=0, b=1, CR=2, LF=3, c=4, d=5. The range 1 to 5 is therefore four
    // characters in pane form but three in the document, where the break is a single separator.
    m_edit->SetSel(1, 5);
    EXPECT_EQ(Sel(), P(1, 5));
    EXPECT_EQ(m_edit->textCursor().selectedText().size(), 3); // "b", the break, "c"
    m_edit->SetSel(5, 1);                                     // caret at the start
    EXPECT_EQ(Sel(), P(1, 5));
    // Document and pane positions agree here only because no line break comes before position 1.
    EXPECT_EQ(m_edit->textCursor().position(), 1);
}

TEST_F(CellEditTest, CtrlRightStopsAtEachClassChange)
{
    m_edit->SetText(QStringLiteral("abc  def"));
    // The runs are "abc" to 3, the two spaces to 5 and "def" to 8. The repeated last stop checks
    // that the key does nothing at the end of the text, and the list for the way back does the
    // same at 0.
    const int stops[] = {3, 5, 8, 8};
    for (int stop : stops) {
        Key(Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(Sel(), P(stop, stop));
    }
    const int back[] = {5, 3, 0, 0};
    for (int stop : back) {
        Key(Qt::Key_Left, Qt::ControlModifier);
        EXPECT_EQ(Sel(), P(stop, stop));
    }
}

TEST_F(CellEditTest, CtrlArrowsCrossCrLfAsOneStep)
{
    m_edit->SetText(QStringLiteral("ab\r\ncd"));
    // Position 2 is the end of the first line. The caret must pass CR and LF together and never
    // rest at 3, between them; the break is also a run of its own, so the step stops at 4 and does
    // not go on through "cd".
    m_edit->SetSel(2, 2);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Sel(), P(4, 4));
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Sel(), P(2, 2));
}

TEST_F(CellEditTest, CtrlLeftSeparatesIdeographsFromLatinLetters)
{
    m_edit->SetText(QStringLiteral("日本語abc"));
    // Ideographs and Latin letters are different classes, so going left from 6 stops at 3 although
    // no space separates them.
    m_edit->SetSel(6, 6);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Sel(), P(3, 3));
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Sel(), P(0, 0));
}

TEST_F(CellEditTest, ShiftCtrlArrowsMoveTheCaretEndAndKeepTheAnchor)
{
    m_edit->SetText(QStringLiteral("abc def ghi"));
    // The anchor stays at 4 while the caret goes to 7, the end of "def", and then to 8, past the
    // space.
    m_edit->SetSel(4, 4);
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Sel(), P(4, 7));
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Sel(), P(4, 8));
    // Now the anchor is 8 and the caret 4. Moving left passes the space at position 3, so the
    // selection grows at its start and the caret must still be at that end.
    m_edit->SetSel(8, 4); // caret at the start of the selection
    Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Sel(), P(3, 8));
    EXPECT_EQ(m_edit->textCursor().position(), 3);
    EXPECT_EQ(m_edit->GetStatusCount(), 1); // moves change nothing
}

TEST_F(CellEditTest, CtrlDelDeletesToTheNextWordBreakAsOneSnapshot)
{
    m_edit->SetText(QStringLiteral("abc  def"));
    m_edit->SetSel(1, 1);
    // From 1 the first key removes "bc" and the second the two spaces now next to the caret, which
    // itself stays at 1. Each key press is one snapshot, which with the loaded text makes 3.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a  def"));
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("adef"));
    EXPECT_EQ(Sel(), P(1, 1));
    EXPECT_EQ(m_edit->GetStatusCount(), 3);
}

TEST_F(CellEditTest, ShiftDelDeletesTheWholeLineWithItsBreak)
{
    const struct
    {
        // In the text used below, "b" is at 3, "c" at 6 and the end at 7. Where in the line the
        // caret stands makes no difference. The last line has no break after it, so only "c" goes
        // and the break before it stays.
        int nCaret;
        const char16_t *result;
    } cases[] = {
        {4, u"a\r\nc"},     // after "b" on the middle line
        {3, u"a\r\nc"},     // before "b"
        {7, u"a\r\nb\r\n"}, // end of the last line
        {0, u"b\r\nc"},     // first line
    };
    for (const auto &c : cases) {
        // Loading the text again resets the history, so each case can expect a count of 2.
        m_edit->SetText(QStringLiteral("a\r\nb\r\nc"));
        m_edit->SetSel(c.nCaret, c.nCaret);
        Key(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(m_edit->GetText(), QString::fromUtf16(c.result)) << c.nCaret;
        EXPECT_EQ(m_edit->GetStatusCount(), 2) << c.nCaret;
    }
}

TEST_F(CellEditTest, ShiftDelOnAnEmptyLineDeletesOnlyThatLine)
{
    m_edit->SetText(QStringLiteral("a\r\n\r\nc"));
    // Position 3 is the empty second line, which consists of nothing but its own CR LF. Removing
    // those two characters must not touch the break that ends the first line.
    m_edit->SetSel(3, 3);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("a\r\nc"));
}

TEST_F(CellEditTest, ShiftDelWithASelectionCutsIt)
{
    // The clipboard outlives each pane, so text left by another test could otherwise pass for the
    // result of this cut.
    QApplication::clipboard()->clear();
    m_edit->SetText(QStringLiteral("ab\r\ncd"));
    m_edit->SetSel(1, 5);
    // With a selection the key cuts instead of deleting the line: only "b", the break and "c" go,
    // and the clipboard gets them with the break as CR LF.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ad"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b\r\nc"));
}

TEST_F(CellEditTest, ReadOnlyPaneRefusesDeletionKeysButMovesTheCaret)
{
    m_edit->SetText(QStringLiteral("abc def\r\nx"));
    m_edit->SetReadOnly(true);
    m_edit->SetSel(0, 0);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    // A plain letter is tried as well as the deletion keys, since typing reaches the text by
    // another route.
    Key(Qt::Key_A);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("abc def\r\nx"));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Sel(), P(3, 3));
    // The same key works once the pane is writable again, which shows that the read-only state was
    // what stopped it. The caret is at 3, so the whole first line goes together with its break.
    m_edit->SetReadOnly(false);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("x"));
}

TEST_F(CellEditTest, CopyPutsThePaneFormOnTheClipboard)
{
    m_edit->SetText(QStringLiteral("a") + QChar::Nbsp + QStringLiteral("\r\nb"));
    // With everything selected, the clipboard must equal GetText() character for character,
    // including the no-break space and the CR LF.
    m_edit->selectAll();
    m_edit->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), m_edit->GetText());
}

TEST_F(CellEditTest, DeleteCommandTakesAWholeLineBreakAndNothingAtTheEnd)
{
    m_edit->SetText(QStringLiteral("a\r\nb"));
    m_edit->SetSel(1, 1);
    // Without a selection this deletes the character after the caret. At 1 that is the break,
    // which goes whole, since removing only one half would leave a stray CR or LF. At the end of
    // the text nothing follows, so no snapshot is added either.
    m_edit->DeleteSelection();
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ab"));
    m_edit->SetSel(2, 2);
    m_edit->DeleteSelection();
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ab"));
    EXPECT_EQ(m_edit->GetStatusCount(), 2);
}

TEST_F(CellEditTest, DoubleClickSelectsTheRunOfTheCharacterAfterTheCaret)
{
    // The run is chosen by the character after the caret: at 5 in "abc def" that is "e", giving 4
    // to 7. At 7 there is none, so the run before the caret is taken. At a line end the character
    // is the break, selected as its two positions 2 to 4.
    const struct
    {
        const char16_t *text;
        int nClick; // the pane position the click lands on
        P expected;
    } cases[] = {
        {u"abc def", 5, {4, 7}},   // inside "def"
        {u"abc def", 7, {4, 7}},   // after the last character of the text
        {u"abc   def", 4, {3, 6}}, // a run of spaces
        {u"ab\r\ncd", 2, {2, 4}},  // a line end selects the line break
        {u"日本語abc", 1, {0, 3}},
    };
    for (const auto &c : cases) {
        m_edit->SetText(QString::fromUtf16(c.text));
        const QPoint pt = PointAt(c.nClick);
        // PointAt left the caret on the target, so it is moved away first; otherwise the check
        // after the single click would pass even if the click did nothing.
        m_edit->SetSel(0, 0);
        QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, pt);
        ASSERT_EQ(Sel(), P(c.nClick, c.nClick)) << c.nClick;
        QTest::mouseDClick(m_edit->viewport(), Qt::LeftButton, {}, pt);
        EXPECT_EQ(Sel(), c.expected) << QString::fromUtf16(c.text).toStdString();
        // The next case starts with a click straight away. Inside this interval Qt would take it
        // for the third click and select a block instead of placing the caret.
        QTest::qWait(QApplication::doubleClickInterval() + 20); // no triple click
    }
}

TEST_F(CellEditTest, FindSkipsTheSelectedMatchInEitherDirection)
{
    m_edit->SetText(QStringLiteral("ab ab"));
    m_edit->SetSel(0, 2);
    // The last argument is the direction, true for forward. The match at 0 is selected and so
    // skipped, which leads to the one at 3. The second call finds nothing further on and must
    // neither wrap round nor move the selection.
    ASSERT_TRUE(m_edit->FindText(QStringLiteral("ab"), false, false, true));
    EXPECT_EQ(Sel(), P(3, 5));
    EXPECT_FALSE(m_edit->FindText(QStringLiteral("ab"), false, false, true));
    EXPECT_EQ(Sel(), P(3, 5));
    ASSERT_TRUE(m_edit->FindText(QStringLiteral("ab"), false, false, false));
    EXPECT_EQ(Sel(), P(0, 2));
    EXPECT_FALSE(m_edit->FindText(QStringLiteral("ab"), false, false, false));

    m_edit->SetSel(3, 3); // a caret only: the match at the caret counts
    // This search runs backwards, yet it finds the match that starts at the caret, because there
    // is no selected match to step over.
    ASSERT_TRUE(m_edit->FindText(QStringLiteral("ab"), false, false, false));
    EXPECT_EQ(Sel(), P(3, 5));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
}

TEST_F(CellEditTest, FindHonoursCaseAndWholeWordAndCountsCrLf)
{
    m_edit->SetText(QStringLiteral("x\r\nABC abcd Abc"));
    m_edit->SetSel(0, 0);
    // With both flags set the search ignores case and takes whole words only. "x" and its break
    // fill positions 0 to 2, so "ABC" is at 3 and "Abc" at 12.
    ASSERT_TRUE(m_edit->FindText(QStringLiteral("abc"), true, true, true));
    EXPECT_EQ(Sel(), P(3, 6));
    ASSERT_TRUE(m_edit->FindText(QStringLiteral("abc"), true, true, true));
    EXPECT_EQ(Sel(), P(12, 15)); // "abcd" is not a whole word
    m_edit->SetSel(0, 0);
    // With both flags off the case must match exactly, which rules out "ABC", but part of a word
    // will do, so the first three letters of "abcd" are found at 7.
    ASSERT_TRUE(m_edit->FindText(QStringLiteral("abc"), false, false, true));
    EXPECT_EQ(Sel(), P(7, 10));
    EXPECT_EQ(m_edit->textCursor().selectedText(), QStringLiteral("abc"));
}

TEST_F(CellEditTest, ReplaceOneTakesTheSelectedMatchOrTheNextOne)
{
    m_edit->SetText(QStringLiteral("ab ab ab"));
    // The second "ab" is selected and is itself replaced, leaving the caret at 4 after "X".
    // Nothing is selected for the next call, so it searches forward and replaces the "ab" at 5 to
    // 7. The third call finds nothing after 7 and does not go back to the "ab" at 0.
    m_edit->SetSel(3, 5);
    ASSERT_TRUE(
        m_edit->ReplaceText(QStringLiteral("ab"), false, false, QStringLiteral("X"), false));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ab X ab"));
    EXPECT_EQ(Sel(), P(4, 4));
    ASSERT_TRUE(
        m_edit->ReplaceText(QStringLiteral("ab"), false, false, QStringLiteral("YY"), false));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ab X YY"));
    EXPECT_EQ(Sel(), P(7, 7));
    EXPECT_FALSE(
        m_edit->ReplaceText(QStringLiteral("ab"), false, false, QStringLiteral("Z"), false));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ab X YY"));
    EXPECT_EQ(m_edit->GetStatusCount(), 3);
    ASSERT_TRUE(m_edit->UndoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("ab X ab"));
}

TEST_F(CellEditTest, ReplaceAllIsOneUndoStepAndDoesNotSearchInsertedText)
{
    // The second case replaces "a" with "aa": searching the inserted text again would keep finding
    // matches, so the result must be exactly "aaaa". The caret ends behind the last replacement,
    // which in the third case is at 7, with both breaks counted as two.
    const struct
    {
        const char16_t *text, *find, *replace, *result;
        int nCaret;
    } cases[] = {
        {u"aaaa", u"a", u"", u"", 0},
        {u"aa", u"a", u"aa", u"aaaa", 4},
        {u"x\r\nab\r\nab", u"ab", u"c", u"x\r\nc\r\nc", 7},
    };
    for (const auto &c : cases) {
        m_edit->SetText(QString::fromUtf16(c.text));
        ASSERT_TRUE(m_edit->ReplaceText(QString::fromUtf16(c.find), false, false,
                                        QString::fromUtf16(c.replace), true));
        EXPECT_EQ(m_edit->GetText(), QString::fromUtf16(c.result));
        EXPECT_EQ(Sel(), P(c.nCaret, c.nCaret));
        // However many matches were replaced, only one snapshot joins the loaded text, so a single
        // undo restores everything.
        EXPECT_EQ(m_edit->GetStatusCount(), 2);
        ASSERT_TRUE(m_edit->UndoStatus());
        EXPECT_EQ(m_edit->GetText(), QString::fromUtf16(c.text));
    }
}

TEST_F(CellEditTest, ReplaceFindingNothingChangesNothing)
{
    m_edit->SetText(QString());
    EXPECT_FALSE(m_edit->ReplaceText(QStringLiteral("a"), false, false, QStringLiteral("b"), true));
    m_edit->SetText(QStringLiteral("abc"));
    m_edit->SetSel(1, 2);
    EXPECT_FALSE(m_edit->ReplaceText(QStringLiteral("z"), false, false, QStringLiteral("b"), true));
    // An empty search string matches nothing and reports false, although it could be said to occur
    // at every position. The selection from 1 to 2 must survive both failed calls.
    EXPECT_FALSE(m_edit->ReplaceText(QString(), false, false, QStringLiteral("b"), false));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("abc"));
    EXPECT_EQ(Sel(), P(1, 2));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
}

TEST_F(CellEditTest, ContextMenuGoesToTheHookAtTheMouseOrTheTopLeftCorner)
{
    QPoint shownAt(-1, -1);
    int calls = 0;
    // The handler refers to locals of this test, so it may run only while they exist. Both events
    // below are sent with sendEvent, which returns after the handler has run.
    m_edit->SetContextMenuHandler([&](const QPoint &pt, const QList<QAction *> &leading) {
        shownAt = pt;
        ++calls;
        // An empty pane has no marked word to lead the menu.
        EXPECT_TRUE(leading.isEmpty());
    });
    const QPoint local(30, 20);
    QContextMenuEvent mouseEvent(QContextMenuEvent::Mouse, local,
                                 m_edit->viewport()->mapToGlobal(local));
    QApplication::sendEvent(m_edit->viewport(), &mouseEvent);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shownAt, m_edit->viewport()->mapToGlobal(local));

    // A menu asked for by key has no mouse position, so the point carried by the event must be
    // ignored in favour of the pane's corner.
    QContextMenuEvent keyEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                               m_edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_edit.get(), &keyEvent);
    EXPECT_EQ(calls, 2);
    // The client area's corner: inside the frame, margins around the text included.
    EXPECT_EQ(shownAt, m_edit->mapToGlobal(m_edit->contentsRect().topLeft()));
    // Without a frame the corner of the contents would be the corner of the widget, and the check
    // above could not tell them apart.
    EXPECT_NE(m_edit->contentsRect().topLeft(), QPoint(0, 0));
}

TEST_F(CellEditTest, RightButtonTakesTheFocus)
{
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // hasFocus() is true only in the active window, so the pane's window has to be active again
    // before the press can show anything.
    m_edit->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_edit.get()));
    m_edit->clearFocus();
    ASSERT_FALSE(m_edit->hasFocus());
    QTest::mousePress(m_edit->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(m_edit->hasFocus());
    QTest::mouseRelease(m_edit->viewport(), Qt::RightButton, {}, QPoint(10, 10));
}

TEST_F(CellEditTest, SelectedTextIsInPaneForm)
{
    m_edit->SetText(QStringLiteral("ab\r\ncd"));
    m_edit->SetSel(1, 5);
    // The cursor's own selectedText() has a paragraph separator where the break is, so the text
    // must be converted to CR LF on the way out.
    EXPECT_EQ(m_edit->GetSelText(), QStringLiteral("b\r\nc"));
    m_edit->SetSel(2, 2);
    EXPECT_TRUE(m_edit->GetSelText().isEmpty());
}

TEST_F(CellEditTest, FormatMarginsMoveTheTextInFromTheEdges)
{
    // The frame already offsets the viewport, so the test compares before and after, not fixed
    // coordinates. The bottom margin differs from the others to catch a mix-up of sides.
    const QRect before = m_edit->viewport()->geometry();
    m_edit->SetFormatMargins(3, 3, 3, 1);
    const QRect after = m_edit->viewport()->geometry();
    EXPECT_EQ(after.left(), before.left() + 3);
    EXPECT_EQ(after.top(), before.top() + 3);
    EXPECT_EQ(after.right(), before.right() - 3);
    EXPECT_EQ(after.bottom(), before.bottom() - 1);
}

TEST_F(CellEditTest, PastedCrLfTextKeepsOneBreakPerLineBreak)
{
    m_edit->SetText(QStringLiteral("xy"));
    m_edit->SetSel(1, 1);
    // LF, CR and CR LF are mixed on purpose. Each gives one break, so "d" is at 10 and the caret
    // stops at 11, before "y".
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\nc\rd"));
    m_edit->paste();
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("xa\r\nb\r\nc\r\ndy"));
    EXPECT_EQ(Sel(), P(11, 11));
    EXPECT_EQ(m_edit->GetStatusCount(), 2); // one paste, one snapshot
}

TEST_F(CellEditTest, ReadOnlyPaneKeepsItsTextOnCutKeysAndTagInsertion)
{
    m_edit->SetText(QStringLiteral("abc"));
    m_edit->SetReadOnly(true);
    // The selection gives both cut keys something to remove. The tag and entity calls bypass key
    // handling, so they must respect the read-only state themselves.
    m_edit->SetSel(0, 2);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    m_edit->InsertTag(32780, QStringLiteral("b"));
    m_edit->InsertSpecialChar(QStringLiteral("&amp;"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("abc"));
    EXPECT_EQ(m_edit->GetStatusCount(), 1);
}

TEST_F(CellEditTest, SelectionStaysVisibleWithoutTheFocus)
{
    m_edit->SetText(QStringLiteral("WWWWWWWW"));
    m_edit->SetSel(0, 8);
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(m_edit->hasFocus());
    const QColor highlight = m_edit->palette().color(QPalette::Inactive, QPalette::Highlight);
    // If selection and background had the same colour, counting pixels could prove nothing.
    ASSERT_NE(highlight, m_edit->palette().color(QPalette::Inactive, QPalette::Base));
    // The selected line is painted with the highlight: count its pixels in that colour.
    auto highlighted = [&] {
        const QImage image = m_edit->viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).rgb() == highlight.rgb();
        }
        return n;
    };
    const int nSelected = highlighted();
    // The count without a selection is the baseline, so pixels that have this colour for other
    // reasons cancel out.
    m_edit->SetSel(0, 0);
    EXPECT_GT(nSelected, highlighted() + 50);
}

TEST_F(CellEditTest, LosingTheFocusIsReportedButNotToAPopupMenu)
{
    QSignalSpy spy(m_edit.get(), &CCellEdit::killFocus);
    // A popup menu takes the focus only for a while, so this reason must not be reported. Sending
    // the event by hand leaves the real focus where it is, and the later switch to another window
    // still gives its one signal.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(m_edit.get(), &popup);
    EXPECT_EQ(spy.count(), 0);

    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(CellEditTest, TypedTextIsLaidOutAgainInANewFont)
{
    // The pane keeps the shaped glyphs of the lines it edited; a new font must not draw or
    // measure with the old ones.
    QFont font = m_edit->font();
    font.setPixelSize(12);
    m_edit->setFont(font);
    QTest::keyClicks(m_edit.get(), QStringLiteral("Typed words"));
    const int nNarrow = m_edit->cursorRect().left();
    // The size is tripled but the caret need only move past twice its old distance, which leaves
    // room for margins and rounding. It is measured before any further typing, so only a new
    // layout of the existing text can move it.
    font.setPixelSize(36);
    m_edit->setFont(font);
    const int nWide = m_edit->cursorRect().left();
    EXPECT_GT(nWide, nNarrow * 2);
    QTest::keyClicks(m_edit.get(), QStringLiteral("!"));
    EXPECT_GT(m_edit->cursorRect().left(), nWide);
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("Typed words!"));
}
