/*
 * Loads and saves zip workbooks and checks the archives, the folders they are unpacked into and
 * the links inside the cells. Loading extracts an archive into a folder of its own below the work
 * folder and reads "index.html" from there; saving collects linked local files into that folder,
 * rewrites the links and packs body and files. The fixture empties the work folder around its
 * tests, as the tests in a process share it. Archives are read back with minizip directly, so a
 * mistake common to the program's reader and writer cannot hide. Failure tests compare the old
 * archive, the cells and the modified state.
 */
#include "platform/errortext.h"
#include "platform/strings.h"
#include "qstringprint.h"
#include "support/childrun.h"
#include "support/testfiles.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

namespace {

// The folder of prepared archives. The macro must expand to a string literal, because
// QStringLiteral accepts nothing else.
const QString kData = QStringLiteral(TOVAREL_TEST_DATA);

// One archive entry as minizip reports it: the flag bits and compression method come from the
// archive's directory, while the data is already unpacked.
struct CEntry
{
    QString m_strName;
    unsigned long m_nFlag = 0;
    unsigned long m_nMethod = 0;
    QByteArray m_data;
};

// The entries of an archive as stored, read with minizip directly.
std::vector<CEntry> ReadEntries(const QString &path)
{
    std::vector<CEntry> entries;
    unzFile unz = unzOpen64(QFile::encodeName(path).constData());
    // An archive that cannot be opened gives an empty list, so a caller has to check the number of
    // entries before it indexes them.
    if (!unz)
        return entries;
    for (int err = unzGoToFirstFile(unz); err == UNZ_OK; err = unzGoToNextFile(unz)) {
        unz_file_info64 info = {};
        // The buffer is zeroed and one byte larger than the size passed on, so even a name that
        // fills it stays terminated.
        char name[1024] = {};
        unzGetCurrentFileInfo64(unz, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        CEntry entry{QString::fromUtf8(name), info.flag, info.compression_method, {}};
        // An entry that cannot be opened is still listed, with empty data. Reading ends at 0 for
        // the end of the entry or at a negative error code, so a damaged entry keeps the bytes
        // read up to that point.
        if (unzOpenCurrentFile(unz) == UNZ_OK) {
            char buffer[4096];
            int n;
            while ((n = unzReadCurrentFile(unz, buffer, sizeof buffer)) > 0)
                entry.m_data.append(buffer, n);
            unzCloseCurrentFile(unz);
        }
        entries.push_back(entry);
    }
    unzClose(unz);
    return entries;
}

QStringList EntryNames(const QString &path)
{
    QStringList names;
    for (const CEntry &entry : ReadEntries(path))
        names << entry.m_strName;
    return names;
}

class ZipTest : public ::testing::Test
{
protected:
    // Deletes the folder itself too, so each test starts without files from an earlier one, and
    // loading has to create the folder again.
    void SetUp() override { DeleteFolderTree(GetWorkFolder(), true); }
    void TearDown() override { DeleteFolderTree(GetWorkFolder(), true); }

    // Leaves out the header, so a bookmark line is the first thing in the body. Files outside the
    // workbook's own folders are packed only if the caller asks for it.
    bool SaveBook(bool bGatherOutside = false)
    {
        CWorkbook::CSaveOptions options;
        options.m_bBackup = false;
        options.m_bAddHeader = false;
        options.m_bGatherOutside = bGatherOutside;
        return m_book.Save(m_changed[0], m_changed[1], m_changed[2], m_changed[3], m_strError,
                           options);
    }
    void AddSet(const QString &q, const QString &a = QString())
    {
        m_book.AppendReadQSet(std::make_unique<CQSet>(q, a, QString(), QString()));
    }

    QTemporaryDir m_dir;
    CWorkbook m_book;
    // Indexed by column in the order question, answer, hint, supplement, the same numbers that
    // GetText takes.
    CChangedInfoArray m_changed[kColumnCount];
    QString m_strError;
};

} // namespace

// The result is a relative path with forward slashes. Leading "../" steps, a drive such as "C:"
// and leading slashes are cut off, and "." and ".." inside the name are resolved. An empty result
// means that no usable name is left, as when a step up remains after resolving. A slash at the end
// stays, since it marks a folder.
TEST(ZipNames, SafeEntryNamesNeverLeaveTheFolder)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"index.html", "index.html"},
        {"images/a.png", "images/a.png"},
        {"../../evil.txt", "evil.txt"},
        {"C:\\x\\evil.txt", "x/evil.txt"},
        {"C:evil.txt", "evil.txt"},
        {"/abs/evil.txt", "abs/evil.txt"},
        {"\\\\server\\share\\f.txt", "server/share/f.txt"},
        {"sub/../../evil.txt", ""}, // "../evil.txt" is left, which would climb out
        {"a\\..\\b.txt", "b.txt"},
        {"a/..\\b.txt", "b.txt"},
        {"..\\evil.txt", ""},
        {"..", ""},
        {"a/..", ""},
        {"./a//b.txt", "a/b.txt"},
        {"dir/", "dir/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeSafeEntryName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ZipNames, ArchiveMessagesAndErrorText)
{
    EXPECT_EQ(ArchiveResultMessage(0), "Success");
    EXPECT_EQ(ArchiveResultMessage(0x100), "Culdn't duplicate handle");
    EXPECT_EQ(ArchiveResultMessage(0x700), "Zipfile is corrupt or not a zipfile");
    EXPECT_EQ(ArchiveResultMessage(0x80000), "Caller: mixing creation and opening of zip");
    EXPECT_EQ(ArchiveResultMessage(0x5000000), "Zip-bug: an internal error during flation");
    // A code that is not in the table gets a general text instead of an empty one.
    EXPECT_EQ(ArchiveResultMessage(0x123), "unknown zip result code");

    // An archive without a path refuses the call, and its error text ends after the message
    // because there is no file to name. The archive opened for reading below does have a path, so
    // its text continues with a "File:" part.
    CZipArchive noPath{QString()};
    EXPECT_FALSE(noPath.AddFile("x", "x"));
    EXPECT_EQ(GetArchiveErrorText(noPath), "[ZIP] Caller: faulty arguments");
    CZipArchive reading(kData + "/noindex.zip");
    ASSERT_TRUE(reading.Open());
    EXPECT_FALSE(reading.AddFile(kData + "/noindex.zip", "x"));
    EXPECT_EQ(GetArchiveErrorText(reading),
              "[ZIP] Caller: mixing creation and opening of zip\n\nFile: " + kData +
                  "/noindex.zip");
}

// A relative path is joined to the folder and cleaned up, an absolute one replaces it, and a
// result that is too long gives an empty string, not a shortened path. UrlToPath decodes "%20",
// accepts "file:" in any case, returns text without a scheme unchanged and gives an empty string
// for other schemes. GetTitlePart removes the last extension only, so "pic.tar.gz" keeps ".tar".
TEST(ZipPaths, PathHelpers)
{
    EXPECT_EQ(CombinePath("/w/", "images/a.png"), "/w/images/a.png");
    EXPECT_EQ(CombinePath("/w/", "./images/../a.png"), "/w/a.png");
    EXPECT_EQ(CombinePath("/w", "/abs/a.png"), "/abs/a.png");
    EXPECT_EQ(CombinePath("/w/", QString(5000, u'x')), QString());
    EXPECT_EQ(UrlToPath("file:///pics/a%20b.png"), "/pics/a b.png");
    EXPECT_EQ(UrlToPath("FILE:///pics/a.png"), "/pics/a.png");
    EXPECT_EQ(UrlToPath("http://example.com/a.png"), QString());
    EXPECT_EQ(UrlToPath("mailto:a@b.c"), QString());
    EXPECT_EQ(UrlToPath("images/a.png"), "images/a.png");
    EXPECT_EQ(GetFolderPart("/w/book.zip"), "/w/");
    EXPECT_EQ(GetFolderPart("book.zip"), "");
    EXPECT_EQ(GetTitlePart("/w/pic.tar.gz"), "pic.tar");
    EXPECT_EQ(GetTitlePart("/w/README"), "README");
}

TEST_F(ZipTest, FolderTreesAreCreatedAndDeletedWithoutFollowingLinks)
{
    // Deleting a folder that is not there counts as success, as does creating one that exists
    // already, so callers need no check beforehand.
    EXPECT_EQ(DeleteFolderTree(m_dir.path() + "/missing", true), 0);
    const QString tree = m_dir.path() + "/a/b/c/";
    EXPECT_EQ(CreateFolderTree(tree), 0);
    EXPECT_EQ(CreateFolderTree(tree), 0);
    ASSERT_TRUE(WriteBytes(tree + "f.txt", "x"));
    ASSERT_TRUE(WriteBytes(m_dir.path() + "/outside/keep.txt", "keep"));
    // The link sits inside the tree and points to a folder outside it. Deleting has to remove the
    // link itself; following it would destroy "keep.txt".
    ASSERT_TRUE(QFile::link(m_dir.path() + "/outside", m_dir.path() + "/a/link"));
    // With false the content goes and the folder stays; with true, below, the folder goes as well.
    // The listing includes system entries, so a leftover broken link would also be noticed.
    EXPECT_EQ(DeleteFolderTree(m_dir.path() + "/a", false), 0);
    EXPECT_TRUE(
        QDir(m_dir.path() + "/a").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
    EXPECT_EQ(ReadBytes(m_dir.path() + "/outside/keep.txt"), "keep");
    EXPECT_EQ(DeleteFolderTree(m_dir.path() + "/a", true), 0);
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/a"));
    // A file stands where a folder would be needed, so the call must return an error code.
    EXPECT_NE(CreateFolderTree(m_dir.path() + "/outside/keep.txt/sub"), 0);
}

TEST_F(ZipTest, LoadingExtractsIntoThePrivateWorkFolder)
{
    // The path points into the test data, but nothing is unpacked there: after the load the base
    // folder lies below the work folder, and the body path is "index.html" inside it.
    m_book.SetPath(kData + "/legacy-name.zip");
    ASSERT_TRUE(m_book.Load(m_strError)) << m_strError.toStdString();
    ASSERT_EQ(m_book.GetCount(), 1);
    EXPECT_EQ(m_book.GetQSet(0).m_strQuestion, QString::fromUtf8("<img src=\"画像.png\">"));
    // The entry name had no UTF-8 flag and was written in Shift_JIS.
    const QString folder = m_book.GetBaseFolder();
    EXPECT_TRUE(folder.startsWith(GetWorkFolder()));
    EXPECT_EQ(ReadBytes(folder + QString::fromUtf8("画像.png")), "png");
    // Group and other users have no rights on the common work folder, nor on the folder of this
    // workbook inside it.
    EXPECT_EQ(QFile::permissions(GetWorkFolder()) & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0);
    EXPECT_EQ(m_book.GetBodyPath(), folder + "index.html");
}

// Compares the files below the temporary folder before and after the load. Whatever is new must
// lie in the workbook's own folder, under the names that MakeSafeEntryName gives, such as
// "x/evil2.txt" for an entry with a drive in front.
TEST_F(ZipTest, HostileArchiveWritesNothingOutsideTheWorkFolder)
{
    const QString temp = QDir::tempPath() + "/";
    const QStringList before = FilesBelow(temp);
    m_book.SetPath(kData + "/hostile.zip");
    ASSERT_TRUE(m_book.Load(m_strError)) << m_strError.toStdString();
    const QString work = m_book.GetBaseFolder();
    EXPECT_EQ(FilesBelow(work), QStringList({"abs/evil3.txt", "evil1.txt", "good/pic.png",
                                             "index.html", "x/evil2.txt"}));
    QStringList outside = FilesBelow(temp);
    // FilesBelow returns paths relative to the folder it is given, so each one gets the temporary
    // folder back in front before it is compared with the work folder.
    outside.removeIf([&](const QString &f) { return (temp + f).startsWith(work); });
    EXPECT_EQ(outside, before);
}

// The load reports success although one entry cannot be unpacked. That entry leaves no partial
// file behind, and "after.txt" shows that extraction went on.
TEST_F(ZipTest, CorruptEntryDoesNotStopTheOthers)
{
    m_book.SetPath(kData + "/corrupt-entry.zip");
    ASSERT_TRUE(m_book.Load(m_strError)) << m_strError.toStdString();
    EXPECT_EQ(FilesBelow(m_book.GetBaseFolder()), QStringList({"after.txt", "index.html"}));
    EXPECT_EQ(m_book.GetCount(), 1);
}

TEST_F(ZipTest, LoadFailuresKeepThePreviousSets)
{
    // Two sets stand for the content that was open before. The three loads fail at different
    // stages: the file is not an archive, the archive has no body, or there is no file at all.
    // None of them may touch the sets, so old content can be replaced only once the new one has
    // been read.
    m_book.NewWorkbook(2);
    m_book.SetPath(kData + "/notzip.zip");
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_strError,
              "[ZIP] Zipfile is corrupt or not a zipfile\n\nFile: " + kData + "/notzip.zip");
    EXPECT_EQ(m_book.GetCount(), 2);

    m_book.SetPath(kData + "/noindex.zip");
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_strError, "No \"index.html\" in zip file");
    EXPECT_EQ(m_book.GetCount(), 2);

    m_book.SetPath(m_dir.path() + "/missing.zip");
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_strError,
              "[ZIP] Couldn't create/open file\n\nFile: " + m_dir.path() + "/missing.zip");
}

