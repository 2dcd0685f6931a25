// The table's steps as the recovery journal records them: replaying the records on the
// workbook as it was gives the cells, bookmarks and current cell of the live table after
// every kind of edit, undo and redo.
#include "tablefixture.h"

#include "recovery/journalformat.h"
#include "table/journalstep.h"

#include <QMimeData>

namespace {

class TableJournalTest : public TableTest
{
protected:
    void Start(const std::vector<QStringList> &rows)
    {
        m_rows = rows;
        Make(rows);
        m_log = Journal::Magic() +
                Journal::FrameRecord(Journal::Header, Journal::EncodeHeader(CJournalHeader{}));
        m_table->SetStepObserver(
            [this](CTableCtrl::StepEvent event, std::shared_ptr<const CTableCtrl::COpe> ope) {
                switch (event) {
                case CTableCtrl::StepEvent::Done:
                    m_log += Journal::FrameRecord(Journal::Step, EncodeJournalStep(*ope));
                    break;
                case CTableCtrl::StepEvent::Undone:
                    m_log += Journal::FrameRecord(Journal::Undo, {});
                    break;
                case CTableCtrl::StepEvent::Redone:
                    m_log += Journal::FrameRecord(Journal::Redo, {});
                    break;
                }
            });
    }

    void Select(int nRow1, int nCol1, int nRow2, int nCol2)
    {
        m_table->DeselectAll(false);
        m_table->SetCurrentCell(nRow1, nCol1, false);
        m_table->SelectRange(nRow1, nCol1, nRow2, nCol2, 0, false);
    }

    // Every cell and bookmark of a workbook, row by row.
    static std::vector<QStringList> Content(const CWorkbook &book)
    {
        std::vector<QStringList> rows;
        for (int i = 0; i < book.GetCount(); ++i) {
            const CQSet &set = book.GetQSet(i);
            rows.push_back({set.GetText(0), set.GetText(1), set.GetText(2), set.GetText(3),
                            set.m_bBookmark ? "bookmark" : ""});
        }
        return rows;
    }

    // The journal so far replayed on the workbook the table started with.
    void ExpectReplayMatchesTable(const char *after)
    {
        SCOPED_TRACE(after);
        CWorkbook book;
        for (const QStringList &texts : m_rows)
            book.AppendReadQSet(std::make_unique<CQSet>(texts.value(0), texts.value(1),
                                                             texts.value(2), texts.value(3)));
        const Journal::CLogContent content = Journal::ReadLog(m_log);
        const Journal::CReplayResult result = Journal::ReplayLog(content, book);
        EXPECT_EQ(result.m_nLost, 0);
        EXPECT_EQ(Content(book), Content(*m_workbook));
        EXPECT_EQ(result.m_nCurRow, m_table->m_nCurRow);
        EXPECT_EQ(result.m_nCurCol, m_table->m_nCurCol);
        // Modified exactly when the table is away from its loaded state.
        EXPECT_EQ(book.IsModified(), result.m_nApplied > 0);
    }

    std::vector<QStringList> m_rows;
    QByteArray m_log;
};

} // namespace

TEST_F(TableJournalTest, ReplayFollowsEveryKindOfEditUndoAndRedo)
{
    Start({{"pear", "a1"}, {"apple", "a2"}, {"fig", "a3"}, {"kiwi", "a4"}, {"date", "a5"}});
    Select(1, 1, 2, 2);
    m_table->SetSelectedCellsText("block");
    ExpectReplayMatchesTable("text of a block");

    Select(2, 0, 2, 0);
    m_table->InsertLines(3);
    ExpectReplayMatchesTable("insert lines");

    Select(0, 0, 0, 0);
    m_table->SelectRange(4, 0, 4, 0, 0, false);
    m_table->SelectRange(6, 1, 6, 1, 0, false);
    m_table->DeleteLines();
    ExpectReplayMatchesTable("delete lines");

    Select(1, 0, 2, 0);
    m_table->ToggleBookmarks();
    ExpectReplayMatchesTable("bookmarks");

    m_table->Sort(0, true);
    ExpectReplayMatchesTable("sort");

    m_table->ClearFind();
    m_table->m_strFind = "a";
    m_table->m_nFindColumns = -1;
    ASSERT_TRUE(m_table->Replace("A", true));
    ExpectReplayMatchesTable("replace all");

    Select(0, 0, 1, 1);
    const std::unique_ptr<QMimeData> copied = m_table->MakeMimeData();
    Select(m_table->GetRowCount() - 1, 2, m_table->GetRowCount() - 1, 2);
    m_table->SetExtendQuestion([] { return CTableCtrl::ExtendAnswer::Yes; });
    m_table->PasteFrom(copied.get());
    ExpectReplayMatchesTable("paste that extends the table");

    for (int i = 0; i < 4; ++i)
        m_table->Undo();
    ExpectReplayMatchesTable("four undos");
    m_table->Redo();
    ExpectReplayMatchesTable("a redo");

    // A new step throws the remaining redo steps away, in the journal as in the table.
    Select(0, 3, 0, 3);
    m_table->SetSelectedCellsText("new");
    ExpectReplayMatchesTable("a step after undo");
    while (m_table->CanUndo())
        m_table->Undo();
    ExpectReplayMatchesTable("everything undone");
    EXPECT_EQ(Content(*m_workbook).size(), m_rows.size());
}
