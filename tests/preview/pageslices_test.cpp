/*
 * Pages built by CWorkbook are handed to a CPageSlices, and several tests compare its slices byte
 * for byte with Expected, an independent cut made by plain searching. SetPage has to come first,
 * since the row count, the ranges and the text refer to the page it was last given. From, Until
 * and Around choose a range of rows, and Text turns a range into a page. Rows count from 0 and
 * ranges are half open, while the anchors in the page count from 1, so row 4 is named L5.
 */
#include "preview/core/printoptions.h"
#include "preview/pageslices.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

namespace {

QString Page(const std::unique_ptr<CWorkbook> &book,
             const QString &title = QStringLiteral("Workbook"))
{
    return book->MakePreviewPage(title, QStringLiteral("Sans"), 9, 0xD5EAFF);
}

// The texts are numbered from 1 like the anchors. Each answer holds a line break, which the page
// writes as a br tag.
std::unique_ptr<CWorkbook> Book(int nRows)
{
    auto book = std::make_unique<CWorkbook>();
    for (int i = 0; i < nRows; ++i) {
        book->AppendReadQSet(std::make_unique<CQSet>(QStringLiteral("Question %1").arg(i + 1),
                                                          QStringLiteral("Answer\r\n%1").arg(i + 1),
                                                          QString(), QString()));
    }
    return book;
}

// The page with only rows [first, last), cut by searching the rows' own starts after the
// head.
QByteArray Expected(const QByteArray &page, int nRows, int first, int last)
{
    // Rows are searched from here on, so text that looks like a row in the title, which stands
    // earlier, is passed over.
    const qsizetype table = page.indexOf("<body>\n<table>\n<tr align=\"center\">");
    auto rowStart = [&](int row) {
        // One past the last row means the end of the table. Taking the last match keeps the same
        // text inside a cell from being mistaken for it.
        if (row == nRows)
            return page.lastIndexOf("</table>\n");
        // The closing quote is part of the search, so that L1 does not match the beginning of L10.
        return page.indexOf("<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L" +
                                QByteArray::number(row + 1) + '"',
                            table);
    };
    return page.first(rowStart(0)) + page.mid(rowStart(first), rowStart(last) - rowStart(first)) +
           page.sliced(rowStart(nRows));
}

TEST(PageSlices, SliceIsTheHeadTheRowsAndTheEndOfThePageExactly)
{
    const auto book = Book(23);
    const QByteArray page = Page(book).toUtf8();
    CPageSlices slices(5);
    ASSERT_TRUE(slices.SetPage(page));
    EXPECT_EQ(slices.GetRowCount(), 23);
    // Text cuts the range it is given, so 0..23 works although the slices chosen here hold 5 rows.
    for (const auto &range : {CPageSlices::CRange{0, 5}, CPageSlices::CRange{7, 12},
                              CPageSlices::CRange{18, 23}, CPageSlices::CRange{0, 23}}) {
        EXPECT_EQ(slices.Text(range), Expected(page, 23, range.m_nFirst, range.m_nLast))
            << range.m_nFirst << ".." << range.m_nLast;
    }
    // All rows in one slice are the page itself.
    EXPECT_EQ(slices.Text({0, 23}), page);
}

TEST(PageSlices, SlicesAroundARowCentreItAndStayFullNearTheEnds)
{
    CPageSlices slices(5);
    ASSERT_TRUE(slices.SetPage(Page(Book(23)).toUtf8()));
    using R = CPageSlices::CRange;
    struct Case
    {
        int row;
        R range;
    } cases[] = {{10, {8, 13}}, {0, {0, 5}}, {1, {0, 5}}, {22, {18, 23}}, {21, {18, 23}}};
    // Two rows go before the centre and two after it: row 10 gives 8..13. Near an end the slice is
    // shifted, not shortened: row 21 would give 19..24, which moves back to 18..23.
    for (const Case &c : cases)
        EXPECT_EQ(slices.Around(c.row), c.range) << c.row;
    EXPECT_EQ(slices.From(5), (R{5, 10}));
    EXPECT_EQ(slices.From(20), (R{18, 23})); // extended backwards to its full size
    EXPECT_EQ(slices.Until(10), (R{5, 10}));
    // Rows 0..3 alone would be too few, so the slice grows forwards to 5 rows.
    EXPECT_EQ(slices.Until(3), (R{0, 5}));
}

TEST(PageSlices, NextSlicesCoverEveryRowOnceAndPreviousSlicesLeadBack)
{
    CPageSlices slices(7);
    ASSERT_TRUE(slices.SetPage(Page(Book(30)).toUtf8()));
    std::vector<int> seen;
    // The walk goes 0..7, 7..14, 14..21, 21..28 and then 23..30, because the last slice reaches
    // back to keep its 7 rows.
    CPageSlices::CRange range = slices.From(0);
    for (;;) {
        for (int row = range.m_nFirst; row < range.m_nLast; ++row) {
            // Rows 23 to 27 come up twice through that overlap and are counted once.
            if (seen.empty() || row > seen.back())
                seen.push_back(row);
        }
        if (range.m_nLast == slices.GetRowCount())
            break;
        const CPageSlices::CRange next = slices.From(range.m_nLast);
        ASSERT_LE(next.m_nFirst, range.m_nLast) << "no row may be skipped";
        // Each slice must end later than the one before, or this loop would not finish.
        ASSERT_GT(next.m_nLast, range.m_nLast);
        EXPECT_EQ(next.m_nLast - next.m_nFirst, 7);
        range = next;
    }
    // Thirty rising row numbers that end at 29 can only be 0 to 29, so these two checks prove that
    // no row is missing.
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.back(), 29);
    int steps = 0;
    // Going back from 23..30 gives 16..23, 9..16, 2..9 and 0..7. The step count ends the loop if
    // the start is not reached.
    while (range.m_nFirst > 0 && steps++ < 10) {
        const CPageSlices::CRange previous = slices.Until(range.m_nFirst);
        ASSERT_GE(previous.m_nLast, range.m_nFirst) << "no row may be skipped";
        ASSERT_LT(previous.m_nFirst, range.m_nFirst);
        range = previous;
    }
    EXPECT_EQ(range.m_nFirst, 0);
}

