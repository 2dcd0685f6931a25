// The recent-file list as stored in the settings: its format, its order and its limits.
#include "platform/recentfiles.h"
#include "platform/settings.h"
#include "platform/settingskey.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Returns the strings as they lie in the settings, without the parsing LoadRecentFiles does, so a
// test can check the stored format itself. The limit of 100 is far above the nine entries a list
// may hold, so a list saved too long would show up here instead of being cut by the read. A key
// that does not open gives an empty list.
QStringList StoredStrings()
{
    CSettingsKey key;
    QStringList list;
    if (key.Open(SettingsKey::RecentFiles))
        key.GetStringList(100, list);
    return list;
}

// Puts strings into the section without going through SaveRecentFiles, which is how a test gets
// malformed entries stored. A failed ASSERT leaves only this function; the calling test runs on.
void Store(const QStringList &list)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(SettingsKey::RecentFiles));
    ASSERT_TRUE(key.SetStringList(list));
}

class RecentFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(GetSettingsFilePath()); }
};

TEST_F(RecentFilesTest, EntriesAreStoredAsPathColonRowCommaColumnAndReadBackByTheLastColon)
{
    // Both paths contain a colon of their own, so cutting at the first one would leave "C" or "/x"
    // as the path. Cut at the last one, "/x:y/b.zip:0,2" gives the path "/x:y/b.zip", row 0 and
    // column 2.
    SaveRecentFiles({{QStringLiteral("C:/w/a.html"), 3, 1}, {QStringLiteral("/x:y/b.zip"), 0, 2}});
    EXPECT_EQ(StoredStrings(), (QStringList{"C:/w/a.html:3,1", "/x:y/b.zip:0,2"}));
    CMRUFileList list;
    LoadRecentFiles(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], (CMRUFileInfo{QStringLiteral("C:/w/a.html"), 3, 1}));
    EXPECT_EQ(list[1], (CMRUFileInfo{QStringLiteral("/x:y/b.zip"), 0, 2}));
}

TEST_F(RecentFilesTest, MalformedStoredStringsAreDroppedAndNumbersReadLikeTheCLibrary)
{
    // The first string has no comma and the second no colon, so both are dropped. In " +7x,-2" the
    // space and the plus sign are accepted and reading stops at the x, giving 7 and -2. "x,y" has
    // no digits, which reads as 0,0 and still keeps the entry.
    Store({"/a.html:3", "/b.html", "/c.html: +7x,-2", "/d.html:x,y", "/e.html:99999999999,1"});
    CMRUFileList list;
    LoadRecentFiles(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (CMRUFileInfo{QStringLiteral("/c.html"), 7, -2}));
    EXPECT_EQ(list[1], (CMRUFileInfo{QStringLiteral("/d.html"), 0, 0}));
    EXPECT_EQ(list[2].m_nRow, INT_MAX); // clamped, not wrapped
    // The next save leaves only the readable entries.
    NoteRecentFile(QStringLiteral("/f.html"), 0, 0);
    // The three entries that could be read plus /f.html make four.
    EXPECT_EQ(StoredStrings().size(), 4);
}

