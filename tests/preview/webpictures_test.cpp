// Pictures from the web in the preview, against a small HTTP server of the test on 127.0.0.1
// (nothing leaves the machine): the bar appears only for a page that links web pictures,
// nothing is requested before the user allows it, and then only the pictures.
#include "support/qstringprinter.h"

#include "platform/settings.h"
#include "platform/settingskey.h"
#include "preview/browserwnd.h"
#include "preview/pdfwriter.h"
#include "preview/printpdf_support.h"
#include "preview/webpicturefilter.h"
#include "support/testhttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Milliseconds. It bounds each wait for pageLoaded; the PDF test gives its writer 60000 of its
// own.
constexpr int kLoadTimeout = 30000;

// Polls condition every 20 ms until it holds. QTest::qWait runs the event loop meanwhile, without
// which neither signals nor the engine's answers would arrive. The condition is tested before the
// clock, so one that already holds returns true at once, even with a timeout of 0.
bool WaitFor(const std::function<bool()> &condition, int timeout = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The frame and the browser are static and live through the whole suite, so whatever a test
// changes in them has to be set back in SetUp. The server is a plain member: each test gets a new
// one, with nothing requested yet.
class WebPicturesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pFrame = new QWidget;
        s_pFrame->resize(800, 600);
        s_pBrowser = new CBrowserWnd;
        ASSERT_TRUE(s_pBrowser->CreateWnd(s_pFrame));
        s_pBrowser->setGeometry(0, 0, 800, 600);
        s_pFrame->show();
        s_pBrowser->show();
    }
    static void TearDownTestSuite()
    {
        // Only the frame is deleted. The browser was created inside it by CreateWnd, so its
        // pointer is just cleared.
        delete s_pFrame;
        s_pFrame = nullptr;
        s_pBrowser = nullptr;
    }
    void SetUp() override
    {
        // The "always" test leaves its choice in the settings file, and a later test would then
        // find web pictures allowed. The file goes both before and after each test.
        QFile::remove(GetSettingsFilePath());
        ASSERT_TRUE(m_server.IsListening());
        // The browser outlives the test, and so would a permission given by an earlier click.
        s_pBrowser->SetWebPicturesAllowed(false);
        ++s_nPage; // fresh addresses: no answer of an earlier test comes from a cache
    }
    void TearDown() override { QFile::remove(GetSettingsFilePath()); }

    // Returns true only if pageLoaded came in time and its first argument, the success of the
    // load, is true. The wait counts signals that arrive while it runs, so it relies on the load
    // being reported after ShowPage has returned.
    static bool Show(const QString &page)
    {
        QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
        s_pBrowser->ShowPage(page);
        return loaded.wait(kLoadTimeout) && loaded.first().first().toBool();
    }
    // A workbook's page whose cells hold body.
    static QString Page(const QString &body)
    {
        return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Workbook</title></head>"
                              "<body><table><tr><td>") +
               body + QStringLiteral("</td></tr></table></body></html>");
    }
    // The path starts with the number of the test's page: with s_nPage at 3, "pic.png" becomes
    // "/3/pic.png".
    QString Address(const char *name) const
    {
        return m_server.Url(QStringLiteral("/%1/%2").arg(s_nPage).arg(QLatin1String(name)));
    }
    // A page that links a web picture, a script, a stylesheet, a frame and a font.
    QString PageWithEverything() const
    {
        return Page(QStringLiteral("<img src=\"%1\"><script src=\"%2\"></script>"
                                   "<link rel=\"stylesheet\" href=\"%3\">"
                                   "<iframe src=\"%4\"></iframe>"
                                   "<style>@font-face { font-family: w; src: url(%5); }"
                                   " td { font-family: w; }</style>")
                        .arg(Address("pic.png"), Address("run.js"), Address("look.css"),
                             Address("frame.html"), Address("font.woff")));
    }
    static QWidget *Bar() { return s_pBrowser->GetWebPictureBar(); }
    static QPushButton *BarButton(const char *name)
    {
        return Bar()->findChild<QPushButton *>(QLatin1String(name));
    }
    // Lets the engine go on for a while: what it would still request arrives meanwhile.
    static void Linger() { QTest::qWait(700); }

    CTestHttpServer m_server;
    static inline QWidget *s_pFrame = nullptr;
    static inline CBrowserWnd *s_pBrowser = nullptr;
    static inline int s_nPage = 0;
};

TEST_F(WebPicturesTest, APageWithoutWebPicturesShowsNoBar)
{
    ASSERT_TRUE(Show(
        Page(QStringLiteral("<b>plain</b> <a href=\"%1\">a link</a>").arg(Address("page.html")))));
    // A request that must not come cannot be waited for, so the test gives it time to come and
    // then looks.
    Linger();
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(m_server.m_arrRequested.isEmpty());
    // Counted apart from the requests, because a connection opened in advance would reach the web
    // too without asking for anything.
    EXPECT_EQ(m_server.m_nConnections, 0);
}

TEST_F(WebPicturesTest, AWebPictureShowsTheBarAndNothingIsRequested)
{
    ASSERT_TRUE(Show(PageWithEverything()));
    ASSERT_TRUE(WaitFor([] { return Bar()->isVisible(); }));
    Linger();
    EXPECT_TRUE(m_server.m_arrRequested.isEmpty())
        << m_server.m_arrRequested.join(u' ').toStdString();
    EXPECT_EQ(m_server.m_nConnections, 0);

    // The next page of the same workbook keeps the bar; a page without web pictures ends it.
    ASSERT_TRUE(Show(PageWithEverything()));
    // Tested without WaitFor: the bar has to be up already when the load is reported.
    EXPECT_TRUE(Bar()->isVisible());
    ASSERT_TRUE(Show(Page(QStringLiteral("no pictures"))));
    EXPECT_FALSE(Bar()->isVisible());
}

