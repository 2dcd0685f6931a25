// tovarel-cli pdf, run as a user runs it: without a display, read back with poppler's tools.
#include "cli_support.h"

#include "platform/settings.h"
#include "platform/settingskey.h"
#include "support/pdfwords.h"

#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs one of the reading tools and gives back what it printed on standard output, decoded as
// UTF-8. It waits up to a minute. The expectation does not end the caller: a tool that cannot be
// started fails it and yields an empty string, so the checks after it fail as well. The tool's
// exit code and standard error are not looked at.
QString Tool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each test writes its workbook below m_dir, runs the program as a process of its own through
// RunCli and judges it by exit code, standard error and the PDF itself. The helpers here turn a
// PDF into strings short enough to compare.
class CliPdfTest : public CliTest
{
protected:
    // The flag goes into the environment of the test process before a test body runs. The one test
    // that wants the refusal takes it out again.
    void SetUp() override
    {
        CliTest::SetUp();
        // As root the engine runs only without its sandbox, which the program never turns
        // off itself (see RootWithTheSandboxOnFailsWithTheReason).
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    }
    // The page size of the first page in points, rounded.
    static QString PageSize(const QString &pdf)
    {
        // A line such as "Page size: 595.276 x 841.89 pts" becomes "595x842". Rounding is needed
        // because A4 is no whole number of points. If the line is not found, both captures are
        // empty and the result is "0x0", which fails the comparison instead of stopping the test.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                .match(Tool(QStringLiteral("pdfinfo"), {pdf}));
        return QStringLiteral("%1x%2")
            .arg(qRound(match.captured(1).toDouble()))
            .arg(qRound(match.captured(2).toDouble()));
    }
    // The option -layout keeps the cells of a row side by side, and "-" sends the text to standard
    // output. simplified() then folds line breaks and runs of spaces into one space, so an
    // expected string may reach across cells without regard to the width of the gap.
    static QString Text(const QString &pdf)
    {
        return Tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .simplified();
    }
    // Everything in the temporary folder apart from the test's own files.
    // What lies in the temporary folder, less the runtime folder Qt makes there for the first
    // program with a window when XDG_RUNTIME_DIR is not set (kept for the next ones).
    static QStringList TempEntries()
    {
        // The names come sorted, so two listings taken at different times can be compared as they
        // are. Names that begin with a dot are not among them, as QDir::Hidden is not asked for.
        QStringList entries = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.removeIf([](const QString &name) { return name.startsWith(u"runtime-"); });
        return entries;
    }
};

// The first two cases leave the paper to the locale, the third lets the option win over a Letter
// locale, and the fourth turns Letter on its side, so 612x792 becomes 792x612. That case also
// shows that the paper's name may be written in lower case.
TEST_F(CliPdfTest, WritesTheWorkbookOnThePaperOfTheLocaleOrOfTheOptions)
{
    // The second set holds non-ASCII text in both cells, written as UTF-8 bytes, to see it come
    // through the PDF and back as text.
    const QString book = Write("book.html", "<!-- bookmark=1 -->\nWhat is 2+2?\nfour\n\n"
                                            "\xE6\x9D\xB1\xE4\xBA\xAC\n\xE9\xA6\x96\xE9\x83\xBD\n");
    const QString out = m_dir.path() + "/book.pdf";
    const struct
    {
        QStringList options;
        const char *language;
        const char *size;
    } cases[] = {
        {{}, "C.UTF-8", "595x842"},
        {{}, "en_US.UTF-8", "612x792"},
        {{"--page-size", "A4"}, "en_US.UTF-8", "595x842"},
        {{"--page-size", "letter", "--landscape"}, "C.UTF-8", "792x612"},
    };
    for (const auto &c : cases) {
        // Without this, a run that wrote nothing would be measured by the PDF of the case before
        // it.
        QFile::remove(out);
        const CRun run = RunCli(QStringList{"pdf", book, out} + c.options, c.language);
        EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
        // A small workbook is printed silently: neither warnings nor progress lines are expected.
        EXPECT_EQ(run.m_err, "") << c.options.join(' ').toStdString();
        EXPECT_EQ(PageSize(out), c.size) << c.options.join(' ').toStdString() << c.language;
    }
    // Only the PDF of the last case is left here, the Letter page in landscape. The paper does not
    // matter for the words, which are the heading row and one row for each set.
    const QString text = Text(out);
    for (const char *expected : {"Question Answer Hint Supplement", "What is 2+2? four",
                                 "\xE6\x9D\xB1\xE4\xBA\xAC \xE9\xA6\x96\xE9\x83\xBD"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected)))
            << expected << " in " << text.toStdString();
}

