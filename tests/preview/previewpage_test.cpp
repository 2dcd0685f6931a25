/*
 * The HTML text that CWorkbook::MakePreviewPage returns is compared with expected text, in whole
 * or in part, without a browser. The fixture supplies one workbook: a test fills it through
 * AddSet, changes its path, kind or bookmarks, and only then calls Page, which builds the text
 * from the state at that moment. Tests of the print options call MakePreviewPage directly. Column
 * titles depend on the interface language, which outlives a single test and is therefore put back
 * after each one.
 */
#include "platform/strings.h"
#include "preview/core/printoptions.h"
#include "support/qstringprinter.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// A new fixture, and so an empty workbook without a path, is made for each test.
class PreviewPageTest : public ::testing::Test
{
protected:
    // This runs even when an assertion has ended the test early, so the English titles expected
    // elsewhere do not depend on the order of the tests.
    void TearDown() override { SetUiLanguage(UiLanguage::English); }

    // The workbook owns the new set. The reference returned lets a test bookmark it before the
    // page is made.
    CQSet &AddSet(const QString &q, const QString &a, const QString &h = {}, const QString &s = {})
    {
        m_book.AppendReadQSet(std::make_unique<CQSet>(q, a, h, s));
        return *m_book.GetQSets().back();
    }

    QString Page(int nPointSize = 9, int nDpi = 96, unsigned crBookmark = 0x00D5EAFF)
    {
        // The order differs from Page's own parameters: the colour goes before the resolution.
        return m_book.MakePreviewPage(QStringLiteral("Workbook"), QStringLiteral("Arial"),
                                      nPointSize, crBookmark, nDpi);
    }

    CWorkbook m_book;
};

// The part of the page from the style sheet to the header row, which follows the optional base
// line. It holds for the default arguments of Page only: 9 points at 96 dpi give the 12px, and
// 0x00D5EAFF gives #ffead5. A change in the style sheet has to be repeated here.
const char kHeadTail[] = "<style type=\"text/css\">\n<!--\n"
                         "body { font-family: \"Arial\"; }\n"
                         "table { border-collapse: collapse; font-size: 12px; }\n"
                         "td { color: #000000; padding: 3px 6px; border: 1px solid #BDBDBD; "
                         "background-color: #FFFFFF; }\n"
                         "td.header { font-weight: bold; background-color: #EAF4FC; }\n"
                         "td.bookmarked { background-color: #ffead5; }\n"
                         "img:not([src^=\"http:\" i]):not([src^=\"https:\" i])::after { "
                         "content: attr(src); display: inline-block; padding: 2px 4px; "
                         "border: 1px dashed #9E9E9E; color: #616161; background-color: #F5F5F5; "
                         "font-size: smaller; }\n"
                         "-->\n</style>\n</head>\n<body>\n<table>\n<tr align=\"center\">\n"
                         "\t<td class=\"header\">&nbsp;</td>\n"
                         "\t<td class=\"header\">Question</td>\n"
                         "\t<td class=\"header\">Answer</td>\n"
                         "\t<td class=\"header\">Hint</td>\n"
                         "\t<td class=\"header\">Supplement</td>\n"
                         "</tr>\n";

TEST_F(PreviewPageTest, BookmarkedSetOfAnHtmlWorkbookGivesTheWholePageByteForByte)
{
    // The base is the folder of this path, /w/, with its closing slash.
    m_book.SetPath(QStringLiteral("/w/b.html"));
    AddSet(QStringLiteral("Q"), QStringLiteral("A")).m_bBookmark = true;

    const QString expected =
        QStringLiteral("<html>\n<head>\n<title>Workbook</title>\n"
                       "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"
                       "<base href=\"/w/\">\n") +
        QLatin1String(kHeadTail) +
        QStringLiteral("<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L1\" "
                       "href=\"about:Workbook#1\">1</a></td>\n"
                       "\t<td class=\"bookmarked\">Q</td>\n"
                       "\t<td class=\"bookmarked\">A</td>\n"
                       "\t<td class=\"bookmarked\"></td>\n"
                       "\t<td class=\"bookmarked\"></td>\n"
                       "</tr>\n"
                       "</table>\n</body>\n</html>\n");
    EXPECT_EQ(Page().toStdString(), expected.toStdString());
}

TEST_F(PreviewPageTest, UntitledHtmlWorkbookWithoutSetsHasNoBaseAndOnlyTheHeaderRow)
{
    // Without a path there is no folder to resolve relative links against, so the base line is
    // left out altogether. The table closes right after the header row.
    const QString expected =
        QStringLiteral("<html>\n<head>\n<title>Workbook</title>\n"
                       "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n") +
        QLatin1String(kHeadTail) + QStringLiteral("</table>\n</body>\n</html>\n");
    EXPECT_EQ(Page().toStdString(), expected.toStdString());
}

