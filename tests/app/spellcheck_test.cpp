// Tool > Check Spelling (F7) in the main window: the walk through the table in table order,
// Change and Change All as one table step each, Ignore, Ignore All, Add to Dictionary, the
// end of the workbook, a read-only workbook, and that it is open only while no Find,
// Replace or check dialog is.
#include "app/mainframefixture.h"
#include "dialogs/finddialog.h"
#include "dialogs/replacedialog.h"
#include "dialogs/spellcheckdialog.h"
#include "view/spellcontroller.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>

namespace {

class SpellCheckTest : public MainFrameTest
{
protected:
    // Sets cell texts (row, column, text) of the untitled workbook and shows them.
    void SetCells(const QList<std::tuple<int, int, QString>> &cells)
    {
        // The texts are written straight into the workbook and not as table edits, so the table
        // has to load its rows again to show them.
        for (const auto &[row, col, text] : cells)
            View()->Document().GetWorkbook().GetQSet(row).SetText(col, text);
        Table()->LoadRows(0, 0, false);
        Settle();
    }
    QString Cell(int row, int col) const
    {
        return View()->Document().GetWorkbook().GetQSet(row).GetText(col);
    }
    // F7 as the user presses it on the table.
    CSpellCheckDialog *PressF7()
    {
        // The key goes to the pane that has the focus, and the walk begins at the table's current
        // cell. The result may be null, which the cases check before they use it.
        FocusPane(Table());
        QTest::keyClick(Table(), Qt::Key_F7);
        Settle();
        return View()->Spelling().GetDialog();
    }
    // Where the dialog stands: "row,column,word", or "end".
    static QString Where(const CSpellCheckDialog *dialog)
    {
        // Asked first, because at the end there is no current finding to describe.
        if (dialog->IsAtEnd())
            return QStringLiteral("end");
        const CSpellFinding &found = dialog->GetFinding();
        return QStringLiteral("%1,%2,%3").arg(found.m_nRow).arg(found.m_nCol).arg(found.m_strWord);
    }
};

} // namespace

TEST_F(SpellCheckTest, F7WalksTheMisspelledWordsInTableOrderFromTheCurrentCell)
{
    // Table order is row by row and, within a row, column by column: (0, 1) comes before (1, 0).
    // One misspelled word per cell makes each Ignore move to another cell.
    SetCells({{0, 0, QStringLiteral("The qiuck fox")},
              {0, 1, QStringLiteral("fine <b>wrods</b>")},
              {1, 0, QStringLiteral("teh end")},
              {2, 2, QStringLiteral("I recieve")},
              {4, 3, QStringLiteral("last mistaek")}});
    CSpellCheckDialog *dialog = PressF7();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Where(dialog), QStringLiteral("0,0,qiuck"));
    EXPECT_EQ(Table()->m_nCurRow, 0);
    // The position is shown counted from 1 and the column by its name, so cell (0, 0) reads "Row
    // 1, Question".
    EXPECT_EQ(dialog->m_labPosition->text(), QStringLiteral("Row 1, Question"));
    EXPECT_TRUE(dialog->m_labSentence->text().contains(QStringLiteral("qiuck")));
    ASSERT_GT(dialog->m_listSuggestions->count(), 0);
    EXPECT_LE(dialog->m_listSuggestions->count(), 5);
    // The box already holds a suggestion, so Change works without choosing one.
    EXPECT_EQ(dialog->m_editChangeTo->text(), QStringLiteral("quick"));

    const QStringList expected = {"0,1,wrods", "1,0,teh", "2,2,recieve", "4,3,mistaek", "end"};
    for (const QString &next : expected) {
        // Each click leaves one word: from "qiuck" to "wrods", where the tags around the word are
        // not part of it, and after "mistaek" to the end.
        dialog->m_btnIgnore->click();
        EXPECT_EQ(Where(dialog), next);
    }
    // Reaching the end does not move the table: the current cell stays at the last word found, (4,
    // 3).
    EXPECT_EQ(Table()->m_nCurRow, 4);
    EXPECT_EQ(Table()->m_nCurCol, 3);
    EXPECT_EQ(dialog->m_labStatus->text(), LoadString(IDS_SPELL_END_REACHED));
    EXPECT_FALSE(dialog->m_btnChange->isEnabled());
    EXPECT_FALSE(dialog->m_btnIgnore->isEnabled());

    // Started again from row 2, the words above are not visited.
    dialog->reject();
    // The dialog is closed first, so that F7 begins a new walk from the new current cell instead
    // of going on with the old one.
    Table()->MoveToCell(2, 0);
    PressF7();
    EXPECT_EQ(Where(dialog), QStringLiteral("2,2,recieve"));
    // Unticking a column leaves its words out.
    dialog->m_chkColumns[3]->setChecked(false);
    dialog->m_btnIgnore->click();
    EXPECT_EQ(Where(dialog), QStringLiteral("end"));
}

