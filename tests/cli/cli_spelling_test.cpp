/*
 * Runs the program's check --spelling on small workbooks and reads back its tab-separated lines of
 * set, column, word and suggestions. The exit code tells the outcomes apart: 0 when no word is
 * wrong, 3 when some are, 1 when the check cannot be made. Most tests go through RunCli, but the
 * one without dictionaries starts the program from a child process, where hiding them cannot
 * disturb the others. The last test changes the personal word list in the test process and then
 * looks at what a new process makes of it. The tests need an installed en_US dictionary, save the
 * one that hides them all.
 */
#include "cli_support.h"
#include "spelling/spellchecker.h"
#include "support/nodictionary.h"

#include <cstdio>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

// The lines of the output, each split at its tabs.
QList<QStringList> Fields(const QByteArray &out)
{
    // Empty lines are dropped, but an empty field between two tabs is kept, so the number of
    // fields can be checked.
    QList<QStringList> lines;
    for (const QString &line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts))
        lines << line.split(u'\t');
    return lines;
}

} // namespace

TEST_F(CliTest, CheckSpellingListsTheMisspelledWordsInTableOrder)
{
    const QString book =
        Write("book.html", "The <b>qiuck</b> fox\n日本語の答えとteh\n--\nwel-known\n\n"
                           "All right\n<img src=\"mispeled.png\">&amp;\n\n"
                           "see https://exmple.com/pagge\n3rd abc123\n");
    // The workbook also holds odd spellings that must not be reported: the file name in the img
    // tag, the address, and words with digits such as 3rd and abc123.
    const CRun run = RunCli({"check", "--spelling", "--language", "en_US", book});
    EXPECT_EQ(run.m_nExit, 3) << run.m_err.toStdString();
    EXPECT_EQ(run.m_err, "");
    const QList<QStringList> lines = Fields(run.m_out);
    ASSERT_EQ(lines.size(), 3) << run.m_out.toStdString();
    // Sets count from 1 and columns from 0. The word qiuck comes without its tags, teh is found
    // right behind Japanese text, and of wel-known just the wrong half is listed.
    const QStringList where[] = {{"1", "0", "qiuck"}, {"1", "1", "teh"}, {"1", "3", "wel"}};
    for (int i = 0; i < 3; ++i) {
        // The suggestions are read from the fourth field below, so a shorter line has to end the
        // test.
        ASSERT_EQ(lines[i].size(), 4) << run.m_out.toStdString();
        EXPECT_EQ(lines[i].mid(0, 3), where[i]);
    }
    // The first suggestions, at most three.
    const QStringList quick = lines[0][3].split(QStringLiteral(", "));
    EXPECT_LE(quick.size(), 3);
    EXPECT_TRUE(quick.contains(QStringLiteral("quick"))) << lines[0][3].toStdString();
    EXPECT_TRUE(lines[1][3].split(QStringLiteral(", ")).contains(QStringLiteral("the")));

    // --columns chooses the columns, in table order all the same.
    const CRun answers = RunCli({"check", "--spelling", "--columns", "3,1", book});
    EXPECT_EQ(answers.m_nExit, 3);
    const QList<QStringList> answerLines = Fields(answers.m_out);
    // The word qiuck stands in column 0, which was not asked for, so two of the three words
    // remain.
    ASSERT_EQ(answerLines.size(), 2) << answers.m_out.toStdString();
    EXPECT_EQ(answerLines[0].mid(0, 3), (QStringList{"1", "3", "wel"}));
    EXPECT_EQ(answerLines[1].mid(0, 3), (QStringList{"1", "1", "teh"}));
}

TEST_F(CliTest, CheckSpellingOfACleanWorkbookExitsZero)
{
    // An apostrophe, a hyphenated word and Japanese text are all accepted, so the check prints
    // nothing at all.
    const QString book = Write("book.html", "The house\nIt's well-known\n\n東京\nTokyo\n");
    const CRun run = RunCli({"check", "--spelling", book});
    EXPECT_EQ(run.m_nExit, 0) << run.m_out.toStdString() << run.m_err.toStdString();
    EXPECT_EQ(run.m_out, "");
    EXPECT_EQ(run.m_err, "");
}