TEST_F(ZipTest, WorkFolderThatIsALinkOrForeignIsRefused)
{
    QString error;
    // The parent folder must exist before a link can be put in place of the work folder.
    ASSERT_TRUE(PrepareUserTempFolder(error));
    // Drops the slash at the end, because the link has to be created under the folder's own name.
    const QString work = GetWorkFolder().chopped(1);
    const QString elsewhere = m_dir.path() + "/elsewhere";
    ASSERT_TRUE(WriteBytes(elsewhere + "/victim.txt", "victim"));
    ASSERT_TRUE(QFile::link(elsewhere, work));
    m_book.SetPath(kData + "/legacy-name.zip");
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_strError, "The work folder \"" + GetWorkFolder() +
                              "\" is a symbolic link, not a folder, or belongs to another user, "
                              "so it is not used.");
    // The victim file is still alone in its folder, so the load did not unpack anything through
    // the link.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList({"victim.txt"}));
    // Removes the link and not the folder behind it. The name must be free before a real folder
    // can be created there.
    QFile::remove(work);

    if (geteuid() == 0) { // only root can hand a folder to another user
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_EQ(chown(QFile::encodeName(work).constData(), 65534, 65534), 0);
        EXPECT_FALSE(m_book.Load(m_strError));
        EXPECT_TRUE(m_strError.contains("belongs to another user"));
    }
}

