// tovarel-cli export and import, run as a user runs them.
#include "cli_support.h"

#include "workbook/workbook.h"
#include "workbook/ziparchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// TOVAREL_TEST_DATA has to be a macro that expands to a quoted string, because QStringLiteral
// accepts nothing but a literal. The tests append names that begin with a slash.
const QString kData = QStringLiteral(TOVAREL_TEST_DATA);

// The sets of a workbook as dump prints them, one line per set, for readable comparisons.
QStringList SetsOf(const QString &path)
{
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns a
    // list. After a failed dump, output that is not JSON simply gives an empty list, which the
    // caller's comparison then reports too.
    const CRun run = RunCli({"dump", path});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    QStringList sets;
    for (const QJsonValue &value : QJsonDocument::fromJson(run.m_out)["sets"].toArray()) {
        const QJsonObject set = value.toObject();
        // Empty cells keep their separators, so a set with nothing but a question reads "Q |  |  |
        // ", and a bookmark adds " *" at the end. Passing all five values in one arg() call keeps
        // a "%1" inside a cell from being replaced in its turn.
        sets << QStringLiteral("%1 | %2 | %3 | %4%5")
                    .arg(set["question"].toString(), set["answer"].toString(),
                         set["hint"].toString(), set["supplement"].toString(),
                         set["bookmark"].toBool() ? QStringLiteral(" *") : QString());
    }
    return sets;
}

using CliExchangeTest = CliTest;

