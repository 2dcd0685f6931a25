// The print page and the PDFs the web engine writes of it, read back with poppler's
// pdftotext and pdfinfo as a reader of the document would see them.
#include "platform/strings.h"
#include "preview/filerequestfilter.h"
#include "preview/pageslices.h"
#include "preview/pdfpages.h"
#include "preview/pdfwriter.h"
#include "preview/printdocument.h"
#include "preview/printjob.h"
#include "preview/printpage.h"
#include "printpdf_support.h"
#include "support/qstringprinter.h"
#include "support/testfiles.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary folder of its own, which is removed with everything written to it
// when the fixture goes.
class PrintPdfTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }
    QTemporaryDir m_dir;
};

// Checks the additions by taking them out again: what remains must be the preview page, byte for
// byte.
TEST(PrintPage, AddsPrintRulesAndATableHeadAroundTheRowsOfThePreviewPage)
{
    const auto book = Book({{"Q1", "A1"}, {"Q2", "A2\r\nmore"}});
    const QByteArray page = PageOf(*book).toUtf8();
    CPageSlices slices;
    slices.SetPage(page);
    // No column widths are given here, and 680 is the width of the table in CSS pixels.
    const QByteArray print = MakePrintPage(page, slices.GetHeadSize(), {}, 680);
    ASSERT_FALSE(print.isEmpty());

    // Only added: the rules before the head's end, the column group, the head and body of
    // the table.
    const qsizetype rules = print.indexOf("<style type=\"text/css\">\nhtml {");
    // Adding 9 steps over the end tag and its line break, so rulesEnd is the first byte after the
    // rules; the 12 for the column group below works the same way.
    const qsizetype rulesEnd = print.indexOf("</style>\n", rules) + 9;
    ASSERT_GT(rules, 0);
    EXPECT_TRUE(print.mid(rulesEnd).startsWith("</head>\n<body>\n<table>\n<colgroup>\n<col "));
    for (const char *rule :
         {"thead { display: table-header-group; }",
          "tr { break-inside: avoid; page-break-inside: avoid; }", "print-color-adjust: exact;",
          "table { table-layout: fixed; width: 100%; }",
          "td { overflow-wrap: anywhere; word-break: break-word; }",
          "tbody td.header { white-space: nowrap;"})
        EXPECT_TRUE(print.mid(rules, rulesEnd - rules).contains(rule)) << rule;
    const qsizetype columns = print.indexOf("<colgroup>\n");
    const qsizetype columnsEnd = print.indexOf("</colgroup>\n") + 12;
    EXPECT_TRUE(print.mid(columnsEnd).startsWith("<thead>\n<tr align="));
    // The column group stands after the style rules, so it is cut first. Cutting the rules first
    // would shift the text and make the offset in columns wrong.
    QByteArray back = print;
    back.remove(columns, columnsEnd - columns);
    back.remove(rules, rulesEnd - rules);
    for (const char *added : {"<thead>\n", "</thead>\n<tbody>\n", "</tbody>\n"})
        back.replace(added, "");
    // Fails on anything else that was added, lost or changed on the way, such as a cell's text or
    // an attribute.
    EXPECT_EQ(back, page);
    EXPECT_TRUE(print.contains("</tr>\n</thead>\n<tbody>\n<tr>\n\t<td class=\"header\" "
                               "align=\"right\"><a name=\"L1\""));
    EXPECT_TRUE(print.endsWith("</tr>\n</tbody>\n</table>\n</body>\n</html>\n"));
}

// The font name is written into the page's style, so text in it can imitate the start of the
// table. The place of the real head has to come from CPageSlices, not from the first match in the
// page.
TEST(PrintPage, FindsTheTableOfAPageWhateverItsFontNameOrFolderHolds)
{
    // A font name that looks like the page's own body start, and a workbook without sets.
    const QString font = QStringLiteral("X</head>\n<body>\n<table>\n<tr align=\"center\">\n");
    for (const auto &book : {Book({{"Q", "A"}}), Book({})}) {
        const QByteArray page = PageOf(*book, font).toUtf8();
        CPageSlices slices;
        slices.SetPage(page);
        // A negative size would mean that the page was not recognised, and the offset could not be
        // passed on.
        ASSERT_GE(slices.GetHeadSize(), 0);
        const QByteArray print = MakePrintPage(page, slices.GetHeadSize(), {}, 680);
        // A second table head would show that the imitation in the font name was taken for the
        // table as well.
        EXPECT_EQ(print.count("<thead>"), 1);
        // The style rules come after the font rule, just before the real head's end.
        EXPECT_GT(print.indexOf("thead { display"), print.indexOf("font-family"));
        // The head has to enclose the real header row, known by its blank corner cell and the
        // first title; the imitation has no such cells after it.
        EXPECT_TRUE(print.contains("<thead>\n<tr align=\"center\">\n\t<td class=\"header\">"
                                   "&nbsp;</td>\n\t<td class=\"header\">Question</td>"));
    }
    // A page without the workbook's table gives an empty result, which a caller can test for, and
    // not a page with half of the additions.
    EXPECT_TRUE(MakePrintPage("<html><body>not a workbook</body></html>\n", 0, {}, 680).isEmpty());
}

