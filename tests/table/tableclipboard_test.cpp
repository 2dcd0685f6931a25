// The table's clipboard: the private block and the text form, pasting with tiling and
// clipping, the question before the table grows, and blocks from other programs.
#include "tablefixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtEndian>

namespace {

using Cells = std::vector<CTablePos>;

// Builds a block of the private format by hand: records (row, column, text), or raw bytes.
class BlockWriter
{
public:
    // The count is written as given and never compared with the records that follow, so a test can
    // claim too many, too few or a negative number.
    explicit BlockWriter(qint32 nCount) { Int(nCount); }
    // Writes four bytes, lowest first, whatever the byte order of the machine. Returning the
    // writer lets calls be chained.
    BlockWriter &Int(qint32 value)
    {
        char bytes[4];
        qToLittleEndian<qint32>(value, bytes);
        m_bytes.append(bytes, 4);
        return *this;
    }
    // The length field counts bytes, not characters: each UTF-16 unit takes two, and no terminator
    // follows. "ab" gives 12 bytes of header and 4 of text.
    BlockWriter &Record(qint32 row, qint32 col, const QString &text)
    {
        Int(row).Int(col).Int(qint32(text.size() * 2));
        for (QChar c : text) {
            char unit[2];
            qToLittleEndian<quint16>(c.unicode(), unit);
            m_bytes.append(unit, 2);
        }
        return *this;
    }
    // Adds bytes without a length of their own, for a text that contradicts the length field
    // written before it.
    BlockWriter &Bytes(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    // Read at the end of a chain, where it is copied before the temporary writer is destroyed.
    QByteArray m_bytes;
};

class TableClipboardTest : public TableTest
{
protected:
    // Replaces the selection. Each position is added as a range of one cell, so the cells need not
    // touch, and an empty list leaves nothing selected.
    void Select(const Cells &cells)
    {
        m_table->DeselectAll(false);
        for (const CTablePos &pos : cells)
            m_table->SelectRange(pos.m_nRow, pos.m_nCol, pos.m_nRow, pos.m_nCol, 0, false);
    }
    // Replaces what m_arr held before, also when the block is empty.
    void Parse(const QByteArray &bytes)
    {
        CTableCtrl::ParseClipboardData(bytes.constData(), bytes.size(), m_arr);
    }
    // Pastes from a local object and leaves the system clipboard alone. The text form is a decoy:
    // if the table preferred it, its words would show up in the cells.
    void PasteBlock(const QByteArray &block)
    {
        QMimeData data;
        data.setData(CTableCtrl::ClipboardMimeType(), block);
        data.setText(QStringLiteral("the text form is not used"));
        m_table->PasteFrom(&data);
    }
    // A null buffer only asks for the size. The second call has to fill exactly that many bytes,
    // or the block would end in padding.
    QByteArray CopiedBlock()
    {
        const int nSize = m_table->BuildClipboardData(nullptr, 0);
        QByteArray block(nSize, '\0');
        EXPECT_EQ(m_table->BuildClipboardData(block.data(), nSize), nSize);
        return block;
    }
    // Tells a question that was answered with No from one that was never asked; the table may look
    // the same after both.
    int m_nQuestions = 0;
    // Answers in place of a person. The answer is captured by value because the table calls the
    // function later, during a paste, when this call has long returned.
    void AnswerExtend(CTableCtrl::ExtendAnswer answer)
    {
        m_table->SetExtendQuestion([this, answer] {
            ++m_nQuestions;
            return answer;
        });
    }
    CTableCtrl::CbDataArray m_arr;
};

TEST_F(TableClipboardTest, BlockAndTextOfTheSelectionHaveTheDocumentedLayout)
{
    Make({{"", "ab"}, {}, {""}});
    Select({{0, 1}, {2, 0}});
    const QByteArray block = CopiedBlock();
    // The count takes 4 bytes, the record of "ab" 16 and the empty cell 12, so 32 in all. Row 1
    // lies between the two selected cells but leaves no trace. The positions written are those in
    // the table, not relative ones.
    ASSERT_EQ(block.size(), 4 + (12 + 4) + (12 + 0));
    const QByteArray expected = BlockWriter(2).Record(0, 1, "ab").Record(2, 0, "").m_bytes;
    EXPECT_EQ(block, expected);
    EXPECT_EQ(m_table->BuildClipboardText(), "ab\r\n\r\n") << "the empty cell adds a separator";

    Select({{0, 0}, {0, 1}});
    // A separator goes in front of a cell only once some text stands before it, so the order
    // decides: "ab" and then an empty cell ends in a separator, the reverse does not.
    EXPECT_EQ(m_table->BuildClipboardText(), "ab") << "a leading empty cell adds none";
}

TEST_F(TableClipboardTest, TextFormJoinsCellsInRowMajorOrder)
{
    Make({{"x", "y"}, {"z"}});
    // Selected in reverse on purpose: the output follows the positions, not the order of
    // selection. The same separator stands between columns and between rows, so the text form does
    // not keep the shape.
    Select({{1, 0}, {0, 1}, {0, 0}});
    EXPECT_EQ(m_table->BuildClipboardText(), "x\r\n\r\ny\r\n\r\nz");
}

TEST_F(TableClipboardTest, BuildingIntoATooSmallBufferWritesOnlyWholeRecords)
{
    Make({{"abc", "de"}});
    Select({{0, 0}, {0, 1}});
    const int nSize = m_table->BuildClipboardData(nullptr, 0);
    // The full block is 4 + 18 + 16 = 38 bytes and the buffer has 37, so the second record is left
    // out whole and 22 bytes are written.
    QByteArray small(nSize - 1, '\0');
    const int nWritten = m_table->BuildClipboardData(small.data(), int(small.size()));
    EXPECT_EQ(nWritten, 4 + 12 + 6);
    // The 15 zero bytes left over would pass for an empty record at (0, 0). That only one record
    // is read shows that the count in the block was lowered to what was written.
    Parse(small);
    ASSERT_EQ(m_arr.GetSize(), 1);
    EXPECT_EQ(m_arr.GetAt(0).m_strText, "abc");
}

TEST_F(TableClipboardTest, CopyPutsBothFormsOnTheClipboard)
{
    Make({{"x", "y"}});
    // Starts from an empty clipboard, as leftovers of an earlier test would make CanPaste() true.
    QApplication::clipboard()->clear();
    Select({});
    m_table->Copy();
    EXPECT_FALSE(m_table->CanPaste()) << "nothing selected, nothing copied";
    Select({{0, 0}, {0, 1}});
    m_table->Copy();
    const QMimeData *pData = QApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->data(CTableCtrl::ClipboardMimeType()), CopiedBlock());
    EXPECT_EQ(pData->text(), "x\r\n\r\ny");
    EXPECT_TRUE(m_table->CanPaste());
    QApplication::clipboard()->setText("plain");
    EXPECT_TRUE(m_table->CanPaste());
}

// Clipboard data that counts how often its formats are asked for: each question stands for
// a round trip to the system clipboard.
class CountingMimeData : public QMimeData
{
public:
    // The counter lives outside the object, because the clipboard owns the data and deletes it
    // when it is replaced.
    explicit CountingMimeData(int &nQueries) : m_nQueries(nQueries) {}
    bool hasFormat(const QString &mimeType) const override
    {
        ++m_nQueries;
        return QMimeData::hasFormat(mimeType);
    }
    QStringList formats() const override
    {
        ++m_nQueries;
        return QMimeData::formats();
    }

private:
    int &m_nQueries;
};

TEST_F(TableClipboardTest, CanPasteAsksTheClipboardOnlyAfterItChanged)
{
    MakeBlank(1);
    QClipboard *clipboard = QApplication::clipboard();
    int nQueries = 0;
    // setMimeData() takes ownership, so nothing here deletes the object.
    auto *pImage = new CountingMimeData(nQueries);
    pImage->setData(QStringLiteral("image/png"), QByteArray("png"));
    clipboard->setMimeData(pImage);
    EXPECT_FALSE(m_table->CanPaste()) << "neither text nor table cells";
    // How many queries one answer costs is left open. It only has to be more than none the first
    // time, and no more may follow in the loop.
    const int nFirst = nQueries;
    EXPECT_GT(nFirst, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(m_table->CanPaste());
    EXPECT_EQ(nQueries, nFirst) << "the answer is kept until the clipboard changes";

    // Every change of the clipboard gives a fresh answer.
    auto *pText = new CountingMimeData(nQueries);
    pText->setText(QStringLiteral("plain"));
    clipboard->setMimeData(pText);
    EXPECT_TRUE(m_table->CanPaste());
    auto *pCells = new QMimeData;
    pCells->setData(CTableCtrl::ClipboardMimeType(), BlockWriter(1).Record(0, 0, "x").m_bytes);
    clipboard->setMimeData(pCells);
    EXPECT_TRUE(m_table->CanPaste());
    clipboard->clear();
    EXPECT_FALSE(m_table->CanPaste());
    Select({});
    m_table->Copy(); // nothing selected: the clipboard stays empty
    EXPECT_FALSE(m_table->CanPaste());
    Select({{0, 0}});
    // The kept answer is false at this point, so the table's own copying has to renew it just as a
    // change from elsewhere does.
    m_table->Copy();
    EXPECT_TRUE(m_table->CanPaste());
}

TEST_F(TableClipboardTest, ParsingGivesRelativePositionsAndExtents)
{
    // Positions become relative to the first record: (6, 0) less (5, 2) is (1, -2). The first
    // record's own column counts on both sides, so columns 0 to 2 give 3 to the left and columns 2
    // to 3 give 2 to the right.
    Parse(BlockWriter(3).Record(5, 2, "a").Record(6, 0, "b").Record(7, 3, "c").m_bytes);
    ASSERT_EQ(m_arr.GetSize(), 3);
    EXPECT_EQ(m_arr.GetAt(1).m_nRow, 1);
    EXPECT_EQ(m_arr.GetAt(1).m_nCol, -2);
    EXPECT_EQ(m_arr.GetAt(2).m_strText, "c");
    EXPECT_EQ(m_arr.m_nRows, 3);
    EXPECT_EQ(m_arr.m_nColsLeft, 3);
    EXPECT_EQ(m_arr.m_nColsRight, 2);
    // An empty block has to clear the extents as well as the records of the parse before.
    Parse(QByteArray());
    EXPECT_EQ(m_arr.GetSize(), 0);
    EXPECT_EQ(m_arr.m_nRows, 0);
    EXPECT_EQ(m_arr.m_nColsLeft, 0);
}

struct MalformedCase
{
    const char *name;
    QByteArray bytes;
    QStringList texts; // the records that remain
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the object.
void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TableClipboardMalformedTest : public TableClipboardTest,
                                    public ::testing::WithParamInterface<MalformedCase>
{
};

// Blocks from other programs are read up to their last complete record, never beyond
// their size, whatever N and L claim (the sanitizers of a debug build watch the reads).
TEST_P(TableClipboardMalformedTest, ReadsOnlyCompleteRecordsInsideTheBlock)
{
    const MalformedCase &c = GetParam();
    // A copy on the heap of exactly the block's size, so that a read past it is caught.
    std::unique_ptr<char[]> exact(new char[size_t(std::max<qsizetype>(c.bytes.size(), 1))]);
    // A QByteArray keeps a zero byte behind its data, so reading one byte too far in the original
    // would go unnoticed.
    memcpy(exact.get(), c.bytes.constData(), size_t(c.bytes.size()));
    CTableCtrl::ParseClipboardData(exact.get(), c.bytes.size(), m_arr);
    QStringList texts;
    for (int i = 0; i < m_arr.GetSize(); ++i)
        texts.append(m_arr.GetAt(i).m_strText);
    EXPECT_EQ(texts, c.texts);
}

// Cuts from the end, so only the last record is damaged: one byte off "cd" leaves 3 of its 4
// bytes, and the whole record is dropped.
QByteArray Truncated(const QByteArray &bytes, int nCut)
{
    return bytes.left(bytes.size() - nCut);
}

// The count is only an upper limit: a huge one stops at the end of the data, a negative one reads
// nothing. A huge length must not wrap when added to the position. A length of -12 would step back
// over the record's own 12-byte header and read it again, so reading ends there. An odd length of
// 3 gives one whole unit, "a", and skips the spare byte; the next record starts after all three,
// so "c" is still found.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableClipboardMalformedTest,
    ::testing::Values(
        MalformedCase{"ShorterThanTheCount", QByteArray("\x01\x00", 2), {}},
        MalformedCase{"TruncatedText",
                      Truncated(BlockWriter(2).Record(0, 0, "ab").Record(0, 1, "cd").m_bytes, 1),
                      {"ab"}},
        MalformedCase{"TruncatedLength",
                      Truncated(BlockWriter(2).Record(0, 0, "ab").Record(0, 1, "").m_bytes, 2),
                      {"ab"}},
        MalformedCase{"TruncatedColumn", BlockWriter(1).Int(0).Int(1).m_bytes.left(10), {}},
        MalformedCase{"HugeCount", BlockWriter(0x7fffffff).Record(0, 0, "x").m_bytes, {"x"}},
        MalformedCase{"NegativeCount", BlockWriter(-5).Record(0, 0, "x").m_bytes, {}},
        MalformedCase{"CountBelowTheRecords",
                      BlockWriter(1).Record(0, 0, "x").Record(0, 1, "y").m_bytes,
                      {"x"}},
        MalformedCase{
            "HugeLength", BlockWriter(1).Int(0).Int(0).Int(0x7ffffff0).Bytes("abcd").m_bytes, {}},
        MalformedCase{"NegativeLength",
                      BlockWriter(2)
                          .Record(0, 0, "a")
                          .Int(0)
                          .Int(1)
                          .Int(-12)
                          .Bytes(QByteArray(24, 'z'))
                          .m_bytes,
                      {"a"}},
        MalformedCase{"OddLength",
                      BlockWriter(2)
                          .Int(0)
                          .Int(0)
                          .Int(3)
                          .Bytes(QByteArray("a\0b", 3))
                          .Record(0, 1, "c")
                          .m_bytes,
                      {"a", "c"}}),
    [](const ::testing::TestParamInfo<MalformedCase> &info) {
        // GoogleTest appends this to the test's name, so the names have to be unique and made of
        // letters and digits.
        return std::string(info.param.name);
    });

TEST_F(TableClipboardTest, ExtremePositionsInAForeignBlockCannotOverflow)
{
    // The distance between INT_MIN and INT_MAX is 4294967295, which no 32-bit integer holds. Only
    // the sign and a large size are checked, not an exact value.
    Parse(BlockWriter(2).Record(INT_MIN, INT_MAX, "a").Record(INT_MAX, INT_MIN, "b").m_bytes);
    ASSERT_EQ(m_arr.GetSize(), 2);
    EXPECT_GT(m_arr.GetAt(1).m_nRow, 1000000);
    EXPECT_LT(m_arr.GetAt(1).m_nCol, -1000000);
    Make({{"x"}, {"y"}});
    Select({{1, 0}});
    // The second record lands far below the table, so the question comes up. No drops that record
    // and still pastes the first at row 1.
    AnswerExtend(CTableCtrl::ExtendAnswer::No);
    PasteBlock(BlockWriter(2).Record(INT_MIN, 0, "a").Record(INT_MAX, 0, "b").m_bytes);
    EXPECT_EQ(Text(1, 0), "a");
    EXPECT_EQ(m_table->GetRowCount(), 2);
}

TEST_F(TableClipboardTest, ABlockTilesTheSelection)
{
    MakeBlank(4);
    const QByteArray block = BlockWriter(4)
                                 .Record(7, 1, "a")
                                 .Record(7, 2, "b")
                                 .Record(8, 1, "c")
                                 .Record(8, 2, "d")
                                 .m_bytes;
    m_table->SelectRange(0, 0, 3, 3, 0, false);
    // The current cell is deliberately not the corner of the selection. Tiling starts at the
    // selection's first cell; from (1, 1) the pattern would be shifted.
    m_table->SetCurrentCell(1, 1, false);
    PasteBlock(block);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const char *expected[2][2] = {{"a", "b"}, {"c", "d"}};
            // The 2 by 2 block repeats four times over the 4 by 4 selection: cell (3, 2) takes row
            // 1 and column 0 of the block, "c".
            EXPECT_EQ(Text(row, col), expected[row % 2][col % 2]) << row << ", " << col;
        }
    }
    EXPECT_EQ(m_table->GetOpeCount(), 1);
    EXPECT_EQ(Selection().size(), 16u) << "the selection is not changed";
    EXPECT_EQ(m_table->m_nCurRow, 1);
}