TEST_F(CliPdfTest, TheFontIsTheEditorsFromTheSettingsAndTheCommandLineOverridesIt)
{
    const QString book = Write("book.html", "Question1\nAnswer1\n");
    const QString out = m_dir.path() + "/book.pdf";
    {
        // The key lives in a block of its own so that it is closed before the program, another
        // process, reads the settings.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(SettingsKey::Settings));
        key.SetString("FontName", "DejaVu Serif");
        key.SetInt("FontSize", 12);
    }
    const struct
    {
        // An option replaces just its own setting: --font alone keeps the 12 points, and --size
        // alone keeps DejaVu Serif.
        QStringList options;
        const char *font;
        double points;
    } cases[] = {
        {{}, "DejaVuSerif", 12},
        {{"--font", "DejaVu Sans Mono"}, "DejaVuSansMono", 12},
        {{"--size", "8"}, "DejaVuSerif", 8},
    };
    for (const auto &c : cases) {
        const std::string what = c.options.join(' ').toStdString();
        const CRun run = RunCli(QStringList{"pdf", book, out} + c.options);
        // A failed run ends the test here, since the file at out could still be the one from the
        // previous case.
        ASSERT_EQ(run.m_nExit, 0) << what << run.m_err.constData();
        const QString fonts = Tool(QStringLiteral("pdffonts"), {out});
        // Both a bold and a regular face of the font must be in the PDF. The names are searched
        // for inside the listing because an embedded subset carries a prefix before the font's
        // name.
        EXPECT_TRUE(fonts.contains(QLatin1String(c.font) + "-Bold")) << what << fonts.toStdString();
        // The space after the name picks the regular face: "DejaVuSerif " does not match
        // "DejaVuSerif-Bold".
        EXPECT_TRUE(fonts.contains(QLatin1String(c.font) + " ")) << what << fonts.toStdString();
        // A line of the font's size: its box is the font's height, about 1.16 of its size.
        const QList<CPdfPageWords> pages = ReadPdfWords(out);
        // The page is indexed next, so an unreadable PDF has to end the test here.
        ASSERT_EQ(pages.size(), 1) << what;
        const double height = FindPdfWord(pages[0], QStringLiteral("Question1")).m_rect.height();
        // At 12 points a height from about 13.0 to 14.9 passes, at 8 points one from about 8.6 to
        // 9.9. Had --size 8 been ignored, the word would be about 13.9 high and the ratio about
        // 1.74, far outside the tolerance.
        EXPECT_NEAR(height / c.points, 1.16, 0.08) << what << ": " << height;
    }
}

// The lines of the first page above its foot, each its words from left to right.
QStringList TableLines(const QString &pdf)
{
    const QList<CPdfPageWords> pages = ReadPdfWords(pdf);
    // An unreadable PDF gives an empty list, which differs from any expected table and so fails in
    // the caller.
    if (pages.isEmpty())
        return {};
    // The outer map is keyed by the rounded top edge and the inner one by the left edge, so the
    // order of the words within the PDF plays no part. Tops of 100.2 and 100.4 both round to 100
    // and land in one line.
    QMap<int, QMap<double, QString>> lines;
    for (const CPdfWord &word : pages[0]) {
        // Words from 780 points down are dropped, so a table checked with this function must end
        // above that.
        if (word.m_rect.top() < 780) // the page number stands below
            lines[qRound(word.m_rect.top())][word.m_rect.left()] = word.m_strText;
    }
    // Walking the maps visits keys in rising order, which gives the lines from top to bottom and
    // the words from left to right.
    QStringList texts;
    for (const auto &line : lines)
        texts << QStringList(line.values()).join(u' ');
    return texts;
}

