// Faults of the machine and hostile files: saving onto a full filesystem, reading what may
// not be read, archives that run out of space or try to leave the work folder, text that
// tries to break the reader, and an editor killed in the middle of its save.
#include "killsave.h"
#include "platform/strings.h"
#include "qstringprint.h"
#include "support/childrun.h"
#include "support/testfiles.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Letters that deflate cannot shrink much, so that an archive is about as large as its text.
QString RandomText(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QString text(size, Qt::Uninitialized);
    for (QChar &c : text)
        c = QChar(char16_t(u'0' + random() % 75));
    return text.replace(u'<', u'z').replace(u'>', u'y');
}

#define CHILD_CHECK(condition, what)                                                               \
    do {                                                                                           \
        if (!(condition))                                                                          \
            return std::string(what);                                                              \
    } while (false)

class FaultTest : public ::testing::Test
{
protected:
    void SetUp() override { DeleteFolderTree(GetWorkFolder(), true); }
    void TearDown() override { DeleteFolderTree(GetWorkFolder(), true); }

    void AddSet(const QString &q, const QString &a = QString())
    {
        m_book.AppendReadQSet(std::make_unique<CQSet>(q, a, QString(), QString()));
    }
    bool Save() { return m_book.Save(m_q, m_a, m_h, m_s, m_strError, PlainOptions()); }

    QTemporaryDir m_dir;
    CWorkbook m_book;
    CChangedInfoArray m_q, m_a, m_h, m_s;
    QString m_strError;
};

void ExpectChildResult(const std::string &result)
{
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
}

} // namespace

// The filesystem is a real one that is full: a small tmpfs, mounted where only a child sees
// it. The new content does not fit, so the save fails and says the disk is full, and the
// old file, the modified state and the folder stay as they were.
TEST_F(FaultTest, SaveOntoAFullFilesystemKeepsTheOldFileAndTheModifiedState)
{
    const QString full = m_dir.path() + "/full";
    ASSERT_TRUE(QDir().mkpath(full));
    for (const char *name : {"book.html", "book.zip"}) {
        SCOPED_TRACE(name);
        m_book.RemoveAll();
        m_book.SetPath(full + u'/' + QLatin1String(name));
        const std::string result = RunInChild([&]() -> std::string {
            if (std::string reason = MountSmallFilesystem(full, 64 * 1024); !reason.empty())
                return reason;
            AddSet("Q", "A");
            CHILD_CHECK(Save(), "the first small save failed: " + m_strError.toStdString());
            const QByteArray before = ReadBytes(m_book.GetPath());
            AddSet(RandomText(200 * 1024, 1), "A");
            m_book.SetModified(true);
            CHILD_CHECK(m_book.IsModified(), "the workbook is not modified");
            CHILD_CHECK(!Save(), "a save larger than the filesystem succeeded");
            const QString expected =
                m_book.IsZip()
                    ? "[ZIP] Error writing to file\n\nFile: " + m_book.GetPath()
                    : "Workbook save error\n" + m_book.GetPath() + ": No space left on device(13)";
            CHILD_CHECK(m_strError == expected, "message: " + m_strError.toStdString());
            CHILD_CHECK(m_book.IsModified(), "the failed save cleared the modified state");
            CHILD_CHECK(ReadBytes(m_book.GetPath()) == before, "the old file changed");
            CHILD_CHECK(FilesBelow(full) == QStringList(QLatin1String(name)),
                        "files left: " + FilesBelow(full).join(u' ').toStdString());
            return {};
        });
        ExpectChildResult(result);
        if (IsSkipped())
            return;
    }
}

