/*
 * Drives a real, visible edit pane through its spelling life: text is typed or set, the pane
 * checks it after a pause, and the tests read the resulting marks, the red underlines and the
 * spelling actions of the context menu. The fixture makes a fresh focused pane for each test.
 * Checking is delayed, so a test first waits until it has settled and then compares marks, which
 * are pairs of start and end positions with the end exclusive. Ignored words, the personal word
 * list and the stored options reach beyond one pane, so the tests that touch them choose their
 * words or restore the settings.
 */
#include "edit/celledit.h"
#include "edit/panespelling.h"
#include "platform/resource.h"
#include "platform/strings.h"
#include "spelling/spellchecker.h"
#include "spelling/spellnotifier.h"
#include "spelling/spellsettings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Marks = QList<QPair<int, int>>;

// Polls the condition while keeping the event loop running, so that the pane's delayed work can
// happen during the wait. A condition that already holds returns true without waiting; false means
// nMs milliseconds passed first.
bool WaitFor(const std::function<bool()> &condition, int nMs = 5000)
{
    QDeadlineTimer deadline(nMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

class PaneSpellingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a machine without the
        // dictionary reports this message instead of a series of missing marks.
        ASSERT_NE(GetActiveSpellChecker(), nullptr) << "no en_US dictionary is installed";
        m_edit = MakePane();
        // Keyboard focus takes effect only in an active window, and activation is up to the window
        // system, so it has to be waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_edit.get()));
    }

    static std::unique_ptr<CCellEdit> MakePane()
    {
        auto edit = std::make_unique<CCellEdit>();
        edit->resize(420, 200);
        edit->show();
        edit->activateWindow();
        edit->setFocus();
        return edit;
    }

    // The marks once the pane has checked its text after the pause.
    static Marks SettledMarks(CCellEdit &edit)
    {
        // EXPECT is used because ASSERT cannot return from a function that yields a value. After a
        // timeout the failure is recorded and the marks of that moment are still returned.
        EXPECT_TRUE(WaitFor([&] { return !edit.GetSpelling()->IsChecking(); }));
        return edit.GetSpelling()->GetMarks();
    }

    // The actions that lead the context menu opened by the mouse on document position nPos.
    static QList<QAction *> MenuAt(CCellEdit &edit, int nPos)
    {
        QList<QAction *> shown;
        edit.SetContextMenuHandler(
            [&](const QPoint &, const QList<QAction *> &leading) { shown = leading; });
        QTextCursor cursor(edit.document());
        cursor.setPosition(nPos);
        // cursorRect gives viewport coordinates, which is why the event goes to the viewport and
        // not to the pane itself. The position must be scrolled into view for the point to hit it.
        const QPoint local = edit.cursorRect(cursor).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local,
                                edit.viewport()->mapToGlobal(local));
        // sendEvent returns after the event has been handled, so the list is filled by then. It
        // stays empty when no leading actions are offered. Callers delete the actions they
        // receive.
        QApplication::sendEvent(edit.viewport(), &event);
        return shown;
    }

    static QStringList Texts(const QList<QAction *> &actions)
    {
        QStringList texts;
        for (const QAction *action : actions)
            texts << action->text();
        return texts;
    }

    std::unique_ptr<CCellEdit> m_edit;
};

} // namespace

TEST_F(PaneSpellingTest, TypedMisspellingIsUnderlinedAndTheMarkGoesWhenCorrected)
{
    QTest::keyClicks(m_edit.get(), QStringLiteral("The qiuck <b>fox</b>"));
    // Nothing is checked on the keystroke itself.
    EXPECT_TRUE(m_edit->GetSpelling()->IsChecking());
    // "qiuck" fills positions 4 to 8, hence the end of 9. The tags and "fox" get no mark.
    EXPECT_EQ(SettledMarks(*m_edit), (Marks{{4, 9}}));
    const QList<QTextEdit::ExtraSelection> selections = m_edit->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    EXPECT_EQ(selections[0].format.underlineColor(), QColor(Qt::red));

    // Corrected with the keyboard: the caret after "qiuck", the word typed again.
    QTest::keyClick(m_edit.get(), Qt::Key_Home);
    // Nine steps from the line start put the caret behind the "k" at position 9. Four backspaces
    // then leave "q", and typing "uick" completes "quick".
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(m_edit.get(), Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
    QTest::keyClicks(m_edit.get(), QStringLiteral("uick"));
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("The quick <b>fox</b>"));
    EXPECT_EQ(SettledMarks(*m_edit), Marks{});
    EXPECT_TRUE(m_edit->extraSelections().isEmpty());
}

