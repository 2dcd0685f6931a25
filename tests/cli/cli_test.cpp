/*
 * Drives the command line program from outside and compares its exit code, standard output,
 * standard error and written files with exact expectations. A test writes small workbooks into its
 * temporary folder, may store options through CSettingsKey, and then starts the program, which
 * reads the same settings file. Results are often fed back through a second command, such as dump
 * after sort, to see what was really saved. The exit codes checked are 0 for success, 1 for a file
 * that cannot be read or written, 2 for bad arguments and 3 for a check that found items.
 */
#include "cli_support.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST_F(CliTest, DumpPrintsTheSetsAsJson)
{
    // Bookmark numbers count from 1, so bookmark=2 marks the second set. In that set the two "--"
    // lines hold the places of an empty answer and an empty hint, which puts the last line into
    // the supplement. The <br> inside the first answer comes out as a CR LF pair, escaped in the
    // JSON.
    const QString book = Write("book.html", "<!-- bookmark=2 -->\r\nQ1\r\nA<br>x\r\n\r\n"
                                            "\"Q2\"\\\r\n--\r\n--\r\n\xE6\x97\xA5\r\n");
    const CRun run = RunCli({"dump", book});
    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_EQ(run.m_err, "");
    EXPECT_EQ(
        run.m_out,
        "{\"sets\": [\n"
        "  {\"question\": \"Q1\", \"answer\": \"A\\r\\nx\", \"hint\": \"\", \"supplement\": \"\", "
        "\"bookmark\": false},\n"
        "  {\"question\": \"\\\"Q2\\\"\\\\\", \"answer\": \"\", \"hint\": \"\", \"supplement\": "
        "\"\xE6\x97\xA5\", \"bookmark\": true}\n"
        "]}\n");
    // Parsing the output as well proves that the escaping is valid JSON: the question with quotes
    // and a final backslash must come back unchanged.
    const QJsonDocument json = QJsonDocument::fromJson(run.m_out);
    ASSERT_TRUE(json.isObject());
    EXPECT_EQ(json["sets"][1]["question"].toString(), "\"Q2\"\\");

    // A file without any sets is a valid workbook and gives an empty array, on one line.
    EXPECT_EQ(RunCli({"dump", Write("empty.htm", "")}).m_out, "{\"sets\": []}\n");
}

TEST_F(CliTest, DumpFailuresExitOne)
{
    // The message goes to standard error and standard output stays empty, so a caller that reads
    // the JSON never gets an error text mixed into it.
    const CRun wrongKind = RunCli({"dump", Write("notes.txt", "Q\nA\n")});
    EXPECT_EQ(wrongKind.m_nExit, 1);
    EXPECT_EQ(wrongKind.m_err, "This file is not workbook file (html, zip)\n");
    EXPECT_EQ(wrongKind.m_out, "");

    // Uses the notes.txt written by the run above; the locale alone changes the language of the
    // message.
    const CRun japanese = RunCli({"dump", m_dir.path() + "/notes.txt"}, "ja_JP.UTF-8");
    EXPECT_EQ(
        japanese.m_err,
        QString::fromUtf8("このファイルは問題集ファイル（html、zip）ではありません\n").toUtf8());

    const CRun missing = RunCli({"dump", m_dir.path() + "/missing.html"});
    EXPECT_EQ(missing.m_nExit, 1);
    EXPECT_TRUE(missing.m_err.startsWith("Workbook load error\n")) << missing.m_err.constData();

    const CRun notZip = RunCli({"dump", QStringLiteral(TOVAREL_TEST_DATA) + "/notzip.zip"});
    EXPECT_EQ(notZip.m_nExit, 1);
    EXPECT_TRUE(notZip.m_err.startsWith("[ZIP] Zipfile is corrupt or not a zipfile\n\nFile: "));
}