TEST(PageSlices, LongRowsMakeSmallerSlicesButARowLargerThanTheLimitIsShownAlone)
{
    const auto book = Book(10);
    book->GetQSets()[4]->SetText(0, QString(5000, u'x'));
    const QByteArray page = Page(book).toUtf8();
    // The second limit is on the size of a slice. With 100 rows allowed, only the 1000 can cut
    // this page of 10 rows.
    CPageSlices slices(100, 1000);
    ASSERT_TRUE(slices.SetPage(page));
    EXPECT_EQ(slices.Around(4), (CPageSlices::CRange{4, 5}));
    const CPageSlices::CRange after = slices.From(5);
    // The slice does not reach back for more rows here, as row 4 alone is over the size limit.
    EXPECT_EQ(after.m_nFirst, 5);
    EXPECT_EQ(after.m_nLast, 10);
    EXPECT_EQ(slices.Text(after), Expected(page, 10, 5, 10));
    // Under both limits the page is shown whole.
    CPageSlices roomy(100, 1 << 20);
    // False here means that no slicing is needed. The rows were still found, unlike in a page that
    // is not recognised, where the count is 0.
    EXPECT_FALSE(roomy.SetPage(page));
    EXPECT_EQ(roomy.GetRowCount(), 10);
}

TEST(PageSlices, RowsAreFoundWhateverTheHeadAndTheCellsHold)
{
    // A title with line breaks and the text of a row, and cells that look like rows.
    const auto book = Book(12);
    // Line breaks in a cell become br tags, so this text cannot reach the page as an exact row
    // start.
    book->GetQSets()[3]->SetText(
        1, QStringLiteral("<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L3\" "
                          "href=\"about:Workbook#3\">3</a></td>\n</tr>\n"));
    const QString title =
        QStringLiteral("T\n<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L1\">\n</tr>\n");
    const QByteArray page = Page(book, title).toUtf8();
    CPageSlices slices(4);
    ASSERT_TRUE(slices.SetPage(page));
    EXPECT_EQ(slices.GetRowCount(), 12);
    EXPECT_EQ(slices.Text({2, 6}), Expected(page, 12, 2, 6));
    EXPECT_TRUE(slices.Text({2, 6}).startsWith(page.first(page.indexOf("<table>"))));
}

