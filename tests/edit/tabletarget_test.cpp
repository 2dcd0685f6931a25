/*
 * Checks the tag and special character commands when their target is a table selection instead of
 * an edit pane. The fixture loads a three-row workbook into a table and selects the first two
 * cells of column 0. Each test runs commands on that selection, then compares cell texts, and in
 * some cases the undo count, to see what was replaced and what was left alone.
 */
#include "dialogdriver.h"

#include "dialogs/fontcolordialog.h"
#include "edit/maketag.h"
#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TableTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_workbook = std::make_unique<CWorkbook>();
        const char *texts[] = {"one", "two", "three"};
        for (const char *text : texts)
            m_workbook->AppendReadQSet(std::make_unique<CQSet>(
                QString::fromLatin1(text), QStringLiteral("a"), QString(), QString()));
        m_table = std::make_unique<CTableCtrl>(m_workbook.get());
        m_table->resize(600, 300);
        for (int i = 0; i < 4; ++i)
            m_table->AddColumn(5100 + i, 120);
        m_table->LoadRows(0, 0, false);
        // Clears whatever selection loading left, so that exactly the two cells chosen next are
        // the target.
        m_table->DeselectAll(false);
        m_table->SelectRange(0, 0, 1, 0, 0, false); // "one" and "two"
        QCoreApplication::processEvents();
    }

    // Declared before the table, and so destroyed after it, because the table is given a plain
    // pointer to this workbook.
    std::unique_ptr<CWorkbook> m_workbook;
    std::unique_ptr<CTableCtrl> m_table;
};

} // namespace

TEST_F(TableTargetTest, TagMakesEverySelectedCellTheEmptyElementAsOneUndoStep)
{
    const int nOpes = m_table->GetOpeCount();
    InsertTagInTable(*m_table, 32802, QStringLiteral("h3"));
    EXPECT_EQ(m_table->GetCellText(0, 0), QStringLiteral("<h3></h3>"));
    EXPECT_EQ(m_table->GetCellText(1, 0), QStringLiteral("<h3></h3>"));
    EXPECT_EQ(m_table->GetCellText(2, 0), QStringLiteral("three"));
    EXPECT_EQ(m_table->GetCellText(0, 1), QStringLiteral("a"));
    ASSERT_EQ(m_table->GetOpeCount(), nOpes + 1);
    // One Undo must restore both cells, since the command added a single operation for the pair.
    m_table->Undo();
    EXPECT_EQ(m_table->GetCellText(0, 0), QStringLiteral("one"));
    EXPECT_EQ(m_table->GetCellText(1, 0), QStringLiteral("two"));
}

TEST_F(TableTargetTest, BreakLineAndSpecialCharsReplaceTheWholeText)
{
    InsertTagInTable(*m_table, TagCommand::BreakLine, QStringLiteral("br"));
    EXPECT_EQ(m_table->GetCellText(0, 0), QStringLiteral("<br>"));
    // The cells hold "<br>" by now; the result is "&nbsp;" alone, so the command replaces the text
    // and does not append.
    InsertSpecialCharInTable(*m_table, GetSpecialCharText(32810));
    EXPECT_EQ(m_table->GetCellText(0, 0), QStringLiteral("&nbsp;"));
    EXPECT_EQ(m_table->GetCellText(1, 0), QStringLiteral("&nbsp;"));
}

TEST_F(TableTargetTest, CancelOrANumberWithoutATagChangesNothing)
{
    const int nOpes = m_table->GetOpeCount();
    // The answer is arranged before the command, which would otherwise wait on its open dialog.
    AnswerNextDialog<CFontColorDialog>([](CFontColorDialog *dlg) { dlg->reject(); });
    InsertTagInTable(*m_table, TagCommand::FontColor, QStringLiteral("font"));
    InsertTagInTable(*m_table, 32795, QStringLiteral("x"));
    EXPECT_EQ(m_table->GetCellText(0, 0), QStringLiteral("one"));
    EXPECT_EQ(m_table->GetOpeCount(), nOpes);
}

TEST_F(TableTargetTest, ReadOnlyWorkbookIgnoresTheCommands)
{
    m_table->LoadRows(0, 0, true);
    // Selected again after the reload, so that the commands have a target and only the read-only
    // state can stop them.
    m_table->SelectRange(0, 0, 1, 0, 0, false);
    ASSERT_TRUE(m_table->IsReadOnly());
    InsertTagInTable(*m_table, TagCommand::Bold, QStringLiteral("b"));
    InsertSpecialCharInTable(*m_table, QStringLiteral("&lt;"));
    m_table->LoadRows(0, 0, false);
    EXPECT_EQ(m_table->GetCellText(0, 0), QStringLiteral("one"));
    EXPECT_EQ(m_table->GetCellText(1, 0), QStringLiteral("two"));
}