TEST_F(CliTest, DumpOfAZipLeavesNoWorkFolderBehind)
{
    // The work folders lie in the user's own folder, one per process: the tool's is gone
    // when it has ended, so no folder appears there that was not there before.
    const QDir parent(GetUserTempFolder());
    // Taken before the run, because folders of other processes may already lie here; only new ones
    // count against the tool.
    const QStringList before = parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const CRun run = RunCli({"dump", QStringLiteral(TOVAREL_TEST_DATA) + "/legacy-name.zip"});
    EXPECT_EQ(run.m_nExit, 0);
    // The bytes are the UTF-8 form of the picture's name, and the quotes around it carry the
    // backslashes of JSON escaping.
    EXPECT_TRUE(run.m_out.contains("<img src=\\\"\xE7\x94\xBB\xE5\x83\x8F.png\\\">"));
    // Without this check the loop below would pass on a parent folder that does not exist, since
    // its listing would be empty.
    ASSERT_TRUE(parent.exists()) << "the tool made no work folder where they lie";
    for (const QString &entry : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(before.contains(entry)) << entry.toStdString();
}

TEST_F(CliTest, ConvertFollowsSettingsUnlessFlagsOverride)
{
    const QString in = Write("in.html", "Q\nA\n");
    const QString out = m_dir.path() + "/out.html";
    // The key is still open while the commands run, so the expected bytes also depend on its
    // values having reached the other process by then.
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::Settings));
    key.SetInt("AddHeader", 0);
    key.SetInt("AddBr", 0);
    key.SetInt("Backup", 0);
    EXPECT_EQ(RunCli({"convert", in, out}).m_nExit, 0);
    // A saved set starts with an empty line, and with AddHeader and AddBr at 0 nothing else is
    // added to the text.
    EXPECT_EQ(ReadBytes(out), "\nQ\nA\n");
    EXPECT_EQ(RunCli({"convert", in, out, "--br", "--bom"}).m_nExit, 0);
    // With --br the empty line before the set gets its <br> too, and the three bytes of the UTF-8
    // mark come before it.
    EXPECT_EQ(ReadBytes(out), "\xEF\xBB\xBF<br>\nQ<br>\nA<br>\n");
    // Options may stand before the paths as well as after them. The header text is compared with
    // the program's own resource, so the test need not repeat it.
    EXPECT_EQ(RunCli({"convert", "--header", "--no-bom", "--no-br", in, out}).m_nExit, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(":/format/description.en.txt") + "\nQ\nA\n");
    // No --no-br is given here and still no <br> appears: the earlier --br held for its own run
    // and did not change the stored setting. The locale picks the Japanese header.
    EXPECT_EQ(RunCli({"convert", in, out, "--header"}, "ja_JP.UTF-8").m_nExit, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(":/format/description.ja.txt") + "\nQ\nA\n");
}

// The commands read the saving options, the font and the colours from the settings; a
// user who never ran the editor keeps a configuration folder without a settings file.
TEST_F(CliTest, CommandsThatReadSettingsCreateNoSettingsFile)
{
    const QString folder = QFileInfo(GetSettingsFilePath()).absolutePath();
    const QString in = Write("in.html", "Q\nA\n");
    const QString csv = Write("in.csv", "q,a\n");
    const QList<QStringList> cases = {
        {"convert", in, m_dir.path() + "/out.html"},
        {"convert", in, m_dir.path() + "/out.zip"},
        {"sort", "--column", "0", in, m_dir.path() + "/sorted.html"},
        {"preview", in},
        {"export", in, m_dir.path() + "/out.csv"},
        {"import", csv, m_dir.path() + "/imported.html"},
        {"dump", in},
    };
    for (const QStringList &args : cases) {
        // The whole folder goes before each command, since SetUp removes just the file. A folder
        // left by one command would otherwise be blamed on the next.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        const CRun run = RunCli(args);
        EXPECT_EQ(run.m_nExit, 0) << args.join(' ').toStdString() << run.m_err.constData();
        EXPECT_FALSE(QFileInfo::exists(GetSettingsFilePath())) << args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << args.join(' ').toStdString();
    }
}