TEST_F(CliPdfTest, ColumnsAndBookmarkedChooseTheColumnsAndSetsPrinted)
{
    // Five sets, the second and the fifth bookmarked.
    QByteArray body = "<!-- bookmark=2,5 -->\n";
    // Each cell carries its column's letter and its set's number, so a printed word tells where it
    // came from. For i = 2 the set is Q2, A2, H2 and S2, each on its own line, and the blank line
    // ends it.
    for (int i = 1; i <= 5; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "Q" + n + "\nA" + n + "\nH" + n + "\nS" + n + "\n\n";
    }
    const QString book = Write("book.html", body);
    const QString out = m_dir.path() + "/out.pdf";
    // Builds the expected lines below the heading. rows({2, 5}, "SQ") gives "2 S2 Q2" and "5 S5
    // Q5": the set's number first, then a cell for each letter in the order of the letters.
    const auto rows = [](const QList<int> &sets, const char *columns) {
        QStringList lines;
        for (const int set : sets) {
            QStringList line{QString::number(set)};
            for (const char *c = columns; *c; ++c)
                line << QStringLiteral("%1%2").arg(QLatin1Char(*c)).arg(set);
            lines << line.join(u' ');
        }
        return lines;
    };
    // Columns are counted from 0 as Question, Answer, Hint, Supplement, so 3,0 prints the last
    // before the first. The number column has no heading, which is why the first line of each
    // table holds column names alone.
    const struct
    {
        QStringList options;
        QStringList lines;
    } cases[] = {
        // A question sheet and an answer key.
        {{"--columns", "0,2"}, QStringList{"Question Hint"} + rows({1, 2, 3, 4, 5}, "QH")},
        {{"--columns", "0,1"}, QStringList{"Question Answer"} + rows({1, 2, 3, 4, 5}, "QA")},
        // The bookmarked sets with their own numbers, and in columns of another order.
        {{"--bookmarked"}, QStringList{"Question Answer Hint Supplement"} + rows({2, 5}, "QAHS")},
        {{"--bookmarked", "--columns", "3,0"},
         QStringList{"Supplement Question"} + rows({2, 5}, "SQ")},
    };
    for (const auto &c : cases) {
        const std::string what = c.options.join(' ').toStdString();
        const CRun run = RunCli(QStringList{"pdf", book, out} + c.options);
        ASSERT_EQ(run.m_nExit, 0) << what << run.m_err.constData();
        // The whole table is compared, so a set or column too many fails just as a missing one
        // does.
        EXPECT_EQ(TableLines(out), c.lines) << what;
    }
}

TEST_F(CliPdfTest, AZipWorkbookIsPrintedWithItsPictureAndLeavesNoWorkFolder)
{
    // The picture and the page are written to a folder first and then packed, so the program has
    // to get the picture out of the archive.
    Write("packed/pic.png",
          QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1Pe"
                                 "AAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC"));
    const QString body = Write("packed/index.html", "<img src=\"pic.png\" width=\"50\">\nA\n");
    const QString zip = m_dir.path() + "/book.zip";
    QString error;
    ASSERT_TRUE(CreateArchive(zip, ReadBytes(body), m_dir.path() + "/packed/", {"pic.png"}, error))
        << error.toStdString();
    // The work folders of running programs lie in the user's own temporary folder.
    const QDir user(GetUserTempFolder());
    // The listing is compared with one taken after the run and not with an empty one, because
    // other running programs may have work folders there too.
    const QStringList workBefore = user.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The user's folder may itself lie in the temporary folder. Its name is taken out of both
    // listings, so that it makes no difference whether this run was the one to create it.
    QStringList before = TempEntries();
    before.removeAll(user.dirName());

    const QString out = m_dir.path() + "/book.pdf";
    const CRun run = RunCli({"pdf", zip, out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    const QString images = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out});
    // Matches a row of the listing for page 1 whose type is "image". Exactly one such row means
    // that the picture was found in the archive and drawn once.
    EXPECT_EQ(images.count(QRegularExpression(QStringLiteral("\\n\\s+1\\s+\\d+ image"))), 1)
        << images.toStdString();
    EXPECT_EQ(user.entryList(QDir::Dirs | QDir::NoDotAndDotDot), workBefore);
    QStringList after = TempEntries();
    after.removeAll(user.dirName());
    EXPECT_EQ(after, before);
}