// The widths of a print page's column group, in order, in CSS pixels.
QList<double> ColumnWidths(const QByteArray &print)
{
    QList<double> widths;
    // Made once and kept between calls. It accepts digits and a point alone, so a negative or
    // malformed width is left out and shows up as a wrong number of columns.
    static const QRegularExpression column(QStringLiteral("<col style=\"width: ([\\d.]+)px\">"));
    for (const QRegularExpressionMatch &match : column.globalMatch(QString::fromUtf8(print)))
        widths << match.captured(1).toDouble();
    return widths;
}

// The table is 680 pixels wide in every case, and the expected widths add up to exactly that,
// whatever the widths asked for.
TEST(PrintPage, ColumnsFillTheTableInTheProportionsGivenAfterTheRowNumbers)
{
    // Two text columns, with the answer before the question, so the page has three columns
    // counting the row numbers. A list of widths fits this page if it has two entries.
    CPrintOptions two;
    two.m_arrColumns = {ColumnAnswer, ColumnQuestion};
    const auto book = Book({{"Q1", "A1"}, {"Q2", "A2"}});
    const QByteArray page = book->MakePreviewPage(QStringLiteral("Workbook"),
                                                  QStringLiteral("DejaVu Sans"), 9, 0x0000FF, two)
                                .toUtf8();
    CPageSlices slices;
    slices.SetPage(page);
    // With 40 pixels for the row numbers, 640 remain, and 300 to 100 splits them into 480 and 160.
    // A number width of 40.2 is rounded up to 41, leaving 639, which gives 320 and 319. A number
    // width of 500 is above a third of 680, so it becomes 227, and the remaining 453 pixels are
    // split into 227 and 226.
    const struct
    {
        const char *what;
        CPrintColumns columns;
        QList<double> widths;
    } cases[] = {
        {"the editor's widths", {{300, 100}, 40}, {40, 480, 160}},
        {"widths of another unit", {{3, 1}, 40}, {40, 480, 160}},
        {"a column narrowed to nothing keeps room for its text", {{400, 0}, 40}, {40, 569, 71}},
        {"a pixel left by the rounding goes to a column", {{1, 1}, 40.2}, {41, 320, 319}},
        {"no widths: equal columns", {{}, 40}, {40, 320, 320}},
        {"widths of other columns than the page's: equal", {{1, 2, 3, 4}, 40}, {40, 320, 320}},
        {"all widths nothing: equal", {{0, 0}, 40}, {40, 320, 320}},
        {"a number column wider than a third of the table is cut to a third",
         {{1, 1}, 500},
         {227, 227, 226}},
    };
    for (const auto &c : cases) {
        // The page is the same for all cases, so its head size, found once above, holds for each
        // of them.
        const QList<double> widths =
            ColumnWidths(MakePrintPage(page, slices.GetHeadSize(), c.columns, 680));
        // Stops here on a different count, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(widths.size(), c.widths.size()) << c.what;
        // The widths are whole pixels, so they can be compared exactly.
        for (qsizetype i = 0; i < widths.size(); ++i)
            EXPECT_EQ(widths[i], c.widths[i]) << c.what << ", column " << i;
    }
}

// First the width for a given largest number is held between two bounds measured with the font
// itself, then the largest number that MakePrintDocument works out is checked through the width it
// leads to.
TEST(PrintPage, TheRowNumbersColumnHoldsTheLargestNumberOfTheDocumentInItsFont)
{
    // The Japanese interface's font and a Latin one, and whether the numbers are the
    // workbook's or counted from 1.
    for (const char *font : {"Noto Sans CJK JP", "DejaVu Sans"}) {
        // The numbers are measured bold and at 12 pixels, which is 9 points at 96 dots per inch (9
        // * 96 / 72). The documents made further down at 9 points can therefore be compared with
        // widths for 12 pixels.
        QFont bold{QString::fromLatin1(font)};
        bold.setPixelSize(12);
        bold.setBold(true);
        const QFontMetricsF metrics(bold);
        // The largest number is 20000, yet the column must also hold numbers before it that may be
        // drawn wider, such as 19999 in a font whose digits differ in width.
        const double largest = NumberColumnWidth(QString::fromLatin1(font), 12, 20000);
        // The widest five-digit numbers, with the cell's padding and borders.
        for (const char *number : {"20000", "19999", "88888", "00000"})
            EXPECT_GE(largest, metrics.horizontalAdvance(QLatin1String(number)) + 14) << font;
        // The upper bound: room for five digits must not grow into room for six.
        EXPECT_LT(largest, metrics.horizontalAdvance(QStringLiteral("888888")) + 14) << font;
        // One digit fewer makes the column narrower, and larger type, in the next line, makes it
        // wider.
        EXPECT_LT(NumberColumnWidth(QString::fromLatin1(font), 12, 9999), largest) << font;
        EXPECT_GT(NumberColumnWidth(QString::fromLatin1(font), 16, 20000), largest) << font;
    }

    std::vector<QStringList> sets(12);
    auto book = Book(QList<QStringList>(sets.begin(), sets.end()));
    // Index 9 is the tenth set, the first whose number has two digits. It is the one bookmarked
    // set, so printing the bookmarked sets alone prints one row.
    book->GetQSets()[9]->m_bBookmark = true;
    CPrintOptions marked;
    marked.m_sets = CPrintOptions::BookmarkedSets;
    // Makes the whole document with the given options and keeps just the width of its row numbers.
    const auto width = [&](const CPrintOptions &options) {
        return MakePrintDocument(*book, QStringLiteral("DejaVu Sans"), 9, 0, options)
            .m_columns.m_dNumberWidth;
    };
    const double one = NumberColumnWidth(QStringLiteral("DejaVu Sans"), 12, 1);
    const double two = NumberColumnWidth(QStringLiteral("DejaVu Sans"), 12, 10);
    // Twelve sets end at number 12, and the width expected is the one for 10: it depends on how
    // many digits there are, not on which.
    EXPECT_EQ(width(CPrintOptions()), two);
    EXPECT_EQ(width(marked), two); // set 10 as the workbook numbers it
    // Counted from 1, the single printed row has number 1, so one digit is enough.
    marked.m_bWorkbookNumbers = false;
    EXPECT_EQ(width(marked), one);
}