TEST_F(CliExchangeTest, ExportWritesTsvAndCsvRowsWithMarkupKept)
{
    // The bookmark number counts from 1, so 2 marks the second set, the one that shows up as
    // "bookmarked" in the flash-card rows below. The tab in the hint is there to force quoting in
    // the TSV.
    const QString book = Write("book.html", "<!-- bookmark=2 -->\nQ, 1\nA \"x\"<br>y\n\n"
                                            "<b>#2</b>\n\xE7\xAD\x94\nH\tt\nS\n");
    const QString tsv = m_dir.path() + "/out.tsv";
    CRun run = RunCli({"export", book, tsv});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // A cell is quoted when it holds a double quote or the separator of the format: "Q, 1" stays
    // bare here but is quoted in the CSV below. Rows have all four cells, so the first one ends in
    // two empty ones.
    EXPECT_EQ(ReadBytes(tsv), "Q, 1\t\"A \"\"x\"\"<br>y\"\t\t\n"
                              "<b>#2</b>\t\xE7\xAD\x94\t\"H\tt\"\tS\n");

    const QString csv = m_dir.path() + "/out.csv";
    // Column numbers count from 0, so "1,0" puts the answer before the question. The tags column
    // comes after the chosen ones, which makes it the third and gives "#tags column:3".
    run = RunCli({"export", "--columns", "1,0", book, csv, "--flashcards"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(ReadBytes(csv), "\xEF\xBB\xBF#separator:comma\r\n#html:true\r\n"
                              "#columns:Answer,Question,Tags\r\n#tags column:3\r\n"
                              "\"A \"\"x\"\"<br>y\",\"Q, 1\",\r\n"
                              "\xE7\xAD\x94,<b>#2</b>,bookmarked\r\n");

    // The flash-card header names the columns in the interface language.
    run = RunCli({"export", book, tsv, "--flashcards", "--columns", "0"}, "ja_JP.UTF-8");
    // Only the column name follows the locale; the "#columns:" keyword and "Tags" are the same as
    // in the run above.
    EXPECT_TRUE(ReadBytes(tsv).contains("#columns:\xE5\x95\x8F\xE9\xA1\x8C\tTags\n"));

    // book.html is a file, so a path that treats it as a folder cannot be opened, whatever rights
    // the user running the tests has.
    const CRun unwritable = RunCli({"export", book, m_dir.path() + "/book.html/x.tsv"});
    EXPECT_EQ(unwritable.m_nExit, 1);
    EXPECT_TRUE(unwritable.m_err.startsWith("Export error\n")) << unwritable.m_err.constData();
    // An input that cannot be read must not leave an empty output file behind.
    const QString never = m_dir.path() + "/never.tsv";
    const CRun missing = RunCli({"export", m_dir.path() + "/missing.html", never});
    EXPECT_EQ(missing.m_nExit, 1);
    EXPECT_FALSE(QFile::exists(never));
}

TEST_F(CliExchangeTest, ImportsACsvAsASpreadsheetProgramSavesIt)
{
    // Byte order mark, CR LF record ends, quoted fields with commas, quotes and line breaks.
    const QString out = m_dir.path() + "/sheet.html";
    const CRun run = RunCli({"import", kData + "/spreadsheet.csv", out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_err, "");
    // Line breaks within a quoted field come out of dump as CR LF. Rows with a single filled cell
    // still make a set, whether that cell is the question or the answer.
    EXPECT_EQ(SetsOf(out),
              (QStringList{"What is 2,5 + 1? | 3.5 |  | Decimal comma in some countries",
                           "Name the \"three\" states of matter | solid\r\nliquid\r\ngas | "
                           "Think of water | ",
                           "東京は日本の首都ですか | はい |  | <b>首都</b>",
                           " | orphan answer |  | ", "Only a question |  |  | "}));

    // The columns may go elsewhere: here the first field is the answer.
    const QString swapped = m_dir.path() + "/swapped.html";
    // ASSERT, because the next check takes the fifth set by index and needs a workbook that was
    // really written.
    ASSERT_EQ(RunCli({"import", "--columns", "1,0", kData + "/spreadsheet.csv", swapped}).m_nExit,
              0);
    // The list says where each field goes: with "1,0" field 0 goes to column 1, the answer, so the
    // lone question of the last row becomes an answer without a question.
    EXPECT_EQ(SetsOf(swapped)[4], " | Only a question |  | ");
}

TEST_F(CliExchangeTest, FlashcardExportWithAPictureImportsIntoAZipHoldingThePicture)
{
    const QString out = m_dir.path() + "/deck.zip";
    const CRun run =
        RunCli({"import", kData + "/flashcards.txt", out, "--media", kData + "/flashcards-media"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // The lists are compared in order: index.html comes first and the picture follows under its
    // bare name, without the media folder.
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "cat.png"}));
    // The star on the first set shows that a tag in the flash-card file turns into a bookmark. The
    // web link of the second set stays as it is and adds no entry to the archive.
    EXPECT_EQ(SetsOf(out),
              (QStringList{"<img src=\"cat.png\"> What animal is this? | A cat |  |  *",
                           "Capital of France? | Paris\r\n<a "
                           "href=\"https://en.wikipedia.org/wiki/Paris\">more</a> |  | "}));

    // The picture in the archive is the media folder's file, byte for byte.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/unpacked"));
    QString error;
    ASSERT_TRUE(ExtractArchive(out, m_dir.path() + "/unpacked/", error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(m_dir.path() + "/unpacked/cat.png"),
              ReadBytes(kData + "/flashcards-media/cat.png"));
}

TEST_F(CliExchangeTest, ImportToZipFindsPicturesBesideTheInputWithoutMedia)
{
    // The bytes are no real image. The picture is packed because a card links to it, not because
    // of its content.
    Write("deck/pic.png", "picture");
    const QString in = Write("deck/cards.tsv", "<img src=\"pic.png\">\tanswer\n");
    const QString out = m_dir.path() + "/cards.zip";
    const CRun run = RunCli({"import", in, out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "pic.png"}));
}

TEST_F(CliExchangeTest, RoundTripsThroughTsvAndCsvKeepSetsAndBookmarks)
{
    // Each set strains the text formats in its own way. The first question starts with "#", like a
    // header line, and must still come back as a question; "--" stands for an empty cell; the
    // others hold commas, quotes, a tab, line breaks and markup.
    const QString book = Write(
        "book.html",
        "<!-- bookmark=1,3 -->\n"
        "#hash first\n--\n\n"
        "Comma, and \"quotes\"\nline one<br>line two<br>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"
        "tab\there\n<b>bold</b> &amp; <img src=\"https://example.org/p.png\">\n\n"
        "\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA, \"\xE3\x82\xAB\"\n<i>x</i>\n--\n"
        "supplement only\n");
    const QStringList original = SetsOf(book);
    // Without this check two empty lists would compare equal further down and the round trip would
    // pass without testing anything.
    ASSERT_EQ(original.size(), 3);
    for (const char *extension : {".tsv", ".csv"}) {
        const QString text = m_dir.path() + "/book" + extension;
        const QString back = m_dir.path() + "/back" + extension + ".html";
        ASSERT_EQ(RunCli({"export", book, text, "--flashcards"}).m_nExit, 0) << extension;
        // No option tells the import about the tags: it has to learn of that column from the
        // header lines the export wrote.
        const CRun run = RunCli({"import", text, back});
        EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
        EXPECT_EQ(SetsOf(back), original) << extension;

        // Without the flash-card tags column the sets come back without their bookmarks.
        ASSERT_EQ(RunCli({"export", book, text}).m_nExit, 0) << extension;
        // This writes over the workbook of the first round, so the comparison below also shows
        // that the old bookmarks do not survive the second import.
        ASSERT_EQ(RunCli({"import", text, back}).m_nExit, 0) << extension;
        QStringList unmarked = original;
        // This removes " *" wherever it occurs in a line, which works as long as no cell of the
        // book above contains those two characters.
        unmarked.replaceInStrings(QStringLiteral(" *"), QString());
        EXPECT_EQ(SetsOf(back), unmarked) << extension;
    }
}

TEST_F(CliExchangeTest, BadInputNamesItsLineAndWritesNothing)
{
    const struct
    {
        const char *name;
        // A QByteArray, so that a case can hold a zero byte. binary.tsv passes its length of 8
        // explicitly, since the text would otherwise end at the zero.
        QByteArray bytes;
        QByteArray message;
    } cases[] = {
        {"quote.csv", "a,b\r\n\"c\r\nd\",e\r\nf,\"never closed\r\ng,h\r\n",
         "quote.csv:4: the quoted field that begins on this line has no closing quote\n"},
        {"binary.tsv", QByteArray("a\tb\nc\0d\n", 8),
         "binary.tsv:2: not a text file (UTF-8 or UTF-16 text expected)\n"},
        {"latin1.csv", "ok,1\ncaf\xE9,2\n",
         "latin1.csv:2: not a text file (UTF-8 or UTF-16 text expected)\n"},
        {"separator.txt", "#html:true\n#separator:dash\na-b\n",
         "separator.txt:2: unknown separator in the header\n"},
    };
    for (const auto &c : cases) {
        const QString in = Write(c.name, c.bytes);
        // Both kinds of workbook are tried, so that neither way of writing leaves something behind
        // when the input is bad.
        for (const char *outName : {"/out.html", "/out.zip"}) {
            const QString out = m_dir.path() + outName;
            const CRun run = RunCli({"import", in, out});
            EXPECT_EQ(run.m_nExit, 1) << c.name;
            // The program prints the full path, which is known only at run time. The bare file
            // name is cut from the expected text up to the first colon, so "quote.csv:4: ..."
            // becomes ":4: ..." after the path.
            EXPECT_EQ(run.m_err,
                      "tovarel-cli: " + in.toUtf8() + c.message.mid(c.message.indexOf(':')))
                << c.name;
            EXPECT_FALSE(QFile::exists(out)) << c.name << outName;
            // The pattern also catches a partly written file with a longer name that begins with
            // "out".
            EXPECT_EQ(QDir(m_dir.path()).entryList({"out*"}), QStringList()) << c.name;
        }
    }

    // A failed import leaves a workbook already there as it was.
    const QString existing = Write("existing.html", "Q\nA\n");
    // quote.csv is still there from the loop above, so this check has to come after it.
    EXPECT_EQ(RunCli({"import", m_dir.path() + "/quote.csv", existing}).m_nExit, 1);
    EXPECT_EQ(ReadBytes(existing), "Q\nA\n");

    const CRun missing =
        RunCli({"import", m_dir.path() + "/missing.csv", m_dir.path() + "/o.html"});
    EXPECT_EQ(missing.m_nExit, 1);
    EXPECT_TRUE(missing.m_err.startsWith("tovarel-cli: cannot read ")) << missing.m_err.constData();
    // The input is bad as well, yet the message must name the folder, so the folder has to be
    // checked before the quoting error ends the run. The arguments are well formed, hence exit
    // code 1 and not 2.
    const CRun noMedia = RunCli({"import", m_dir.path() + "/quote.csv", m_dir.path() + "/o.zip",
                                 "--media", m_dir.path() + "/nowhere"});
    EXPECT_EQ(noMedia.m_nExit, 1);
    EXPECT_TRUE(noMedia.m_err.contains("nowhere' does not exist")) << noMedia.m_err.constData();
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/o.html"));
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/o.zip"));
}

TEST_F(CliExchangeTest, UnknownHeaderLinesAreReportedAndSkipped)
{
    // An unknown header line is only a warning and the exit code stays 0, whereas an unknown value
    // for the separator header stops the import. The row after the skipped line must still be
    // read.
    const QString in = Write("deck.txt", "#html:true\n#version 2\nq\ta\n");
    const QString out = m_dir.path() + "/deck.html";
    const CRun run = RunCli({"import", in, out});
    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_EQ(run.m_err, "tovarel-cli: " + in.toUtf8() +
                             ":2: not a header this program knows; the line is skipped\n");
    EXPECT_EQ(SetsOf(out), QStringList{"q | a |  | "});
}

TEST_F(CliExchangeTest, RowsPastTheWorkbookLimitAreWrittenUpToItAndReported)
{
    QByteArray bytes;
    // A row "q\ta\n" takes 4 bytes; the 64 spare bytes leave room for the two rows past the limit,
    // 7 bytes each.
    bytes.reserve(kMaxQSetCount * 4 + 64);
    for (int i = 0; i < kMaxQSetCount; ++i)
        bytes += "q\ta\n";
    bytes += "past\t1\npast\t2\n";
    const QString in = Write("huge.tsv", bytes);
    const QString out = m_dir.path() + "/huge.html";
    const CRun run = RunCli({"import", in, out});
    // Unlike input that cannot be parsed, too many rows still produce a workbook. The exit code 1
    // tells a script that it is not complete.
    EXPECT_EQ(run.m_nExit, 1);
    EXPECT_EQ(run.m_err, "tovarel-cli: " + in.toUtf8() +
                             ":524288: a workbook holds at most 524287 question sets; the 2 rows "
                             "from this line on were not imported\n");
    CWorkbook book;
    book.SetPath(out);
    QString error;
    ASSERT_TRUE(book.Load(error)) << error.toStdString();
    EXPECT_EQ(book.GetCount(), kMaxQSetCount);
    // The rows past the limit have the answers "1" and "2", so an "a" in the last place shows that
    // neither of them pushed out an allowed row.
    EXPECT_EQ(book.GetQSet(kMaxQSetCount - 1).m_strAnswer, "a");
}

TEST_F(CliExchangeTest, EscapeFormulasGuardsFormulaCellsOnlyWhenAsked)
{
    // The cells begin with each of the four signs "=", "@", "+" and "-". The -3 is a supplement,
    // which the columns 0,1,2 leave out.
    const QString book = Write("book.html", "=1+1\n@SUM(A1)\n+A1\n-3\n\n-A1\n+1.5\n\nx\n");
    const QString csv = m_dir.path() + "/out.csv";
    CRun run = RunCli({"export", book, csv, "--escape-formulas", "--columns", "0,1,2"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // The guard is an apostrophe put before the cell. "+1.5" begins with a sign too but is a plain
    // number and stays bare, while "+A1" and "-A1" are guarded.
    EXPECT_EQ(ReadBytes(csv), "\xEF\xBB\xBF'=1+1,'@SUM(A1),'+A1\r\n'-A1,+1.5,\r\nx,,\r\n");
    run = RunCli({"export", book, csv, "--columns", "0,1,2"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(ReadBytes(csv), "\xEF\xBB\xBF=1+1,@SUM(A1),+A1\r\n-A1,+1.5,\r\nx,,\r\n");

    const CRun help = RunCli({"--help"});
    EXPECT_TRUE(help.m_out.contains("[--escape-formulas]"));
}

// What the guard is for: a spreadsheet program opening the file. LibreOffice Calc converts
// the CSV headless, running its formulas, and writes back the values it shows.
TEST_F(CliExchangeTest, LibreOfficeShowsGuardedCellsAsTextNotResults)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; install libreoffice-calc-nogui "
                        "to run this check";
    // The semicolon in SUM keeps commas out of the cells, so splitting the converted file at
    // commas further down gives one field per cell.
    const QString book = Write("book.html", "=1+1\n=SUM(2;3)\n-3\n");
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/in"));
    for (const char *name : {"plain", "guarded"}) {
        QStringList args = {"export", book, m_dir.path() + "/in/" + name + ".csv", "--columns",
                            "0,1,2"};
        // Wrapped in a QByteArray to compare the characters; two plain char pointers would compare
        // addresses.
        if (QByteArray(name) == "guarded")
            args << "--escape-formulas";
        const CRun run = RunCli(args);
        ASSERT_EQ(run.m_nExit, 0) << run.m_err.constData();
    }
    // A profile of its own in the temporary folder keeps this run apart from the user's settings
    // and from a LibreOffice that is already open. One call converts both files, each to the same
    // name below out/.
    QProcess calc;
    // Comma-separated UTF-8 from line 1, formulas evaluated (the thirteenth option).
    calc.start(soffice, {"--headless", "--norestore",
                         "-env:UserInstallation=" + QUrl::fromLocalFile(m_dir.path() + "/profile")
                                                        .toString(),
                         "--infilter=CSV:44,34,76,1,,0,false,false,false,false,false,-1,true",
                         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                         m_dir.path() + "/out", m_dir.path() + "/in/plain.csv",
                         m_dir.path() + "/in/guarded.csv"});
    // The limit is in milliseconds, two minutes, because the first start with a new profile can be
    // slow.
    ASSERT_TRUE(calc.waitForFinished(120000)) << "soffice did not finish";
    ASSERT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().constData();
    // Reads a converted file as one row: a byte order mark would stick to the first field and the
    // final line end to the last, so both go before the split.
    const auto fields = [&](const char *name) {
        QString text = QString::fromUtf8(ReadBytes(m_dir.path() + "/out/" + name + ".csv"));
        if (text.startsWith(QChar::ByteOrderMark))
            text.remove(0, 1);
        return text.trimmed().split(u',');
    };
    const QStringList plain = fields("plain");
    // value(0) gives an empty string if the list is empty, where an index would be out of range.
    // Unless the unguarded =1+1 turns into 2, the guarded file could not show any difference.
    if (plain.value(0) != "2")
        GTEST_SKIP() << "this LibreOffice runs no formulas from CSV, so the guard has nothing to "
                        "stop: "
                     << plain.join(u',').toStdString();
    EXPECT_EQ(plain, QStringList({"2", "5", "-3"}));
    const QStringList guarded = fields("guarded");
    // ASSERT, because the checks below index three fields.
    ASSERT_EQ(guarded.size(), 3) << guarded.join(u',').toStdString();
    // A search rather than a comparison, so it does not matter whether the apostrophe or quotes
    // are shown around the formula text.
    EXPECT_TRUE(guarded[0].contains("=1+1")) << guarded[0].toStdString();
    EXPECT_TRUE(guarded[1].contains("=SUM(2;3)")) << guarded[1].toStdString();
    // A plain number stays a number.
    EXPECT_EQ(guarded[2], "-3");
}

TEST_F(CliExchangeTest, BadExchangeArgumentsExitTwo)
{
    const QString book = Write("book.html", "Q\nA\n");
    const QString csv = Write("in.csv", "q,a\n");
    // Each line breaks one rule: a missing output or option value, an extension that cannot be
    // exported or imported, a column that is repeated, out of range (0 to 3) or not a number, an
    // option given twice, an unknown option, or --media with an output that is not a zip.
    const QList<QStringList> cases = {
        {"export", book},
        {"export", book, m_dir.path() + "/out.xlsx"},
        {"export", book, m_dir.path() + "/out.tsv", "--columns"},
        {"export", book, m_dir.path() + "/out.tsv", "--columns", "0,0"},
        {"export", book, m_dir.path() + "/out.tsv", "--columns", "4"},
        {"export", book, m_dir.path() + "/out.tsv", "--columns", "0", "--columns", "1"},
        {"export", book, m_dir.path() + "/out.tsv", "--anki"},
        {"import", csv},
        {"import", book, m_dir.path() + "/out.html"},
        {"import", csv, m_dir.path() + "/out.html", "--media", m_dir.path()},
        {"import", csv, m_dir.path() + "/out.zip", "--media"},
        {"import", csv, m_dir.path() + "/out.html", "--columns", "1,x"},
        {"import", csv, m_dir.path() + "/out.html", "--bom"},
    };
    for (const QStringList &args : cases) {
        const CRun run = RunCli(args);
        // Exit code 2 stands for a wrong command line; 1 is for a run that was understood but
        // failed.
        EXPECT_EQ(run.m_nExit, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.m_err.startsWith("tovarel-cli: ")) << args.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(m_dir.path() + "/out.html"));
        EXPECT_FALSE(QFile::exists(m_dir.path() + "/out.zip"));
    }
    // A wrong extension for the workbook to be written counts as a failed run, not as a wrong
    // argument: exit code 1, and a message without the program's name in front.
    const CRun notWorkbook = RunCli({"import", csv, m_dir.path() + "/out.txt"});
    EXPECT_EQ(notWorkbook.m_nExit, 1);
    EXPECT_EQ(notWorkbook.m_err, "This file is not workbook file (html, zip)\n");
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/out.txt"));

    const CRun help = RunCli({"--help"});
    for (const char *text : {"export FILE OUT [--flashcards] [--columns COLUMNS]",
                             "import IN OUT [--media FOLDER] [--columns COLUMNS]"})
        EXPECT_TRUE(help.m_out.contains(text)) << text;
}

} // namespace

namespace {

// The tests compare this with the whole of standard error, so a second warning or any other
// message makes them fail.
QByteArray OutsideWarning(const QString &file)
{
    return QStringLiteral("tovarel-cli: warning: '%1' lies outside the workbook's folders; it is "
                          "not packed and its links stay as they are (--gather-outside packs it)\n")
        .arg(file)
        .toUtf8();
}

} // namespace

// A deck from someone else names a private file by a path that climbs out of the media
// folder: the import warns and leaves it out unless told to pack it. The pictures of the
// media folder and of the input's folder go in without a word.
TEST_F(CliExchangeTest, ImportPacksFilesOutsideTheDecksFoldersOnlyWhenAsked)
{
    // A temporary folder of its own, so the file lies outside the media folder, the input's folder
    // and the output's folder alike.
    QTemporaryDir home;
    const QString secret = home.path() + "/.ssh/id_ed25519";
    ASSERT_TRUE(WriteBytes(secret, "PRIVATE KEY"));
    Write("media/cat.png", "cat");
    Write("deck/beside.png", "beside");
    // Gives a path that starts with "../" steps, for example "../../home/.ssh/id_ed25519" when the
    // two temporary folders are neighbours.
    const QString climbing = QDir(m_dir.path() + "/media").relativeFilePath(secret);
    // Three ways to reach a file: a bare name found in the media folder, the climbing path, and an
    // absolute path into the folder of the input.
    const QString in =
        Write("deck/cards.tsv", ("<img src=\"cat.png\">\t<img src=\"" + climbing +
                                 "\">\n<img src=\"" + m_dir.path() + "/deck/beside.png\">\tA\n")
                                    .toUtf8());
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/out"));
    const QString out = m_dir.path() + "/out/cards.zip";

    CRun run = RunCli({"import", in, out, "--media", m_dir.path() + "/media"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // The warning names the file by its resolved path, although the card holds the relative one.
    EXPECT_EQ(run.m_err, OutsideWarning(secret));
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "cat.png", "beside.png"}));
    // A file that is left out keeps its link exactly as the deck wrote it.
    EXPECT_TRUE(SetsOf(out)[0].contains(climbing));

    run = RunCli({"import", in, out, "--media", m_dir.path() + "/media", "--gather-outside"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_err, "");
    // Entries stand in the order in which the cards link to them, and the packed file loses its
    // folders and keeps only its name.
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "cat.png", "id_ed25519", "beside.png"}));
}