TEST_F(TableClipboardTest, ASingleCellGoesIntoEachSeparateSelectedCell)
{
    MakeBlank(5);
    // The cells share no rectangle, and each gets the text. Where the cell was copied from, (9,
    // 2), plays no part.
    Select({{0, 3}, {2, 1}, {4, 0}});
    PasteBlock(BlockWriter(1).Record(9, 2, "t").m_bytes);
    EXPECT_EQ(Text(0, 3), "t");
    EXPECT_EQ(Text(2, 1), "t");
    EXPECT_EQ(Text(4, 0), "t");
    EXPECT_EQ(Text(1, 1), "");
}

TEST_F(TableClipboardTest, ColumnsBeyondTheTableAreDropped)
{
    MakeBlank(2);
    // Copied from columns 2 and 3, pasted at column 3: the right half would fall into a
    // column 4, which does not exist.
    Select({{0, 3}});
    // The second record is one column right of the first, so from column 3 it would need column 4.
    // It is dropped rather than wrapped to the next row.
    PasteBlock(BlockWriter(2).Record(0, 2, "left").Record(0, 3, "right").m_bytes);
    EXPECT_EQ(Text(0, 3), "left");
    EXPECT_EQ(Text(0, 2), "");
    EXPECT_EQ(m_table->GetRowCount(), 2);
}

