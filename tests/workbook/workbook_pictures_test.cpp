// Picture files added to a workbook: where they go, the names they get, the links that
// reach them, and a zip save that packs a picture whose link is escaped.
#include "qstringprint.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"
#include "workbook/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class WorkbookPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_book.NewWorkbook(1);
    }
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }

    QTemporaryDir m_dir;
    CWorkbook m_book;
};

// The same name again and again never overwrites: "-2", "-3" come before the extension,
// and the body's own name in a zip folder is never taken.
TEST_F(WorkbookPictures, NamesAreNumberedAndNothingIsOverwritten)
{
    m_book.SetPath(Path(QStringLiteral("数学 #1.html")));
    const QString folder = Path(QStringLiteral("数学 #1_files/"));
    const QStringList expected = {QStringLiteral("shot.png"), QStringLiteral("shot-2.png"),
                                  QStringLiteral("shot-3.png")};
    for (int i = 0; i < 3; ++i) {
        CWorkbook::CPicture picture;
        ASSERT_EQ(m_book.AddPictureBytes(QByteArray(1, char('a' + i)), QStringLiteral("shot.png"), picture), 0);
        EXPECT_EQ(picture.m_strFile, folder + expected[i]);
        // Letters of any script stay, the space and "#" are escaped.
        EXPECT_EQ(picture.m_strLink, QStringLiteral("数学%20%231_files/") + expected[i]);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadAll(folder + expected[i]), QByteArray(1, char('a' + i)));
    EXPECT_FALSE(m_book.IsZip()); // an HTML workbook stays one

    CWorkbook::CPicture picture;
    CWorkbook zip;
    zip.NewWorkbook(1);
    zip.ChangeToZip();
    ASSERT_EQ(zip.AddPictureBytes("x", ArchiveBodyName(), picture), 0);
    EXPECT_NE(picture.m_strLink, ArchiveBodyName());
}

// An untitled workbook becomes a zip workbook only once the picture is there.
TEST_F(WorkbookPictures, AnUntitledWorkbookBecomesZipWithItsFirstPicture)
{
    ASSERT_FALSE(m_book.IsZip());
    CWorkbook::CPicture picture;
    ASSERT_EQ(m_book.AddPictureBytes("png", QStringLiteral("pasted-1.png"), picture), 0);
    EXPECT_TRUE(m_book.IsZip());
    EXPECT_TRUE(m_book.IsModified());
    EXPECT_EQ(picture.m_strLink, QStringLiteral("pasted-1.png"));
    EXPECT_EQ(picture.m_strFile, m_book.GetBaseFolder() + QStringLiteral("pasted-1.png"));
}

// A file that cannot be written leaves nothing behind and reports why.
TEST_F(WorkbookPictures, AFolderInTheWayIsAnError)
{
    m_book.SetPath(Path(QStringLiteral("book.html")));
    Write(Path(QStringLiteral("book_files")), "a file, not a folder");
    CWorkbook::CPicture picture;
    EXPECT_NE(m_book.AddPictureBytes("png", QStringLiteral("p.png"), picture), 0);
    EXPECT_TRUE(picture.m_strLink.isEmpty());
    EXPECT_EQ(ReadAll(Path(QStringLiteral("book_files"))), "a file, not a folder");
}

// Dropped files: inside the workbook's folder linked by their relative path, elsewhere
// copied in under their own name; a missing file is an error.
TEST_F(WorkbookPictures, DroppedFilesAreLinkedInsideAndCopiedFromOutside)
{
    m_book.SetPath(Path(QStringLiteral("book.html")));
    QDir(m_dir.path()).mkpath(QStringLiteral("sub dir"));
    Write(Path(QStringLiteral("sub dir/in.png")), "inside");
    QTemporaryDir other;
    Write(other.path() + QStringLiteral("/out.png"), "outside");

    CWorkbook::CPicture picture;
    ASSERT_EQ(m_book.AddPictureFile(Path(QStringLiteral("sub dir/in.png")), picture), 0);
    EXPECT_EQ(picture.m_strLink, QStringLiteral("sub%20dir/in.png"));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("book_files"))));

    ASSERT_EQ(m_book.AddPictureFile(other.path() + QStringLiteral("/out.png"), picture), 0);
    EXPECT_EQ(picture.m_strLink, QStringLiteral("book_files/out.png"));
    EXPECT_EQ(ReadAll(Path(QStringLiteral("book_files/out.png"))), "outside");

    EXPECT_EQ(m_book.AddPictureFile(other.path() + QStringLiteral("/none.png"), picture), ENOENT);
}

// An HTML workbook whose picture link is escaped ("%20") turned into a zip workbook: the
// save finds the file the link means and packs it.
TEST_F(WorkbookPictures, AZipSavePacksAPictureWithAnEscapedLink)
{
    m_book.SetPath(Path(QStringLiteral("my book.html")));
    CWorkbook::CPicture picture;
    ASSERT_EQ(m_book.AddPictureBytes("pixels", QStringLiteral("p.png"), picture), 0);
    ASSERT_EQ(picture.m_strLink, QStringLiteral("my%20book_files/p.png"));
    m_book.GetQSet(0).SetText(0, QStringLiteral("<img src=\"%1\">").arg(picture.m_strLink));
    m_book.SetHtmlFolder(m_dir.path() + u'/');
    m_book.ChangeToZip();
    CChangedInfoArray q, a, h, s;
    QString error;
    ASSERT_TRUE(m_book.Save(q, a, h, s, error)) << error.toStdString();
    CZipArchive archive(m_book.GetPath());
    ASSERT_TRUE(archive.Open());
    QStringList names;
    for (int i = 0; i < archive.GetEntryCount(); ++i) {
        QString name;
        archive.GetEntryName(i, name);
        names << name;
    }
    archive.Close();
    EXPECT_EQ(names.size(), 2) << names.join(u',').toStdString();
}

} // namespace