TEST_F(SpellCheckTest, ChangeIsOneTableStepAndTheWalkGoesOnAfterTheNewWord)
{
    SetCells({{0, 0, QStringLiteral("teh qiuck teh")}, {1, 1, QStringLiteral("wrods")}});
    CSpellCheckDialog *dialog = PressF7();
    ASSERT_EQ(Where(dialog), QStringLiteral("0,0,teh"));
    // The count before the change is kept, so that the check does not depend on how many steps the
    // table already has.
    const int nSteps = Table()->GetOpeCount();
    dialog->m_editChangeTo->setText(QStringLiteral("the"));
    dialog->m_btnChange->click();
    // Only the word the dialog stands at is replaced; the second "teh" of the cell is left for its
    // own turn.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("the qiuck teh"));
    EXPECT_EQ(Table()->GetOpeCount(), nSteps + 1);
    // The walk goes on behind the new word in the same cell, not at the start of the cell or in
    // the next one.
    EXPECT_EQ(Where(dialog), QStringLiteral("0,0,qiuck"));
    // A choice from the list goes into the box; Enter changes.
    const QList<QListWidgetItem *> quick =
        dialog->m_listSuggestions->findItems(QStringLiteral("quick"), Qt::MatchExactly);
    ASSERT_EQ(quick.size(), 1);
    dialog->m_listSuggestions->setCurrentItem(quick.first());
    EXPECT_EQ(dialog->m_editChangeTo->text(), QStringLiteral("quick"));
    dialog->accept();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("the quick teh"));
    // "quick" is the corrected text, so the walk has to find its place in the changed cell and
    // stops at the third word.
    EXPECT_EQ(Where(dialog), QStringLiteral("0,0,teh"));

    // Two changes made two steps, so each undo takes back one word, the later one first.
    Commands()->Execute(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("the qiuck teh"));
    Commands()->Execute(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("teh qiuck teh"));
}