TEST_F(CliTest, ConvertToZipGathersThePicturesBesideTheHtmlFile)
{
    // The content need not be a real picture, because the test looks at the entry names and not at
    // the image.
    Write("html/pic.png", "picture");
    const QString in = Write("html/book.html",
                             "<img src=\"pic.png\">\nA\n\nQ2\n<a href=\"https://x.org\">w</a>\n");
    const QString out = m_dir.path() + "/book.zip";
    const CRun run = RunCli({"convert", in, out});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    // The HTML file is renamed to index.html and comes first. The https link of the second set is
    // not gathered and adds no entry.
    EXPECT_EQ(EntryNames(out), QStringList({"index.html", "pic.png"}));

    const QString back = m_dir.path() + "/back.html";
    // Converting back shows that the archive is readable and that both references survive as
    // written. The <br> at the line ends comes from the default settings, as no br option is
    // given.
    EXPECT_EQ(RunCli({"convert", out, back, "--no-header"}).m_nExit, 0);
    EXPECT_EQ(ReadBytes(back), "<br>\n<img src=\"pic.png\"><br>\nA<br>\n<br>\nQ2<br>\n<a "
                               "href=\"https://x.org\">w</a><br>\n");

    const CRun wrongOut = RunCli({"convert", in, m_dir.path() + "/book.txt"});
    EXPECT_EQ(wrongOut.m_nExit, 1);
    EXPECT_EQ(wrongOut.m_err, "This file is not workbook file (html, zip)\n");
    // book.html is a regular file, so nothing can be created beneath it; this fails even for a
    // user with full rights, unlike a folder with its write permission removed.
    const CRun unwritable = RunCli({"convert", in, m_dir.path() + "/html/book.html/x.html"});
    EXPECT_EQ(unwritable.m_nExit, 1);
    EXPECT_FALSE(unwritable.m_err.isEmpty());
}

TEST_F(CliTest, CheckBlankListsEmptyCellsOfTheChosenColumns)
{
    // Set 1 lacks its hint, set 2 ends after its question and set 3 has "--" in place of the
    // question.
    const QString book = Write("book.html", "Q1\nA1\n--\nS1\n\nQ2\n\n--\nA3\nH3\n");
    // Column 2 is asked for twice but reported once per set, and the result follows the sets, not
    // the order of the argument. The empty answer of set 2 is left out because column 1 was not
    // chosen.
    const CRun run = RunCli({"check", "--blank", "2,0,2", book});
    EXPECT_EQ(run.m_nExit, 3);
    // Sets are numbered from 1 and columns from 0, so "3,0" is the question of the third set.
    EXPECT_EQ(run.m_out, "1,2: \n2,2: \n3,0: \n");
    const CRun clean = RunCli({"check", "--blank", "1", Write("full.html", "Q\nA\n")});
    EXPECT_EQ(clean.m_nExit, 0);
    EXPECT_EQ(clean.m_out, "");
}

TEST_F(CliTest, CheckDuplicatesComparesLikeTheEditor)
{
    // Questions 1 to 3 differ in case and in full-width letters but count as equal, and so do 4
    // and 5, which differ in one capital after the line break. Sets 7 and 8 both have an empty
    // question and must not be reported as duplicates of each other.
    const QString book =
        Write("book.html", "ABC\n1\n\nabc\n2\n\n\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3\n3\n\n"
                           "x<br>y\n4\n\nx<br>Y\n5\n\nunique\n6\n\n--\n7\n\n--\n8\n");
    const CRun run = RunCli({"check", "--duplicates", "0", book});
    EXPECT_EQ(run.m_nExit, 3);
    // A line break inside a cell is printed as the four characters \r\n, so one item stays on one
    // output line.
    EXPECT_EQ(run.m_out, "1,0: ABC\n2,0: abc\n3,0: \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3\n"
                         "4,0: x\\r\\ny\n5,0: x\\r\\nY\n");
    // The answers run from 1 to 8 without a repeat, so the same book passes for column 1.
    const CRun clean = RunCli({"check", "--duplicates", "1", book});
    EXPECT_EQ(clean.m_nExit, 0);
    EXPECT_EQ(clean.m_out, "");
}