TEST_F(TableClipboardTest, ColumnsLeftOfTheFirstRecordAreKeptOrDropped)
{
    MakeBlank(2);
    Select({{0, 0}});
    // The first record sits in column 1, the second one column to its left: at column 0
    // the second record would fall into column -1.
    PasteBlock(BlockWriter(2).Record(0, 1, "first").Record(1, 0, "second").m_bytes);
    EXPECT_EQ(Text(0, 0), "first");
    EXPECT_EQ(Text(1, 0), "");
    // Two columns further right there is room: the second record goes to column 2 - 1 = 1, one row
    // down.
    Select({{0, 2}});
    PasteBlock(BlockWriter(2).Record(0, 1, "first").Record(1, 0, "second").m_bytes);
    EXPECT_EQ(Text(0, 2), "first");
    EXPECT_EQ(Text(1, 1), "second");
}

TEST_F(TableClipboardTest, ExtendQuestionYesGrowsTheTableAsAStepOfItsOwn)
{
    MakeBlank(3);
    // Three rows pasted from row 2 need rows 2 to 4. The table ends at row 2, so two rows are
    // missing.
    Select({{2, 0}});
    AnswerExtend(CTableCtrl::ExtendAnswer::Yes);
    PasteBlock(BlockWriter(3).Record(0, 0, "a").Record(1, 0, "b").Record(2, 0, "c").m_bytes);
    EXPECT_EQ(m_nQuestions, 1);
    ASSERT_EQ(m_table->GetRowCount(), 5);
    EXPECT_EQ(m_workbook->GetCount(), 5);
    EXPECT_EQ(Text(2, 0), "a");
    EXPECT_EQ(Text(4, 0), "c");
    // Inserting comes first, since the texts need the new rows. Undo therefore takes back the
    // texts alone at first, and only the second Undo removes the rows.
    ASSERT_EQ(m_table->GetOpeCount(), 2);
    EXPECT_EQ(m_table->GetOpe(0).m_nKind, CTableCtrl::OPE_INSERT);
    const auto range = std::get<CTableCtrl::COpe::CInsertRange>(*m_table->GetOpe(0).m_pData);
    EXPECT_EQ(range.m_nFirst, 3);
    EXPECT_EQ(range.m_nCount, 2);
    EXPECT_EQ(m_table->GetOpe(1).m_nKind, CTableCtrl::OPE_MODIFY);
    m_table->Undo();
    EXPECT_EQ(m_table->GetRowCount(), 5);
    EXPECT_EQ(Text(2, 0), "");
    m_table->Undo();
    EXPECT_EQ(m_table->GetRowCount(), 3);
}