TEST_F(RecentFilesTest, RecordingTheFirstEntryAgainWithTheSameCellWritesNothing)
{
    NoteRecentFile(QStringLiteral("/a.html"), 2, 3);
    const QByteArray before = [] {
        QFile file(GetSettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    CMRUFileList list;
    LoadRecentFiles(list);
    // False means the list did not change. A cell of -1,-1 for the first entry also counts as no
    // change, although 2,3 is stored.
    EXPECT_FALSE(AddRecentFile(list, QStringLiteral("/a.html"), 2, 3));
    EXPECT_FALSE(AddRecentFile(list, QStringLiteral("/a.html"), -1, -1));
    NoteRecentFile(QStringLiteral("/a.html"), 2, 3);
    QFile file(GetSettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(RecentFilesTest, PathsDifferingInLetterCaseAreDifferentFiles)
{
    // File names are case-sensitive here: A.html and a.html are two files, two entries.
    UpdateRecentFiles(QStringLiteral("/w/A.html"), 5, 2, {}, {});
    UpdateRecentFiles(QStringLiteral("/w/a.html"), 1, 1, {}, {});
    // With no path to record, the fourth argument brings that entry to the front and keeps its
    // cell: the order a, A becomes A, a, and A.html is still at 5,2.
    UpdateRecentFiles({}, 0, 0, QStringLiteral("/w/A.html"), {});
    CMRUFileList list;
    LoadRecentFiles(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], (CMRUFileInfo{QStringLiteral("/w/A.html"), 5, 2}));
    EXPECT_EQ(list[1], (CMRUFileInfo{QStringLiteral("/w/a.html"), 1, 1}));
    const struct
    {
        const char *path;
        CMRUFileInfo found;
    } cases[] = {
        {"/w/a.html", {"/w/a.html", 1, 1}},
        {"/w/A.html", {"/w/A.html", 5, 2}},
        {"/W/a.HTML", {"/W/a.HTML", 0, 0}}, // no entry: the path as asked, the first cell
        {"/nowhere.html", {"/nowhere.html", 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindRecentFile(QString::fromUtf8(c.path)), c.found) << c.path;
    EXPECT_FALSE(RemoveRecentFile(list, QStringLiteral("/W/A.HTML")));
    EXPECT_TRUE(RemoveRecentFile(list, QStringLiteral("/w/a.html")));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].m_strPath, QStringLiteral("/w/A.html"));
}

TEST_F(RecentFilesTest, ATenthFilePushesTheOldestOutAndARemovedPathGoes)
{
    // Ten files meet a limit of nine: /f0.html falls out, the newest stands first and /f1.html is
    // now the oldest.
    for (int i = 0; i < 10; ++i)
        NoteRecentFile(QStringLiteral("/f%1.html").arg(i), i, 0);
    CMRUFileList list;
    LoadRecentFiles(list);
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list.first().m_strPath, QStringLiteral("/f9.html"));
    EXPECT_EQ(list.last().m_strPath, QStringLiteral("/f1.html"));

    // One call does both changes: /f3.html is already listed, so it moves to the front with its
    // new cell, and /f5.html goes, which leaves 9 - 1 = 8 entries.
    UpdateRecentFiles(QStringLiteral("/f3.html"), 7, 1, {}, QStringLiteral("/f5.html"));
    LoadRecentFiles(list);
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list.first(), (CMRUFileInfo{QStringLiteral("/f3.html"), 7, 1}));
    for (const CMRUFileInfo &info : list)
        EXPECT_NE(info.m_strPath, QStringLiteral("/f5.html"));
}

} // namespace

namespace {

// Two running editors recording their files at the same moment keep each other's entries:
// every change of the stored list is one read-modify-write under the settings file's lock.
TEST_F(RecentFilesTest, TwoEditorsRecordingAtOnceKeepBothTheirEntries)
{
    // The start entry and four from each editor make 1 + 2 * 4 = 9, just the limit, so a path
    // missing at the end was lost by a write and not pushed out. Whether the two processes overlap
    // is up to the scheduler, hence the repeated rounds.
    constexpr int kRounds = 12;
    constexpr int kEach = 4; // two editors' entries fit the list of nine
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(GetSettingsFilePath());
        NoteRecentFile(QStringLiteral("/start.html"), 0, 0); // both find the file there
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        const QString who = child == 0 ? QStringLiteral("child") : QStringLiteral("parent");
        for (int i = 0; i < kEach; ++i)
            NoteRecentFile(QStringLiteral("/%1-%2-%3.html").arg(who).arg(round).arg(i), i, 0);
        // The child must leave here, or it would go on into the checks and the remaining tests as
        // a second test run. _exit also skips the exit handlers inherited from the parent.
        if (child == 0)
            ::_exit(0);
        // The list is loaded only after the child has ended, when both editors have written
        // everything.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        CMRUFileList list;
        LoadRecentFiles(list);
        QStringList paths;
        for (const CMRUFileInfo &info : std::as_const(list))
            paths.append(info.m_strPath);
        // Only presence is checked, since the order of the entries depends on how the two
        // processes interleaved.
        for (const char *name : {"child", "parent"}) {
            for (int i = 0; i < kEach; ++i) {
                const QString path = QStringLiteral("/%1-%2-%3.html").arg(name).arg(round).arg(i);
                EXPECT_TRUE(paths.contains(path))
                    << "round " << round << ": " << path.toStdString();
            }
        }
    }
}

} // namespace