TEST(PageSlices, PagesOfChosenColumnsAndSetsAreCutAtTheirRows)
{
    const auto book = Book(30);
    // Sets 0, 3, 6 and so on to 27 are bookmarked, 10 in all. Anchors follow the place on the
    // page, so they still run from L1 to L10 without gaps.
    for (int i = 0; i < 30; i += 3)
        book->GetQSets()[size_t(i)]->m_bBookmark = true;
    for (const std::vector<int> &columns :
         {std::vector<int>{ColumnAnswer}, std::vector<int>{ColumnSupplement, ColumnQuestion},
          std::vector<int>{ColumnHint, ColumnAnswer, ColumnQuestion}}) {
        CPrintOptions options;
        options.m_arrColumns = columns;
        options.m_sets = CPrintOptions::BookmarkedSets;
        const QByteArray page = book->MakePreviewPage(QStringLiteral("Workbook"),
                                                      QStringLiteral("Sans"), 9, 0xD5EAFF, options)
                                    .toUtf8();
        CPageSlices slices(4);
        ASSERT_TRUE(slices.SetPage(page)) << columns.size();
        EXPECT_EQ(slices.GetRowCount(), 10);
        for (const auto &range :
             {CPageSlices::CRange{0, 4}, CPageSlices::CRange{3, 7}, CPageSlices::CRange{6, 10}})
            EXPECT_EQ(slices.Text(range), Expected(page, 10, range.m_nFirst, range.m_nLast))
                << columns.size() << ": " << range.m_nFirst << ".." << range.m_nLast;
    }
}

TEST(PageSlices, PagesWithoutWorkbookRowsAreNeverSliced)
{
    // The limit is below the 5 rows of the damaged pages, so a refusal comes from their form and
    // not from their being short enough.
    CPageSlices slices(2);
    const QByteArray pages[] = {
        "<html><body>x</body></html>",
        Page(Book(0)).toUtf8(),
        // Rows out of order, or a row lost from the middle.
        Page(Book(5)).toUtf8().replace("name=\"L3\"", "name=\"L4\""),
        Page(Book(5)).toUtf8().replace("</table>", "</table>x"),
        "",
    };
    for (const QByteArray &page : pages) {
        EXPECT_FALSE(slices.SetPage(page)) << page.left(200).constData();
        EXPECT_EQ(slices.GetRowCount(), 0);
        // A refused page is still kept and comes back whole, in place of the one given before it.
        EXPECT_EQ(slices.Text({}), page);
    }
}

TEST(PageSlices, OnlyRowAnchorsOfThePageNameRows)
{
    CPageSlices slices(5);
    ASSERT_TRUE(slices.SetPage(Page(Book(23)).toUtf8()));
    struct Case
    {
        const char *name;
        int row;
    } cases[] = {{"L1", 0},   {"L23", 22}, {"L24", -1}, {"L0", -1},
                 {"L01", -1}, {"L", -1},   {"l5", -1},  {"L5a", -1},
                 {"L-5", -1}, {"x", -1},   {"", -1},    {"L99999999999999999999", -1}};
    // A name must be exactly L and the number of an existing row, with no leading zero, sign or
    // trailing letter. The 20-digit number is too large even for 64 bits and must give -1, not
    // wrap round to some row.
    for (const Case &c : cases)
        EXPECT_EQ(slices.RowOfAnchor(QString::fromLatin1(c.name)), c.row) << c.name;
}

} // namespace