TEST_F(ZipTest, SavingGathersLocalLinksAndRewritesThem)
{
    m_book.SetPath(m_dir.path() + "/book.zip");
    const QString pics = m_dir.path() + "/pics/";
    const QString other = m_dir.path() + "/other/";
    ASSERT_TRUE(WriteBytes(pics + "a.png", "pics a"));
    ASSERT_TRUE(WriteBytes(other + "a.png", "other a"));
    // For a zip path the base folder lies in the work folder even before anything has been loaded
    // or saved, so files can be placed there as if an archive had brought them.
    const QString work = m_book.GetBaseFolder();
    ASSERT_TRUE(WriteBytes(work + "images/a.png", "work a"));
    ASSERT_TRUE(WriteBytes(work + "images/b.gz", "work b"));
    // A folder that a cell links to. Only files can be packed, so its link has to stay as it is.
    QDir().mkpath(pics + "folder");

    // The first set links files that are already in the workbook's folder. The second links two
    // different files with the same name, one through a URL. The third holds links that must not
    // change: web, mail, a missing file and a folder.
    AddSet("<img src=\"images/a.png\">", "<img src=\"./images/b.gz\">");
    AddSet("<a href=\"file://" + pics + "a.png\">x</a>", "<img src=\"" + other + "a.png\">");
    AddSet("<a href=\"http://example.com/a.png\">w</a> <a href=\"mailto:a@b.c\">m</a>",
           "<img src=\"missing.png\"><img src=\"" + pics + "folder\">");
    m_book.GetQSet(2).m_bBookmark = true;
    const QString unchanged2 = m_book.GetQSet(2).m_strQuestion;
    const QString unchanged2a = m_book.GetQSet(2).m_strAnswer;

    ASSERT_TRUE(SaveBook()) << m_strError.toStdString();
    // Files in the workbook's folder keep their subfolder, and "./images/b.gz" is merely tidied.
    // The others are copied to the top level, where the second "a.png" meets the first and becomes
    // "a(1).png". They count as the workbook's own because they lie below the folder that holds
    // "book.zip".
    EXPECT_EQ(m_book.GetQSet(0).m_strQuestion, "<img src=\"images/a.png\">");
    EXPECT_EQ(m_book.GetQSet(0).m_strAnswer, "<img src=\"images/b.gz\">");
    EXPECT_EQ(m_book.GetQSet(1).m_strQuestion, "<a href=\"a.png\">x</a>");
    EXPECT_EQ(m_book.GetQSet(1).m_strAnswer, "<img src=\"a(1).png\">");
    EXPECT_EQ(m_book.GetQSet(2).m_strQuestion, unchanged2);
    EXPECT_EQ(m_book.GetQSet(2).m_strAnswer, unchanged2a);
    EXPECT_FALSE(m_book.IsModified());

    // The changed cells are reported per column with their texts before and after.
    ASSERT_EQ(m_changed[0].GetSize(), 1);
    EXPECT_EQ(m_changed[0].GetAt(0).m_nRow, 1);
    EXPECT_EQ(m_changed[0].GetAt(0).m_strNew, "<a href=\"a.png\">x</a>");
    ASSERT_EQ(m_changed[1].GetSize(), 2);
    EXPECT_EQ(m_changed[1].GetAt(0).m_nRow, 0);
    EXPECT_EQ(m_changed[1].GetAt(0).m_strOld, "<img src=\"./images/b.gz\">");
    EXPECT_EQ(m_changed[1].GetAt(1).m_nRow, 1);
    EXPECT_TRUE(m_changed[2].IsEmpty());

    const std::vector<CEntry> entries = ReadEntries(m_book.GetPath());
    ASSERT_EQ(entries.size(), 5u);
    // The body comes first, followed by the files in the order of their first link, row by row and
    // question before answer.
    const QStringList expectedNames{"index.html", "images/a.png", "images/b.gz", "a.png",
                                    "a(1).png"};
    const QByteArray expectedData[] = {ReadBytes(work + "index.html"), "work a", "work b", "pics a",
                                       "other a"};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].m_strName, expectedNames[int(i)]);
        EXPECT_EQ(entries[i].m_data, expectedData[i]);
        // 0x808 combines bit 11 (0x800), which marks a UTF-8 name, with bit 3 (0x008), which
        // announces a data descriptor after the entry.
        EXPECT_EQ(entries[i].m_nFlag & 0x808, 0x808u) << "UTF-8 and data-descriptor flags";
        // Method 0 is stored and 8 is deflated. A ".gz" file is compressed already, so packing it
        // again would gain nothing.
        EXPECT_EQ(entries[i].m_nMethod, entries[i].m_strName.endsWith(".gz") ? 0u : 8u);
    }
    EXPECT_TRUE(entries[0].m_data.startsWith("<!-- bookmark=3 -->\n"));
    // Every entry is followed by the data descriptor its flag announces.
    EXPECT_EQ(ReadBytes(m_book.GetPath()).count("PK\x07\x08"), 5);

    // Loading the archive back gives the same sets.
    CWorkbook copy;
    // The copy resolves the rewritten links in its own folder, so its cells must match the texts
    // after the save, not those that were first entered.
    copy.SetPath(m_book.GetPath());
    ASSERT_TRUE(copy.Load(m_strError));
    ASSERT_EQ(copy.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(copy.GetQSet(i).GetText(c), m_book.GetQSet(i).GetText(c));
    }
    EXPECT_TRUE(copy.GetQSet(2).m_bBookmark);
}