TEST_F(TableClipboardTest, ExtendQuestionNoPastesWhatFits)
{
    MakeBlank(3);
    Select({{2, 0}});
    AnswerExtend(CTableCtrl::ExtendAnswer::No);
    PasteBlock(BlockWriter(3).Record(0, 0, "a").Record(1, 0, "b").Record(2, 0, "c").m_bytes);
    EXPECT_EQ(m_nQuestions, 1);
    EXPECT_EQ(m_table->GetRowCount(), 3);
    // Only the record for row 2 fits; the other two are dropped. No rows were inserted, so one
    // step is left instead of two.
    EXPECT_EQ(Text(2, 0), "a");
    EXPECT_EQ(m_table->GetOpeCount(), 1);
}

TEST_F(TableClipboardTest, ExtendQuestionCancelChangesNothing)
{
    MakeBlank(3);
    Select({{2, 0}});
    AnswerExtend(CTableCtrl::ExtendAnswer::Cancel);
    PasteBlock(BlockWriter(3).Record(0, 0, "a").Record(1, 0, "b").Record(2, 0, "c").m_bytes);
    EXPECT_EQ(m_nQuestions, 1);
    EXPECT_EQ(m_table->GetRowCount(), 3);
    // Cancel gives up the whole paste, including the record that would have fitted.
    EXPECT_EQ(Text(2, 0), "");
    EXPECT_EQ(m_table->GetOpeCount(), 0);
}