TEST_F(WebPicturesTest, ShowPicturesRequestsThePictureOnceAndNeverTheRest)
{
    ASSERT_TRUE(Show(PageWithEverything()));
    ASSERT_TRUE(WaitFor([] { return Bar()->isVisible(); }));
    // Both spies exist before the click, because a signal sent while click() runs would otherwise
    // be missed.
    QSignalSpy allowed(s_pBrowser, &CBrowserWnd::webPicturesAllowed);
    QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
    BarButton("showPictures")->click();
    // Allowing the pictures loads the page again, and this waits for that second load.
    ASSERT_TRUE(loaded.wait(kLoadTimeout));
    ASSERT_TRUE(WaitFor([this] { return !m_server.m_arrRequested.isEmpty(); }));
    Linger();
    // Comparing the whole list catches a second request for the picture as well as one for
    // anything else.
    EXPECT_EQ(m_server.m_arrRequested, QStringList{QStringLiteral("/%1/pic.png").arg(s_nPage)});
    EXPECT_FALSE(Bar()->isVisible());
    ASSERT_EQ(allowed.size(), 1);
    EXPECT_FALSE(allowed.first().first().toBool()) << "for this workbook only";
    EXPECT_FALSE(GetAlwaysShowWebPictures());
    // The picture is on the page.
    QVariant width;
    // The answer comes later through the callback; until then width is an invalid QVariant, which
    // is what the wait below tests. A picture that failed to load has a naturalWidth of 0.
    s_pBrowser->GetView()->page()->runJavaScript(QStringLiteral("document.images[0].naturalWidth"),
                                                 QWebEngineScript::ApplicationWorld,
                                                 [&width](const QVariant &v) { width = v; });
    ASSERT_TRUE(WaitFor([&width] { return width.isValid(); }));
    EXPECT_EQ(width.toInt(), 1);
}

TEST_F(WebPicturesTest, AlwaysIsStoredInTheSettings)
{
    ASSERT_TRUE(Show(PageWithEverything()));
    ASSERT_TRUE(WaitFor([] { return Bar()->isVisible(); }));
    QSignalSpy allowed(s_pBrowser, &CBrowserWnd::webPicturesAllowed);
    BarButton("alwaysShowPictures")->click();
    // No wait here: the signal has to be sent, and the setting stored, before click() returns.
    ASSERT_EQ(allowed.size(), 1);
    EXPECT_TRUE(allowed.first().first().toBool());
    EXPECT_TRUE(GetAlwaysShowWebPictures());
    ASSERT_TRUE(WaitFor([this] { return !m_server.m_arrRequested.isEmpty(); }));
    Linger();
    EXPECT_EQ(m_server.m_arrRequested, QStringList{QStringLiteral("/%1/pic.png").arg(s_nPage)});
}

TEST_F(WebPicturesTest, ThePdfLoadsWebPicturesOnlyWhenTheyAreAllowed)
{
    const auto book = Book({{QStringLiteral("<img src=\"%1\"><script src=\"%2\"></script>"
                                            "<link rel=\"stylesheet\" href=\"%3\">")
                                 .arg(Address("pdf.png"), Address("pdf.js"), Address("pdf.css")),
                             QStringLiteral("answer")}});
    QTemporaryDir dir;
    // The refused pass comes first. After an allowed one the picture could come from a cache, and
    // an empty request list would prove nothing.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        // Both passes use the same server and addresses, so the requests of one must not count for
        // the other.
        m_server.m_arrRequested.clear();
        CPdfWriter writer;
        writer.SetWebPictures(allow);
        QSignalSpy finished(&writer, &CPdfWriter::finished);
        ASSERT_TRUE(writer.Start(PageOf(*book), {}, A4(), dir.filePath(QStringLiteral("out.pdf"))));
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_EQ(finished.first().first().toInt(), int(CPdfWriter::Done));
        Linger();
        EXPECT_EQ(m_server.m_arrRequested,
                  allow ? QStringList{QStringLiteral("/%1/pdf.png").arg(s_nPage)} : QStringList());
    }
}

// The print's and PDF's filter lets web pictures through only when told, and never anything
// else of the web.
TEST(FileRequestFilterTest, WebPicturesPassOnlyWhenAllowedAndNothingElseOfTheWebDoes)
{
    using T = QWebEngineUrlRequestInfo;
    const QUrl picture(QStringLiteral("https://example.com/a.png"));
    EXPECT_TRUE(IsWebPictureRequest(picture, T::ResourceTypeImage));
    // The address stays the same and only the resource type changes, so it is the type that
    // refuses these.
    for (const T::ResourceType type :
         {T::ResourceTypeScript, T::ResourceTypeStylesheet, T::ResourceTypeFontResource,
          T::ResourceTypeSubFrame, T::ResourceTypeXhr, T::ResourceTypeMedia})
        EXPECT_FALSE(IsWebPictureRequest(picture, type)) << int(type);
    // Now the type is right and the scheme is not: an image over ftp or from a local file is no
    // web picture.
    EXPECT_FALSE(
        IsWebPictureRequest(QUrl(QStringLiteral("ftp://example.com/a.png")), T::ResourceTypeImage));
    EXPECT_FALSE(IsWebPictureRequest(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")),
                                     T::ResourceTypeImage));
    EXPECT_FALSE(IsWebRequest(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))));
    EXPECT_FALSE(IsWebRequest(QUrl(QStringLiteral("data:image/png;base64,AA=="))));
    EXPECT_TRUE(IsWebRequest(picture));
}

} // namespace