// A link to the web is neither fetched nor packed, and it alone adds no entry.
TEST_F(ZipTest, ZipWithoutLocalLinksHoldsOnlyTheBody)
{
    m_book.SetPath(m_dir.path() + "/plain.zip");
    AddSet("Q", "<a href=\"https://example.com\">web</a>");
    ASSERT_TRUE(SaveBook());
    EXPECT_EQ(EntryNames(m_book.GetPath()), QStringList({"index.html"}));
}

TEST_F(ZipTest, HtmlWorkbookTurnedIntoZipKeepsThePicturesBesideIt)
{
    const QString folder = m_dir.path() + "/html/";
    ASSERT_TRUE(WriteBytes(folder + "pic.png", "picture"));
    ASSERT_TRUE(WriteBytes(folder + "img/sub.png", "sub picture"));
    ASSERT_TRUE(
        WriteBytes(folder + "book.html", "<img src=\"pic.png\">\n<img src=\"img/sub.png\">\n"));
    m_book.SetPath(folder + "book.html");
    ASSERT_TRUE(m_book.Load(m_strError));
    // Changes the path from "book.html" to "book.zip". Relative links must still be looked up
    // beside the old HTML file, although the base folder of a zip workbook is the work folder.
    m_book.ChangeToZip();
    ASSERT_EQ(m_book.GetPath(), folder + "book.zip");
    ASSERT_TRUE(SaveBook()) << m_strError.toStdString();

    const std::vector<CEntry> entries = ReadEntries(folder + "book.zip");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].m_strName, "pic.png");
    EXPECT_EQ(entries[1].m_data, "picture");
    // Copying flattens the path: "img/sub.png" is packed as "sub.png", and the answer is rewritten
    // to match.
    EXPECT_EQ(entries[2].m_strName, "sub.png");
    EXPECT_EQ(entries[2].m_data, "sub picture");
    EXPECT_EQ(m_book.GetQSet(0).m_strQuestion, "<img src=\"pic.png\">");
    EXPECT_EQ(m_book.GetQSet(0).m_strAnswer, "<img src=\"sub.png\">");
}

