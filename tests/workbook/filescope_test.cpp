// Which local files count as a workbook's own: compared by where they really are.
#include "support/testfiles.h"
#include "workbook/filescope.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileScope, HoldsTheFilesUnderItsFoldersAndTheFilesAddedByWhereTheyReallyAre)
{
    QTemporaryDir dir;
    const auto path = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    for (const char *file : {"book/pic.png", "book/sub/deep.png", "book2/near.png",
                             "home/secret.png", "home/agreed.png"})
        ASSERT_TRUE(WriteBytes(path(file), "x"));
    ASSERT_TRUE(QFile::link(path("home/secret.png"), path("book/link-out.png")));
    ASSERT_TRUE(QFile::link(path("home/agreed.png"), path("book/link-agreed.png")));
    ASSERT_TRUE(QFile::link(path("book/pic.png"), path("home/link-in.png")));

    CFileScope scope;
    scope.AddFolder(path("book")); // without "/": the folder, not every name starting so
    scope.AddFolder(path("missing"));
    scope.AddFile(path("home/agreed.png"));
    const struct
    {
        const char *name;
        bool held;
    } cases[] = {
        {"book/pic.png", true},         {"book/sub/deep.png", true},
        {"book/sub/../pic.png", true},  {"book/../home/secret.png", false},
        {"book/link-out.png", false}, // a link in the folder to a file elsewhere
        {"home/link-in.png", true},   // a link elsewhere to a file of the folder
        {"book2/near.png", false},    // a folder whose name starts like the book's
        {"home/secret.png", false},     {"home/agreed.png", true},
        {"book/link-agreed.png", true}, // the added file by another path
        {"book/missing.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scope.Holds(path(c.name)), c.held) << c.name;
    EXPECT_FALSE(CFileScope().Holds(path("book/pic.png")));
}

} // namespace