// Canada is tried in both of its languages, so that the paper is seen to follow the country and
// not the language: fr_CA gives Letter as en_CA does.
TEST(PrintPage, PaperFollowsTheLocaleAndHasFifteenMillimetreMargins)
{
    const struct
    {
        const char *locale;
        QPageSize::PageSizeId paper;
    } cases[] = {{"en_US", QPageSize::Letter}, {"fr_CA", QPageSize::Letter},
                 {"en_CA", QPageSize::Letter}, {"en_GB", QPageSize::A4},
                 {"ja_JP", QPageSize::A4},     {"de_DE", QPageSize::A4}};
    for (const auto &c : cases)
        EXPECT_EQ(PaperOfLocale(QLocale(QString::fromLatin1(c.locale))), c.paper) << c.locale;
    const QPageLayout layout = MakePrintLayout(QPageSize::Letter, QPageLayout::Landscape);
    // Read in landscape, where margins swapped or recalculated with the turned page would show;
    // all four must still be 15.
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(15, 15, 15, 15));
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
}

// Tall sets carry marks such as S5L0 to S5L7, one on each extra line. Reading the PDF page by page
// and noting where each mark stands shows whether a page end fell inside a set.
TEST_F(PrintPdfTest, HeaderRowRepeatsSetsStayWholeAndPagesAreNumbered)
{
    // Every fifth set is eight lines tall, so that page ends fall inside some of them unless
    // sets are kept whole.
    QList<QStringList> sets;
    for (int i = 1; i <= 150; ++i) {
        QString answer = QStringLiteral("A%1").arg(i);
        if (i % 5 == 0) {
            for (int line = 0; line < 8; ++line)
                answer += QStringLiteral("\r\nS%1L%2").arg(i).arg(line);
        }
        // The fourth text is left out, so no supplement comes between the words looked for.
        sets.append({QStringLiteral("Q%1").arg(i), answer, QStringLiteral("H%1").arg(i)});
    }
    const QString pdf = Path("sets.pdf");
    ASSERT_EQ(WritePdf(PageOf(*Book(sets)), pdf), CPdfWriter::Done);
    const int pages = PdfPageCount(pdf);
    // With fewer pages there would be too few page ends to say anything about repeated headers or
    // split sets.
    ASSERT_GE(pages, 3);

    QMap<QString, int> pageOfLine;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(pdf, page);
        // Every page begins with the header row's texts and ends with its number.
        const QStringList words = text.simplified().split(u' ');
        // The column titles must be the first four words of every page, which holds on later pages
        // just when the header row is repeated there.
        EXPECT_EQ(words.mid(0, 4), QStringList({"Question", "Answer", "Hint", "Supplement"}))
            << "page " << page;
        // (pdftotext drops the narrow spaces of "n / N".)
        EXPECT_TRUE(words.join(QString()).endsWith(QStringLiteral("%1/%2").arg(page).arg(pages)))
            << "page " << page << ": " << text.toStdString();
        for (const QString &word : words) {
            // The title Supplement also begins with S, but it has no capital L, so it is not taken
            // for a mark.
            if (word.startsWith(u'S') && word.contains(u'L'))
                pageOfLine[word] = page;
        }
    }
    // A tall set's lines all stand on one page.
    for (int i = 5; i <= 150; i += 5) {
        // Pages count from 1, so -1 stands for a mark that was not found at all. That is a lost
        // line and ends the test before the comparison with the other seven.
        const int first = pageOfLine.value(QStringLiteral("S%1L0").arg(i), -1);
        ASSERT_NE(first, -1) << i;
        for (int line = 1; line < 8; ++line)
            EXPECT_EQ(pageOfLine.value(QStringLiteral("S%1L%2").arg(i).arg(line)), first)
                << "set " << i << " line " << line;
    }
}