TEST_F(ZipTest, FailedArchiveLeavesTheOldArchiveAndTheModifiedState)
{
    m_book.SetPath(m_dir.path() + "/book.zip");
    AddSet("Q", "<img src=\"" + m_dir.path() + "/big.bin\">");
    QByteArray big(256 * 1024, '\0');
    // The fixed seed gives the same 256 KB in each run. As they do not shrink, the archive is sure
    // to pass the limit of 64 KB set below.
    std::mt19937 random(7); // random bytes, which deflate cannot shrink
    for (char &byte : big)
        byte = char(random());
    ASSERT_TRUE(WriteBytes(m_dir.path() + "/big.bin", big));
    AddSet("small", "A");
    ASSERT_TRUE(SaveBook());
    const QByteArray before = ReadBytes(m_book.GetPath());
    m_book.GetQSet(1).SetAnswer("changed");

    // The work folder belongs to this process, so the limit is set here for the save
    // alone (a lowered soft limit can be raised again).
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // The signal is ignored so that a write beyond the limit returns an error and does not end the
    // test program.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = SaveBook();
    // Limit and handler are put back before the first check, so nothing that follows, here or in a
    // later test, runs under them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(m_strError, "[ZIP] Error writing to file\n\nFile: " + m_book.GetPath());
    EXPECT_TRUE(m_book.IsModified());
    EXPECT_EQ(ReadBytes(m_book.GetPath()), before);
    // The listing shows that the unfinished archive was removed as well.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"big.bin", "book.zip"}));
}

// The folders of the archive's path do not exist, and the save reports an error without creating
// them. An HTML workbook differs here: its save creates missing folders.
TEST_F(ZipTest, ArchiveThatCannotBeCreatedReportsIt)
{
    m_book.SetPath(m_dir.path() + "/no/such/folder/book.zip");
    AddSet("Q", "A");
    m_book.SetModified(true);
    // The base folder of a zip workbook is the work folder, so only the archive fails.
    EXPECT_FALSE(SaveBook());
    EXPECT_EQ(m_strError, "[ZIP] Couldn't create/open file\n\nFile: " + m_book.GetPath());
    EXPECT_TRUE(m_book.IsModified());
}

// Every open extracts into a folder of its own. One that fails (here in a workbook of its
// own, as the window reads a file) leaves the open workbook's files, its pictures gathered
// since, in place; the old files go only with the workbook content that uses them.
TEST_F(ZipTest, EachOpenHasAFolderOfItsOwnAndAFailedOpenKeepsTheOpenWorkbooksFiles)
{
    m_book.SetPath(kData + "/legacy-name.zip");
    ASSERT_TRUE(m_book.Load(m_strError)) << m_strError.toStdString();
    const QString folder = m_book.GetBaseFolder();
    ASSERT_TRUE(folder.startsWith(GetWorkFolder()));
    const QString picture = folder + QString::fromUtf8("画像.png");
    ASSERT_EQ(ReadBytes(picture), "png");
    // This file is not in the archive, so unpacking the archive again could not bring it back. It
    // shows that the folder was left alone and not emptied and filled anew.
    ASSERT_TRUE(WriteBytes(folder + "gathered.png", "gathered since"));

    for (const char *name : {"/notzip.zip", "/noindex.zip", "/missing.zip"}) {
        SCOPED_TRACE(name);
        CWorkbook failed;
        failed.SetPath(kData + QLatin1String(name));
        EXPECT_FALSE(failed.Load(m_strError));
        EXPECT_EQ(ReadBytes(picture), "png");
        EXPECT_EQ(ReadBytes(folder + "gathered.png"), "gathered since");
    }
    // A failed open of the workbook itself keeps its sets and their folder as well.
    m_book.SetPath(kData + "/noindex.zip");
    EXPECT_FALSE(m_book.Load(m_strError));
    EXPECT_EQ(m_book.GetCount(), 1);
    // SetPath alone changes neither the content nor its folder. With the zip path back in place,
    // the base folder is the one from the first load, even after the failed attempt.
    m_book.SetPath(kData + "/legacy-name.zip");
    EXPECT_EQ(m_book.GetBaseFolder(), folder);
    EXPECT_EQ(ReadBytes(folder + "gathered.png"), "gathered since");

    // A second open succeeds: its files go into another folder, and the workbook that ends
    // up holding the old content removes the old folder when it goes.
    {
        // The block limits the life of "next", whose destruction is part of what is tested.
        CWorkbook next;
        next.SetPath(kData + "/hostile.zip");
        ASSERT_TRUE(next.Load(m_strError)) << m_strError.toStdString();
        ASSERT_NE(next.GetBaseFolder(), folder);
        ASSERT_TRUE(next.GetBaseFolder().startsWith(GetWorkFolder()));
        ASSERT_TRUE(QFileInfo::exists(next.GetBaseFolder() + "good/pic.png"));
        // Exchanges the contents: "m_book" gets the new sets, path and folder, while "next" keeps
        // the old ones until the block ends. The old picture is therefore still there inside the
        // block, and its folder is gone after it.
        m_book.AdoptContent(next);
        EXPECT_EQ(m_book.GetPath(), kData + "/hostile.zip");
        EXPECT_NE(m_book.GetBaseFolder(), folder);
        EXPECT_TRUE(QFileInfo::exists(m_book.GetBaseFolder() + "good/pic.png"));
        EXPECT_EQ(ReadBytes(picture), "png"); // still used by the content "next" holds now
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(m_book.GetBaseFolder() + "good/pic.png"));
    // Emptying the workbook removes its files too.
    const QString last = m_book.GetBaseFolder();
    // Starting a new workbook gives up the content loaded before, and its folder goes with it. No
    // later cleanup is needed.
    m_book.NewWorkbook(1);
    EXPECT_FALSE(QFileInfo::exists(last));
}