TEST_F(CliTest, CheckSpellingErrorsExitOneAndNameTheInstalledDictionaries)
{
    const QString book = Write("book.html", "Q\nA\n");
    // An unknown language is an error and not a finding: exit code 1, and nothing on standard
    // output that could be taken for a list of words.
    const CRun unknown = RunCli({"check", "--spelling", "--language", "xx_XX", book});
    EXPECT_EQ(unknown.m_nExit, 1);
    EXPECT_EQ(unknown.m_out, "");
    EXPECT_TRUE(unknown.m_err.contains("no dictionary for 'xx_XX'")) << unknown.m_err.toStdString();
    EXPECT_TRUE(unknown.m_err.contains("installed: ")) << unknown.m_err.toStdString();
    EXPECT_TRUE(unknown.m_err.contains("en_US")) << unknown.m_err.toStdString();

    const CRun missing = RunCli({"check", "--spelling", m_dir.path() + "/missing.html"});
    EXPECT_EQ(missing.m_nExit, 1);
    EXPECT_FALSE(missing.m_err.isEmpty());
}

TEST_F(CliTest, CheckSpellingWithoutAnyDictionarySaysSo)
{
    const QString book = Write("book.html", "qiuck\nteh\n");
    // The function returns an empty string for success, a text beginning with kChildSkip when the
    // dictionaries cannot be hidden here, and otherwise what went wrong. Plain returns are used
    // because the checks run in the child, while the verdict is given in the test process.
    const std::string result = RunInChild([&]() -> std::string {
        if (std::string reason = HideInstalledDictionaries(); !reason.empty())
            return reason;
        // Standard error is joined to standard output because popen reads only the latter and the
        // message is an error.
        const QByteArray command = QFile::encodeName(QStringLiteral(TOVAREL_CLI_PATH)) +
                                   " check --spelling " + QFile::encodeName(book) + " 2>&1";
        FILE *pipe = ::popen(command.constData(), "r");
        if (!pipe)
            return "popen failed";
        std::string output;
        char buffer[256];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        const int status = ::pclose(pipe);
        // The status from pclose is not the exit code itself. WIFEXITED has to hold before
        // WEXITSTATUS means anything, since a program ended by a signal has no exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
            return "exit status " + std::to_string(status) + ": " + output;
        if (output != "tovarel-cli: no spelling dictionary is installed (for English, install "
                      "the package hunspell-en-us)\n")
            return "output: " + output;
        return {};
    });
    // A skip has to be told apart before the comparison, or it would count as a failure.
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
}

TEST_F(CliTest, AWordAddedToTheDictionaryIsRightForTheNextProcess)
{
    const QString book = Write("book.html", "Zorblaxian grammar\nanswer\n");
    // This first run shows that the word is unknown to begin with. Without it the clean result
    // further down would prove nothing.
    const CRun before = RunCli({"check", "--spelling", "--language", "en_US", book});
    EXPECT_EQ(before.m_nExit, 3);
    EXPECT_TRUE(before.m_out.startsWith("1\t0\tZorblaxian\t")) << before.m_out.toStdString();

    // As Add to Dictionary in the editor does; the personal list lies in the test's home.
    CSpellChecker::ForLanguage(QStringLiteral("en_US"))
        ->AddToDictionary(QStringLiteral("Zorblaxian"));
    // The word was added by the test process, so the new process can know it only from what was
    // stored. The rest of the workbook is spelled correctly, hence exit code 0.
    const CRun after = RunCli({"check", "--spelling", "--language", "en_US", book});
    EXPECT_EQ(after.m_nExit, 0) << after.m_out.toStdString();
    EXPECT_EQ(after.m_out, "");

    // Ignore All lasts for the process that ignored it only.
    CSpellChecker::IgnoreAll(QStringLiteral("grammarr"));
    const CRun ignored =
        RunCli({"check", "--spelling", "--language", "en_US", Write("other.html", "grammarr\n")});
    // The word was ignored in the test process alone, so the program must still report it.
    EXPECT_EQ(ignored.m_nExit, 3);
}