// The texts must come back as characters from pdftotext, which they would not if the engine drew
// them as shapes or embedded the font without a mapping to Unicode.
TEST_F(PrintPdfTest, JapaneseTextStaysTextThatCanBeFoundInThePdf)
{
    // The column titles are taken from the interface language while the page is made, so Japanese
    // is needed for that call alone. It is set back before the first assertion, because a failed
    // one leaves the test at once and this fixture does not restore the language.
    SetUiLanguage(UiLanguage::Japanese);
    const QString page = PageOf(*Book({{"東京は日本の首都ですか", "はい", "", "<b>首都</b>"}}),
                                QStringLiteral("Noto Sans CJK JP"));
    SetUiLanguage(UiLanguage::English);
    const QString pdf = Path("ja.pdf");
    ASSERT_EQ(WritePdf(page, pdf), CPdfWriter::Done);
    const QString text = PdfText(pdf).simplified();
    for (const char *expected :
         {"問題", "答え", "ヒント", "補足", "東京は日本の首都ですか", "はい", "首都"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}

// The expected sizes are the paper in points: A4 is 210 by 297 mm, which is 595.3 by 841.9, and
// Letter is 8.5 by 11 inches, which is 612 by 792. Landscape swaps the two.
TEST_F(PrintPdfTest, PaperSizeAndOrientationAreTheLayoutsGiven)
{
    const QString page = PageOf(*Book({{"Q", "A"}}));
    const struct
    {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        QSizeF points;
    } cases[] = {{QPageSize::A4, QPageLayout::Portrait, {595.3, 841.9}},
                 {QPageSize::Letter, QPageLayout::Portrait, {612, 792}},
                 {QPageSize::A4, QPageLayout::Landscape, {841.9, 595.3}}};
    for (const auto &c : cases) {
        const QString pdf = Path("paper.pdf");
        ASSERT_EQ(WritePdf(page, pdf, MakePrintLayout(c.paper, c.orientation)), CPdfWriter::Done);
        const QSizeF size = PdfPageSize(pdf);
        // The engine rounds the paper to its own units: within a point.
        EXPECT_NEAR(size.width(), c.points.width(), 1) << int(c.paper) << int(c.orientation);
        EXPECT_NEAR(size.height(), c.points.height(), 1) << int(c.paper) << int(c.orientation);
    }
}

// Looks at pixels, since neither a picture nor a background colour can be read back as text.
TEST_F(PrintPdfTest, PicturesAndBookmarkColoursArePrinted)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    ASSERT_TRUE(picture.save(Path("pic.png")));
    auto book = Book({{"<img src=\"pic.png\"> picture", "A"}, {"marked", "B"}});
    // The path gives the workbook its folder, against which pic.png is resolved and from which
    // GetOwnFiles takes its scope. It has to be set before the page is made; book.html itself need
    // not exist.
    book->SetPath(Path("book.html"));
    book->GetQSets()[1]->m_bBookmark = true;
    const QString pdf = Path("colours.pdf");
    // The bookmark colour is 0x0000FF: red.
    ASSERT_EQ(
        WritePdf(PageOf(*book), pdf, A4(), CPdfWriter::kSliceRows, nullptr, book->GetOwnFiles()),
        CPdfWriter::Done);

    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    // Two pixels to the point: the picture's 40 CSS pixels are 30 points and so about 60 pixels
    // here, some 3600 in area, well above the 1600 asked for below.
    const QImage rendered = document.render(0, (document.pagePointSize(0) * 2).toSize());
    int green = 0, red = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x) {
            const QColor c = rendered.pixelColor(x, y);
            // Each comparison adds 0 or 1. The limits leave some room for colours that shift a
            // little on their way through the PDF.
            green += c.green() > 140 && c.red() < 30 && c.blue() < 30;
            red += c.red() > 230 && c.green() < 30 && c.blue() < 30;
        }
    }
    EXPECT_GT(green, 40 * 40); // the picture, at twice the page's resolution
    EXPECT_GT(red, 100);       // the bookmarked set's cells
}

