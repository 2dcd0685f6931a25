// The printed table's columns on paper, read back from the PDF with the boxes of its words
// (pdftotext -bbox): fixed widths that fill the width between the margins, the same on every
// page and in every slice of a large document, row numbers never broken, and the same
// document whether the editor or `tovarel-cli pdf` makes it.
#include "platform/strings.h"
#include "preview/printdocument.h"
#include "printpdf_support.h"
#include "support/pdfwords.h"
#include "support/qstringprinter.h"
#include "support/testfiles.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

constexpr double kPointsPerPixel = 72.0 / 96;
// How far a rule found on the page may lie from where the layout puts it: a pixel.
constexpr double kRuleTolerance = 0.75;

// Where the layout puts the vertical rules of the printed table, in points from the paper's
// left edge: the left margin (in whole points, as the engine takes it) with half a rule, then
// the end of the row numbers' column and of each other.
QList<double> ExpectedRules(const CPrintDocument &document, int nColumns, const QPageLayout &layout)
{
    QList<double> rules{layout.marginsPoints().left() + 0.5 * kPointsPerPixel};
    for (const double width : FitPrintColumns(document.m_columns, nColumns, PrintableWidth(layout)))
        rules << rules.last() + width * kPointsPerPixel;
    return rules;
}

// The rules through the header row of page (0-based), just below the title title.
QList<double> HeaderRules(const QString &pdf, const QList<CPdfPageWords> &pages, int page,
                          const QString &title)
{
    const CPdfWord word = FindPdfWord(pages.value(page), title);
    if (word.m_strText.isEmpty())
        return {};
    return VerticalRulesAt(pdf, page, word.m_rect.bottom() + 1);
}

void ExpectRules(const QList<double> &found, const QList<double> &expected, const char *where)
{
    ASSERT_EQ(found.size(), expected.size())
        << where << ": " << QStringList(QList<QString>(found.size())).size() << " " << [&] {
               QStringList text;
               for (const double x : found)
                   text << QString::number(x);
               return text.join(u' ').toStdString();
           }();
    for (qsizetype i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], kRuleTolerance) << where << ", rule " << i;
}

class PrintColumnsTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }
    void TearDown() override { SetUiLanguage(UiLanguage::English); }
    QTemporaryDir m_dir;
};

TEST_F(PrintColumnsTest, RowNumbersStayWholeAndColumnsKeepTheirPlaceInEverySliceOfALargeWorkbook)
{
    // Past 10000 sets in the Japanese interface's font, and a long supplement in every slice
    // but the last, which would widen that column in those slices alone if the cells sized
    // their columns.
    constexpr int kSets = 10500;
    SetUiLanguage(UiLanguage::Japanese);
    QList<QStringList> sets;
    for (int i = 1; i <= kSets; ++i) {
        QString supplement = i % 2000 == 7 ? QStringLiteral("long ").repeated(60) : QString();
        sets.append(
            {QStringLiteral("Q%1").arg(i), QStringLiteral("A%1").arg(i), QString(), supplement});
    }
    const auto book = Book(sets);
    const QString font = QStringLiteral("Noto Sans CJK JP");
    const CPrintDocument document = MakePrintDocument(*book, font, 9, 0xD5EAFF, CPrintOptions());
    const QString pdf = Path("large.pdf");
    ASSERT_EQ(WritePdf(document.m_strPage, pdf, A4(), CPdfWriter::kSliceRows, nullptr, {},
                       document.m_columns),
              CPdfWriter::Done);

    const QList<CPdfPageWords> pages = ReadPdfWords(pdf);
    ASSERT_GT(pages.size(), 100);
    const QList<double> rules = ExpectedRules(document, 4, A4());
    // Every word of the row numbers' column is a whole number, and they run 1 to kSets.
    int expected = 1;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        for (const CPdfWord &word : pages[page]) {
            if (word.m_rect.left() > rules[1] || word.m_rect.top() > 800) // or the page number
                continue;
            ASSERT_EQ(word.m_strText, QString::number(expected)) << "page " << page + 1;
            ++expected;
        }
    }
    EXPECT_EQ(expected, kSets + 1);
    // The columns stand where the layout puts them on the first page and on the last, which
    // come from different slices.
    const QString title = QStringLiteral("問題");
    ExpectRules(HeaderRules(pdf, pages, 0, title), rules, "first page");
    ExpectRules(HeaderRules(pdf, pages, int(pages.size() - 1), title), rules, "last page");
}