// A picture that the open workbook had in its folder and that has gone since (deleted by
// hand, or by another program) fails the save; the archive on disk stays as it was.
TEST_F(ZipTest, PictureGoneFromTheWorkFolderFailsTheSaveAndKeepsTheOldArchive)
{
    m_book.SetPath(kData + "/legacy-name.zip");
    ASSERT_TRUE(m_book.Load(m_strError)) << m_strError.toStdString();
    // Moves the loaded workbook to a path in the temporary folder, so the save does not write into
    // the test data. The content and its extracted files stay the same.
    m_book.SetPath(m_dir.path() + "/book.zip");
    ASSERT_TRUE(SaveBook()) << m_strError.toStdString();
    ASSERT_EQ(EntryNames(m_book.GetPath()).size(), 2);
    const QByteArray before = ReadBytes(m_book.GetPath());

    const QString picture = m_book.GetBaseFolder() + QString::fromUtf8("画像.png");
    // Takes away a file that the workbook has already packed once. A link to a file that was never
    // found is merely left as it is, but here packing without the picture would lose it from the
    // archive, so the save has to fail and name it.
    ASSERT_TRUE(QFile::remove(picture));
    m_book.GetQSet(0).SetAnswer("changed");
    EXPECT_FALSE(SaveBook());
    EXPECT_EQ(m_strError, LoadString(5331).arg(picture));
    EXPECT_EQ(ReadBytes(m_book.GetPath()), before);
    EXPECT_TRUE(m_book.IsModified());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.zip"});
}

// One picture linked by its absolute path, a relative path, a "file:" URL and a symbolic
// link to it is packed once, and every link points to that one entry.
TEST_F(ZipTest, OneFileReachedByManyPathsIsPackedOnce)
{
    const QString pics = m_dir.path() + "/pics/";
    ASSERT_TRUE(WriteBytes(pics + "pic.png", "the picture"));
    ASSERT_TRUE(QFile::link(pics + "pic.png", pics + "alias.png"));
    m_book.SetPath(m_dir.path() + "/book.zip");
    // Relative links are looked up from this folder, so "pics/pic.png" leads to the same file as
    // the absolute path.
    m_book.SetHtmlFolder(m_dir.path() + u'/');
    AddSet("<img src=\"" + pics + "pic.png\">", "<img src=\"pics/pic.png\">");
    AddSet("<img src=\"file://" + pics + "pic.png\">", "<img src=\"pics/alias.png\">");
    // The detour through ".." must be resolved before files are compared, or this link would count
    // as another file and give "pic(1).png".
    AddSet("<img src=\"./pics/../pics/pic.png\">", "A");

    ASSERT_TRUE(SaveBook()) << m_strError.toStdString();
    const std::vector<CEntry> entries = ReadEntries(m_book.GetPath());
    ASSERT_EQ(entries.size(), 2u);
    // The links through "alias.png" also end up as "pic.png", so the symbolic link is followed to
    // its target before the entry is named.
    EXPECT_EQ(entries[1].m_strName, "pic.png");
    EXPECT_EQ(entries[1].m_data, "the picture");
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString &text = m_book.GetQSet(row).GetText(column);
            // Skips the one plain answer, in the last row, which has no link to rewrite.
            if (text != "A") {
                EXPECT_EQ(text, "<img src=\"pic.png\">") << row << "," << column;
            }
        }
    }
    EXPECT_EQ(FilesBelow(m_book.GetBaseFolder()), QStringList({"index.html", "pic.png"}));
}

