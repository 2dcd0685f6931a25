// A picture that the preview cannot show is not silently nothing: a local link whose file is
// missing shows its name in a box on the page, while a picture that exists shows as itself.
#include "preview/browserwnd.h"
#include "workbook/workbook.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

constexpr int kLoadTimeout = 30000;

// The size each picture of the page takes, as "width,height".
QStringList DescribePictures(CBrowserWnd &browser)
{
    QVariant result;
    browser.GetView()->page()->runJavaScript(
        QStringLiteral("Array.from(document.images).map(i => { const r = i.getBoundingClientRect();"
                       " return Math.round(r.width) + ',' + Math.round(r.height); }).join('|')"),
        QWebEngineScript::ApplicationWorld, [&result](const QVariant &v) { result = v; });
    QElapsedTimer timer;
    timer.start();
    while (!result.isValid() && timer.elapsed() < 10000)
        QTest::qWait(20);
    return result.toString().split(u'|');
}

TEST(MissingPictureTest, AMissingLocalPictureShowsItsNameAndAnExistingOneShowsItself)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("map.png"))));
    CWorkbook book;
    book.SetPath(dir.filePath(QStringLiteral("book.html")));
    book.AppendReadQSet(std::make_unique<CQSet>(
        QStringLiteral("<img src=\"map.png\"> <img src=\"missing-river-map.png\">"),
        QStringLiteral("A"), QString(), QString()));

    QWidget frame;
    frame.resize(800, 600);
    CBrowserWnd browser;
    if (!browser.CreateWnd(&frame))
        GTEST_SKIP() << "the web engine cannot start here";
    browser.setGeometry(0, 0, 800, 600);
    frame.show();
    browser.show();
    QSignalSpy loaded(&browser, &CBrowserWnd::pageLoaded);
    browser.ShowPage(book.MakePreviewPage(QStringLiteral("Workbook"), QStringLiteral("DejaVu Sans"),
                                          9, 0x00D5EAFF));
    ASSERT_TRUE(loaded.wait(kLoadTimeout));

    const QStringList pictures = DescribePictures(browser);
    ASSERT_EQ(pictures.size(), 2) << pictures.join(u' ').toStdString();
    EXPECT_EQ(pictures[0], QStringLiteral("40,30"));
    // The missing one is as wide as its name in a box, far wider than a broken-picture sign.
    EXPECT_GT(pictures[1].section(u',', 0, 0).toInt(), 80) << pictures[1].toStdString();
}

} // namespace
