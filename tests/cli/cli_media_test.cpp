// tovarel-cli export with the pictures of a deck (--media), empty sets left out, and import
// of a spreadsheet whose first row holds column titles.
#include "cli_support.h"

#include "workbook/ziparchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using CliMediaTest = CliTest;

QByteArray Picture(char fill)
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, fill);
}

TEST_F(CliMediaTest, MediaFromAnHtmlWorkbookAreCopiedFlatWithUniqueNames)
{
    Write("deck/pics/cat.png", Picture('a'));
    Write("deck/other/cat.png", Picture('b'));
    const QString dog = Write("elsewhere/dog.png", Picture('d'));
    // The media folder already holds another deck's dog.png: it is never overwritten.
    Write("media/dog.png", Picture('x'));
    const QString book =
        Write("deck/book.html",
              "<img src=\"pics/cat.png\"> one\nA\n\n"
              "<img src=\"other/cat.png\"> two\n<img src=\"pics/cat.png\">\n\n"
              "<img src=\"missing.png\"> three\n<a href=\"https://example.org/x.png\">web</a>\n\n"
              "<img src=\"file://" +
                  dog.toUtf8() + "\">\nfour\n");
    const QString out = m_dir.path() + "/deck.tsv";
    const QString media = m_dir.path() + "/media";
    const CRun run = RunCli({"export", book, out, "--media", media});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_err, "tovarel-cli: warning: the picture 'missing.png' does not exist; its "
                         "link stays as it is\n");
    // (Cells holding a double quote are quoted, their quotes doubled.)
    EXPECT_EQ(ReadBytes(out),
              "\"<img src=\"\"cat.png\"\"> one\"\tA\t\t\n"
              "\"<img src=\"\"cat-2.png\"\"> two\"\t\"<img src=\"\"cat.png\"\">\"\t\t\n"
              "\"<img src=\"\"missing.png\"\"> three\"\t\"<a "
              "href=\"\"https://example.org/x.png\"\">web</a>\"\t\t\n"
              "\"<img src=\"\"dog-2.png\"\">\"\tfour\t\t\n");
    EXPECT_EQ(FilesBelow(media), QStringList({"cat-2.png", "cat.png", "dog-2.png", "dog.png"}));
    EXPECT_EQ(ReadBytes(media + "/cat.png"), Picture('a'));
    EXPECT_EQ(ReadBytes(media + "/cat-2.png"), Picture('b'));
    EXPECT_EQ(ReadBytes(media + "/dog.png"), Picture('x'));
    EXPECT_EQ(ReadBytes(media + "/dog-2.png"), Picture('d'));

    // Exported again into the same folder: the same names, nothing copied twice.
    const CRun again = RunCli({"export", book, out, "--media", media});
    EXPECT_EQ(again.m_nExit, 0);
    EXPECT_EQ(FilesBelow(media), QStringList({"cat-2.png", "cat.png", "dog-2.png", "dog.png"}));
    EXPECT_TRUE(ReadBytes(out).contains("<img src=\"\"cat-2.png\"\"> two"));
}