TEST_F(PreviewPageTest, UntitledZipWorkbookTakesItsFolderInTheWorkFolderAsBase)
{
    // A zip workbook has a base folder even before it has a path of its own.
    m_book.ChangeToZip();
    const QString folder = m_book.GetBaseFolder();
    ASSERT_TRUE(folder.startsWith(GetWorkFolder()));
    // The slash matters: a URL is resolved against everything up to the last slash of the base, so
    // without it the folder's own name would be dropped.
    ASSERT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(Page().contains(QStringLiteral("\n<base href=\"") + folder + "\">\n"));
}

TEST_F(PreviewPageTest, BaseEscapesOnlyTheCharactersThatWouldBreakARelativeUrl)
{
    // A percent sign would begin an escape, # a fragment and ? a query, so these three become %25,
    // %23 and %3F. The spaces, the umlaut and the ampersand stay as they are.
    m_book.SetPath(QStringLiteral("/data/50% off #2? ä&b/book.html"));
    EXPECT_TRUE(Page().contains(QStringLiteral("<base href=\"/data/50%25 off %232%3F ä&b/\">\n")))
        << Page().left(300).toStdString();
}

TEST_F(PreviewPageTest, PointSizeBecomesRoundedPixelsAtTheGivenResolution)
{
    struct Case
    {
        int points, dpi, px;
    } cases[] = {{9, 96, 12}, {10, 96, 13}, {10, 120, 17}, {12, 120, 20}, {3, 12, 1}, {0, 96, 0}};
    // Pixels are points * dpi / 72, rounded to the nearest: 10 points at 96 dpi are 13.3 and give
    // 13, at 120 dpi 16.7 and give 17. The half pixel of 3 points at 12 dpi is rounded up to 1.
    for (const Case &c : cases) {
        const QString rule =
            QStringLiteral("table { border-collapse: collapse; font-size: %1px; }\n").arg(c.px);
        EXPECT_TRUE(Page(c.points, c.dpi).contains(rule))
            << c.points << " pt at " << c.dpi << " dpi should give " << c.px << " px";
    }
}

TEST_F(PreviewPageTest, BookmarkColourIsWrittenRedGreenBlueInLowerCase)
{
    // Red is in the lowest byte of the number and blue in the third, so the bytes are written in
    // reverse: 0x00ABCDEF becomes #efcdab.
    EXPECT_TRUE(Page(9, 96, 0x000000FF).contains("td.bookmarked { background-color: #ff0000; }"));
    EXPECT_TRUE(Page(9, 96, 0x00ABCDEF).contains("td.bookmarked { background-color: #efcdab; }"));
    // Each byte needs two digits. Without the leading zeros this would be #321, which CSS reads as
    // another colour.
    EXPECT_TRUE(Page(9, 96, 0x00010203).contains("td.bookmarked { background-color: #030201; }"));
}

TEST_F(PreviewPageTest, EveryKindOfLineBreakInACellBecomesBr)
{
    // The pair \r\n counts as one break, so "x\r\n\r\ny" gets two br tags and not four. Markup in
    // a cell is left alone.
    AddSet(QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("\n"), QStringLiteral("x\r\n\r\ny"),
           QStringLiteral("<b>kept</b>"));
    const QString page = Page();
    EXPECT_TRUE(page.contains(QStringLiteral("\t<td>a<br>b<br>c<br>d</td>\n"
                                             "\t<td><br></td>\n"
                                             "\t<td>x<br><br>y</td>\n"
                                             "\t<td><b>kept</b></td>\n")));
    EXPECT_FALSE(page.contains(u'\r'));
}

TEST_F(PreviewPageTest, RowsAreNumberedAndOnlyBookmarkedSetsAreMarked)
{
    for (int i = 0; i < 12; ++i)
        AddSet(QString::number(i), {});
    // Index 10 is the eleventh set: its row is numbered 11 while its question reads 10.
    m_book.GetQSet(10).m_bBookmark = true;
    const QString page = Page();
    EXPECT_TRUE(page.contains("<a name=\"L12\" href=\"about:Workbook#12\">12</a>"));
    EXPECT_TRUE(page.contains("<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L11\" "
                              "href=\"about:Workbook#11\">11</a></td>\n"
                              "\t<td class=\"bookmarked\">10</td>\n"));
    // The four cells of the one bookmarked row. The rule in the style sheet is written
    // td.bookmarked and does not match.
    EXPECT_EQ(page.count(QStringLiteral("<td class=\"bookmarked\">")), 4);
    // The header row has an align attribute, so only the 12 rows of sets are counted.
    EXPECT_EQ(page.count(QStringLiteral("<tr>\n")), 12);
}

TEST_F(PreviewPageTest, TitleFontAndCellsAreInsertedWithoutEscaping)
{
    // A cell is taken as HTML already: the entity must come out as it went in, without a second
    // escaping of its ampersand.
    AddSet(QStringLiteral("<script>x()</script>&amp;"), {});
    const QString page =
        m_book.MakePreviewPage(QStringLiteral("a<b>\"c"), QStringLiteral("Fo\"nt"), 9, 0, 96);
    EXPECT_TRUE(page.contains("<title>a<b>\"c</title>"));
    EXPECT_TRUE(page.contains("body { font-family: \"Fo\"nt\"; }"));
    EXPECT_TRUE(page.contains("\t<td><script>x()</script>&amp;</td>\n"));
}

