#include "support/testfiles.h"
#include "workbook/filestamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// Sets the file's modification time to whole seconds, as a file system with a clock of
// seconds keeps it.
bool SetMTime(const QString &path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size();
}

} // namespace

// What another program or window may do to the file between this window's read or save and
// its next save, and whether the stamp taken at the read tells.
TEST(FileStamp, TellsWhenSomeoneElseWroteTheFile)
{
    struct CCase
    {
        const char *m_pszName;
        std::function<bool(const QString &path)> m_fnAfterStamp;
        bool m_bChanged;
    };
    const QByteArray original = "question\nanswer\n";
    const CCase cases[] = {
        {"left alone", [](const QString &) { return true; }, false},
        {"rewritten in place, longer",
         [](const QString &path) { return WriteInPlace(path, "question\nanswer 2\n"); }, true},
        {"replaced by a save of another editor with the same bytes",
         [&](const QString &path) {
             return WriteBytes(path + ".tmp", original) &&
                    ::rename(QFile::encodeName(path + ".tmp").constData(),
                             QFile::encodeName(path).constData()) == 0;
         },
         true},
        // Written again within the same tick of a clock of seconds: size and time as before,
        // only the content tells.
        {"same size, same time",
         [](const QString &path) {
             struct stat st;
             return ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
                    WriteInPlace(path, "QUESTION\nanswer\n") && SetMTime(path, st.st_mtime);
         },
         true},
        {"removed", [](const QString &path) { return QFile::remove(path); }, false},
    };
    for (const CCase &test : cases) {
        SCOPED_TRACE(test.m_pszName);
        QTemporaryDir dir;
        const QString path = dir.path() + "/book.html";
        ASSERT_TRUE(WriteBytes(path, original));
        ASSERT_TRUE(SetMTime(path, ::time(nullptr)));
        const CFileStamp stamp = CFileStamp::Take(path);
        ASSERT_TRUE(stamp.m_bKnown);
        ASSERT_TRUE(test.m_fnAfterStamp(path));
        EXPECT_EQ(stamp.ChangedOnDisk(), test.m_bChanged);
    }
}

// A workbook that was never read from the file (untitled, or its file was missing) has no
// one else's work there to protect.
TEST(FileStamp, UnknownStampReportsNoChange)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/new.html";
    const CFileStamp stamp = CFileStamp::Take(path);
    EXPECT_FALSE(stamp.m_bKnown);
    ASSERT_TRUE(WriteBytes(path, "written later"));
    EXPECT_FALSE(stamp.ChangedOnDisk());
}