// Every set has a number that can be found again, so the text of the joined PDF shows at once a
// set lost or doubled where two slices meet, or slices joined in the wrong order.
TEST_F(PrintPdfTest, SlicesOfALargeWorkbookJoinIntoOneDocumentWithEverySetOnceInOrder)
{
    constexpr int kSets = 20000;
    QList<QStringList> sets;
    sets.reserve(kSets);
    // Padded to five digits, as in Q00042, so that one pattern with exactly five digits finds
    // every set.
    for (int i = 1; i <= kSets; ++i)
        sets.append({QStringLiteral("Q%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("A")});
    const QString page = PageOf(*Book(sets));
    // One engine page after the other, and three side by side (which finish their slices in
    // any order): the same document.
    for (const int engines : {1, 3}) {
        SCOPED_TRACE(engines);
        // A file for each engine count, so the second run cannot be judged by the first one's
        // output.
        const QString pdf = Path(QStringLiteral("large%1.pdf").arg(engines));
        QList<QVariantList> progress;
        ASSERT_EQ(WritePdf(page, pdf, A4(), CPdfWriter::kSliceRows, &progress, {}, {}, engines),
                  CPdfWriter::Done);

        // Several slices, reported one by one with the pages so far.
        const int slices = (kSets + CPdfWriter::kSliceRows - 1) / CPdfWriter::kSliceRows;
        ASSERT_EQ(progress.size(), slices);
        for (int i = 0; i < slices; ++i) {
            // The signal carries the pages so far, the slices done and the slices in all. The
            // count goes up by one each time even when slices finish out of order.
            EXPECT_EQ(progress[i][1].toInt(), i + 1);
            EXPECT_EQ(progress[i][2].toInt(), slices);
        }
        const int pages = PdfPageCount(pdf);
        // The last report must agree with the finished file, so no page is added or dropped by the
        // joining.
        EXPECT_EQ(progress.last()[0].toInt(), pages);

        const QString text = PdfText(pdf);
        QStringList found;
        for (const QRegularExpressionMatch &match :
             QRegularExpression(QStringLiteral("\\bQ(\\d{5})\\b")).globalMatch(text))
            found << match.captured(1);
        // The count comes first: with it right, the comparison by position below also rules out
        // duplicates and gaps.
        ASSERT_EQ(found.size(), kSets);
        for (int i = 0; i < kSets; ++i)
            ASSERT_EQ(found[i].toInt(), i + 1) << "position " << i;
        // The last page reads n / n with the total of the whole document; numbering by slice would
        // give a smaller total.
        EXPECT_TRUE(QString(text).remove(u' ').contains(QStringLiteral("%1/%1").arg(pages)));
    }
}

// Four runs: two moments of cancelling, each with a path where nothing exists and with one that
// already holds a document. In each the output path must end up as it was before.
TEST_F(PrintPdfTest, CancelLeavesNoFileAndKeepsAnEarlierOne)
{
    QList<QStringList> sets;
    for (int i = 1; i <= 3000; ++i)
        sets.append({QStringLiteral("Q%1").arg(i), QStringLiteral("A")});
    const QString page = PageOf(*Book(sets));
    const QString earlier = Path("earlier.pdf");
    ASSERT_TRUE(WriteBytes(earlier, "an earlier document"));
    // Remembers the writer's temporary folders that are there already, so that the comparison at
    // the end finds just those left behind by these runs.
    const QStringList tempBefore = QDir::temp().entryList({"tovarel-pdf-*"}, QDir::Dirs);

    // Cancelled at once, and cancelled after its first slice.
    for (const bool afterFirstSlice : {false, true}) {
        for (const QString &path : {Path("new.pdf"), earlier}) {
            CPdfWriter writer;
            // 3000 rows make three slices, so after the first one there is still work left to
            // cancel.
            writer.SetSliceRows(1000);
            QSignalSpy finished(&writer, &CPdfWriter::finished);
            // The second moment: Cancel is called from within the writer's own progress signal,
            // while the writer is still in the middle of its work.
            if (afterFirstSlice)
                QObject::connect(&writer, &CPdfWriter::progress, &writer, &CPdfWriter::Cancel);
            ASSERT_TRUE(writer.Start(page, {}, A4(), path));
            if (!afterFirstSlice)
                writer.Cancel();
            // Cancel may send finished before it returns. Waiting then would run into the timeout,
            // as wait() looks for a further signal, so the count is asked first.
            ASSERT_TRUE(finished.count() == 1 || finished.wait(kWriteTimeout));
            EXPECT_EQ(finished.first().first().toInt(), CPdfWriter::Cancelled);
        }
        EXPECT_FALSE(QFile::exists(Path("new.pdf")));
        EXPECT_EQ(ReadBytes(earlier), "an earlier document");
    }
    EXPECT_EQ(QDir::temp().entryList({"tovarel-pdf-*"}, QDir::Dirs), tempBefore);
    // Nothing but the earlier document is in the folder, so no partial file was left under some
    // other name either.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"earlier.pdf"});
}

// Two kinds of failure: an output that turns out to be unwritable is reported later through
// finished, while a page that is no workbook is refused by Start itself.
TEST_F(PrintPdfTest, AnOutputThatCannotBeWrittenFailsWithAReasonAndLeavesNothing)
{
    CPdfWriter writer;
    QSignalSpy finished(&writer, &CPdfWriter::finished);
    // The folder named missing does not exist, so no file can be created in it.
    ASSERT_TRUE(writer.Start(PageOf(*Book({{"Q", "A"}})), {}, A4(), Path("missing/out.pdf")));
    ASSERT_TRUE(finished.wait(kWriteTimeout));
    EXPECT_EQ(finished.first()[0].toInt(), CPdfWriter::Failed);
    EXPECT_FALSE(finished.first()[1].toString().isEmpty());
    // Folders are listed as well, so the writer must not have created the missing one to get its
    // file written.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The same writer is used again after its failure; Start returns false for a page it cannot
    // cut into slices.
    EXPECT_FALSE(writer.Start(QStringLiteral("<html>no workbook</html>"), {}, A4(), Path("x.pdf")));
}

// Each case puts a refresh with a delay of 0 into the question, the shortest there is. Both cells
// must still be in the PDF afterwards.
TEST_F(PrintPdfTest, APageThatRefreshesItselfIsPrintedAsItIs)
{
    // The refresh comes once the slice has loaded, while it is printing: to an empty page,
    // to the slice itself, to another file of the workbook's folder.
    ASSERT_TRUE(WriteBytes(Path("other.html"), "<html><body>OTHER PAGE</body></html>"));
    for (const char *content : {"0;url=about:blank", "0", "0;url=other.html"}) {
        SCOPED_TRACE(content);
        auto book =
            Book({{QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\">Refreshed question")
                       .arg(QLatin1String(content)),
                   QStringLiteral("Kept answer")}});
        book->SetPath(Path("book.html"));
        const QString pdf = Path("refresh.pdf");
        // Removes the file of the round before, which holds the very text looked for and would
        // hide a round that wrote nothing.
        QFile::remove(pdf);
        ASSERT_EQ(WritePdf(PageOf(*book), pdf, A4(), CPdfWriter::kSliceRows, nullptr,
                           book->GetOwnFiles()),
                  CPdfWriter::Done);
        const QString text = PdfText(pdf).simplified();
        // The question and answer stand in neighbouring cells of one row, so they follow each
        // other once the spaces between the columns are collapsed.
        EXPECT_TRUE(text.contains(QStringLiteral("Refreshed question Kept answer")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("OTHER PAGE")));
    }
}

// A new job is started inside a signal handler, right after Cancel and while the engine may still
// be printing the first one. The late result of the first must not end up in the second, nor may
// its file appear.
TEST_F(PrintPdfTest, CancelWhileASlicePrintsLetsTheEngineFinishAndTheNextJobIsWritten)
{
    CPdfWriter writer;
    QSignalSpy finished(&writer, &CPdfWriter::finished);
    ASSERT_TRUE(writer.Start(PageOf(*Book({{"First", "job"}})), {}, A4(), Path("first.pdf")));
    // The engine's page is a child of the writer and is already there when Start returns, so the
    // test can listen to its loading.
    auto *page = writer.findChild<QWebEnginePage *>();
    ASSERT_NE(page, nullptr);
    bool cancelled = false;
    // Connected after the writer's own handler, which has just handed the loaded slice to
    // the engine to print.
    QObject::connect(page, &QWebEnginePage::loadFinished, &writer, [&](bool ok) {
        // Acts on the first successful load alone. The second job's slice may load in the same
        // page, and without the flag it would be cancelled and started again in turn.
        if (!ok || std::exchange(cancelled, true))
            return;
        writer.Cancel();
        writer.Start(PageOf(*Book({{"Second", "job"}})), {}, A4(), Path("second.pdf"));
    });
    // One finished signal is due for each job, the cancelled one first. The wait keeps the event
    // loop running, which the engine needs to get on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, kWriteTimeout));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(finished[0][0].toInt(), CPdfWriter::Cancelled);
    ASSERT_EQ(finished[1][0].toInt(), CPdfWriter::Done) << finished[1][1].toString().toStdString();
    EXPECT_FALSE(QFile::exists(Path("first.pdf")));
    EXPECT_TRUE(PdfText(Path("second.pdf")).simplified().contains(QStringLiteral("Second job")));
}

// A page filled with white has drawing commands but nothing to see, so it counts as showing
// nothing, just like a page without any drawing.
TEST(PdfContent, APdfShowsSomethingOnlyWithTextOrAPicture)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        // Draws on the first page of a new document; shows is the answer expected for the result.
        std::function<void(QPainter &)> draw;
        bool shows;
    } cases[] = {
        {"nothing drawn", [](QPainter &) {}, false},
        {"a white background", [](QPainter &p) { p.fillRect(p.window(), Qt::white); }, false},
        {"text", [](QPainter &p) { p.drawText(QPointF(100, 100), QStringLiteral("Q")); }, true},
        {"a picture",
         [](QPainter &p) {
             QImage picture(8, 8, QImage::Format_RGB32);
             picture.fill(Qt::green);
             p.drawImage(QPointF(100, 100), picture);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        {
            // The inner block ends the painter and then the writer before the file is read. They
            // are destroyed in reverse order, and the PDF is complete only after that.
            QPdfWriter pdf(path);
            QPainter painter(&pdf);
            c.draw(painter);
            pdf.newPage(); // a second, empty page leaves the answer as it is
        }
        EXPECT_EQ(PdfShowsAnything(ReadBytes(path)), c.shows);
    }
    // Data that cannot be read as a PDF gives false as well, not an error.
    EXPECT_FALSE(PdfShowsAnything("no PDF at all"));
}

// The images of a PDF of the given size in pixels, as pdfimages lists them (a picture that
// could not be loaded is drawn as a small icon of its own).
int PdfImageCount(const QString &path, int nSize)
{
    // A line of the list begins with page, image number, type, width and height. Asking for the
    // type image leaves out the masks that belong to pictures with transparency, and the size must
    // match in both directions.
    return int(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                   .count(QRegularExpression(
                       QStringLiteral("\\n\\s*\\d+\\s+\\d+\\s+image\\s+%1\\s+%1\\s").arg(nSize))));
}

// Writes the same workbook twice, first with the files of its own folder and then with one outside
// picture added, and looks for each file's trace in the PDF.
TEST_F(PrintPdfTest, OnlyTheFilesOfTheScopeAreLoadedIntoTheDocument)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("book")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("private")));
    // The two pictures differ in size, 40 and 30 pixels, which is how PdfImageCount tells them
    // apart in the finished document.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    ASSERT_TRUE(picture.save(Path("book/own.png")));
    QImage secretPicture(30, 30, QImage::Format_RGB32);
    secretPicture.fill(QColor(200, 0, 0));
    const QString secret = Path("private/secret.png");
    ASSERT_TRUE(secretPicture.save(secret));
    // The link lies in the workbook's folder while its target lies outside, so judging by the path
    // as written would let it in.
    ASSERT_TRUE(QFile::link(secret, Path("book/alias.png")));
    const QString style = Path("private/style.css");
    // A stylesheet leaves no image to count, so this one adds a text to every cell that would be
    // found if it were loaded.
    ASSERT_TRUE(WriteBytes(style, "td::after { content: 'OUTSIDE STYLE'; }"));
    // A picture too small to see, one through a link in the book's folder, a stylesheet.
    auto book = Book({{QStringLiteral("<img src=\"own.png\"> Visible"),
                       QStringLiteral("<img src=\"%1\" style=\"width:1px;height:1px;"
                                      "opacity:.01\"><img src=\"alias.png\">")
                           .arg(QUrl::fromLocalFile(secret).toString()),
                       QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">")
                           .arg(QUrl::fromLocalFile(style).toString())}});
    book->SetPath(Path("book/book.html"));
    // The picture is used twice, directly and through the link, but is listed once, under the path
    // of its target.
    ASSERT_EQ(book->ListOutsideLinkedFiles(), QStringList{secret});

    const QString own = Path("own.pdf");
    ASSERT_EQ(
        WritePdf(PageOf(*book), own, A4(), CPdfWriter::kSliceRows, nullptr, book->GetOwnFiles()),
        CPdfWriter::Done);
    // The own picture has to be there, or the absence of the other one would prove nothing: it
    // might be that no picture loads at all.
    EXPECT_EQ(PdfImageCount(own, 40), 1);
    EXPECT_EQ(PdfImageCount(own, 30), 0);
    EXPECT_TRUE(PdfText(own).contains(QStringLiteral("Visible")));
    EXPECT_FALSE(PdfText(own).contains(QStringLiteral("OUTSIDE STYLE")));

    // The outside files the user let in: the picture by either path. The stylesheet is no
    // link of the kind that is listed and let in, so it stays out.
    CFileScope agreed = book->GetOwnFiles();
    // The scope is a copy of the own files with one more file, so the folder's own picture stays
    // allowed.
    agreed.AddFile(secret);
    const QString all = Path("all.pdf");
    ASSERT_EQ(WritePdf(PageOf(*book), all, A4(), CPdfWriter::kSliceRows, nullptr, agreed),
              CPdfWriter::Done);
    EXPECT_EQ(PdfImageCount(all, 40), 1);
    // At least one, because a picture used twice may be stored in the PDF once or twice.
    EXPECT_GE(PdfImageCount(all, 30), 1);
    EXPECT_FALSE(PdfText(all).contains(QStringLiteral("OUTSIDE STYLE")));
}