TEST_F(PrintColumnsTest, ATallSetAndALongSupplementKeepEveryColumnAtItsWidth)
{
    QStringList answer;
    for (int i = 1; i <= 150; ++i)
        answer << QStringLiteral("answer line %1").arg(i);
    // Words and an address far wider than its column.
    QString supplement = QStringLiteral("See https://example.com/") + QString(300, u'x');
    while (supplement.size() < 2000)
        supplement += QStringLiteral(" lorem ipsum dolor sit amet");
    supplement.truncate(2000);
    const auto book =
        Book({{QStringLiteral("What is the first question?"), answer.join(QStringLiteral("\r\n")),
               QStringLiteral("hint one"), supplement},
              {QStringLiteral("Second question"), QStringLiteral("second answer"),
               QStringLiteral("hint two"), QStringLiteral("short supplement")},
              {QStringLiteral("Third question"), QStringLiteral("third answer")}});
    CPrintOptions options;
    options.m_arrColumnWidths = {200, 250, 120, 300};
    const CPrintDocument document =
        MakePrintDocument(*book, QStringLiteral("DejaVu Sans"), 9, 0xD5EAFF, options);
    const QString pdf = Path("tall.pdf");
    ASSERT_EQ(WritePdf(document.m_strPage, pdf, A4(), CPdfWriter::kSliceRows, nullptr, {},
                       document.m_columns),
              CPdfWriter::Done);

    // The answer's 150 lines fill about two and a half pages: three pages in all.
    const QList<CPdfPageWords> pages = ReadPdfWords(pdf);
    EXPECT_EQ(pages.size(), 3);
    const QList<double> rules = ExpectedRules(document, 4, A4());
    EXPECT_NEAR((rules[3] - rules[2]) / (rules[2] - rules[1]), 250.0 / 200, 0.01);
    QStringList answerLines;
    for (int page = 0; page < int(pages.size()); ++page) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(page + 1).toStdString());
        ExpectRules(HeaderRules(pdf, pages, page, QStringLiteral("Question")), rules, "header");
        // Every word lies inside the column it stands in: text wraps, and the address is
        // broken, inside its column.
        for (const CPdfWord &word : pages[page]) {
            if (word.m_rect.top() > 800) // the page number
                continue;
            const double centre = word.m_rect.center().x();
            const auto right = std::upper_bound(rules.begin(), rules.end(), centre);
            ASSERT_TRUE(right != rules.begin() && right != rules.end())
                << word.m_strText.toStdString() << " at " << centre;
            EXPECT_GE(word.m_rect.left(), *(right - 1)) << word.m_strText.toStdString();
            EXPECT_LE(word.m_rect.right(), *right) << word.m_strText.toStdString();
        }
        // An answer line is one line of its column, never broken.
        for (const QString &line : PdfText(pdf, page + 1).split(u'\n')) {
            const qsizetype at = line.indexOf(QLatin1String("answer line "));
            if (at >= 0)
                answerLines << line.mid(at).section(u' ', 0, 2);
        }
    }
    EXPECT_EQ(answerLines, answer);
}

