// The work folder of the user's own: where it lies, what it refuses, who else may use the
// temporary folder beside it, and a deletion that no swapped link can redirect.
#include "qstringprint.h"
#include "support/childrun.h"
#include "support/testfiles.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kData = QStringLiteral(TOVAREL_TEST_DATA);

// TMPDIR as a test sets it (std::nullopt: unset), the test program's own value back after.
class CTmpDirOverride
{
public:
    explicit CTmpDirOverride(const std::optional<QString> &value) : m_saved(qgetenv("TMPDIR"))
    {
        if (value)
            qputenv("TMPDIR", QFile::encodeName(*value));
        else
            qunsetenv("TMPDIR");
    }
    ~CTmpDirOverride() { qputenv("TMPDIR", m_saved); }
    CTmpDirOverride(const CTmpDirOverride &) = delete;
    CTmpDirOverride &operator=(const CTmpDirOverride &) = delete;

private:
    QByteArray m_saved;
};

QString UserPart()
{
    return QStringLiteral("tovarel-%1/").arg(::geteuid());
}

} // namespace

TEST(WorkFolder, LiesInAFolderOfTheUsersOwnNamedAfterTheProcess)
{
    const QString temp = qEnvironmentVariable("TMPDIR"); // the test program's private one
    EXPECT_EQ(GetUserTempFolder(), temp + u'/' + UserPart());
    EXPECT_EQ(GetWorkFolder(),
              GetUserTempFolder() + QString::number(QCoreApplication::applicationPid(), 16) + u'/');

    CWorkbook book;
    book.SetPath(kData + "/legacy-name.zip");
    QString error;
    ASSERT_TRUE(book.Load(error)) << error.toStdString();
    ASSERT_TRUE(book.GetBaseFolder().startsWith(GetWorkFolder()));
    for (const QString &folder : {GetUserTempFolder(), GetWorkFolder()}) {
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(folder.chopped(1)).constData(), &st), 0)
            << folder.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
        EXPECT_EQ(st.st_uid, ::geteuid()) << folder.toStdString();
    }
}

// A TMPDIR that names no usable folder gives /tmp, never a folder at the file system's root.
TEST(WorkFolder, TemporaryFolderFallsBackToTmpWhenTmpdirIsUnusable)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/a-file";
    ASSERT_TRUE(WriteBytes(file, "x"));
    const QString tmp = "/tmp/" + UserPart();
    const struct
    {
        const char *what;
        std::optional<QString> tmpdir;
        QString expected;
    } cases[] = {
        {"unset", std::nullopt, tmp},
        {"empty", QString(), tmp},
        {"missing", dir.path() + "/missing/folder", tmp},
        {"a file", file, tmp},
        {"relative", QStringLiteral("relative/folder"), tmp},
        {"the root folder", QStringLiteral("/"), tmp},
        {"a usable folder with a trailing slash", dir.path() + "/", dir.path() + u'/' + UserPart()},
        {"a usable folder with a step to clean", dir.path() + "/./",
         dir.path() + u'/' + UserPart()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CTmpDirOverride tmpdir(c.tmpdir);
        EXPECT_EQ(GetUserTempFolder(), c.expected);
        EXPECT_TRUE(GetWorkFolder().startsWith(c.expected));
    }
}