// As root the permission bits stop no read, so the reading runs as an unprivileged user.
TEST_F(FaultTest, FileThatMayNotBeReadFailsTheLoadWithAccessDenied)
{
    QTemporaryDir shared(QStringLiteral("/tmp/tovarel-unreadable-XXXXXX"));
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::Permissions(0x7755)));
    const QString html = shared.path() + "/book.html";
    const QString zip = shared.path() + "/book.zip";
    ASSERT_TRUE(WriteBytes(html, "Q\nA\n"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVAREL_TEST_DATA "/legacy-name.zip"), zip));
    for (const QString &path : {html, zip})
        ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));

    const std::string result = RunInChild([&]() -> std::string {
        if (std::string reason = BecomeUnprivileged(); !reason.empty())
            return reason;
        m_book.SetPath(html);
        CHILD_CHECK(!m_book.Load(m_strError), "an unreadable file was loaded");
        CHILD_CHECK(m_strError == "Workbook load error\n" + html + ": Permission denied(5)",
                    "message: " + m_strError.toStdString());
        // The archive is read before anything goes into the work folder.
        CHILD_CHECK(!ExtractArchive(zip, shared.path() + "/out", m_strError),
                    "an unreadable archive was extracted");
        CHILD_CHECK(m_strError == "[ZIP] Couldn't create/open file\n\nFile: " + zip,
                    "message: " + m_strError.toStdString());
        return {};
    });
    ExpectChildResult(result);
}

// The picture after index.html cannot be written whole (the file size limit stops it half
// way, as a full disk would). Had the load gone on without it, the next save would pack the
// archive again without the picture, so the load fails instead and leaves nothing behind.
TEST_F(FaultTest, ArchiveWhoseWritingFailsHalfWayFailsTheLoadAndLeavesNothing)
{
    const QString source = m_dir.path() + "/source/";
    ASSERT_TRUE(WriteBytes(source + "pic.png", RandomText(512 * 1024, 2).toLatin1()));
    const QString archive = m_dir.path() + "/book.zip";
    ASSERT_TRUE(
        CreateArchive(archive, "<img src=\"pic.png\">\nA\n", source, {"pic.png"}, m_strError))
        << m_strError.toStdString();

    const std::string result = RunInChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{128 * 1024, 128 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_book.SetPath(archive);
        CHILD_CHECK(!m_book.Load(m_strError), "the archive loaded without its picture");
        CHILD_CHECK(m_strError == "[ZIP] Error writing to file\n\nFile: " + archive,
                    "message: " + m_strError.toStdString());
        CHILD_CHECK(FilesBelow(GetWorkFolder()).isEmpty(),
                    "left behind: " + FilesBelow(GetWorkFolder()).join(u' ').toStdString());
        return {};
    });
    ExpectChildResult(result);
}

// The temporary file system is small (it may live in memory): an archive whose entries would
// take more than it can spare is refused before anything is written, and one that fits is
// read. An archive that claims more entries than any workbook needs is refused too.
TEST_F(FaultTest, ArchivesTooLargeForTheTemporaryFolderOrOfTooManyEntriesAreRefused)
{
    const QString source = m_dir.path() + "/source/";
    ASSERT_TRUE(WriteBytes(source + "zeros.bin", QByteArray(4 * 1024 * 1024, '\0')));
    ASSERT_TRUE(WriteBytes(source + "small.png", "small"));
    const QString large = m_dir.path() + "/large.zip";
    const QString small = m_dir.path() + "/small.zip";
    ASSERT_TRUE(CreateArchive(large, "Q\nA\n", source, {"small.png", "zeros.bin"}, m_strError));
    ASSERT_TRUE(CreateArchive(small, "Q\nA\n", source, {"small.png"}, m_strError));
    ASSERT_LT(QFileInfo(large).size(), 64 * 1024); // the zeros pack small

    // The end records of an archive that claims 100001 entries (more than 65535 need the
    // zip64 records): the entries themselves are never reached.
    const auto le = [](quint64 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
        return out;
    };
    QByteArray many = QByteArray(4, '\0') + le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) +
                      le(0, 4) + le(0, 4) + le(100001, 8) + le(100001, 8) + le(0, 8) + le(0, 8);
    many += le(0x07064b50, 4) + le(0, 4) + le(4, 8) + le(1, 4);
    many += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(0xffff, 2) + le(0xffff, 2) +
            le(0xffffffff, 4) + le(0xffffffff, 4) + le(0, 2);
    ASSERT_EQ(many.size(), 4 + 56 + 20 + 22);
    const QString manyPath = m_dir.path() + "/many.zip";
    ASSERT_TRUE(WriteBytes(manyPath, many));
    m_book.SetPath(manyPath);
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_strError, LoadString(5333).arg(manyPath).arg(100000));
    EXPECT_TRUE(FilesBelow(GetWorkFolder()).isEmpty());

    const std::string result = RunInChild([&]() -> std::string {
        CHILD_CHECK(PrepareWorkFolder(m_strError), m_strError.toStdString());
        if (std::string reason = MountSmallFilesystem(GetWorkFolder(), 1024 * 1024);
            !reason.empty())
            return reason;
        m_book.SetPath(large);
        CHILD_CHECK(!m_book.Load(m_strError), "an archive larger than the folder was opened");
        CHILD_CHECK(m_strError == LoadString(5332).arg(large).arg(5),
                    "message: " + m_strError.toStdString());
        CHILD_CHECK(FilesBelow(GetWorkFolder()).isEmpty(),
                    "left behind: " + FilesBelow(GetWorkFolder()).join(u' ').toStdString());
        m_book.SetPath(small);
        CHILD_CHECK(m_book.Load(m_strError), "a small archive: " + m_strError.toStdString());
        CHILD_CHECK(ReadBytes(m_book.GetBaseFolder() + "small.png") == "small",
                    "the small archive's picture is missing");
        return {};
    });
    ExpectChildResult(result);
}