// The archive's body is "index.html". A cell linking a file of that name (the work folder's
// copy of the body, or a page beside an HTML workbook) gets it packed under another name, so
// the archive never holds a second "index.html" that extraction would put in the body's place.
TEST_F(ZipTest, LinkedFileNamedLikeTheBodyIsPackedUnderAnotherName)
{
    CWorkbook::CSaveOptions options;
    options.m_bBackup = false;

    // A zip workbook whose answer links the body's name, its question changed and saved.
    m_book.SetPath(m_dir.path() + "/book.zip");
    AddSet("First question", "<a href=\"index.html\">top</a>");
    ASSERT_TRUE(SaveBook()) << m_strError.toStdString();
    // Keeps the first body for comparison, because the next save writes a new "index.html".
    const QByteArray firstBody = ReadBytes(m_book.GetBaseFolder() + "index.html");
    CWorkbook reopened;
    reopened.SetPath(m_book.GetPath());
    ASSERT_TRUE(reopened.Load(m_strError)) << m_strError.toStdString();
    // The answer still links "index.html", which in the folder of the reopened workbook is the
    // extracted first body. The save has to copy that file under its new name before it writes the
    // changed body over it; otherwise the packed page would hold the new text.
    reopened.GetQSet(0).SetText(ColumnQuestion, "Changed question");
    ASSERT_TRUE(reopened.Save(m_changed[0], m_changed[1], m_changed[2], m_changed[3], m_strError,
                              options))
        << m_strError.toStdString();
    std::vector<CEntry> entries = ReadEntries(m_book.GetPath());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_strName, "index.html");
    EXPECT_EQ(entries[1].m_strName, "index(1).html");
    EXPECT_EQ(entries[1].m_data, firstBody);
    EXPECT_EQ(reopened.GetQSet(0).m_strAnswer, "<a href=\"index(1).html\">top</a>");
    // Loading once more shows that the entry called "index.html" is the current body with the
    // changed question, not the linked older page.
    CWorkbook again;
    again.SetPath(m_book.GetPath());
    ASSERT_TRUE(again.Load(m_strError)) << m_strError.toStdString();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetQSet(0).m_strQuestion, "Changed question");

    // An HTML workbook linking a site's "index.html" turned into a zip.
    const QString folder = m_dir.path() + "/html/";
    // Two files named "index.html" would meet in the archive here: the body made from "book.html"
    // and the linked page. The body keeps the name, and the link in the answer follows the page to
    // "index(1).html".
    ASSERT_TRUE(WriteBytes(folder + "site/index.html", "<html><body>the site</body></html>"));
    ASSERT_TRUE(WriteBytes(folder + "book.html", "Question\n<a href=\"site/index.html\">site</a>\n"));
    CWorkbook html;
    html.SetPath(folder + "book.html");
    ASSERT_TRUE(html.Load(m_strError));
    html.ChangeToZip();
    ASSERT_TRUE(
        html.Save(m_changed[0], m_changed[1], m_changed[2], m_changed[3], m_strError, options))
        << m_strError.toStdString();
    entries = ReadEntries(folder + "book.zip");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].m_strName, "index(1).html");
    EXPECT_EQ(entries[1].m_data, "<html><body>the site</body></html>");
    CWorkbook zipped;
    zipped.SetPath(folder + "book.zip");
    ASSERT_TRUE(zipped.Load(m_strError)) << m_strError.toStdString();
    ASSERT_EQ(zipped.GetCount(), 1);
    EXPECT_EQ(zipped.GetQSet(0).m_strQuestion, "Question");
    EXPECT_EQ(zipped.GetQSet(0).m_strAnswer, "<a href=\"index(1).html\">site</a>");
}

// A workbook from someone else names files elsewhere on the disk, a private key among them,
// one of them through a path that climbs out of the workbook's folder. They are listed, each
// once, and a save packs them only when asked to; the workbook's own folders are packed
// without a word.
TEST_F(ZipTest, FilesOutsideTheWorkbooksFoldersArePackedOnlyWhenAsked)
{
    // A second temporary folder, which lies neither below the archive's folder nor below the HTML
    // folder. The key in it is made up for the test.
    QTemporaryDir home;
    const QString secret = home.path() + "/.ssh/id_ed25519";
    ASSERT_TRUE(WriteBytes(secret, "PRIVATE KEY"));
    ASSERT_TRUE(WriteBytes(home.path() + "/pic.png", "outside picture"));
    ASSERT_TRUE(QFile::link(home.path() + "/pic.png", home.path() + "/alias.png"));
    const QString media = m_dir.path() + "/media/";
    ASSERT_TRUE(WriteBytes(media + "own.png", "own picture"));
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/book"));
    // The workbook has two folders of its own here, the one that holds the archive and the HTML
    // folder, and they are kept apart so that "own.png" is found through the second.
    m_book.SetPath(m_dir.path() + "/book/deck.zip");
    m_book.SetHtmlFolder(media);
    // Builds a relative link out of the media folder to the key. It looks local, so judging a link
    // by whether it is absolute would let it through; the path has to be resolved first.
    const QString climbing = QDir(media).relativeFilePath(secret);
    ASSERT_TRUE(climbing.startsWith("../../"));

    AddSet("<img src=\"own.png\">", "<img src=\"" + climbing + "\">");
    AddSet("<img src=\"" + home.path() + "/pic.png\">",
           "<img src=\"file://" + home.path() + "/alias.png\">");
    AddSet("<img src=\"" + home.path() + "/missing.png\">", "<a href=\"" + secret + "\">key</a>");
    QStringList before;
    for (int row = 0; row < m_book.GetCount(); ++row)
        before << m_book.GetQSet(row).m_strQuestion << m_book.GetQSet(row).m_strAnswer;

    // The list gives resolved paths in the order of their first link. The alias and the second
    // link to the key add nothing, and the missing file is left out since there is nothing to
    // pack.
    EXPECT_EQ(m_book.ListOutsideLinkedFiles(), QStringList({secret, home.path() + "/pic.png"}));

    ASSERT_TRUE(SaveBook()) << m_strError.toStdString();
    // Without permission the save still succeeds. It packs the workbook's own picture and leaves
    // the cells and the links in the body as they were typed.
    EXPECT_EQ(EntryNames(m_book.GetPath()), QStringList({"index.html", "own.png"}));
    QStringList after;
    for (int row = 0; row < m_book.GetCount(); ++row)
        after << m_book.GetQSet(row).m_strQuestion << m_book.GetQSet(row).m_strAnswer;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ReadEntries(m_book.GetPath())[0].m_data.contains(climbing.toUtf8()));
    EXPECT_FALSE(QFileInfo::exists(m_book.GetBaseFolder() + "id_ed25519"));

    // The same workbook is saved again with permission. The key and the picture are each packed
    // once, although two cells link to each of them, and those cells now point to the entries.
    ASSERT_TRUE(SaveBook(true)) << m_strError.toStdString();
    const std::vector<CEntry> entries = ReadEntries(m_book.GetPath());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].m_strName, "own.png");
    EXPECT_EQ(entries[2].m_strName, "id_ed25519");
    EXPECT_EQ(entries[2].m_data, "PRIVATE KEY");
    EXPECT_EQ(entries[3].m_strName, "pic.png");
    EXPECT_EQ(entries[3].m_data, "outside picture");
    EXPECT_EQ(m_book.GetQSet(0).m_strAnswer, "<img src=\"id_ed25519\">");
    EXPECT_EQ(m_book.GetQSet(1).m_strQuestion, "<img src=\"pic.png\">");
    EXPECT_EQ(m_book.GetQSet(1).m_strAnswer, "<img src=\"pic.png\">");
    // "before" holds two texts per row, so index 4 is the question of row 2.
    EXPECT_EQ(m_book.GetQSet(2).m_strQuestion, before[4]); // a missing file is left alone
    EXPECT_EQ(m_book.GetQSet(2).m_strAnswer, "<a href=\"id_ed25519\">key</a>");
    // The rewritten links now lead into the workbook's folder, so nothing is left to ask about.
    EXPECT_EQ(m_book.ListOutsideLinkedFiles(), QStringList());
}