TEST_F(PaneSpellingTest, MarksFollowTheTextTypedBeforeThem)
{
    m_edit->SetText(QStringLiteral("A speling test"));
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
    QTest::keyClick(m_edit.get(), Qt::Key_Home);
    // Five characters go in before the word, so its range of 2 to 9 becomes 7 to 14.
    QTest::keyClicks(m_edit.get(), QStringLiteral("Yes. "));
    // At once, before the next check, the mark has moved with its word.
    EXPECT_EQ(m_edit->GetSpelling()->GetMarks(), (Marks{{7, 14}}));
    EXPECT_EQ(SettledMarks(*m_edit), (Marks{{7, 14}}));
}

TEST_F(PaneSpellingTest, ASuggestionReplacesTheWordAsOneUndoStep)
{
    m_edit->SetText(QStringLiteral("I recieve mail"));
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
    const int nSnapshots = m_edit->GetStatusCount();
    // Position 4 lies inside the marked range of 2 to 9.
    const QList<QAction *> actions = MenuAt(*m_edit, 4);
    const QStringList texts = Texts(actions);
    ASSERT_GE(texts.size(), 3);
    // The last two entries are fixed, so these bounds allow from one to five suggestions.
    EXPECT_LE(texts.size(), 7);
    EXPECT_EQ(texts.first(), QStringLiteral("receive"));
    EXPECT_EQ(texts.mid(texts.size() - 2),
              (QStringList{LoadString(IDS_SPELL_ADD), LoadString(IDS_SPELL_IGNORE_ALL)}));
    // The replacement adds a single snapshot, so the one UndoStatus call below brings the
    // misspelling back, and the next check marks it again.
    actions.first()->trigger();
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("I receive mail"));
    EXPECT_EQ(m_edit->GetStatusCount(), nSnapshots + 1);
    EXPECT_EQ(SettledMarks(*m_edit), Marks{});

    ASSERT_TRUE(m_edit->UndoStatus());
    EXPECT_EQ(m_edit->GetText(), QStringLiteral("I recieve mail"));
    EXPECT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
    qDeleteAll(actions);
}

TEST_F(PaneSpellingTest, NoMenuOfSpellingOffAMarkedWord)
{
    m_edit->SetText(QStringLiteral("I recieve mail"));
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
    // Position 12 is the "i" of "mail", outside the mark that ends at 9.
    EXPECT_TRUE(MenuAt(*m_edit, 12).isEmpty());
}

TEST_F(PaneSpellingTest, ReadOnlyPaneOffersAddAndIgnoreOnly)
{
    m_edit->SetText(QStringLiteral("I recieve mail"));
    // The misspelling is still marked in a read-only pane, but suggestions are left out because
    // choosing one would change the text.
    m_edit->SetReadOnly(true);
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
    const QList<QAction *> actions = MenuAt(*m_edit, 4);
    EXPECT_EQ(Texts(actions),
              (QStringList{LoadString(IDS_SPELL_ADD), LoadString(IDS_SPELL_IGNORE_ALL)}));
    qDeleteAll(actions);
}

TEST_F(PaneSpellingTest, IgnoreAllClearsTheWordInEveryPane)
{
    // No other test in this file uses this invented word, so ignoring it beyond one pane cannot
    // disturb their marks.
    const QString text = QStringLiteral("Vexlorq and Vexlorq");
    m_edit->SetText(text);
    std::unique_ptr<CCellEdit> other = MakePane();
    other->SetText(QStringLiteral("another Vexlorq"));
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{0, 7}, {12, 19}}));
    ASSERT_EQ(SettledMarks(*other), (Marks{{8, 15}}));
    const QList<QAction *> actions = MenuAt(*m_edit, 2);
    ASSERT_EQ(actions.last()->text(), LoadString(IDS_SPELL_IGNORE_ALL));
    // Triggered from the first pane only; the second must drop its mark without being touched, and
    // the text itself must not change.
    actions.last()->trigger();
    EXPECT_EQ(SettledMarks(*m_edit), Marks{});
    EXPECT_EQ(SettledMarks(*other), Marks{});
    EXPECT_EQ(m_edit->GetText(), text);
    qDeleteAll(actions);
}