TEST_F(PreviewPageTest, APrintsPageHoldsTheChosenSetsAndColumnsNumberedAsAsked)
{
    for (int i = 1; i <= 6; ++i)
        AddSet(QStringLiteral("Q%1").arg(i), QStringLiteral("A%1").arg(i),
               QStringLiteral("H%1").arg(i), QStringLiteral("S%1").arg(i));
    // Indexes count from 0, so the bookmarked sets are Q2 and Q5.
    m_book.GetQSet(1).m_bBookmark = true;
    m_book.GetQSet(4).m_bBookmark = true;
    // A row: its place on the page (the anchor), its row in the workbook (the link), the
    // number it shows, and its cells.
    const auto row = [](int place, int row, int shown, const QStringList &cells) {
        // Each arg call fills the lowest marker left, so the calls must stay in the order place,
        // row, shown.
        QString text =
            QStringLiteral("<tr>\n\t<td class=\"header\" align=\"right\"><a name=\"L%1\" "
                           "href=\"about:Workbook#%2\">%3</a></td>\n")
                .arg(place)
                .arg(row)
                .arg(shown);
        for (const QString &cell : cells)
            text += cell + u'\n';
        return text + QStringLiteral("</tr>\n");
    };
    const auto marked = [](const QString &text) {
        return QStringLiteral("\t<td class=\"bookmarked\">") + text + QStringLiteral("</td>");
    };
    const auto plain = [](const QString &text) {
        return QStringLiteral("\t<td>") + text + QStringLiteral("</td>");
    };
    const struct
    {
        const char *what;
        // The first list gives the columns in page order, the third value which sets to take, and
        // the fourth the chosen rows, counted from 0. The last tells whether a row shows its
        // workbook number. Rows {3, 0, 3, 99, -1} come down to 0 and 3: the second of them has
        // anchor L2 and shows 2, but links to row 4.
        CPrintOptions options;
        QString titles;
        QString rows;
    } cases[] = {
        {"a question sheet of the bookmarked sets, numbered as in the workbook",
         {{ColumnQuestion, ColumnHint}, {}, CPrintOptions::BookmarkedSets, {}, true},
         "\t<td class=\"header\">Question</td>\n\t<td class=\"header\">Hint</td>\n",
         row(1, 2, 2, {marked("Q2"), marked("H2")}) + row(2, 5, 5, {marked("Q5"), marked("H5")})},
        {"chosen rows in the workbook's order, each once, numbered from 1, columns reordered",
         {{ColumnSupplement, ColumnAnswer},
          {},
          CPrintOptions::ChosenSets,
          {3, 0, 3, 99, -1},
          false},
         "\t<td class=\"header\">Supplement</td>\n\t<td class=\"header\">Answer</td>\n",
         row(1, 1, 1, {plain("S1"), plain("A1")}) + row(2, 4, 2, {plain("S4"), plain("A4")})},
        {"no column that is one: every column",
         {{7, -1}, {}, CPrintOptions::ChosenSets, {5}, true},
         "\t<td class=\"header\">Question</td>\n\t<td class=\"header\">Answer</td>\n"
         "\t<td class=\"header\">Hint</td>\n\t<td class=\"header\">Supplement</td>\n",
         row(1, 6, 6, {plain("Q6"), plain("A6"), plain("H6"), plain("S6")})},
    };
    for (const auto &c : cases) {
        const QString page = m_book.MakePreviewPage(
            QStringLiteral("Workbook"), QStringLiteral("Arial"), 9, 0xD5EAFF, c.options);
        const QString header = QStringLiteral("<tr align=\"center\">\n\t<td class=\"header\">"
                                              "&nbsp;</td>\n") +
                               c.titles + QStringLiteral("</tr>\n");
        // Matching from the header row to the very end also catches a surplus row or column, which
        // a search for single rows would miss.
        EXPECT_TRUE(page.endsWith(header + c.rows + QStringLiteral("</table>\n</body>\n</html>\n")))
            << c.what << "\n"
            << page.mid(page.indexOf(QStringLiteral("<tr align"))).toStdString();
    }
    // All sets and columns: the preview page itself, at the paper's resolution.
    EXPECT_EQ(m_book.MakePreviewPage(QStringLiteral("Workbook"), QStringLiteral("Arial"), 9,
                                     0xD5EAFF, CPrintOptions()),
              Page());
}

TEST_F(PreviewPageTest, ColumnTitlesFollowTheInterfaceLanguage)
{
    // The language has to be set before the page is made, since the titles are written into its
    // text.
    SetUiLanguage(UiLanguage::Japanese);
    const QString page = Page();
    for (int id = 5100; id <= 5103; ++id) {
        // An empty string would make the next check look for an untitled cell instead of a column
        // title.
        ASSERT_FALSE(LoadString(id).isEmpty());
        EXPECT_TRUE(page.contains("\t<td class=\"header\">" + LoadString(id) + "</td>\n"));
    }
}

} // namespace