// Thousands of entries, most of whose names climb out of the folder, end up below the work
// folder (or are refused), and the temporary folder around it gains nothing.
TEST_F(FaultTest, ArchiveOfThousandsOfEscapingEntriesWritesOnlyIntoTheWorkFolder)
{
    constexpr int kEach = 1000;
    const QString archive = m_dir.path() + "/deep/er/hostile.zip";
    ASSERT_TRUE(QDir().mkpath(GetFolderPart(archive)));
    zipFile zip = zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    const auto add = [&](const QByteArray &name, const QByteArray &data) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    };
    add("index.html", "Q\nA\n");
    for (int i = 0; i < kEach; ++i) {
        const QByteArray n = QByteArray::number(i);
        add("../../../../escape-" + n + ".txt", "up " + n);      // kept as escape-<n>.txt
        add("/abs/escape-" + n + ".txt", "abs " + n);            // kept as abs/escape-<n>.txt
        add("sub/../../escape-" + n + "-b.txt", "refused " + n); // would still climb out
        add("..\\..\\pics\\" + n + ".png", "pic " + n);          // kept as pics/<n>.png
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

    // The test program's private temporary folder holds the work folder and the archive.
    const QString around = QDir(QDir::tempPath() + "/..").canonicalPath();
    QStringList before = FilesBelow(around);
    m_book.SetPath(archive);
    ASSERT_TRUE(m_book.Load(m_strError)) << m_strError.toStdString();
    EXPECT_EQ(m_book.GetCount(), 1);

    const QStringList inside = FilesBelow(m_book.GetBaseFolder());
    EXPECT_EQ(inside.size(), 3 * kEach + 1);
    EXPECT_TRUE(inside.contains("escape-999.txt"));
    EXPECT_TRUE(inside.contains("abs/escape-0.txt"));
    EXPECT_TRUE(inside.contains("pics/42.png"));
    EXPECT_EQ(ReadBytes(m_book.GetBaseFolder() + "pics/42.png"), "pic 42");
    const QString work = QDir(GetWorkFolder()).canonicalPath() + u'/';
    QStringList after = FilesBelow(around);
    after.removeIf([&](const QString &f) { return (around + u'/' + f).startsWith(work); });
    EXPECT_EQ(after, before);
}