TEST_F(TableClipboardTest, ABlockThatFitsAsksNothing)
{
    MakeBlank(3);
    Select({{1, 0}});
    // With Cancel as the answer, a question asked needlessly would also stop the paste, so the
    // text in row 2 confirms the count of zero.
    AnswerExtend(CTableCtrl::ExtendAnswer::Cancel);
    PasteBlock(BlockWriter(2).Record(0, 0, "a").Record(1, 0, "b").m_bytes);
    EXPECT_EQ(m_nQuestions, 0);
    EXPECT_EQ(Text(2, 0), "b");
}

TEST_F(TableClipboardTest, PlainTextGoesWholeIntoEverySelectedCellTrimmed)
{
    Make({{"x", "y"}, {"z"}});
    Select({{0, 0}, {0, 1}});
    m_table->Copy();
    Select({{1, 0}, {1, 1}});
    // Setting the clipboard to its own text drops the private block and leaves plain text, as if
    // it came from another program.
    QApplication::clipboard()->setText(QApplication::clipboard()->text());
    ASSERT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(CTableCtrl::ClipboardMimeType()));
    m_table->Paste();
    // The text is not split at its separators: both selected cells receive all of it.
    EXPECT_EQ(Text(1, 0), "x\r\n\r\ny");
    EXPECT_EQ(Text(1, 1), "x\r\n\r\ny");
    EXPECT_EQ(m_table->GetOpeCount(), 1);

    // Spaces are cut at the end of each line, not just at the end of the text, and the line end
    // itself stays.
    QApplication::clipboard()->setText("a  \r\nb ");
    Select({{0, 0}});
    m_table->Paste();
    EXPECT_EQ(Text(0, 0), "a\r\nb");
}