// Asks the filter's decision directly, without a web engine, for addresses of several kinds.
TEST(FileRequestFilter, LetsThroughOnlyFilesOfTheScopeAndDataInTheAddress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("book")));
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("book/own.png")), "x"));
    // Both files exist, so a refusal comes from where the file lies and not from its absence.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("secret.png")), "x"));
    CFileScope scope;
    scope.AddFolder(dir.filePath(QStringLiteral("book")));
    // The third row of interest is the path with two dots: as text it begins with the allowed
    // folder, but it leads to secret.png beside it. The data address carries its content in itself
    // and needs no file, while a web address and a program resource are refused.
    const struct
    {
        QString url;
        bool allowed;
    } cases[] = {
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("book/own.png"))).toString(), true},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("book/../secret.png"))).toString(), false},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("secret.png"))).toString(), false},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), true},
        {QStringLiteral("https://example.com/pixel.png"), false},
        {QStringLiteral("qrc:/icons/app.png"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CFileRequestFilter::Allows(scope, QUrl(c.url)), c.allowed) << c.url.toStdString();
}

// Print: the job as the editor runs it, on a printer that writes a PDF file.
class PrintJobTest : public PrintPdfTest
{
protected:
    // The caller owns the printer until it is moved into StartPrint, so anything to be set on it
    // or asked of it comes before that.
    std::unique_ptr<QPrinter> Printer(const QString &path)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPageSize(QPageSize(QPageSize::A4));
        return printer;
    }
    // 200 sets fill at least four pages, which leaves pages before and after the ranges chosen in
    // the tests.
    QString LongPage()
    {
        QList<QStringList> sets;
        for (int i = 1; i <= 200; ++i)
            sets.append({QStringLiteral("Q%1").arg(i), QStringLiteral("A")});
        return PageOf(*Book(sets));
    }
    // Call this straight after starting the job, before events are handled: the spy begins to
    // listen here, and a finished signal sent earlier would be missed and end in -2 after the full
    // wait.
    int Run(CPrintJob &job)
    {
        QSignalSpy finished(&job, &CPrintJob::finished);
        return finished.wait(kWriteTimeout) ? finished.first().first().toInt() : -2;
    }
    // The parent of the jobs and their dialogs. As a member of the fixture it outlives the jobs,
    // which are local to the tests.
    QWidget m_window;
};