TEST_F(PrintColumnsTest, AShortWorkbookSpansTheWidthBetweenTheMargins)
{
    const auto book = Book({{QStringLiteral("Q"), QStringLiteral("A")}});
    CPrintOptions options;
    options.m_arrColumns = {ColumnQuestion, ColumnAnswer, ColumnHint};
    const CPrintDocument document =
        MakePrintDocument(*book, QStringLiteral("DejaVu Sans"), 9, 0xD5EAFF, options);
    for (const QPageLayout &layout :
         {A4(), MakePrintLayout(QPageSize::Letter, QPageLayout::Landscape)}) {
        const QString pdf = Path("short.pdf");
        ASSERT_EQ(WritePdf(document.m_strPage, pdf, layout, CPdfWriter::kSliceRows, nullptr, {},
                           document.m_columns),
                  CPdfWriter::Done);
        const QList<CPdfPageWords> pages = ReadPdfWords(pdf);
        ASSERT_EQ(pages.size(), 1);
        // From the left margin to the right one: the row numbers and three equal columns.
        const QList<double> found = HeaderRules(pdf, pages, 0, QStringLiteral("Question"));
        const QList<double> rules = ExpectedRules(document, 3, layout);
        ExpectRules(found, rules, "page");
        ASSERT_EQ(found.size(), 5);
        const double rightMargin = layout.marginsPoints().right();
        EXPECT_NEAR(found.last(), PdfPageSize(pdf).width() - rightMargin, kRuleTolerance);
        EXPECT_NEAR(found[2] - found[1], found[3] - found[2], kRuleTolerance);
        EXPECT_NEAR(found[3] - found[2], found[4] - found[3], kRuleTolerance);
    }
}

TEST_F(PrintColumnsTest, TheCommandLineMakesTheDocumentOfTheEditorsFontAndColumns)
{
    // What the editor prints for this workbook with no settings stored: the system's font.
    const QString book = Path("book.html");
    ASSERT_TRUE(WriteBytes(book, "<br>\nWhat is 2+2?<br>\nfour<br>\nadd<br>\n<br>\n"
                                 "Capital of Japan<br>\nTokyo<br>\n"));
    CWorkbook workbook;
    workbook.SetPath(book);
    QString error;
    ASSERT_TRUE(workbook.Load(error)) << error.toStdString();
    QString font;
    int size = 0;
    ResolvePrintFont(font, size);
    const CPrintDocument document = MakePrintDocument(workbook, font, size, 0xD5EAFF, {});
    const QString editor = Path("editor.pdf");
    ASSERT_EQ(WritePdf(document.m_strPage, editor, A4(), CPdfWriter::kSliceRows, nullptr,
                       workbook.GetOwnFiles(), document.m_columns),
              CPdfWriter::Done);

    const QString cli = Path("cli.pdf");
    QProcess process;
    process.start(
        QStringLiteral(TOVAREL_CLI_PATH),
        {QStringLiteral("pdf"), book, cli, QStringLiteral("--page-size"), QStringLiteral("A4")});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();

    const QList<CPdfPageWords> fromEditor = ReadPdfWords(editor);
    const QList<CPdfPageWords> fromCli = ReadPdfWords(cli);
    ASSERT_EQ(fromCli.size(), fromEditor.size());
    ASSERT_FALSE(fromCli.isEmpty());
    ASSERT_EQ(fromCli[0].size(), fromEditor[0].size());
    for (qsizetype i = 0; i < fromCli[0].size(); ++i) {
        EXPECT_EQ(fromCli[0][i].m_strText, fromEditor[0][i].m_strText);
        EXPECT_EQ(fromCli[0][i].m_rect, fromEditor[0][i].m_rect)
            << fromCli[0][i].m_strText.toStdString();
    }
    // In the same fonts: the system's family, as the editor shows it, and not the engine's
    // own serif (fonts the engine embeds without a name, as it does CJK ones, show none).
    const QString family =
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {cli});
    EXPECT_EQ(fonts, RunTool(QStringLiteral("pdffonts"), {editor}));
    if (!family.contains(QLatin1String("Serif"))) {
        EXPECT_FALSE(fonts.contains(QLatin1String("Serif"))) << fonts.toStdString();
    }
}

} // namespace