TEST_F(CliTest, BadArgumentsExitTwoWithAMessage)
{
    // The file exists and is a valid workbook, so a refusal must come from the arguments and not
    // from loading.
    const QString book = Write("book.html", "Q\nA\n");
    // Some cases fail through what an option swallows: in "--language", book the path becomes the
    // language and no file is left. Others sit just outside a range, such as column 4 when 0 to 3
    // exist, or colour 0x1000000, one above the largest six-digit value.
    const QList<QStringList> cases = {
        {},
        {"frobnicate"},
        {"dump"},
        {"dump", book, book},
        {"convert", book},
        {"convert", book, book, "--bom", "--no-bom"},
        {"convert", book, book, "--zip"},
        {"check", "--blank", "4", book},
        {"check", "--blank", "0,x", book},
        {"check", "--blank", "", book},
        {"check", "--duplicates", "0,1", book},
        {"check", "--empty", "0", book},
        {"check", "--blank", "0"},
        {"check", "--spelling"},
        {"check", "--spelling", book, book},
        {"check", "--spelling", "--language", book},
        {"check", "--spelling", "--language", "en_US", "--language", "en_US", book},
        {"check", "--spelling", "--columns", "0,5", book},
        {"check", "--spelling", "--dictionary", "en_US", book},
        {"sort", book, book},
        {"sort", "--column", "4", book, book},
        {"sort", "--column", book, book},
        {"sort", "--column", "0", "--ascending", book, book},
        {"sort", "--column", "0", book},
        {"preview"},
        {"preview", book, book},
        {"preview", book, "--size"},
        {"preview", book, "--size", "0"},
        {"preview", book, "--size", "9pt"},
        {"preview", book, "--dpi", "-96"},
        {"preview", book, "--bookmark-color", "ff0000"},
        {"preview", book, "--bookmark-color", "0x1000000"},
        {"preview", book, "--bookmark-color", "0xgg0000"},
        {"preview", book, "--color", "0xff0000"},
    };
    for (const QStringList &args : cases) {
        const CRun run = RunCli(args);
        EXPECT_EQ(run.m_nExit, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.m_err.startsWith("tovarel-cli: ")) << args.join(' ').toStdString();
        EXPECT_EQ(run.m_out, "");
    }
}

TEST_F(CliTest, HelpDocumentsEveryCommandAndExitCode)
{
    const CRun run = RunCli({"--help"});
    EXPECT_EQ(run.m_nExit, 0);
    // Looks for fragments rather than the full text, so the wording between them may change
    // without breaking the test.
    for (const char *text :
         {"dump FILE", "convert IN OUT", "--bom", "--no-header", "--no-br",
          "check --blank COLUMNS FILE", "check --duplicates COLUMN FILE",
          "check --spelling [--language LANG] [--columns COLUMNS] FILE", "enchant/LANG.dic",
          "sort --column N [--descending] [--gather-outside] IN OUT", "--gather-outside",
          "preview FILE", "--bookmark-color 0xBBGGRR", "0 Question, 1 Answer, 2 Hint, 3 Supplement",
          "LINE,COLUMN: text", "  3  a check found items"})
        EXPECT_TRUE(run.m_out.contains(text)) << text;
}