// Another user's folders in a shared temporary folder (the old shared parent "tovarel" made
// by root, and root's own "tovarel-0") do not keep an ordinary user from opening a zip
// workbook, whose files then go into a folder of that user's own.
TEST(WorkFolder, SecondUserOpensAZipWhileAnotherUsersFoldersExist)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as a second user here";
    QTemporaryDir shared(QStringLiteral("/tmp/tovarel-shared-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString zip = shared.path() + "/book.zip";
    ASSERT_TRUE(QFile::copy(kData + "/legacy-name.zip", zip));
    ASSERT_EQ(::chmod(QFile::encodeName(zip).constData(), 0644), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(shared.path() + "/tovarel").constData(), 0700), 0);

    const CTmpDirOverride tmpdir(shared.path());
    CWorkbook rootBook;
    rootBook.SetPath(zip);
    QString error;
    ASSERT_TRUE(rootBook.Load(error)) << error.toStdString();
    ASSERT_TRUE(rootBook.GetBaseFolder().startsWith(shared.path() + "/tovarel-0/"));

    const std::string result = RunInChild([&]() -> std::string {
        if (std::string reason = BecomeUnprivileged(); !reason.empty())
            return reason;
        CWorkbook book;
        book.SetPath(zip);
        QString childError;
        if (!book.Load(childError))
            return "the second user could not open the zip: " + childError.toStdString();
        const QString own = shared.path() + "/tovarel-65534/";
        if (!book.GetBaseFolder().startsWith(own))
            return "extracted into " + book.GetBaseFolder().toStdString();
        struct stat st;
        if (::lstat(QFile::encodeName(own.chopped(1)).constData(), &st) != 0 ||
            st.st_uid != 65534 || (st.st_mode & 07777) != 0700)
            return "the second user's folder is not private to that user";
        if (ReadBytes(book.GetBaseFolder() + QString::fromUtf8("画像.png")) != "png")
            return "the picture was not extracted";
        return {};
    });
    if (result.rfind(kChildSkip, 0) == 0)
        GTEST_SKIP() << result.substr(kChildSkip.size());
    EXPECT_EQ(result, "");
    // Root's files are untouched by the other user's open.
    EXPECT_EQ(ReadBytes(rootBook.GetBaseFolder() + QString::fromUtf8("画像.png")), "png");
}

// While the tree is deleted, another thread keeps swapping a subfolder for a symbolic link
// to a folder outside; a deletion that followed the link even once would remove files there.
TEST(WorkFolder, DeletionIsNeverRedirectedByASubfolderSwappedForALink)
{
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside/";
    // The same names as inside the tree, so that a deletion led outside finds them.
    constexpr int kFiles = 60;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(WriteBytes(outside + QStringLiteral("f%1.txt").arg(i), "keep"));
        ASSERT_TRUE(WriteBytes(outside + QStringLiteral("deeper/g%1.txt").arg(i), "keep"));
    }
    const QByteArray outsideNative = QFile::encodeName(outside.chopped(1));
    const QString tree = dir.path() + "/tree/";
    const QByteArray sub = QFile::encodeName(tree + "sub");
    const QByteArray held = QFile::encodeName(tree + "held");

    for (int round = 0; round < 150; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            ASSERT_TRUE(WriteBytes(tree + QStringLiteral("sub/f%1.txt").arg(i), "x"));
            ASSERT_TRUE(WriteBytes(tree + QStringLiteral("sub/deeper/g%1.txt").arg(i), "x"));
            ASSERT_TRUE(WriteBytes(tree + QStringLiteral("keep%1.txt").arg(i), "x"));
        }
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            while (!done.load()) {
                // sub becomes a link to the outside folder, then the real folder again.
                if (::rename(sub.constData(), held.constData()) != 0)
                    continue;
                if (::symlink(outsideNative.constData(), sub.constData()) == 0) {
                    std::this_thread::yield();
                    ::unlink(sub.constData());
                }
                ::rename(held.constData(), sub.constData());
            }
        });
        DeleteFolderTree(tree, true);
        done = true;
        swapper.join();
        ASSERT_EQ(FilesBelow(outside).size(), 2 * kFiles)
            << "round " << round << ": files outside were deleted";
        // A round may end with the tree (or a link in it) put back by the swapper.
        ::unlink(sub.constData());
        ASSERT_EQ(DeleteFolderTree(tree, true), 0);
        ASSERT_FALSE(QFileInfo::exists(tree));
    }
}

TEST(WorkFolder, StaleWorkFoldersOfEndedEditorsAreRemovedAtStart)
{
    ASSERT_TRUE(WriteBytes(GetWorkFolder() + "1/index.html", "Q\nA\n"));
    // A process that has ended: a child that exits at once, reaped.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const QString stale = GetUserTempFolder() + QString::number(ended, 16) + u'/';
    const QString running = GetUserTempFolder() + QString::number(::getppid(), 16) + u'/';
    const QString other = GetUserTempFolder() + "not-a-work-folder/";
    for (const QString &folder : {stale, running, other})
        ASSERT_TRUE(WriteBytes(folder + "1/index.html", "Q\nA\n"));

    EXPECT_GE(RemoveStaleWorkFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running + "1/index.html"));
    EXPECT_TRUE(QFileInfo::exists(other + "1/index.html"));
    EXPECT_TRUE(QFileInfo::exists(GetWorkFolder() + "1/index.html"));
    DeleteFolderTree(running, true);
    DeleteFolderTree(other, true);
    DeleteFolderTree(GetWorkFolder(), true);
}
