// Pictures into cells through the window: a picture on the real clipboard pasted into the
// edit pane or a table cell, and picture files dropped on them.
#include "mainframefixture.h"

#include "view/mainviewhost.h"
#include "workbook/workbook.h"
#include "workbook/ziparchive.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

namespace {

QByteArray EncodedPicture(const char *format, QRgb color)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Puts data on the system clipboard, as another program's copy does.
void PutOnClipboard(const QString &mime, const QByteArray &bytes, const QString &text = {})
{
    auto *data = new QMimeData;
    data->setData(mime, bytes);
    if (!text.isEmpty())
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
    QApplication::processEvents();
}

QStringList ZipEntryNames(const QString &path)
{
    QStringList names;
    CZipArchive archive(path);
    if (!archive.Open())
        return names;
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i) {
        QString name;
        if (archive.GetEntryName(i, name))
            names << name;
    }
    archive.Close();
    return names;
}

// The link of the one <img> tag in text; empty when there is none.
QString ImageLink(const QString &text)
{
    const QRegularExpression tag(QStringLiteral("<img src=\"([^\"]+)\">"));
    const auto match = tag.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

class PicturesTest : public MainFrameTest
{
protected:
    // An HTML workbook with one set, open and its first cell current.
    QString OpenHtmlBook(const QString &name = QStringLiteral("book.html"))
    {
        const QString path = Path(name);
        WriteFile(path, "first question\nfirst answer\n");
        OpenFile(path);
        EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), path);
        return path;
    }
    QString CellText(int row, int col) const { return Table()->GetCellText(row, col); }
};

// A PNG or JPEG from the clipboard goes into the folder beside the HTML workbook with the
// bytes as offered; the pane gets the tag at the caret, the table cell at its end, each as
// one undo step that leaves the text as before (and the file no cell links).
TEST_F(PicturesTest, APastedPictureIsWrittenBesideAnHtmlWorkbookAndUndoes)
{
    struct CCase
    {
        const char *m_mime;
        const char *m_format;
        const char *m_suffix;
        bool m_bPane;
    };
    const CCase cases[] = {
        {"image/png", "PNG", ".png", true},
        {"image/jpeg", "JPG", ".jpg", true},
        {"image/png", "PNG", ".png", false},
        {"image/jpeg", "JPG", ".jpg", false},
    };
    int n = 0;
    for (const CCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 into the %2").arg(c.m_mime, c.m_bPane ? "pane" : "table").toStdString());
        const QString book = OpenHtmlBook(QStringLiteral("book %1.html").arg(++n));
        const QByteArray bytes = EncodedPicture(c.m_format, qRgb(200, 30, 40));
        PutOnClipboard(QLatin1String(c.m_mime), bytes);
        const QString before = CellText(0, 0);
        if (c.m_bPane) {
            FocusPane(Edit());
            Edit()->SetSel(5, 5); // inside "first question"
        } else {
            FocusPane(Table());
        }
        ASSERT_TRUE(Commands()->Execute(ID_EDIT_PASTE));
        Settle();

        const QString text = c.m_bPane ? Edit()->GetText() : CellText(0, 0);
        const QString link = ImageLink(text);
        ASSERT_FALSE(link.isEmpty()) << text.toStdString();
        // The folder is named after the workbook; its space is escaped in the link.
        EXPECT_TRUE(link.startsWith(QStringLiteral("book%20") + QString::number(n) + QStringLiteral("_files/pasted-")))
            << link.toStdString();
        EXPECT_TRUE(link.endsWith(QLatin1String(c.m_suffix))) << link.toStdString();
        if (c.m_bPane)
            EXPECT_EQ(text, before.left(5) + QStringLiteral("<img src=\"%1\">").arg(link) + before.mid(5));
        else
            EXPECT_EQ(text, before + QStringLiteral("<img src=\"%1\">").arg(link));
        const QString file = QFileInfo(book).absolutePath() + u'/' + QUrl::fromPercentEncoding(link.toUtf8());
        EXPECT_EQ(ReadFile(file), bytes);
        EXPECT_TRUE(View()->Document().GetWorkbook().IsModified() || c.m_bPane);

        ASSERT_TRUE(Commands()->Execute(ID_EDIT_UNDO));
        Settle();
        EXPECT_EQ(c.m_bPane ? Edit()->GetText() : CellText(0, 0), before);
        EXPECT_TRUE(QFileInfo::exists(file)); // kept, no cell links it any more
    }
}

// A zip workbook keeps the picture in its extraction folder and the next save packs it as
// one entry beside the body.
TEST_F(PicturesTest, APictureInAZipWorkbookIsPackedByTheSave)
{
    const QString html = OpenHtmlBook();
    const QString zip = Path(QStringLiteral("book.zip"));
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &) { return zip; };
    {
        CMessageBoxAnswer no(QMessageBox::No, 0);
        View()->Document().GetWorkbook().ChangeToZip();
        ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE));
    }
    ASSERT_EQ(View()->Document().GetWorkbook().GetPath(), zip);
    const QByteArray bytes = EncodedPicture("PNG", qRgb(10, 200, 10));
    PutOnClipboard(QStringLiteral("image/png"), bytes);
    FocusPane(Table());
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_PASTE));
    Settle();
    const QString link = ImageLink(CellText(0, 0));
    ASSERT_TRUE(link.startsWith(QStringLiteral("pasted-"))) << link.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(html).absolutePath() + QStringLiteral("/book_files")));
    {
        CMessageBoxAnswer none(QMessageBox::No, 0);
        ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE));
        EXPECT_TRUE(none.m_texts.isEmpty()) << none.m_texts.join(u'\n').toStdString();
    }
    const QStringList entries = ZipEntryNames(zip);
    EXPECT_EQ(entries.count(link), 1) << entries.join(u',').toStdString();
    EXPECT_EQ(entries.size(), 2) << entries.join(u',').toStdString();
}