TEST_F(CliTest, SortOrdersLikeTheEditorAndBookmarksTravel)
{
    // The second set (item9) is bookmarked.
    const QString in = Write("in.html", "<!-- bookmark=2 -->\nitem10\nA10\n\nitem9\nA9\n\n"
                                        "Item9\nAI9\n\n<b>b</b>\nAb\n");
    // Reduces a dump to its questions in order and appends "*" to a bookmarked one, so that order
    // and bookmark are compared in one list.
    auto questionsAndBookmarks = [](const QByteArray &json) {
        QStringList out;
        const QJsonArray sets = QJsonDocument::fromJson(json).object().value("sets").toArray();
        for (const QJsonValue &set : sets)
            out << set.toObject().value("question").toString() +
                       (set.toObject().value("bookmark").toBool() ? "*" : "");
        return out;
    };
    const QString ascending = m_dir.path() + "/up.html";
    ASSERT_EQ(RunCli({"sort", "--column", "0", in, ascending}).m_nExit, 0);
    // Numbers compare by value, which puts item9 before item10. Item9 precedes item9 although it
    // comes later in the input, so case decides between texts that are otherwise equal. The star
    // has moved from the second place to the third with its set.
    EXPECT_EQ(questionsAndBookmarks(RunCli({"dump", ascending}).m_out),
              (QStringList{"<b>b</b>", "Item9", "item9*", "item10"}));

    const QString descending = m_dir.path() + "/down.zip";
    // Options are accepted between the two paths, and the .zip ending of the output selects the
    // archive format. The expected order is the exact reverse of the ascending one.
    ASSERT_EQ(RunCli({"sort", "--descending", in, "--column", "0", descending}).m_nExit, 0);
    EXPECT_EQ(questionsAndBookmarks(RunCli({"dump", descending}).m_out),
              (QStringList{"item10", "item9*", "Item9", "<b>b</b>"}));

    // Sorting by the answers; an unreadable input leaves no output file.
    const QString byAnswer = m_dir.path() + "/answer.html";
    ASSERT_EQ(RunCli({"sort", "--column", "1", in, byAnswer}).m_nExit, 0);
    EXPECT_EQ(questionsAndBookmarks(RunCli({"dump", byAnswer}).m_out),
              (QStringList{"item9*", "item10", "<b>b</b>", "Item9"})); // A9 A10 Ab AI9
    const QString never = m_dir.path() + "/never.html";
    EXPECT_EQ(RunCli({"sort", "--column", "0", m_dir.path() + "/missing.html", never}).m_nExit, 1);
    EXPECT_FALSE(QFile::exists(never));
}