TEST_F(PaneSpellingTest, AddToDictionaryClearsTheWordAndKeepsItInThePersonalList)
{
    // The word must not be in the personal list beforehand, or the mark asserted next would be
    // missing.
    m_edit->SetText(QStringLiteral("Quorbelt"));
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{0, 8}}));
    const QList<QAction *> actions = MenuAt(*m_edit, 3);
    ASSERT_GE(actions.size(), 2);
    ASSERT_EQ(actions[actions.size() - 2]->text(), LoadString(IDS_SPELL_ADD));
    actions[actions.size() - 2]->trigger();
    EXPECT_EQ(SettledMarks(*m_edit), Marks{});
    // Read from disk to show that the word was written out and not merely accepted in memory.
    QFile list(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/enchant/en_US.dic"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("Quorbelt"));
    qDeleteAll(actions);
}

TEST_F(PaneSpellingTest, SpellingSwitchedOffInTheOptionsRemovesTheMarks)
{
    m_edit->SetText(QStringLiteral("I recieve mail"));
    ASSERT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
    // The order matters: the new settings are stored, then loaded again, and only then are the
    // panes told to react.
    StoreSpellSettings(false, QStringLiteral("en_US"));
    ReloadSpellSettings();
    CSpellNotifier::NotifyChanged();
    EXPECT_EQ(SettledMarks(*m_edit), Marks{});
    EXPECT_TRUE(MenuAt(*m_edit, 4).isEmpty());
    // Switching spelling on again shows that the mark returns and also leaves it enabled for the
    // tests that follow.
    StoreSpellSettings(true, QStringLiteral("en_US"));
    ReloadSpellSettings();
    CSpellNotifier::NotifyChanged();
    EXPECT_EQ(SettledMarks(*m_edit), (Marks{{2, 9}}));
}

TEST_F(PaneSpellingTest, MarksBelowTheViewAreUnderlinedOnceScrolledIntoView)
{
    // A misspelled word on each of 80 lines: far more than the pane shows.
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("line %1 has a speling mistake").arg(i);
    m_edit->SetText(lines.join(QStringLiteral("\r\n")));
    const Marks marks = SettledMarks(*m_edit);
    ASSERT_EQ(marks.size(), 80);
    // Collects the ranges actually drawn, as opposed to GetMarks, which knows the ranges of the
    // whole text.
    const auto underlined = [&] {
        Marks shown;
        for (const QTextEdit::ExtraSelection &selection : m_edit->extraSelections()) {
            EXPECT_EQ(selection.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
            // Cursor positions count a line break as one character. The marks use the same count,
            // although the text was set with CR LF, so the two can be compared directly.
            shown << qMakePair(selection.cursor.selectionStart(), selection.cursor.selectionEnd());
        }
        return shown;
    };
    // The lines in view have their marks; the last line is out of view.
    Marks shown = underlined();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), marks.first());
    EXPECT_FALSE(shown.contains(marks.last()));

    // Scrolled to the end: the last line's mark is drawn, the first one's is no longer needed.
    m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
    shown = underlined();
    EXPECT_TRUE(shown.contains(marks.last()));
    EXPECT_FALSE(shown.contains(marks.first()));

    // A taller pane shows more lines, and their marks with them.
    const qsizetype nShown = shown.size();
    m_edit->resize(m_edit->width(), m_edit->height() * 2);
    QApplication::processEvents();
    EXPECT_GT(underlined().size(), nShown);

    // Typing above the marks in view moves them; every mark is still known.
    m_edit->SetSel(0, 0);
    QTest::keyClicks(m_edit.get(), QStringLiteral("Yes. "));
    EXPECT_EQ(m_edit->GetSpelling()->GetMarks().size(), 80);
    shown = underlined();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().first, marks.first().first + 5);
}