// An untitled workbook becomes a zip workbook with its first picture, so that Save proposes
// an archive.
TEST_F(PicturesTest, AnUntitledWorkbookBecomesAZipWorkbook)
{
    ASSERT_TRUE(View()->Document().GetWorkbook().GetPath().isEmpty());
    ASSERT_FALSE(View()->Document().GetWorkbook().IsZip());
    PutOnClipboard(QStringLiteral("image/png"), EncodedPicture("PNG", qRgb(1, 2, 3)));
    FocusPane(Table());
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_PASTE));
    Settle();
    ASSERT_FALSE(ImageLink(CellText(0, 0)).isEmpty());
    EXPECT_TRUE(View()->Document().GetWorkbook().IsZip());

    const QString target = Path(QStringLiteral("new.zip"));
    QString filter;
    View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &, const QString &f) {
        filter = f;
        return target;
    };
    CMessageBoxAnswer no(QMessageBox::No, 0);
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_SAVE));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Zip")) || filter.contains(QStringLiteral("*.zip")))
        << filter.toStdString();
    EXPECT_EQ(ZipEntryNames(target).count(ImageLink(CellText(0, 0))), 1);
}

// What must not insert a picture: a read-only workbook, text beside the picture (the text
// wins), and a folder that cannot be made (the message says so and nothing changes).
TEST_F(PicturesTest, RefusalsAndTextFirst)
{
    const QString book = OpenHtmlBook();
    const QString folder = QFileInfo(book).absolutePath() + QStringLiteral("/book_files");
    const QByteArray png = EncodedPicture("PNG", qRgb(9, 9, 9));

    // Text and a picture: the text is pasted, no file is written.
    PutOnClipboard(QStringLiteral("image/png"), png, QStringLiteral("plain words"));
    FocusPane(Edit());
    Edit()->SetSel(0, 0);
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_PASTE));
    Settle();
    EXPECT_TRUE(Edit()->GetText().startsWith(QStringLiteral("plain words")));
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_UNDO));
    FocusPane(Table());

    // A file where the folder must go: the message names the file, nothing is inserted.
    WriteFile(folder, "in the way");
    PutOnClipboard(QStringLiteral("image/png"), png);
    const QString before = CellText(0, 0);
    {
        CMessageBoxAnswer ok(QMessageBox::Ok);
        Commands()->Execute(ID_EDIT_PASTE);
        QDeadlineTimer deadline(5000);
        while (ok.m_texts.isEmpty() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(ok.m_texts.size(), 1);
        EXPECT_TRUE(ok.m_texts[0].contains(QStringLiteral("pasted-"))) << ok.m_texts[0].toStdString();
    }
    EXPECT_EQ(CellText(0, 0), before);
    QFile::remove(folder);

    // Read only: nothing pasted, nothing written.
    View()->Document().SetReadOnly(true);
    Settle();
    Commands()->Execute(ID_EDIT_PASTE);
    FocusPane(Edit());
    Edit()->paste();
    Settle();
    EXPECT_EQ(CellText(0, 0), before);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Dropped picture files: one inside the workbook's folder is linked where it is, one from
// elsewhere is copied in; a drop of pictures and a workbook opens nothing; a workbook file
// alone is opened as before.
TEST_F(PicturesTest, DroppedPictureFilesAreLinkedOrCopied)
{
    const QString book = OpenHtmlBook();
    QDir(m_dir.path()).mkpath(QStringLiteral("pics"));
    const QString inside = Path(QStringLiteral("pics/map.png"));
    WriteFile(inside, EncodedPicture("PNG", qRgb(0, 0, 255)));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/shot.png");
    const QByteArray outsideBytes = EncodedPicture("PNG", qRgb(255, 255, 0));
    WriteFile(outside, outsideBytes);
    const QString other = Path(QStringLiteral("other.html"));
    WriteFile(other, "other\n");

    auto dropOn = [&](QWidget *target, const QPoint &at, const QStringList &files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        Settle();
    };
    const QRect cell = Table()->GetCellRect(0, 1, 0, 1);

    // Inside and outside together on a table cell: one table step appends both tags.
    dropOn(Table(), cell.center(), {inside, outside});
    const QString answer = CellText(0, 1);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("first answer<img src=\"pics/map.png\">"))) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith(QStringLiteral("<img src=\"book_files/shot.png\">"))) << answer.toStdString();
    EXPECT_EQ(ReadFile(Path(QStringLiteral("book_files/shot.png"))), outsideBytes);
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_UNDO));
    Settle();
    EXPECT_EQ(CellText(0, 1), QStringLiteral("first answer"));

    // The same outside file again on the edit pane: a new name, never over the first copy.
    FocusPane(Edit());
    dropOn(Edit()->viewport(), QPoint(2, 2), {outside, other});
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), book); // nothing opened
    EXPECT_TRUE(Edit()->GetText().contains(QStringLiteral("<img src=\"book_files/shot-2.png\">")))
        << Edit()->GetText().toStdString();

    // A workbook alone is opened, as it always was.
    {
        CMessageBoxAnswer no(QMessageBox::No, 0);
        DropFile(Table(), other);
        WaitIdle();
        QDeadlineTimer deadline(10000);
        while (View()->Document().GetWorkbook().GetPath() != other && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(View()->Document().GetWorkbook().GetPath(), other);
}

} // namespace