TEST_F(CliPdfTest, ARefreshInACellPrintsTheWorkbookAndNotAnEmptyPage)
{
    // The cell's markup asks the browser engine to go to a blank page at once. Had it been
    // followed, that page would be printed in place of the table, so the text is checked besides
    // the exit code.
    const QString book =
        Write("book.html", "<meta http-equiv=\"refresh\" content=\"0;url=about:blank\">"
                           "Refreshed question\nKept answer\n");
    const QString out = m_dir.path() + "/book.pdf";
    const CRun run = RunCli({"pdf", book, out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_TRUE(Text(out).contains(QStringLiteral("Refreshed question Kept answer")))
        << Text(out).toStdString();
}

TEST_F(CliPdfTest, PicturesFromOutsideTheWorkbooksFoldersArePrintedOnlyWithGatherOutside)
{
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1Pe"
                               "AAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC");
    // Three pixels square, told apart from the workbook's own one-pixel picture.
    const QString secret =
        Write("home/private.png", QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAIAAADZ"
                                                         "SiLoAAAAEElEQVR4nGM4wcAAQQxYWABwngcJ6rTY"
                                                         "3wAAAABJRU5ErkJggg=="));
    // This picture lies beside the workbook, so it must bring no warning.
    Write("book/own.png", png);
    // The outside picture by two paths, shrunk out of sight.
    const QString book =
        Write("book/book.html",
              QStringLiteral(
                  "<img src=\"own.png\" width=\"50\">\n<img src=\"%1\" "
                  "style=\"width:1px;height:1px;opacity:.01\"><img src=\"../home/private.png\">\n")
                  .arg(QUrl::fromLocalFile(secret).toString())
                  .toUtf8());
    const QString out = m_dir.path() + "/book.pdf";
    // The outside picture's images: a picture that could not be loaded is drawn as a small
    // icon of its own.
    const auto images = [&] {
        // After page, number and type the listing gives width and height. Asking for 3 and 3
        // counts the outside picture by its pixels in the file, however small it is drawn on the
        // page.
        return Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out})
            .count(QRegularExpression(QStringLiteral("\\n\\s*\\d+\\s+\\d+\\s+image\\s+3\\s+3\\s")));
    };

    CRun run = RunCli({"pdf", book, out});
    // Leaving a picture out is a warning and not an error, so the exit code stays 0 and the PDF is
    // written.
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // The whole of standard error is compared. The outside picture is named by a file URL and by a
    // relative path, yet one warning is expected, with the file's full path.
    EXPECT_EQ(run.m_err, QStringLiteral("tovarel-cli: warning: '%1' lies outside the workbook's "
                                        "folders; it is left out of the PDF (--gather-outside "
                                        "puts it in)\n")
                             .arg(secret)
                             .toUtf8());
    EXPECT_EQ(images(), 0);

    run = RunCli({"pdf", book, out, "--gather-outside"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_err, "");
    // The picture is used twice, and the test leaves open whether the PDF lists it once or for
    // each use.
    EXPECT_GE(images(), 1);
}

TEST_F(CliPdfTest, ALargeWorkbookReportsItsProgressOnStandardError)
{
    QByteArray body;
    // 4100 sets are enough to be printed in three parts, which the line count below relies on.
    for (int i = 1; i <= 4100; ++i)
        body += "Q" + QByteArray::number(i) + "\nA\n\n";
    const QString book = Write("large.html", body);
    const QString out = m_dir.path() + "/large.pdf";
    const CRun run = RunCli({"pdf", book, out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    const QStringList lines = QString::fromUtf8(run.m_err).split(u'\n', Qt::SkipEmptyParts);
    // The lines are indexed up to 2 in what follows, so another count has to end the test.
    ASSERT_EQ(lines.size(), 3) << run.m_err.constData();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^tovarel-cli: \\d+ pages, part %1 of 3$").arg(i + 1))
                .match(lines[i])
                .hasMatch())
            << lines[i].toStdString();
    const QString pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                              .match(Tool(QStringLiteral("pdfinfo"), {out}))
                              .captured(1);
    // The page count of the last progress line must be that of the finished PDF, so it stands for
    // all parts together and not for the third alone. If pdfinfo gave no count, the text searched
    // for would have two spaces and not be found.
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" %1 pages,").arg(pages)));
}

