// What to print: the choices the panel starts from, the choices it offers, and those it
// remembers for the next print or PDF.
#include "dialogs/columnorderlist.h"
#include "dialogs/printoptionsdialog.h"
#include "dialogs/printoptionspanel.h"
#include "dialogtestutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Columns = std::vector<int>;

// Adds nothing to DialogTest. The tests count on starting with no settings file: the first expects
// the defaults, and two check at their end that none has been written.
class PrintOptionsTest : public DialogTest
{
};

TEST_F(PrintOptionsTest,
       WithNothingStoredEverythingPrintsWithTheWorkbooksNumbersAndNothingIsWritten)
{
    const CPrintOptions options = LoadPrintChoices();
    EXPECT_EQ(options.m_arrColumns, (Columns{0, 1, 2, 3}));
    EXPECT_EQ(options.m_sets, CPrintOptions::AllSets);
    EXPECT_TRUE(options.m_bWorkbookNumbers);
    // The two flags say whether rows are selected and whether bookmarks exist. With both true no
    // choice is disabled, so a wrong starting button could not be blamed on the fallback tested
    // further down.
    CPrintOptionsPanel panel(options, true, true);
    EXPECT_TRUE(panel.m_radAllSets->isChecked());
    EXPECT_TRUE(panel.m_chkWorkbookNumbers->isChecked());
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));
}

TEST_F(PrintOptionsTest, PresetsTickTheirColumnsAndTheChoicesComeBackAfterOk)
{
    {
        // The dialog lives in its own block, so it is destroyed before the choices are loaded
        // again and the check cannot lean on its widgets.
        CPrintOptionsDialog dialog(LoadPrintChoices(), true, true, QStringLiteral("/tmp/a.pdf"));
        CPrintOptionsPanel *panel = dialog.GetPanel();
        panel->m_btnQuestionSheet->click();
        EXPECT_EQ(panel->m_pColumns->GetColumns(), (Columns{ColumnQuestion, ColumnHint}));
        panel->m_btnAnswerKey->click();
        EXPECT_EQ(panel->m_pColumns->GetColumns(), (Columns{ColumnQuestion, ColumnAnswer}));
        // Supplement before question is the reverse of the default order, so the later comparison
        // also proves that the order is stored. Sets and numbering are moved off their defaults
        // too, or a choice that was never stored would go unnoticed.
        panel->m_pColumns->SetColumns({ColumnSupplement, ColumnQuestion});
        panel->m_radBookmarkedSets->setChecked(true);
        panel->m_chkWorkbookNumbers->setChecked(false);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const CPrintOptions stored = LoadPrintChoices();
    EXPECT_EQ(stored.m_arrColumns, (Columns{ColumnSupplement, ColumnQuestion}));
    EXPECT_EQ(stored.m_sets, CPrintOptions::BookmarkedSets);
    EXPECT_FALSE(stored.m_bWorkbookNumbers);

    // Cancel keeps what was stored.
    {
        CPrintOptionsDialog dialog(stored, true, true, QStringLiteral("/tmp/a.pdf"));
        EXPECT_TRUE(dialog.GetPanel()->m_radBookmarkedSets->isChecked());
        // The click changes only the panel. If reject() stored it, the next load would give
        // question and hint instead of supplement and question.
        dialog.GetPanel()->m_btnQuestionSheet->click();
        dialog.reject();
    }
    EXPECT_EQ(LoadPrintChoices().m_arrColumns, (Columns{ColumnSupplement, ColumnQuestion}));
}

// A choice that would print nothing here (no selected row, no bookmark) is offered disabled,
// and the panel starts from every set instead.
TEST_F(PrintOptionsTest, SetsThatWouldPrintNothingAreDisabledAndEverySetIsChosenInstead)
{
    // The last field is what the panel should hand back. In the second row the selection is
    // missing but bookmarks exist, and the answer is still AllSets: the fallback does not move to
    // the other narrow choice.
    const struct
    {
        CPrintOptions::Sets stored;
        bool hasSelection, hasBookmarks;
        CPrintOptions::Sets shown;
    } cases[] = {
        {CPrintOptions::ChosenSets, true, false, CPrintOptions::ChosenSets},
        {CPrintOptions::ChosenSets, false, true, CPrintOptions::AllSets},
        {CPrintOptions::BookmarkedSets, true, true, CPrintOptions::BookmarkedSets},
        {CPrintOptions::BookmarkedSets, true, false, CPrintOptions::AllSets},
    };
    for (const auto &c : cases) {
        // The last digit of the trace tells the flags apart: a selection without bookmarks adds 2,
        // bookmarks without a selection 1, both 3.
        SCOPED_TRACE(int(c.stored) * 10 + c.hasSelection * 2 + c.hasBookmarks);
        CPrintOptions initial;
        initial.m_sets = c.stored;
        CPrintOptionsPanel panel(initial, c.hasSelection, c.hasBookmarks);
        EXPECT_EQ(panel.m_radSelectedSets->isEnabled(), c.hasSelection);
        EXPECT_EQ(panel.m_radBookmarkedSets->isEnabled(), c.hasBookmarks);
        // A fresh object, not the initial one, so the value compared comes from the panel's
        // buttons.
        CPrintOptions shown;
        panel.ApplyTo(shown);
        EXPECT_EQ(shown.m_sets, c.shown);
    }
}

TEST_F(PrintOptionsTest, ANoColumnPrintIsRefusedAndNothingIsStored)
{
    CPrintOptionsDialog dialog(LoadPrintChoices(), false, false, QStringLiteral("/tmp/a.pdf"));
    dialog.GetPanel()->m_pColumns->SetColumns({});
    QString said;
    // accept() blocks in the message box's own event loop, so the closing click must be queued
    // beforehand. If no box appears, the text stays empty and the comparison below fails.
    QTimer::singleShot(0, [&said] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            said = box->text();
            box->accept();
        }
    });
    dialog.accept();
    EXPECT_EQ(said, QStringLiteral("Choose at least one column to print."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));
}

} // namespace