// The whole document is printed first and serves as the measure for the part printed next.
TEST_F(PrintJobTest, PrintingToAFilePrinterGivesTheChosenPagesAsText)
{
    const QString all = Path("all.pdf");
    {
        // In a block of its own, so that the first job is gone before the second uses the same
        // window.
        CPrintJob job(&m_window);
        ASSERT_TRUE(job.StartPrint(LongPage(), {}, Printer(all)));
        EXPECT_TRUE(job.GetProgressDialog()->isVisible());
        // Blocks the job's window while it runs, and not the other windows of the program.
        EXPECT_EQ(job.GetProgressDialog()->windowModality(), Qt::WindowModal);
        ASSERT_EQ(Run(job), CPdfWriter::Done);
    }
    const int pages = PdfPageCount(all);
    ASSERT_GE(pages, 4);

    const QString some = Path("some.pdf");
    CPrintJob job(&m_window);
    auto printer = Printer(some);
    // Both settings are needed: the kind of range, and then the pages themselves.
    printer->setPrintRange(QPrinter::PageRange);
    printer->setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
    ASSERT_TRUE(job.StartPrint(LongPage(), {}, std::move(printer)));
    ASSERT_EQ(Run(job), CPdfWriter::Done);
    EXPECT_EQ(PdfPageCount(some), 2);
    // Page 1 of the part is page 2 of the whole, text and page number alike.
    EXPECT_EQ(PdfText(some, 1), PdfText(all, 2));
    // The second page of the part still reads 3 of all pages: numbers are those of the full
    // document, not counted again for the range.
    EXPECT_TRUE(PdfText(some, 2).remove(u' ').contains(QStringLiteral("3/%1").arg(pages)));
}