namespace {

// The page the editor's preview shows for path, as the command prints it.
QByteArray PageOf(const QString &path, const QString &title, const QString &font, int points,
                  unsigned bookmark, int dpi)
{
    CWorkbook book;
    book.SetPath(path);
    QString error;
    EXPECT_TRUE(book.Load(error)) << error.toStdString();
    return book.MakePreviewPage(title, font, points, bookmark, dpi).toUtf8();
}

TEST_F(CliTest, PreviewPrintsTheEditorsPageWithTheStoredSettings)
{
    const QString book = Write("pics/book.html", "<!-- bookmark=2 -->\nQ1\nA1\n\n"
                                                 "<img src=\"p.png\">\nA\xc3\xa4\n");
    const CRun plain = RunCli({"preview", book});
    EXPECT_EQ(plain.m_nExit, 0) << plain.m_err.constData();
    // SetUp has removed the settings file, so these arguments spell out the defaults: no font
    // name, 9 points, the bookmark colour and 96 dpi.
    EXPECT_EQ(plain.m_out, PageOf(book, "Workbook", "", 9, 0xD5EAFF, 96));
    // The base address ends in a slash, so a relative picture such as p.png resolves inside the
    // folder of the book.
    EXPECT_TRUE(
        plain.m_out.contains("<base href=\"" + QFile::encodeName(m_dir.path()) + "/pics/\">"));
    // 9 points at 96 dpi are 9 * 96 / 72 = 12 pixels.
    EXPECT_TRUE(plain.m_out.contains("font-size: 12px;"));
    EXPECT_TRUE(plain.m_out.contains("\t<td class=\"bookmarked\">A\xc3\xa4</td>\n"));

    {
        // The inner block closes the key before the next run reads the stored values.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(SettingsKey::Settings));
        key.SetString("FontName", "Noto Serif");
        key.SetInt("FontSize", 12);
        key.SetInt("BookmarkColor", 0x0000FF);
    }
    const CRun stored = RunCli({"preview", book});
    EXPECT_EQ(stored.m_nExit, 0);
    EXPECT_EQ(stored.m_out, PageOf(book, "Workbook", "Noto Serif", 12, 0x0000FF, 96));
    // The setting holds the colour as 0xBBGGRR while HTML wants red first, so 0x0000FF becomes
    // #ff0000.
    EXPECT_TRUE(stored.m_out.contains("td.bookmarked { background-color: #ff0000; }"));
}

TEST_F(CliTest, PreviewOptionsOverrideTheSettings)
{
    const QString book = Write("book.html", "Q1\nA1\n");
    {
        // Stored values that differ from the options below, so a page that used them would not
        // match.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(SettingsKey::Settings));
        key.SetString("FontName", "Noto Serif");
        key.SetInt("FontSize", 12);
    }
    // The path stands among the options, and the colour is written in mixed case to show that
    // hexadecimal digits are read either way.
    const CRun run = RunCli({"preview", "--font", "Arial", "--size", "10", book, "--dpi", "120",
                             "--bookmark-color", "0x00Ff00", "--title", "My book"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_out, PageOf(book, "My book", "Arial", 10, 0x00FF00, 120));
    EXPECT_TRUE(run.m_out.startsWith("<html>\n<head>\n<title>My book</title>\n"));
    // 10 points at 120 dpi are 10 * 120 / 72 = 16.67, rounded to 17 pixels.
    EXPECT_TRUE(run.m_out.contains("font-size: 17px;"));
    EXPECT_TRUE(run.m_out.contains("body { font-family: \"Arial\"; }"));
}

TEST_F(CliTest, PreviewOfAMissingOrForeignFileFailsWithAMessage)
{
    const QString text = Write("notes.txt", "Q\nA\n");
    // One path does not exist and the other exists but is no workbook; both must leave standard
    // output empty, with no half-built page.
    for (const QString &path : {m_dir.path() + "/missing.html", text}) {
        const CRun run = RunCli({"preview", path});
        EXPECT_EQ(run.m_nExit, 1) << path.toStdString();
        EXPECT_FALSE(run.m_err.isEmpty());
        EXPECT_EQ(run.m_out, "");
    }
}

} // namespace

// Watched with strace: a save never sets the process's umask (files that other threads
// create meanwhile would get the wrong permissions), and it flushes the new file, renames it
// into place and then flushes the folder, so that the rename itself survives a power cut.
TEST_F(CliTest, SavingLeavesTheUmaskAloneAndSyncsTheFileAndThenItsFolder)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const QString in = Write("in.html", "Q\nA\n");
    // The output gets a folder of its own, so that its path in the trace cannot be confused with
    // that of the input or of the trace file.
    const QString folder = m_dir.path() + "/sub";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString trace = m_dir.path() + "/trace.txt";
    QProcess process;
    // -f follows threads and child processes, -y prints the path behind each file descriptor,
    // which the checks below rely on, and -o keeps the trace apart from the program's own error
    // output.
    process.start(strace, {"-f", "-y", "-o", trace, "-e",
                           "trace=umask,fsync,fdatasync,rename,renameat,renameat2",
                           QStringLiteral(TOVAREL_CLI_PATH), "convert", in, folder + "/out.html"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray text = ReadBytes(trace);
    // A failed run without any rename in the trace is taken as strace being unable to work here,
    // for example where tracing is forbidden. A failure after the rename still goes on to the
    // checks.
    if (process.exitCode() != 0 && !text.contains("renameat"))
        GTEST_SKIP() << "strace cannot follow the program here: "
                     << process.readAllStandardError().constData();
    ASSERT_TRUE(ReadBytes(folder + "/out.html").endsWith("A<br>\n"));

    EXPECT_FALSE(text.contains("umask(")) << text.constData();
    // Around the rename into out.html: the file's own flush before, the folder's after.
    const QList<QByteArray> lines = text.split('\n');
    // With -y a descriptor is printed as number<path>, so this text with a closing bracket after
    // it means the folder itself.
    const QByteArray folderFd = "<" + QFile::encodeName(folder) + ">";
    qsizetype rename = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Matches when the bare name out.html is the last argument, as in a rename relative to an
        // open folder. A full path would have a slash, not a quote, before the name.
        if (lines[i].contains("rename") && lines[i].contains("\"out.html\")"))
            rename = i;
    }
    // Must be above 0 and not just found, because the line before it is read next.
    ASSERT_GT(rename, 0) << text.constData();
    const QByteArray &before = lines[rename - 1];
    // Dropping the ">" and adding "/" turns the folder's text into the start of a path inside it,
    // so this accepts a file in the folder but not the folder.
    EXPECT_TRUE(before.contains(" fsync(") && before.contains(folderFd.chopped(1) + "/"))
        << before.constData();
    ASSERT_LT(rename + 1, lines.size());
    const QByteArray &after = lines[rename + 1];
    EXPECT_TRUE(after.contains(" fsync(") && after.contains(folderFd + ")")) << after.constData();
}