TEST_F(TableClipboardTest, CopyAndPasteThroughTheClipboardKeepTheShape)
{
    // The two empty rows give the block room at (2, 2), so no question about growing comes up.
    Make({{"1", "2"}, {"3", "4"}, {}, {}});
    m_table->SelectRange(0, 0, 1, 1, 0, false);
    m_table->Copy();
    // One selected cell is enough: it takes the block's first record and the others spread from
    // there.
    Select({{2, 2}});
    m_table->Paste();
    EXPECT_EQ(Text(2, 2), "1");
    EXPECT_EQ(Text(2, 3), "2");
    EXPECT_EQ(Text(3, 2), "3");
    EXPECT_EQ(Text(3, 3), "4");
}

TEST_F(TableClipboardTest, PastingWithoutSelectionOrAnythingToPasteDoesNothing)
{
    Make({{"x"}});
    Select({});
    PasteBlock(BlockWriter(1).Record(0, 0, "a").m_bytes);
    EXPECT_EQ(Text(0, 0), "x");
    Select({{0, 0}});
    // A block with a count of zero is valid but holds nothing to paste, so the selected cell keeps
    // its text.
    PasteBlock(BlockWriter(0).m_bytes);
    EXPECT_EQ(Text(0, 0), "x");
    PasteBlock(BlockWriter(1).Record(0, 0, "x").m_bytes);
    // The count covers all three pastes above: no selection, no records, and a text equal to the
    // one already there.
    EXPECT_EQ(m_table->GetOpeCount(), 0) << "a paste that changes nothing leaves no step";
}

} // namespace