// Takes the way on which the job draws the pages itself, where the range and the copies are its
// own task.
TEST_F(PrintJobTest, PagesDrawnForAPrinterFollowItsRangeAndCopies)
{
    const QString drawn = Path("drawn.pdf");
    CPrintJob job(&m_window);
    // The printer here writes a PDF too, so without this the job would not draw the pages.
    job.SetDrawPdfPrinterPages(true);
    auto printer = Printer(drawn);
    printer->setPrintRange(QPrinter::PageRange);
    printer->setPageRanges(QPageRanges::fromString(QStringLiteral("1-2")));
    printer->setCopyCount(2);
    printer->setCollateCopies(true);
    // Asked now, as the printer belongs to the job after the move below.
    const bool printerCopies = printer->supportsMultipleCopies();
    ASSERT_TRUE(job.StartPrint(LongPage(), {}, std::move(printer)));
    ASSERT_EQ(Run(job), CPdfWriter::Done);
    // Two pages in two copies are 4 pages if the job has to repeat them, and 2 if the printer says
    // that it makes the copies itself.
    EXPECT_EQ(PdfPageCount(drawn), printerCopies ? 2 : 4);
    // Drawn as pictures: no text to find, but the pages are not blank.
    QPdfDocument document;
    ASSERT_EQ(document.load(drawn), QPdfDocument::Error::None);
    const QImage page = document.render(0, QSize(420, 594));
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
}

// Goes through the real button of the dialog, so the whole path from the click to the writer and
// back to the job's finished signal is covered.
TEST_F(PrintJobTest, CancelInTheProgressDialogEndsTheJobWithoutAFile)
{
    QList<QStringList> sets;
    for (int i = 1; i <= 3000; ++i)
        sets.append({QStringLiteral("Q%1").arg(i), QStringLiteral("A")});
    const QString out = Path("cancelled.pdf");
    CPrintJob job(&m_window);
    // Three slices of 1000 rows, so the click after the first comes while two are left.
    job.GetWriter()->SetSliceRows(1000);
    // Listens before the job starts, unlike Run, which is not used here.
    QSignalSpy finished(&job, &CPrintJob::finished);
    // Cancel is pressed once the first rows are done.
    QObject::connect(job.GetWriter(), &CPdfWriter::progress, &job,
                     [&job] { job.GetProgressDialog()->GetCancelButton()->click(); });
    ASSERT_TRUE(job.StartPdf(PageOf(*Book(sets)), {}, A4(), out));
    ASSERT_TRUE(finished.wait(kWriteTimeout));
    EXPECT_EQ(finished.first().first().toInt(), CPdfWriter::Cancelled);
    EXPECT_FALSE(QFile::exists(out));
    // Carries out deletions that are still queued, so that the dialog is really gone when the job
    // is asked for it; the job must then give a null pointer and not the old address.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(job.GetProgressDialog(), nullptr);
}

} // namespace
