/*
 * Saves workbooks to real files in a temporary folder and compares the bytes on disk with the HTML
 * layout a save must give. The fixture holds one workbook, four arrays for changed cells and an
 * error text; its tests fill the workbook with sets, save it and read the file back, raw or
 * through a second workbook's Load. The settings file and UI language outlive a test, so the
 * fixture clears them. Several failure tests save in a forked child, where dropped rights, a size
 * limit or a kill cannot harm the test process, while the parent checks what is left on disk.
 */
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "qstringprint.h"
#include "support/testfiles.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the text from the Qt resources compiled into the program, so the tests compare a saved
// header with the embedded copy and not with a file that could be missing at run time.
QByteArray Description(const char *language)
{
    return ReadBytes(QStringLiteral(":/format/description.%1.txt").arg(language));
}

class WritingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a settings file the defaults apply, whatever an earlier run stored. A test that
        // wants other values writes them itself after this point.
        QFile::remove(GetSettingsFilePath());
        m_book.SetPath(m_dir.path() + "/book.html");
    }
    void TearDown() override
    {
        QFile::remove(GetSettingsFilePath());
        // The language decides which description a save writes, so leaving Japanese set would
        // change the header that later tests in the same process expect.
        SetUiLanguage(UiLanguage::English);
    }

    // Hint and supplement default to null strings, which the layout treats as empty cells. Tests
    // that depend on the modified state do not rely on this call for it; they use SetAnswer or
    // SetModified.
    void AddSet(const QString &q, const QString &a, const QString &h = {}, const QString &s = {})
    {
        m_book.AppendReadQSet(std::make_unique<CQSet>(q, a, h, s));
    }

    bool Save(const CWorkbook::CSaveOptions &options)
    {
        return m_book.Save(m_q, m_a, m_h, m_s, m_strError, options);
    }

    // Turns off the header and the backup, so the file holds just the sets and no copy is made
    // elsewhere. The byte order mark keeps its default, and the expected bytes in these tests show
    // that this default is off.
    static CWorkbook::CSaveOptions Plain(bool br = true)
    {
        CWorkbook::CSaveOptions options;
        options.m_bAddHeader = false;
        options.m_bAddBr = br;
        options.m_bBackup = false;
        return options;
    }

    QTemporaryDir m_dir;
    CWorkbook m_book;
    // One array each for question, answer, hint and supplement, in the order in which Save takes
    // them.
    CChangedInfoArray m_q, m_a, m_h, m_s;
    QString m_strError;
};

} // namespace

TEST(FormatDescription, TextsHaveTheirExactSizes)
{
    // The sizes are counts of bytes, not characters: each of the five characters looked for in the
    // Japanese text below takes three bytes in UTF-8. Changing a line ending or a space in a
    // description therefore breaks this test.
    EXPECT_EQ(Description("en").size(), 707);
    EXPECT_EQ(Description("ja").size(), 778);
    EXPECT_TRUE(Description("en").endsWith("-->\n<head><meta charset=\"utf-8\"></head>\n"));
    EXPECT_TRUE(Description("ja").contains(QString::fromUtf8("問題セット").toUtf8()));
}

// With no sets and no bookmarks nothing follows the header, so the file equals the description
// exactly, without a byte order mark. The second save goes to the same path after the language
// changes, which shows that the language is looked up at each save and not once when the workbook
// is made.
TEST_F(WritingTest, EmptyWorkbookWithDefaultsIsTheDescriptionAlone)
{
    CChangedInfoArray q, a, h, s;
    ASSERT_TRUE(m_book.Save(q, a, h, s, m_strError)); // options of the settings store
    EXPECT_EQ(ReadBytes(m_book.GetPath()), Description("en"));

    SetUiLanguage(UiLanguage::Japanese);
    ASSERT_TRUE(m_book.Save(q, a, h, s, m_strError));
    EXPECT_EQ(ReadBytes(m_book.GetPath()), Description("ja"));
}