// Texts that try to make the reader crash, hang or misread. Decoding never leaves a lone
// surrogate behind, which a later save would turn into another character.
TEST_F(FaultTest, HostileBodyTextsReadAsTheyShould)
{
    const QString bom(QChar(0xFEFF));
    const QString fffd(QChar(0xFFFD));
    const QByteArray nestedLine =
        QByteArray("<b>").repeated(100000) + "deep" + QByteArray("</b>").repeated(100000);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList cells; // the cells of the sets in order, two per set
    };
    const Case cases[] = {
        {"two byte order marks: only the first is removed",
         "\xEF\xBB\xBF\xEF\xBB\xBFQ\nA\n",
         {bom + "Q", "A"}},
        {"three byte order marks: two stay",
         "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFQ\nA\n",
         {bom + bom + "Q", "A"}},
        {"a byte order mark inside the text stays", "Q\xEF\xBB\xBFR\nA\n", {"Q" + bom + "R", "A"}},
        {"an encoded surrogate", "Q\xED\xA0\x80R\nA\n", {}},
        {"an overlong slash", "Q\xC0\xAFR\nA\n", {}},
        {"a sequence cut by the end of the file", "Q\nA\xE3\x81", {}},
        {"a code point beyond U+10FFFF", "Q\xF4\x90\x80\x80R\nA\n", {}},
        {"a zero byte first gives nothing", QByteArray("\0Q\nA\n", 5), {}},
        {"deeply nested tags on one line", nestedLine + "\nA\n", {nestedLine, "A"}},
        {"an unclosed head and thousands of comment starts",
         "Q\nA\n\n" + QByteArray("<head>").repeated(50000) + "\n" +
             QByteArray("<!--").repeated(50000),
         {"Q", "A", QString("<head>").repeated(50000), ""}},
        {"thousands of closed comments",
         QByteArray("<!--x-->").repeated(100000) + "Q\nA\n",
         {"Q", "A"}},
        {"a bookmark list of a hundred thousand numbers",
         "<!-- bookmark=" + QByteArray("524287,").repeated(100000) + "1 -->\nQ\nA\n",
         {"Q", "A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_book.SetPath(m_dir.path() + "/book.html");
        ASSERT_TRUE(WriteBytes(m_book.GetPath(), c.bytes));
        ASSERT_TRUE(m_book.Load(m_strError));
        for (int i = 0; i < m_book.GetCount(); ++i) {
            for (int column = 0; column < kColumnCount; ++column) {
                const QString &cell = m_book.GetQSet(i).GetText(column);
                EXPECT_TRUE(QStringView(cell).isValidUtf16()) << "set " << i;
            }
        }
        if (c.cells.isEmpty() && c.bytes.size() > 1 && c.bytes[0] != '\0') {
            // Invalid UTF-8: the damaged bytes became U+FFFD, the rest is kept.
            ASSERT_EQ(m_book.GetCount(), 1);
            EXPECT_TRUE(m_book.GetQSet(0).m_strQuestion.startsWith(u'Q'));
            EXPECT_TRUE(
                (m_book.GetQSet(0).m_strQuestion + m_book.GetQSet(0).m_strAnswer).contains(fffd));
            continue;
        }
        QStringList cells;
        for (int i = 0; i < m_book.GetCount(); ++i)
            cells << m_book.GetQSet(i).m_strQuestion << m_book.GetQSet(i).m_strAnswer;
        EXPECT_EQ(cells, c.cells);
    }
    // The numbers above the sets' count mark nothing; 1 marks the first set.
    EXPECT_TRUE(m_book.GetQSet(0).m_bBookmark);
}

TEST_F(FaultTest, LoneSurrogateInACellIsWrittenAsTheReplacementCharacter)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    AddSet(QString("a") + QChar(0xD800) + "b", QString(QChar(0xDC00)));
    AddSet(QString("c") + QChar(0xD83D), pair);
    m_book.SetPath(m_dir.path() + "/book.html");
    ASSERT_TRUE(Save()) << m_strError.toStdString();
    EXPECT_EQ(ReadBytes(m_book.GetPath()),
              "<br>\na\xEF\xBF\xBD"
              "b<br>\n\xEF\xBF\xBD<br>\n<br>\nc\xEF\xBF\xBD<br>\n\xF0\x9F\x98\x80<br>\n");
    CWorkbook copy;
    copy.SetPath(m_book.GetPath());
    ASSERT_TRUE(copy.Load(m_strError));
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetQSet(0).m_strQuestion, QString("a") + QChar(0xFFFD) + "b");
    EXPECT_EQ(copy.GetQSet(1).m_strAnswer, pair);
}

// An editor killed at any moment of its save leaves the old file or the new one, complete.
TEST_F(FaultTest, EditorKilledDuringItsSaveLeavesTheOldOrTheNewFile)
{
    ExpectOldOrNewFileAfterKills(m_dir.path() + "/book.html", 36);
}