// convert warns about every outside file once, however many links reach it, and packs it
// once with --gather-outside; its own folder's picture is packed either way.
TEST_F(CliExchangeTest, ConvertPacksOutsideFilesOnceAndOnlyWithGatherOutside)
{
    QTemporaryDir elsewhere;
    const QString picture = elsewhere.path() + "/pic.png";
    ASSERT_TRUE(WriteBytes(picture, "outside"));
    ASSERT_TRUE(QFile::link(picture, elsewhere.path() + "/alias.png"));
    Write("book/own.png", "own");
    const QString in = Write("book/book.html",
                             ("<img src=\"own.png\">\n<img src=\"" + picture +
                              "\">\n\n<img src=\"file://" + elsewhere.path() + "/alias.png\">\nA\n")
                                 .toUtf8());
    const QString out = m_dir.path() + "/book.zip";

    CRun run = RunCli({"convert", in, out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // One warning for two links, naming the picture itself and not the alias, so links have to be
    // followed before files are compared.
    EXPECT_EQ(run.m_err, OutsideWarning(picture));
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "own.png"}));

    run = RunCli({"convert", in, out, "--gather-outside"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_err, "");
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "own.png", "pic.png"}));
    const QStringList sets = SetsOf(out);
    ASSERT_EQ(sets.size(), 2);
    // Both links now point to the one packed copy; the name alias.png is gone from the workbook.
    EXPECT_EQ(sets[0], "<img src=\"own.png\"> | <img src=\"pic.png\"> |  | ");
    EXPECT_EQ(sets[1], "<img src=\"pic.png\"> | A |  | ");
}