TEST_F(CliPdfTest, EveryErrorExitsWithAMessageAndWritesNothing)
{
    const QString book = Write("book.html", "Q\nA\n");
    const QString out = m_dir.path() + "/out.pdf";
    // The content would do as a workbook, so the file is refused for its name alone.
    Write("notes.txt", "Q\nA\n");
    // A folder whose name ends in .pdf passes the check of the ending and fails only when the PDF
    // is to be written.
    QDir().mkpath(m_dir.path() + "/folder.pdf");
    // Exit code 2 stands for a wrong command line and 1 for a file that cannot be read or written.
    // An empty message means that the wording is left open.
    const struct
    {
        QStringList args;
        int exit;
        const char *message;
    } cases[] = {
        {{"pdf"}, 2, "tovarel-cli: pdf needs FILE and OUT.pdf\n"},
        {{"pdf", book}, 2, "tovarel-cli: pdf needs FILE and OUT.pdf\n"},
        {{"pdf", book, m_dir.path() + "/out.png"}, 2, "tovarel-cli: OUT must end in .pdf\n"},
        {{"pdf", book, out, "--page-size", "B5"},
         2,
         "tovarel-cli: --page-size needs A4 or Letter, not 'B5'\n"},
        {{"pdf", book, out, "--page-size", "A4", "--page-size", "A4"},
         2,
         "tovarel-cli: --page-size given twice\n"},
        {{"pdf", book, out, "--size", "0"},
         2,
         "tovarel-cli: --size needs a whole number above 0, not '0'\n"},
        {{"pdf", book, out, "--font"}, 2, "tovarel-cli: --font needs a value\n"},
        {{"pdf", book, out, "--dpi", "96"}, 2, "tovarel-cli: unknown option '--dpi'\n"},
        {{"pdf", book, out, "--columns", "0,4"},
         2,
         "tovarel-cli: '0,4' is not a list of distinct columns 0 to 3\n"},
        {{"pdf", book, out, "--columns", "1,1"},
         2,
         "tovarel-cli: '1,1' is not a list of distinct columns 0 to 3\n"},
        {{"pdf", book, out, "--columns", "0", "--columns", "1"},
         2,
         "tovarel-cli: --columns given twice\n"},
        {{"pdf", book, out, "--columns"},
         2,
         "tovarel-cli: --columns needs a list of columns 0 to 3\n"},
        {{"pdf", m_dir.path() + "/missing.html", out}, 1, ""},
        {{"pdf", m_dir.path() + "/notes.txt", out},
         1,
         "This file is not workbook file (html, zip)\n"},
        {{"pdf", book, m_dir.path() + "/no/such/out.pdf"}, 1, "The PDF could not be written.\n"},
        {{"pdf", book, m_dir.path() + "/folder.pdf"}, 1, "The PDF could not be written.\n"},
    };
    for (const auto &c : cases) {
        const CRun run = RunCli(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.m_nExit, c.exit) << what;
        // Usage errors are compared in full, together with the hint at --help that follows them.
        // Other errors need only begin with the message, and the size check keeps a bare line
        // break from passing where the message is empty.
        if (c.exit == 2)
            EXPECT_EQ(run.m_err, c.message + QByteArray("Try 'tovarel-cli --help'.\n")) << what;
        else
            EXPECT_TRUE(run.m_err.startsWith(c.message) && run.m_err.size() > 1)
                << what << ": " << run.m_err.constData();
        EXPECT_EQ(run.m_out, "") << what;
        // No case may create out, so looking after each one names the case that did. The next
        // check makes sure that missing parent folders are not created either.
        EXPECT_FALSE(QFile::exists(out)) << what;
        EXPECT_FALSE(QFile::exists(m_dir.path() + "/no")) << what;
    }
    // The failed write must not have replaced the folder with a file.
    EXPECT_TRUE(QFileInfo(m_dir.path() + "/folder.pdf").isDir());
}

TEST_F(CliPdfTest, RootWithTheSandboxOnFailsWithTheReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root meets the engine's sandbox refusal";
    // Undoes what SetUp did for root, so that the program meets the engine with its sandbox on.
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QString book = Write("book.html", "Q\nA\n");
    const QString out = m_dir.path() + "/out.pdf";
    const CRun run = RunCli({"pdf", book, out});
    EXPECT_EQ(run.m_nExit, 1);
    EXPECT_TRUE(run.m_err.contains("cannot be printed or exported as PDF"))
        << run.m_err.constData();
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliPdfTest, HelpDescribesPdfAndTheNewExchangeOptions)
{
    // Only fragments are looked for, so the rest of the help can change without touching this
    // test.
    const CRun help = RunCli({"--help"});
    for (const char *text :
         {"pdf FILE OUT.pdf [--page-size A4|Letter] [--landscape] [--font NAME]",
          "[--size POINTS] [--columns COLUMNS] [--bookmarked] [--gather-outside]",
          "--columns: only these columns, in this order", "--bookmarked: only the bookmarked sets",
          "[--media DIR] [--keep-empty]", "[--skip-first-row]"})
        EXPECT_TRUE(help.m_out.contains(text)) << text;
}

} // namespace