// A linked file that the save should pack but cannot read (its permissions keep this user
// out) fails the save with a text that names it, whether it is still to be copied in or
// already in the workbook's folder; the archive on disk and the cells stay as they were.
TEST_F(ZipTest, LinkedFileThatCannotBeReadFailsTheSaveAndKeepsTheOldArchive)
{
    QTemporaryDir shared(QStringLiteral("/tmp/tovarel-unreadable-XXXXXX"));
    // Lets any user create files here, which the child needs for its archive and its work folder.
    // The sticky bit keeps users from deleting each other's files.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString unreadable = shared.path() + "/secret.png";
    ASSERT_TRUE(WriteBytes(unreadable, "cannot be read"));
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);

    // The child returns an empty string on success and otherwise says which step went wrong. It
    // gives up its rights first, as root could read the picture in spite of its permissions.
    const std::string result = RunInChild([&]() -> std::string {
        if (std::string reason = BecomeUnprivileged(); !reason.empty())
            return reason;
        // Set before the workbook is created, because Qt takes the temporary folder from this
        // variable and the work folder has to end up below it.
        qputenv("TMPDIR", QFile::encodeName(shared.path())); // a temporary folder it may use
        CWorkbook book;
        book.SetPath(shared.path() + "/book.zip");
        book.AppendReadQSet(std::make_unique<CQSet>("Q", "A", QString(), QString()));
        CChangedInfoArray changed[kColumnCount];
        QString error;
        CWorkbook::CSaveOptions options;
        options.m_bBackup = false;
        const auto save = [&] {
            return book.Save(changed[0], changed[1], changed[2], changed[3], error, options);
        };
        // Makes a good archive first, so there is something that the failed save could damage.
        if (!save())
            return "the first save failed: " + error.toStdString();
        const QByteArray archive = ReadBytes(book.GetPath());

        const QString link = "<img src=\"" + unreadable + "\">";
        book.GetQSet(0).SetAnswer(link);
        if (save())
            return std::string("a save without the unreadable picture succeeded");
        // The text must name the file as well as the system's reason, the one for a refused
        // access.
        if (error != LoadString(5330).arg(unreadable, GetSystemErrorText(EACCES)))
            return "message: " + error.toStdString();
        if (ReadBytes(book.GetPath()) != archive)
            return std::string("the archive changed");
        if (book.GetQSet(0).m_strAnswer != link || !book.IsModified())
            return std::string("the failed save changed the workbook");
        // The failed copy must leave nothing behind, or a later save could take an empty or
        // partial picture for a file of the workbook.
        if (FilesBelow(book.GetBaseFolder()) != QStringList{"index.html"})
            return "left in the folder: " +
                   FilesBelow(book.GetBaseFolder()).join(u' ').toStdString();

        // A picture already in the workbook's folder that has become unreadable.
        const QString inFolder = book.GetBaseFolder() + "pic.png";
        if (!WriteBytes(inFolder, "picture"))
            return std::string("cannot write into the work folder");
        // The link is relative to the workbook's folder, so nothing has to be copied. This save
        // reads the picture from there and succeeds while it is still readable.
        book.GetQSet(0).SetAnswer("<img src=\"pic.png\">");
        if (!save())
            return "the save with the picture failed: " + error.toStdString();
        const QByteArray withPicture = ReadBytes(book.GetPath());
        ::chmod(QFile::encodeName(inFolder).constData(), 0);
        // Changes another cell and leaves the picture's link alone. The save packs the archive
        // anew and must read the picture again, so a picture that was packed before but cannot be
        // read now has to stop it.
        book.GetQSet(0).SetQuestion("changed");
        if (save())
            return std::string("a save without the folder's picture succeeded");
        if (error != LoadString(5330).arg(inFolder, GetSystemErrorText(EACCES)))
            return "message: " + error.toStdString();
        if (ReadBytes(book.GetPath()) != withPicture)
            return std::string("the archive changed");
        // The child cleans up itself, since the work folder was created under its user and below
        // its own temporary folder, where the fixture does not look.
        DeleteFolderTree(GetWorkFolder(), true);
        return {};
    });
    ::chmod(QFile::encodeName(unreadable).constData(), 0600);
    // A result that starts with the skip mark means the child could not run as an ordinary user,
    // so the test is skipped with the reason and not failed.
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
}