TEST_F(SpellCheckTest, ChangeAllIsOneTableStepThatUndoPutsBack)
{
    // "teh" stands five times as a word of its own: once in row 0, three times in row 2, one of
    // them inside tags, and once in row 5.
    SetCells({{0, 0, QStringLiteral("teh first")},
              {2, 1, QStringLiteral("teh teh and <i>teh</i>")},
              {5, 3, QStringLiteral("tehran is not teh")},
              {7, 2, QStringLiteral("wrods")}});
    CSpellCheckDialog *dialog = PressF7();
    ASSERT_EQ(Where(dialog), QStringLiteral("0,0,teh"));
    const int nSteps = Table()->GetOpeCount();
    dialog->m_editChangeTo->setText(QStringLiteral("the"));
    dialog->m_btnChangeAll->click();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("the first"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("the the and <i>the</i>"));
    // Whole words only: "tehran" stays.
    EXPECT_EQ(Cell(5, 3), QStringLiteral("tehran is not the"));
    // All five replacements in three cells add a single step, which is why one undo below restores
    // every cell.
    EXPECT_EQ(Table()->GetOpeCount(), nSteps + 1);
    // With "teh" gone, the next misspelled word is "tehran" in row 5, ahead of "wrods" in row 7.
    EXPECT_EQ(Where(dialog), QStringLiteral("5,3,tehran"));

    Commands()->Execute(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("teh first"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("teh teh and <i>teh</i>"));
    EXPECT_EQ(Cell(5, 3), QStringLiteral("tehran is not teh"));
}

TEST_F(SpellCheckTest, IgnoreAllAndAddSkipTheWordFromThenOn)
{
    // Made-up words, each used twice, so that skipping the second use shows that the answer was
    // remembered.
    SetCells({{0, 0, QStringLiteral("Blorvex and Snarfle")},
              {1, 0, QStringLiteral("Blorvex again")},
              {2, 0, QStringLiteral("Snarfle again, wrods")}});
    CSpellCheckDialog *dialog = PressF7();
    ASSERT_EQ(Where(dialog), QStringLiteral("0,0,Blorvex"));
    dialog->m_btnIgnoreAll->click();
    EXPECT_EQ(Where(dialog), QStringLiteral("0,0,Snarfle"));
    dialog->m_btnAdd->click();
    // Row 1 is passed over because of Ignore All, and the "Snarfle" of row 2 because of Add, which
    // leaves "wrods" as the next stop.
    EXPECT_EQ(Where(dialog), QStringLiteral("2,0,wrods"));
    // Neither changed a cell.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Blorvex and Snarfle"));
}

TEST_F(SpellCheckTest, ReadOnlyWorkbookAllowsIgnoreAndAddOnly)
{
    SetCells({{0, 0, QStringLiteral("teh qiuck")}});
    // Set before F7, so the dialog opens on a workbook that is already read-only.
    Commands()->Execute(ID_EDIT_READ_ONLY);
    Settle();
    CSpellCheckDialog *dialog = PressF7();
    ASSERT_EQ(Where(dialog), QStringLiteral("0,0,teh"));
    EXPECT_FALSE(dialog->m_btnChange->isEnabled());
    EXPECT_FALSE(dialog->m_btnChangeAll->isEnabled());
    EXPECT_FALSE(dialog->m_editChangeTo->isEnabled());
    EXPECT_TRUE(dialog->m_btnIgnore->isEnabled());
    EXPECT_TRUE(dialog->m_btnIgnoreAll->isEnabled());
    EXPECT_TRUE(dialog->m_btnAdd->isEnabled());
    // Enter moves on instead of changing; a change asked for anyway does nothing.
    dialog->OnChangeAll();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("teh qiuck"));
    dialog->accept();
    EXPECT_EQ(Cell(0, 0), QStringLiteral("teh qiuck"));
    // Enter went one word on, from "teh" to "qiuck", with the cell unchanged.
    EXPECT_EQ(Where(dialog), QStringLiteral("0,0,qiuck"));
}

TEST_F(SpellCheckTest, CheckSpellingAndTheOtherModelessDialogsAreOneAtATime)
{
    SetCells({{0, 0, QStringLiteral("teh qiuck")}});
    const CFindController &finder = View()->Finder();
    const struct
    {
        int m_nCommand;
        // A function and not a pointer, because the dialog is asked for after its command has run
        // and may not exist when the table is built.
        std::function<QDialog *()> m_dialog;
    } others[] = {
        {ID_EDIT_FIND, [&] { return finder.GetFindDialog(); }},
        {ID_EDIT_REPLACE, [&] { return finder.GetReplaceDialog(); }},
        {ID_TOOL_CHECK_BLANK, [&] { return finder.GetCheckBlankDialog(); }},
        {ID_TOOL_CHECK_DUPLICATE, [&] { return finder.GetCheckDupDialog(); }},
    };
    for (const auto &other : others) {
        SCOPED_TRACE(other.m_nCommand);
        // F7 closes the other dialog...
        Commands()->Execute(other.m_nCommand);
        Settle();
        ASSERT_NE(other.m_dialog(), nullptr);
        ASSERT_TRUE(other.m_dialog()->isVisible());
        CSpellCheckDialog *dialog = PressF7();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        // The other dialog is hidden but still there, so its pointer can be asked for its
        // visibility.
        EXPECT_FALSE(other.m_dialog()->isVisible());
        EXPECT_EQ(Where(dialog), QStringLiteral("0,0,teh"));
        // ...and the other dialog opened again closes Check Spelling.
        Commands()->Execute(other.m_nCommand);
        Settle();
        EXPECT_TRUE(other.m_dialog()->isVisible());
        EXPECT_FALSE(dialog->isVisible());
        // Closed before the next turn, so that each command starts with no dialog left from the
        // one before.
        other.m_dialog()->reject();
    }
}