TEST_F(CliMediaTest, MediaFromAZipWorkbookComeOutOfTheArchive)
{
    // An archive whose two pictures share a name in different folders.
    Write("packed/a/pic.png", Picture('1'));
    Write("packed/b/pic.png", Picture('2'));
    const QString body = Write("packed/index.html", "<img src=\"a/pic.png\">\nfirst\n\n"
                                                    "<img src=\"b/pic.png\">\nsecond\n");
    const QString zip = m_dir.path() + "/book.zip";
    QString error;
    ASSERT_TRUE(CreateArchive(zip, ReadBytes(body), m_dir.path() + "/packed/",
                              {"a/pic.png", "b/pic.png"}, error))
        << error.toStdString();
    QDir(m_dir.path() + "/packed").removeRecursively();

    const QString out = m_dir.path() + "/cards.txt";
    const QString media = m_dir.path() + "/collection.media";
    const CRun run = RunCli({"export", zip, out, "--media", media, "--flashcards"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_err.constData();
    EXPECT_EQ(run.m_err, "");
    EXPECT_TRUE(ReadBytes(out).endsWith("\"<img src=\"\"pic.png\"\">\"\tfirst\t\t\t\n"
                                        "\"<img src=\"\"pic-2.png\"\">\"\tsecond\t\t\t\n"))
        << ReadBytes(out).constData();
    EXPECT_EQ(ReadBytes(media + "/pic.png"), Picture('1'));
    EXPECT_EQ(ReadBytes(media + "/pic-2.png"), Picture('2'));
}

TEST_F(CliMediaTest, EmptySetsAreLeftOutAndCountedUnlessKept)
{
    const QString book = Write("book.html", "Q1\nA1\n\n--\n--\n\n--\n--\n\n--\n--\n--\nonly a "
                                            "supplement\n\n--\n--\n");
    const QString out = m_dir.path() + "/out.tsv";
    CRun run = RunCli({"export", book, out});
    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_EQ(run.m_err, "tovarel-cli: 3 empty sets left out (--keep-empty keeps them)\n");
    EXPECT_EQ(ReadBytes(out), "Q1\tA1\t\t\n\t\t\tonly a supplement\n");

    run = RunCli({"export", book, out, "--keep-empty"});
    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_EQ(run.m_err, "");
    EXPECT_EQ(ReadBytes(out), "Q1\tA1\t\t\n\t\t\t\n\t\t\t\n\t\t\tonly a supplement\n\t\t\t\n");

    // Chosen columns do not make a set empty: all four cells count.
    run = RunCli({"export", book, out, "--columns", "0,1"});
    EXPECT_EQ(ReadBytes(out), "Q1\tA1\n\t\n");
}

TEST_F(CliMediaTest, SkipFirstRowTakesASpreadsheetsTitlesForNoSet)
{
    const QString in = Write("sheet.csv", "Question,Answer\r\n\"q1\r\nmore\",a1\r\nq2,a2\r\n");
    for (const bool skip : {false, true}) {
        const QString out = m_dir.path() + (skip ? "/skipped.html" : "/all.html");
        QStringList args{"import", in, out};
        if (skip)
            args << "--skip-first-row";
        const CRun run = RunCli(args);
        ASSERT_EQ(run.m_nExit, 0) << run.m_err.constData();
        const CRun dump = RunCli({"dump", out});
        const QJsonArray sets = QJsonDocument::fromJson(dump.m_out)["sets"].toArray();
        QStringList questions;
        for (const QJsonValue &set : sets)
            questions << set.toObject()["question"].toString();
        EXPECT_EQ(questions, skip ? QStringList({"q1\r\nmore", "q2"})
                                  : QStringList({"Question", "q1\r\nmore", "q2"}));
    }
    // After flash-card headers the first row is still the titles, and bad input further on
    // keeps its true line number.
    const QString bad = Write("bad.txt", "#separator:tab\nQ\tA\nq\ta\n\"open\n");
    const CRun run = RunCli({"import", bad, m_dir.path() + "/bad.html", "--skip-first-row"});
    EXPECT_EQ(run.m_nExit, 1);
    EXPECT_TRUE(run.m_err.endsWith(
        "bad.txt:4: the quoted field that begins on this line has no closing quote\n"))
        << run.m_err.constData();
}

TEST_F(CliMediaTest, BadMediaArgumentsAreRefused)
{
    const QString book = Write("book.html", "<img src=\"p.png\">\nA\n");
    const QString out = m_dir.path() + "/out.tsv";
    for (const QStringList &args :
         {QStringList{"export", book, out, "--media"},
          QStringList{"export", book, out, "--media", m_dir.path(), "--media", m_dir.path()},
          QStringList{"import", out, m_dir.path() + "/x.html", "--skip-first-row", "--header"}}) {
        const CRun run = RunCli(args);
        EXPECT_EQ(run.m_nExit, 2) << args.join(' ').toStdString();
    }
    // A media folder whose parent does not exist cannot be made.
    const CRun run = RunCli({"export", book, out, "--media", m_dir.path() + "/no/such"});
    EXPECT_EQ(run.m_nExit, 1);
    EXPECT_TRUE(run.m_err.contains("cannot be made")) << run.m_err.constData();
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace

// convert names the linked pictures that do not exist on standard error and writes the
// workbook all the same (a bare name typed for a zip workbook's picture is the usual cause).
TEST_F(CliTest, ConvertNamesMissingPictures)
{
    Write(QStringLiteral("there.png"), "pixels");
    const QString in = Write(QStringLiteral("in.html"),
                             "<img src=\"there.png\"><img src=\"shot1.png\">\nA\n");
    const QString out = m_dir.path() + QStringLiteral("/out.html");
    const CRun run = RunCli({QStringLiteral("convert"), in, out});
    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_TRUE(run.m_err.contains("the picture 'shot1.png' does not exist")) << run.m_err.constData();
    EXPECT_FALSE(run.m_err.contains("there.png")) << run.m_err.constData();
    EXPECT_TRUE(QFile::exists(out));
}