// Uses the Save overload without options, which takes them from the settings store at the time of
// the call. The first save has no header, a byte order mark and bare line ends. The second changes
// just AddBr, so the mark stays, and the lines regain their "<br>" because the default for AddBr
// is on.
TEST_F(WritingTest, SettingsShapeTheBytes)
{
    AddSet("Q", "A");
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::Settings));
    key.SetInt("AddHeader", 0);
    key.SetInt("AddBOM", 1);
    key.SetInt("AddBr", 0);
    ASSERT_TRUE(m_book.Save(m_q, m_a, m_h, m_s, m_strError));
    EXPECT_EQ(ReadBytes(m_book.GetPath()), QByteArray("\xEF\xBB\xBF\nQ\nA\n"));
    key.SetString("AddBr", "1"); // a string is not a number: the default applies
    ASSERT_TRUE(m_book.Save(m_q, m_a, m_h, m_s, m_strError));
    EXPECT_EQ(ReadBytes(m_book.GetPath()), QByteArray("\xEF\xBB\xBF<br>\nQ<br>\nA<br>\n"));
}

// Each set starts with a blank line, "<br>" or nothing depending on the option, then has one line
// per cell. Question and answer are written even when empty, as "--". Hint and supplement are left
// out when nothing follows them, but an empty hint before a supplement needs its "--", or the
// supplement would be read as the hint. Line breaks inside a cell become "<br>" with either
// option, since a real one would start the next cell.
TEST_F(WritingTest, BodyLayoutCases)
{
    struct Case
    {
        const char *name;
        QString q, a, h, s;
        QByteArray withBr, withoutBr;
    };
    const Case cases[] = {
        {"plain set", "Q", "A", "", "", "<br>\nQ<br>\nA<br>\n", "\nQ\nA\n"},
        {"empty question and answer", "", "", "", "", "<br>\n--<br>\n--<br>\n", "\n--\n--\n"},
        {"hint without supplement", "Q", "A", "H", "", "<br>\nQ<br>\nA<br>\nH<br>\n",
         "\nQ\nA\nH\n"},
        {"supplement without hint", "Q", "A", "", "S", "<br>\nQ<br>\nA<br>\n--<br>\nS<br>\n",
         "\nQ\nA\n--\nS\n"},
        {"line breaks of every kind", "a\r\nb", "c\nd\re", "", "",
         "<br>\na<br>b<br>\nc<br>d<br>e<br>\n", "\na<br>b\nc<br>d<br>e\n"},
        {"non-ASCII as UTF-8", QString(QChar(0xE9)), "A", "", "", "<br>\n\xC3\xA9<br>\nA<br>\n",
         "\n\xC3\xA9\nA\n"},
        {"markup is written as it is", "<b>x</b> &amp;", "A", "", "",
         "<br>\n<b>x</b> &amp;<br>\nA<br>\n", "\n<b>x</b> &amp;\nA\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the workbook so the file holds the set of this case alone. The two saves then
        // write the same set to the same path, and the second must replace the first completely.
        m_book.RemoveAll();
        AddSet(c.q, c.a, c.h, c.s);
        ASSERT_TRUE(Save(Plain(true)));
        EXPECT_EQ(ReadBytes(m_book.GetPath()), c.withBr);
        ASSERT_TRUE(Save(Plain(false)));
        EXPECT_EQ(ReadBytes(m_book.GetPath()), c.withoutBr);
    }
}

TEST_F(WritingTest, HeaderThenBookmarkLineThenSetsWithTheSupplementAfterItsMarker)
{
    AddSet("Q1", "A1");
    AddSet("Q2", "A2", "", "S2");
    // Index 1 is the second set. The bookmark line counts from one, so it reads "bookmark=2".
    m_book.GetQSet(1).m_bBookmark = true;
    CWorkbook::CSaveOptions options = Plain();
    options.m_bAddHeader = true;
    ASSERT_TRUE(Save(options));
    EXPECT_EQ(
        ReadBytes(m_book.GetPath()),
        Description("en") +
            "<!-- bookmark=2 -->\n<br>\nQ1<br>\nA1<br>\n<br>\nQ2<br>\nA2<br>\n--<br>\nS2<br>\n");
}

TEST_F(WritingTest, BookmarksAreListedInAscendingOrder)
{
    for (int i = 0; i < 10; ++i)
        AddSet(QString::number(i), "a");
    // Positions 0 and 9 come out as "1,10", one-based and separated by a comma without a space.
    // The line stands before the blank line of the first set, even with no header.
    m_book.GetQSet(0).m_bBookmark = true;
    m_book.GetQSet(9).m_bBookmark = true;
    ASSERT_TRUE(Save(Plain()));
    EXPECT_TRUE(ReadBytes(m_book.GetPath()).startsWith("<!-- bookmark=1,10 -->\n<br>\n0<br>\n"));
}

// The sets cover the cells that are hard to carry through the file: an inner line break, empty
// cells between filled ones, non-ASCII text with markup, and a space after a line break. The inner
// "\r\n" is written as "<br>" and read back as "\r\n".
TEST_F(WritingTest, RoundTripKeepsSetsAndSavingTwiceGivesIdenticalBytes)
{
    AddSet("Q1", "A1", "H1", "S1");
    AddSet("multi\r\nline", "", "", "S");
    AddSet(QString::fromUtf8("日本語 <b>b</b>"), "a\r\n b", "H", "");
    AddSet("", "only answer");
    m_book.GetQSet(2).m_bBookmark = true;
    for (const bool br : {true, false}) {
        CWorkbook::CSaveOptions options = Plain(br);
        options.m_bAddHeader = true;
        // The mark follows the line style, so two of the four combinations are tried: both on,
        // then both off. Load gets no hint about either and must recognise them from the bytes.
        options.m_bAddBOM = br;
        ASSERT_TRUE(Save(options));
        const QByteArray first = ReadBytes(m_book.GetPath());
        CWorkbook copy;
        copy.SetPath(m_book.GetPath());
        ASSERT_TRUE(copy.Load(m_strError));
        ASSERT_EQ(copy.GetCount(), m_book.GetCount());
        for (int i = 0; i < copy.GetCount(); ++i) {
            for (int c = 0; c < kColumnCount; ++c)
                EXPECT_EQ(copy.GetQSet(i).GetText(c), m_book.GetQSet(i).GetText(c));
            EXPECT_EQ(copy.GetQSet(i).m_bBookmark, m_book.GetQSet(i).m_bBookmark);
        }
        // Saves the original workbook again, not the copy. Equal bytes show that a save neither
        // changes the cells it writes nor adds to what is already in the file.
        ASSERT_TRUE(Save(options));
        EXPECT_EQ(ReadBytes(m_book.GetPath()), first);
    }
}

// "--" is the marker for an empty cell and is not escaped, so a cell with exactly this text gives
// the same line as an empty one. Reading cannot tell them apart, and the text is lost in the round
// trip.
TEST_F(WritingTest, CellHoldingDoubleHyphenReadsBackEmpty)
{
    AddSet("--", "A");
    ASSERT_TRUE(Save(Plain()));
    EXPECT_EQ(ReadBytes(m_book.GetPath()), QByteArray("<br>\n--<br>\nA<br>\n"));
    CWorkbook copy;
    copy.SetPath(m_book.GetPath());
    ASSERT_TRUE(copy.Load(m_strError));
    EXPECT_EQ(copy.GetQSet(0).m_strQuestion, QString());
}

TEST_F(WritingTest, CellsThatWouldReadAsABlankLineAreWrittenEmptyAndKeepTheSetTogether)
{
    // Each of these cells would otherwise be written as a line that reads as blank, ending
    // its set and moving the cells after it into a new one.
    const QStringList blankish = {" ", "\r\n", "<br>", " <BR> \r\n\t", "\u3000"};
    // The blank-like text goes into the answer, between filled cells. Were it written as a blank
    // line, the set would end after its question, and "H" and "S" would turn up as the question
    // and answer of a further set, which the count check below would notice.
    for (const QString &cell : blankish)
        AddSet("Q", cell, "H", "S");
    AddSet("<br>x", "a <br>", "", ""); // these hold text and stay as they are
    for (const bool br : {true, false}) {
        SCOPED_TRACE(br);
        ASSERT_TRUE(Save(Plain(br)));
        CWorkbook copy;
        copy.SetPath(m_book.GetPath());
        ASSERT_TRUE(copy.Load(m_strError));
        ASSERT_EQ(copy.GetCount(), m_book.GetCount());
        for (int i = 0; i < int(blankish.size()); ++i) {
            EXPECT_EQ(copy.GetQSet(i).GetText(0), QStringLiteral("Q"));
            EXPECT_EQ(copy.GetQSet(i).GetText(1), QString());
            EXPECT_EQ(copy.GetQSet(i).GetText(2), QStringLiteral("H"));
            EXPECT_EQ(copy.GetQSet(i).GetText(3), QStringLiteral("S"));
        }
        // The extra set sits at index 5, after the five blank-like ones. On reading, its leading
        // "<br>" becomes a line break, while the space and "<br>" at the end of "a <br>" are
        // dropped.
        EXPECT_EQ(copy.GetQSet(int(blankish.size())).GetText(0), QStringLiteral("\r\nx"));
        EXPECT_EQ(copy.GetQSet(int(blankish.size())).GetText(1), QStringLiteral("a"));
    }
}

TEST_F(WritingTest, SaveClearsModifiedStateAndCreatesTheFolder)
{
    m_book.SetPath(m_dir.path() + "/new/deeper/book.html");
    AddSet("Q", "A");
    m_book.GetQSet(0).SetAnswer("B");
    // Editing the answer sets the modified state, and clearing the preview flag leaves that state
    // set, so the two are separate. The save must clear the first and must not raise the second
    // again.
    m_book.ClearPreviewDirty();
    ASSERT_TRUE(m_book.IsModified());
    ASSERT_TRUE(Save(Plain()));
    EXPECT_FALSE(m_book.IsModified());
    EXPECT_FALSE(m_book.IsPreviewDirty());
    EXPECT_EQ(ReadBytes(m_book.GetPath()), QByteArray("<br>\nQ<br>\nB<br>\n"));
}

TEST_F(WritingTest, BaseFolderThatCannotBeCreatedFailsWithTheSystemText)
{
    QFile blocker(m_dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "file" is a regular file, so no folder can be made at that place. The error text is the
    // system's wording followed by the error number in brackets, and the edit must stay marked as
    // unsaved.
    m_book.SetPath(m_dir.path() + "/file/sub/book.html");
    AddSet("Q", "A");
    m_book.GetQSet(0).SetAnswer("B");
    EXPECT_FALSE(Save(Plain()));
    EXPECT_EQ(m_strError, "File exists(17)"); // a file stands where a folder must be
    EXPECT_TRUE(m_book.IsModified());
}

// The backup takes the file as it was before the save, not the new content. The first save runs
// without a backup, so the copy found under the same file name must come from the second one,
// which replaces "A" with "B".
TEST_F(WritingTest, BackupCopyGoesToThePrivateTemporaryFolder)
{
    AddSet("Q", "A");
    ASSERT_TRUE(Save(Plain()));
    const QByteArray before = ReadBytes(m_book.GetPath());
    m_book.GetQSet(0).SetAnswer("B");
    CWorkbook::CSaveOptions options = Plain();
    options.m_bBackup = true;
    ASSERT_TRUE(Save(options));
    const QString backup = GetUserTempFolder() + "book.html";
    EXPECT_EQ(ReadBytes(backup), before);
    // Qt keeps the rights of each class in a hexadecimal digit of its own: group in 0x0070 and
    // others in 0x0007. The mask covers both, so zero means that neither has any access.
    EXPECT_EQ(QFile::permissions(GetUserTempFolder()) & 0x0077, 0); // only the owner's bits
    EXPECT_NE(ReadBytes(m_book.GetPath()), before);
}

// As root the permission bits do not stop a write, so the unwritable folder is made
// unwritable for a child that runs as an ordinary user.
TEST_F(WritingTest, FailedSaveIntoReadOnlyFolderLeavesTheOldFileIntact)
{
    AddSet("Q", "A");
    ASSERT_TRUE(Save(Plain()));
    const QByteArray before = ReadBytes(m_book.GetPath());
    m_book.GetQSet(0).SetAnswer("changed");

    // The folder of the fixture is open to its owner alone, so a child running as another user
    // could not even enter it. This one gets read and enter rights for everybody, and the workbook
    // is copied in before the write right goes.
    QTemporaryDir shared(QStringLiteral("/tmp/tovarel-ro-XXXXXX"));
    const QString path = shared.path() + "/book.html";
    ASSERT_TRUE(QFile::copy(m_book.GetPath(), path));
    QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    m_book.SetPath(path);

    // The child works on its own copy of the workbook and reports through its exit code: 0 for the
    // expected failure, 1 if the save succeeded, 2 for a wrong error text and 3 if it could not
    // give up root.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group must change first: once the user id is an ordinary one, the process no longer
        // has the right to change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        // _exit skips destructors and exit handlers, so the child does not delete the temporary
        // folders that the parent still uses.
        _exit(Save(Plain()) ? 1 : (m_strError.startsWith("Workbook save error\n") ? 0 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList({"book.html"}));
    // Gives the owner the write right back, without which an ordinary user could not delete the
    // folder's content when the temporary folder is cleaned up.
    QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Putting a new file in the place of an old one needs write permission on the folder alone, so a
// save that works this way has to respect the rights of the file itself. The file is writable for
// nobody here, and the child drops root because root would not be held back by that.
TEST_F(WritingTest, ReadOnlyFileIsNotReplacedThroughItsFolder)
{
    // The folder lets anyone create files, but the workbook itself may not be written.
    QTemporaryDir shared(QStringLiteral("/tmp/tovarel-rofile-XXXXXX"));
    QFile::setPermissions(shared.path(), QFile::Permissions(0x7777));
    m_book.SetPath(shared.path() + "/book.html");
    AddSet("Q", "A");
    ASSERT_TRUE(Save(Plain()));
    const QByteArray before = ReadBytes(m_book.GetPath());
    QFile::setPermissions(m_book.GetPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    m_book.GetQSet(0).SetAnswer("changed");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        _exit(Save(Plain()) ? 1 : (m_strError.endsWith("Permission denied(5)") ? 0 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(m_book.GetPath()), before);
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList({"book.html"}));
}

TEST_F(WritingTest, SaveCutShortByFileSizeLimitLeavesTheOldFileIntact)
{
    AddSet("Q", "A");
    ASSERT_TRUE(Save(Plain()));
    const QByteArray before = ReadBytes(m_book.GetPath());
    // Even the shortest of these sets takes 33 bytes, so the new content needs more than 66,000
    // bytes and the limit of 4096 is hit long before the end.
    for (int i = 0; i < 2000; ++i)
        AddSet(QString("question %1").arg(i), QString("answer %1").arg(i));
    m_book.SetModified(true);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process at the limit. Ignored, it lets the write fail
        // with an error that Save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = Save(Plain());
        // Code 0 needs both the error text and a workbook still marked as modified, so a failed
        // save cannot pass for a finished one.
        _exit(saved ? 1
                    : (m_strError.startsWith("Workbook save error\n") && m_book.IsModified() ? 0
                                                                                             : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(m_book.GetPath()), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"book.html"}));
}

TEST(LineBreaks, EveryKindBecomesBr)
{
    // "\r\n" counts as one break, but "\n\r" is two, which is why "d" and "e" end up with two
    // "<br>" between them.
    EXPECT_EQ(LineBreaksToBr("a\r\nb\rc\nd\n\re"), "a<br>b<br>c<br>d<br><br>e");
    EXPECT_EQ(LineBreaksToBr("plain"), "plain");
}

// Saving through a chain of symbolic links replaces the file at its end; both links stay
// links, one of them relative to its own folder.
TEST_F(WritingTest, SaveThroughAChainOfLinksReplacesTheFinalFileAndKeepsTheLinks)
{
    const QString real = m_dir.path() + "/real/book.html";
    ASSERT_TRUE(WriteBytes(real, "old"));
    ASSERT_TRUE(QFile::link(real, m_dir.path() + "/middle.html"));
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/links"));
    // The relative target counts from the "links" folder that holds the link. Resolving it from
    // the current directory of the process would miss the file.
    ASSERT_EQ(::symlink("../middle.html", QFile::encodeName(m_dir.path() + "/links/first.html")),
              0);
    m_book.SetPath(m_dir.path() + "/links/first.html");
    AddSet("Q", "A");
    ASSERT_TRUE(Save(Plain())) << m_strError.toStdString();
    EXPECT_EQ(ReadBytes(real), "<br>\nQ<br>\nA<br>\n");
    EXPECT_EQ(QFileInfo(m_dir.path() + "/middle.html").symLinkTarget(), real);
    // readlink adds no terminating zero. The zeroed buffer and the limit of 255 leave one in place
    // for the comparison.
    char target[256] = {};
    ASSERT_GT(::readlink(QFile::encodeName(m_book.GetPath()).constData(), target, 255), 0);
    EXPECT_STREQ(target, "../middle.html");
    EXPECT_EQ(QDir(m_dir.path() + "/real").entryList(QDir::Files | QDir::Hidden),
              QStringList{"book.html"});
}

// A file name may be as long as the file system allows (255 bytes); the temporary file of
// the save must not need more.
TEST_F(WritingTest, NameOfTheLongestLengthSaves)
{
    for (const char *extension : {".html", ".zip"}) {
        SCOPED_TRACE(extension);
        // Fills the name up to 255 bytes: 250 letters before ".html" and 251 before ".zip". A
        // temporary name made by adding anything to the full name would be refused by the file
        // system. Both kinds are tried, as one is written as text and the other as an archive.
        const QString name = QString(255 - int(std::strlen(extension)), u'n') + extension;
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        m_book.SetPath(m_dir.path() + u'/' + name);
        m_book.RemoveAll();
        AddSet("Q", "A");
        ASSERT_TRUE(Save(Plain())) << m_strError.toStdString();
        CWorkbook copy;
        copy.SetPath(m_book.GetPath());
        ASSERT_TRUE(copy.Load(m_strError)) << m_strError.toStdString();
        EXPECT_EQ(copy.GetCount(), 1);
    }
}

// A save that another editor has under way (its temporary file beside the workbook) is
// left alone; once that editor is gone, killed in the middle, the next save removes what
// it left behind.
TEST_F(WritingTest, TemporaryFilesOfAKilledSaveGoAtTheNextSaveButNotWhileInUse)
{
    // So many sets make a save last long enough for the parent to stop the child in the middle of
    // one.
    for (int i = 0; i < 60000; ++i)
        AddSet(QStringLiteral("question %1 long enough to take a while").arg(i),
               QStringLiteral("answer %1 with some more text to write").arg(i));
    ASSERT_TRUE(Save(Plain()));
    const QString folder = m_dir.path();
    // Lists what lies beside the workbook, hidden files included, so a temporary file shows up
    // whether or not its name starts with a dot.
    const auto others = [&] {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("book.html"));
        return names;
    };

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child saves over and over and never leaves this loop, so each way out of the test
        // below has to kill it.
        for (;;)
            m_book.Save(m_q, m_a, m_h, m_s, m_strError, Plain());
    }
    // Whether a file is locked by a running save (this process may not lock it now).
    const auto locked = [&](const QString &name) {
        // The lock request does not wait, so it fails at once while another process holds the
        // lock. If it succeeds, closing the descriptor gives the lock back. A file that has
        // vanished cannot be opened and counts as not locked.
        const int fd = ::open(QFile::encodeName(folder + u'/' + name).constData(), O_RDONLY);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        return held;
    };
    // Stop the other editor at a moment when its temporary file is there, and locked.
    QStringList inUse;
    // Stops the child, looks, and lets it run on for 200 microseconds if the moment was wrong. A
    // temporary file may be there but not locked at the instant of the stop, so one extra file
    // alone is not enough. WUNTRACED makes waitpid return for a stopped child, where it would
    // otherwise wait for an exit that never comes.
    for (int attempt = 0; attempt < 20000 && inUse.isEmpty(); ++attempt) {
        ::kill(child, SIGSTOP);
        int status = 0;
        ::waitpid(child, &status, WUNTRACED);
        inUse = others();
        if (inUse.size() != 1 || !locked(inUse[0]))
            inUse.clear();
        if (inUse.isEmpty()) {
            ::kill(child, SIGCONT);
            ::usleep(200);
        }
    }
    // FAIL leaves the test at once, so the child has to be killed and collected before it.
    if (inUse.isEmpty()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "the other editor was never stopped during its write";
    }

    // Stands for a second editor on the same path. The other save is frozen but alive and still
    // holds its lock, so this save must succeed and leave that file in place.
    CWorkbook small;
    small.SetPath(m_book.GetPath());
    small.AppendReadQSet(std::make_unique<CQSet>("Q", "A", QString(), QString()));
    ASSERT_TRUE(small.Save(m_q, m_a, m_h, m_s, m_strError, Plain()));
    EXPECT_EQ(others(), inUse) << "the save under way lost its temporary file";

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The kernel drops the lock when the child dies, which marks the file as abandoned. This save
    // may remove it, and the workbook keeps the small content because the killed save never
    // finished.
    ASSERT_TRUE(small.Save(m_q, m_a, m_h, m_s, m_strError, Plain()));
    EXPECT_EQ(others(), QStringList());
    EXPECT_EQ(ReadBytes(m_book.GetPath()), "<br>\nQ<br>\nA<br>\n");
}
