/*
 * Drives a real browser pane with simulated mouse and key input and judges it from outside: by its
 * signals, by scripts run in the loaded page, by the file it shows and by its child widgets. The
 * tests of one suite share a pane and its frame, so size, interface language and find window carry
 * over, and a test that needs a page loads its own first. Loading is asynchronous: a spy is set up
 * before the action it watches, Show or Loads waits for the load to end, and later effects such as
 * scrolling are polled with WaitFor. The plain tests at the end need no loaded page.
 */
#include "platform/resource.h"
#include "platform/strings.h"
#include "preview/browserfindwnd.h"
#include "preview/browserwnd.h"
#include "preview/pageslices.h"
#include "workbook/workbook.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Milliseconds, as QSignalSpy::wait takes them. Show and Loads return false when no load ends
// within this time.
constexpr int kLoadTimeout = 30000;

// One browser for the whole suite: starting the engine and its renderer takes a while.
class BrowserWndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pFrame = new QWidget;
        s_pFrame->resize(800, 600);
        s_pBrowser = new CBrowserWnd;
        ASSERT_TRUE(s_pBrowser->CreateWnd(s_pFrame));
        // The size matters to the tests: fixed points such as (700, 550) have to lie inside the
        // pane, and the expected middle of a page is worked out from the height.
        s_pBrowser->setGeometry(0, 0, 800, 600);
        s_pFrame->show();
        s_pBrowser->show();
    }
    static void TearDownTestSuite()
    {
        delete s_pFrame; // and the browser with it
        s_pFrame = nullptr;
        s_pBrowser = nullptr;
    }

    void SetUp() override
    {
        m_opened.clear();
        // The pane outlives each fixture object, so the opener, which captures this, is installed
        // anew for each test and fills the running test's list. It only records the address and
        // starts no outside program.
        s_pBrowser->SetExternalOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    static QWebEnginePage *Page() { return s_pBrowser->GetView()->page(); }

    // Shows a page and waits until it is loaded.
    static bool Show(const QString &page, const QString &title = {}, const QString &anchor = {})
    {
        // wait() answers true only for a signal that arrives while it is waiting, so pageLoaded
        // has to come after ShowPage has returned. The signal's first argument is the success
        // flag; a load that ends in failure makes Show return false as well.
        QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
        s_pBrowser->ShowPage(page, title, anchor);
        return loaded.wait(kLoadTimeout) && loaded.first().first().toBool();
    }

    // Runs the event loop for 20 ms between tries, which is what lets signals and engine replies
    // arrive. The condition is tested before the clock, so one that already holds returns at once.
    // A condition that runs the event loop itself, as ScrollY does through Eval, can stretch the
    // wait beyond the timeout.
    static bool WaitFor(const std::function<bool()> &condition, int timeout = 10000)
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

    // The value of a script run in a world of its own (the page's scripts are off).
    static QVariant Eval(const QString &script)
    {
        QVariant result;
        bool done = false;
        // The engine answers later through the callback, so WaitFor has to run the event loop
        // until done is set. The separate world sees the same document as the page but not the
        // page's own script variables.
        Page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                              [&](const QVariant &value) {
                                  result = value;
                                  done = true;
                              });
        WaitFor([&] { return done; });
        return result;
    }

    static int ScrollY() { return Eval(QStringLiteral("window.scrollY")).toInt(); }

    // The middle of an element (given by its id, or by a script expression) in the view's
    // coordinates.
    static QPoint CentreOfElement(const QString &element)
    {
        // The rectangle is relative to the visible part of the page, so the point is valid only
        // until the next scroll. A script that fails, for instance because the element does not
        // exist, gives an empty list and so the point (-1, -1).
        const QVariantList box =
            Eval(QStringLiteral("(function() { var r = %1"
                                ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                " r.top + r.height / 2]; })()")
                     .arg(element))
                .toList();
        return box.size() == 2 ? QPoint(box[0].toInt(), box[1].toInt()) : QPoint(-1, -1);
    }
    static QPoint CentreOf(const QString &id)
    {
        return CentreOfElement(QStringLiteral("document.getElementById('%1')").arg(id));
    }

    // Points at an element, waits for the engine to report the hovered link, and clicks.
    static void ClickLink(const QString &id)
    {
        ClickElement(QStringLiteral("document.getElementById('%1')").arg(id));
    }
    static void ClickElement(const QString &element)
    {
        // Mouse events must go to the focus proxy, the engine's inner widget, because the
        // QWebEngineView around it does not handle them itself. A page has to be loaded before
        // this is called.
        QWidget *target = s_pBrowser->GetView()->focusProxy();
        ASSERT_NE(target, nullptr);
        // Nothing here scrolls to the element. The caller has to make sure that it is in view and
        // that any pending scroll has finished, or the click lands elsewhere.
        const QPoint at = CentreOfElement(element);
        // Away first: a pointer already resting there would report no new link.
        QTest::mouseMove(target, QPoint(target->width() - 30, at.y()));
        QTest::qWait(100);
        // The spy starts only after the pointer has moved away, so texts reported for an earlier
        // link are not counted. A last text that is not empty means that a link now lies under the
        // pointer.
        QSignalSpy hovered(s_pBrowser, &CBrowserWnd::statusTextChanged);
        QTest::mouseMove(target, at);
        ASSERT_TRUE(WaitFor([&] {
            return !hovered.isEmpty() && !hovered.last().first().toString().isEmpty();
        })) << "no link reported under "
            << at.x() << "," << at.y();
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }

    static QString Links()
    {
        // %1 is the target of the "exe" link alone, and callers fill it in with arg(). The "end"
        // paragraph is a marker: as long as its text can be read, the page has not been replaced.
        return QStringLiteral("<html><head><title>links</title></head><body>"
                              "<p><a id=\"row12\" href=\"about:Workbook#12\">twelve</a></p>"
                              "<p><a id=\"upper\" href=\"ABOUT:WORKBOOK#3\">three</a></p>"
                              "<p><a id=\"bad\" href=\"about:Workbook#x\">x</a></p>"
                              "<p><a id=\"web\" href=\"https://example.com/page?a=1\">web</a></p>"
                              "<p><a id=\"exe\" href=\"%1\">program</a></p>"
                              "<p id=\"end\">end</p></body></html>");
    }

    // The slice fixture further down inherits SetUpTestSuite, TearDownTestSuite and these
    // pointers. GoogleTest finishes one suite before it starts the next, so each suite creates and
    // deletes a pane of its own through the same two pointers.
    static inline QWidget *s_pFrame = nullptr;
    static inline CBrowserWnd *s_pBrowser = nullptr;
    QList<QUrl> m_opened;
};

// A page of nRows rows, each with a hint of nHintLength characters.
QString LongPage(int nRows, const QString &title = QStringLiteral("Workbook"), int nHintLength = 0)
{
    // The visible numbers start at 1 and the row indexes at 0: index 8999 reads "Question 9000"
    // and has the anchor L9000. The hint length adds bytes without adding rows, so size and row
    // count can be tested apart.
    CWorkbook book;
    for (int i = 0; i < nRows; ++i) {
        book.AppendReadQSet(std::make_unique<CQSet>(
            QStringLiteral("Question %1 with some words to make the row longer").arg(i + 1),
            QStringLiteral("Answer %1").arg(i + 1), QString(nHintLength, u'h'), QString()));
    }
    return book.MakePreviewPage(title, QStringLiteral("Sans"), 9, 0xD5EAFF);
}

// The title passed to ShowPage works as a key: the anchor is scrolled to only when the page's own
// title equals it. With 200 rows the page is much taller than the pane, so the scroll position
// tells whether a scroll took place.
TEST_F(BrowserWndTest, WrittenPageReportsItsTitleAndScrollsItsAnchorToTheMiddleOnce)
{
    ASSERT_TRUE(Show(LongPage(200), QStringLiteral("12345"), QStringLiteral("L40")));
    EXPECT_EQ(Page()->title(), QStringLiteral("Workbook"));
    // The page carries the title "Workbook", not "12345": no scroll.
    EXPECT_EQ(ScrollY(), 0);

    CWorkbook book;
    for (int i = 0; i < 200; ++i)
        book.AppendReadQSet(std::make_unique<CQSet>(QStringLiteral("q%1").arg(i)));
    const QString page =
        book.MakePreviewPage(QStringLiteral("12345"), QStringLiteral("Sans"), 9, 0xD5EAFF);
    ASSERT_TRUE(Show(page, QStringLiteral("12345"), QStringLiteral("L40")));
    EXPECT_EQ(Page()->title(), QStringLiteral("12345"));
    // The end of the load does not mean that the scroll is done, so the position is polled before
    // the anchor is measured.
    ASSERT_TRUE(WaitFor([] { return ScrollY() > 0; }));
    // The anchor's top is in the vertical middle of the pane.
    const int anchorTop = Eval(QStringLiteral("Math.round(document.anchors.namedItem('L40')"
                                              ".getBoundingClientRect().top)"))
                              .toInt();
    // For a pane 600 high the anchor's top should be at 300. One pixel either way is allowed for
    // rounding.
    EXPECT_NEAR(anchorTop, s_pBrowser->height() / 2, 1);

    // The same title once more does not scroll again.
    Eval(QStringLiteral("window.scrollTo(0, 0); document.title = 'other'; "
                        "document.title = '12345'; 0"));
    // The title goes through 'other' so that setting '12345' is a real change and is reported once
    // more. Without that step the second report, which must not scroll, might never come.
    QTest::qWait(300);
    EXPECT_EQ(Page()->title(), QStringLiteral("12345"));
    EXPECT_EQ(ScrollY(), 0);
}

TEST_F(BrowserWndTest, PageWithoutAnchorOrWithAMissingAnchorStaysAtTheTop)
{
    CWorkbook book;
    for (int i = 0; i < 200; ++i)
        book.AppendReadQSet(std::make_unique<CQSet>(QStringLiteral("q%1").arg(i)));
    const QString page = book.MakePreviewPage(QStringLiteral("777"), QStringLiteral("Sans"), 9, 0);
    ASSERT_TRUE(Show(page, QStringLiteral("777"), QString()));
    // A scroll that must not happen gives no event to wait for. WaitFor would be met at once by
    // the 0 the page starts with, so a fixed time has to pass before the position is read.
    QTest::qWait(200);
    EXPECT_EQ(ScrollY(), 0);
    // The page has the anchors L1 to L200, so L999 names nothing. The title does match this time,
    // which leaves the missing anchor as the only reason not to scroll.
    ASSERT_TRUE(Show(page, QStringLiteral("777"), QStringLiteral("L999")));
    QTest::qWait(200);
    EXPECT_EQ(ScrollY(), 0);
    // ScrollToAnchor on its own centres an existing anchor.
    s_pBrowser->ScrollToAnchor(QStringLiteral("L100"));
    EXPECT_TRUE(WaitFor([] { return ScrollY() > 0; }));
}

TEST_F(BrowserWndTest, ClickOnARowLinkRequestsThatRowAfterTheEventReturns)
{
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    // Links count rows from 1 and the signal counts them from 0, so #12 gives 11 and #3 gives 2.
    // The "x" reads as the number 0 and gives -1, which is still sent as a request. The link in
    // capitals shows that the address is compared without regard to case.
    struct Case
    {
        const char *id;
        int row;
    } cases[] = {{"row12", 11}, {"upper", 2}, {"bad", -1}};
    for (const Case &c : cases) {
        QSignalSpy rows(s_pBrowser, &CBrowserWnd::rowRequested);
        ClickLink(QString::fromLatin1(c.id));
        // Nothing runs the event loop between the mouse release and this line, so a count of 0
        // shows that the signal is not emitted inside the mouse event. For the same reason wait()
        // below can still catch it.
        EXPECT_EQ(rows.count(), 0) << "the request must be posted, not sent";
        ASSERT_TRUE(rows.wait(5000)) << c.id;
        EXPECT_EQ(rows.count(), 1) << c.id;
        EXPECT_EQ(rows.first().first().toInt(), c.row) << c.id;
    }
    // The page was never left.
    QTest::qWait(200);
    EXPECT_EQ(Page()->title(), QStringLiteral("links"));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('end').textContent")).toString(),
              QStringLiteral("end"));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(BrowserWndTest, EnterOnAFocusedLinkFollowsItLikeAClick)
{
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    QWidget *target = s_pBrowser->GetView()->focusProxy();
    QSignalSpy rows(s_pBrowser, &CBrowserWnd::rowRequested);
    // The link is chosen by focus alone, without pointing at it, so following it must not depend
    // on a hovered link having been reported.
    Eval(QStringLiteral("document.getElementById('row12').focus(); 0"));
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_TRUE(rows.wait(5000));
    EXPECT_EQ(rows.first().first().toInt(), 11);

    Eval(QStringLiteral("document.getElementById('web').focus(); 0"));
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([this] { return !m_opened.isEmpty(); }));
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page?a=1"))});
    QTest::qWait(200);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('end').textContent")).toString(),
              QStringLiteral("end"));
    // Still the one request from the first key press: the web link asked for no row, and the row
    // link was not followed twice.
    EXPECT_EQ(rows.count(), 1);
}

TEST_F(BrowserWndTest, WebLinkGoesToTheExternalHandlerAndThePageStays)
{
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    QSignalSpy rows(s_pBrowser, &CBrowserWnd::rowRequested);
    ClickLink(QStringLiteral("web"));
    ASSERT_TRUE(WaitFor([this] { return !m_opened.isEmpty(); }));
    // Comparing the whole list checks two things at once: the address arrives complete with its
    // query, and it is handed out exactly once.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page?a=1"))});
    QTest::qWait(200);
    EXPECT_EQ(Page()->title(), QStringLiteral("links"));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('end').textContent")).toString(),
              QStringLiteral("end"));
    EXPECT_EQ(rows.count(), 0);
}

TEST_F(BrowserWndTest, LinkToAProgramIsNeverHandedOut)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("run.sh"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\ntouch ran\n");
    file.close();
    // With this bit the file counts as a program in each respect: by its suffix, by its first line
    // and by its permissions.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(Show(Links().arg(QUrl::fromLocalFile(program).toString()), "links"));
    // ClickLink fails when no link text is reported, so the pointer is known to have been on the
    // link. The empty list after the wait therefore means that the link was refused, not that the
    // click missed.
    ClickLink(QStringLiteral("exe"));
    QTest::qWait(500);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(Page()->title(), QStringLiteral("links"));
}

TEST_F(BrowserWndTest, HoveredLinkTextGoesToTheStatusBarAndClearsWhenLeft)
{
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    QWidget *target = s_pBrowser->GetView()->focusProxy();
    QSignalSpy status(s_pBrowser, &CBrowserWnd::statusTextChanged);
    QTest::mouseMove(target, CentreOf(QStringLiteral("web")));
    ASSERT_TRUE(WaitFor([&] { return !status.isEmpty(); }));
    EXPECT_EQ(status.last().first().toString(), QStringLiteral("https://example.com/page?a=1"));
    // The links are short lines at the top left, so this point near the bottom right is empty
    // page. The engine then reports an empty text, which has to be passed on for the status bar to
    // clear.
    QTest::mouseMove(target, QPoint(700, 550));
    ASSERT_TRUE(WaitFor([&] { return status.last().first().toString().isEmpty(); }));
}

TEST_F(BrowserWndTest, ClickOnARowLinkUnderAPointerThatRestedThereSinceBeforeTheLoad)
{
    // The pointer rests where the next page will have a row link; the engine reports no
    // hovered link for a pointer that has not moved, so the click reaches the engine first.
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    QWidget *target = s_pBrowser->GetView()->focusProxy();
    // The point is measured on the links page, then the plain page takes its place, so the pointer
    // can be put down where there is no link yet.
    const QPoint at = CentreOf(QStringLiteral("row12"));
    ASSERT_TRUE(Show(QStringLiteral("<html><head><title>plain</title></head><body>"
                                    "<p>nothing to follow here</p></body></html>"),
                     "plain"));
    QTest::mouseMove(target, at);
    QTest::qWait(300);
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    // The same page must be laid out the same way again. If the link had moved, the click below
    // would miss it and the test would prove nothing.
    ASSERT_EQ(CentreOf(QStringLiteral("row12")), at);

    // ClickLink cannot be used here: it moves the pointer away and waits for the hovered link,
    // which is just what this case has to do without.
    QSignalSpy rows(s_pBrowser, &CBrowserWnd::rowRequested);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    // WaitFor also accepts a request that has already arrived, while rows.wait() would only notice
    // one that comes after it was called.
    ASSERT_TRUE(WaitFor([&] { return !rows.isEmpty(); }, 5000)) << "no row requested";
    EXPECT_EQ(rows.first().first().toInt(), 11);
    // The page stays: the engine did not follow the "about:" link to an empty page.
    QTest::qWait(300);
    // The pane shows its pages from a file, so a "file" address means that no "about:" page has
    // taken its place.
    EXPECT_EQ(Page()->url().adjusted(QUrl::RemoveFragment).scheme(), QStringLiteral("file"));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('end').textContent")).toString(),
              QStringLiteral("end"));
    EXPECT_EQ(rows.count(), 1);
}

TEST_F(BrowserWndTest, ContextMenuNamesCopyAndSelectAllInTheInterfacesLanguage)
{
    ASSERT_TRUE(Show(Links().arg(QStringLiteral("https://example.org/")), "links"));
    const struct
    {
        UiLanguage language;
        QStringList texts;
    } cases[] = {{UiLanguage::English, {"&Copy", "Select &All"}},
                 {UiLanguage::Japanese, {"コピー(&C)", "すべて選択(&A)"}}};
    for (const auto &c : cases) {
        SetUiLanguage(c.language);
        // Emitting the signal by hand opens the menu without a real right click. The next line
        // looks for the menu straight away, so opening it must not block until it is closed. The
        // second round shows that the texts follow the language in force when the menu opens.
        Q_EMIT s_pBrowser->GetView()->customContextMenuRequested(QPoint(20, 20));
        QMenu *menu = s_pBrowser->findChild<QMenu *>();
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        // The texts are copied before the menu is closed, so the comparison does not depend on the
        // menu still existing.
        menu->close();
        EXPECT_EQ(texts, c.texts);
    }
    // The setting outlives this test, and later tests look for English texts such as "Next rows"
    // and "Only".
    SetUiLanguage(UiLanguage::English);
}

TEST_F(BrowserWndTest, PageOverTwoMegabytesShowsItsLastRow)
{
    // Long rows: few enough to be shown whole.
    const QString page = LongPage(3000, QStringLiteral("Workbook"), 800);
    // 3000 hints of 800 characters alone make 2,400,000 bytes, more than the 2,097,152 compared
    // with here. QWebEnginePage::setHtml cannot show content over 2 MB, a limit that does not
    // apply to a page loaded from a file.
    ASSERT_GT(page.toUtf8().size(), 2 * 1024 * 1024);
    ASSERT_TRUE(Show(page, QStringLiteral("Workbook")));
    // No value means that the page is shown whole. The size in bytes does not lead to slices; the
    // number of rows does.
    EXPECT_EQ(s_pBrowser->GetShownRows(), std::nullopt);
    EXPECT_EQ(Eval(QStringLiteral("document.anchors.length")).toInt(), 3000);
    EXPECT_EQ(Eval(QStringLiteral("document.anchors.namedItem('L3000').textContent")).toString(),
              QStringLiteral("3000"));
}

// Pages of more rows than one slice holds.
class BrowserWndSliceTest : public BrowserWndTest
{
protected:
    // More than two full slices of CPageSlices::kMaxRows rows, which the find test below shows to
    // be 5000. The last row is therefore at least two steps away from the first slice, and there
    // is a slice in between that touches neither end.
    static constexpr int kRows = 12000;

    static int AnchorTop(const QString &name)
    {
        // A missing anchor gives -99999, which fails the range and middle checks. A 0 would look
        // like a row at the very top while the right slice is still loading.
        return Eval(QStringLiteral("(function() { var a = document.anchors.namedItem('%1');"
                                   " return a ? Math.round(a.getBoundingClientRect().top)"
                                   " : -99999; })()")
                        .arg(name))
            .toInt();
    }
    static bool HasAnchor(const QString &name)
    {
        return Eval(QStringLiteral("document.anchors.namedItem('%1') != null").arg(name)).toBool();
    }
    static int AnchorCount() { return Eval(QStringLiteral("document.anchors.length")).toInt(); }
    // Taken from the view and not from the pane, which also holds the row buttons and the label. 2
    // * Middle() serves as the view's lower edge.
    static int Middle() { return s_pBrowser->GetView()->height() / 2; }

    // The pane's button with that text.
    static QPushButton *Button(const char *text)
    {
        // Hidden buttons are found as well, so a test can check that one exists but is not
        // visible. The texts compared are English, so the interface has to be in English.
        for (auto *button : s_pBrowser->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String(text))
                return button;
        }
        return nullptr;
    }
    static QString BarText()
    {
        // The label is known only by its first word. An empty result means that no such label is
        // visible.
        for (auto *label : s_pBrowser->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(QLatin1String("Rows ")))
                return label->text();
        }
        return {};
    }

    // Runs an action that loads another slice and waits for it.
    static bool Loads(const std::function<void()> &action)
    {
        // Does for any action what Show does for ShowPage, with the same condition: the load has
        // to end after the action has returned. An action that loads nothing makes this wait out
        // the whole timeout.
        QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
        action();
        return loaded.wait(kLoadTimeout) && loaded.first().first().toBool();
    }

    // The range is half open: {0, 5000} holds the indexes 0 to 4999, and 5000 is the first row not
    // shown.
    static bool Contains(const CPageSlices::CRange &range, int nRow)
    {
        return range.m_nFirst <= nRow && nRow < range.m_nLast;
    }
};

TEST_F(BrowserWndSliceTest, LargePageShowsTheSliceOfTheAnchorRowWithThatRowInTheMiddle)
{
    const QString page = LongPage(kRows, QStringLiteral("555"));
    ASSERT_TRUE(Show(page, QStringLiteral("555"), QStringLiteral("L9000")));
    const auto shown = s_pBrowser->GetShownRows();
    ASSERT_TRUE(shown.has_value());
    // The row is far enough from the end of the page for a full slice around it. With 5000 rows,
    // for example, the indexes 6499 to 11498 leave 2500 rows before index 8999 and 2499 after it.
    EXPECT_EQ(shown->m_nLast - shown->m_nFirst, CPageSlices::kMaxRows);
    // Row index 8999 with as many rows before it as after it, give or take one.
    EXPECT_LE(std::abs((8999 - shown->m_nFirst) - (shown->m_nLast - 1 - 8999)), 1);
    // Each row has one anchor, so this counts the rows that are really in the document and not
    // just the range the pane claims to show.
    EXPECT_EQ(AnchorCount(), CPageSlices::kMaxRows);
    EXPECT_FALSE(HasAnchor(QStringLiteral("L1")));
    EXPECT_EQ(Page()->title(), QStringLiteral("555"));
    ASSERT_TRUE(WaitFor([] {
        return std::abs(AnchorTop(QStringLiteral("L9000")) - Middle()) <= 1;
    })) << AnchorTop(QStringLiteral("L9000"))
        << " " << Middle();

    // The file shown holds the page's head, a run of the page's own rows and its end.
    QFile file(Page()->url().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString shownText = QString::fromUtf8(file.readAll());
    // The text before the first numbered row is the page's head. It is the same in each slice and
    // is compared character by character.
    const qsizetype head = page.indexOf(QLatin1String("<tr>\n\t<td class=\"header\" align="));
    const QLatin1String end("</table>\n</body>\n</html>\n");
    ASSERT_TRUE(shownText.startsWith(page.first(head)));
    ASSERT_TRUE(shownText.endsWith(end));
    // What lies between head and end must begin with the first shown row and occur in the full
    // page as one unbroken piece. That rules out rows that were rewritten, renumbered or dropped
    // in the middle.
    const QString rows = shownText.sliced(head, shownText.size() - head - end.size());
    EXPECT_TRUE(rows.startsWith(QStringLiteral("<tr>\n\t<td class=\"header\" align=\"right\">"
                                               "<a name=\"L%1\"")
                                    .arg(shown->m_nFirst + 1)));
    EXPECT_TRUE(page.contains(rows));

    // The label counts from 1 and includes the last row, so only the first number needs the + 1:
    // the range {6499, 11499} reads "Rows 6500 to 11499".
    EXPECT_EQ(
        BarText(),
        QStringLiteral("Rows %1 to %2 of 12000").arg(shown->m_nFirst + 1).arg(shown->m_nLast));
}

TEST_F(BrowserWndSliceTest, AnotherPageCoversTheOldRowsWithABusyPointerUntilItsRowIsShown)
{
    ASSERT_TRUE(Show(LongPage(kRows, QStringLiteral("first"))));
    QWebEngineView *view = s_pBrowser->GetView();
    const QPoint middle = view->geometry().center();
    // What the pane shows at the view's middle: the view's own drawing, or a cover.
    auto covered = [&] {
        // childAt gives the uppermost visible child at the point. Anything but the view or a
        // widget inside it counts as a cover.
        QWidget *top = s_pBrowser->childAt(middle);
        return top && top != view && !view->isAncestorOf(top);
    };
    // The first page's own cover has to be gone, or the check right after the second ShowPage
    // could be met by the old one.
    ASSERT_TRUE(WaitFor([&] { return !covered(); }));

    // ShowPage is called directly because Show would run the event loop until the page is loaded,
    // and the moment tested here would have passed.
    QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
    s_pBrowser->ShowPage(LongPage(kRows, QStringLiteral("second")), QStringLiteral("second"),
                         QStringLiteral("L9000"));
    // At once, before the new page has arrived: the old rows are out of sight and the
    // pointer over them says the pane is busy.
    ASSERT_TRUE(covered());
    EXPECT_EQ(s_pBrowser->childAt(middle)->cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(loaded.wait(kLoadTimeout));
    // Uncovered only once the page is shown with its row in the middle.
    ASSERT_TRUE(WaitFor([&] { return !covered(); }));
    // Read without WaitFor, since the scroll has to be finished before the cover goes. A reader
    // must not see the page jump.
    EXPECT_LE(std::abs(AnchorTop(QStringLiteral("L9000")) - Middle()), 1);
}

TEST_F(BrowserWndSliceTest, ScrollToAnchorOfAFarRowShowsItsSliceAndCentresIt)
{
    ASSERT_TRUE(Show(LongPage(kRows, QStringLiteral("556")), QStringLiteral("556"),
                     QStringLiteral("L9000")));
    ASSERT_TRUE(WaitFor([] { return ScrollY() > 0; }));

    // Index 2999 is outside the slice around index 8999, so a scroll is not enough and another
    // slice has to be loaded first.
    ASSERT_TRUE(Loads([] { s_pBrowser->ScrollToAnchor(QStringLiteral("L3000")); }));
    EXPECT_TRUE(Contains(*s_pBrowser->GetShownRows(), 2999));
    EXPECT_TRUE(WaitFor([] {
        return std::abs(AnchorTop(QStringLiteral("L3000")) - Middle()) <= 1;
    })) << AnchorTop(QStringLiteral("L3000"))
        << " " << Middle();

    // A row well inside the shown slice only scrolls.
    const auto before = s_pBrowser->GetShownRows();
    // Loads cannot be used here because no load is expected. The spy's count has to stay 0 and the
    // range unchanged while the row is centred.
    QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
    s_pBrowser->ScrollToAnchor(QStringLiteral("L3200"));
    EXPECT_TRUE(
        WaitFor([] { return std::abs(AnchorTop(QStringLiteral("L3200")) - Middle()) <= 1; }));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(s_pBrowser->GetShownRows(), before);

    // The last row: its slice ends the page, and the row is in view.
    ASSERT_TRUE(Loads([] { s_pBrowser->ScrollToAnchor(QStringLiteral("L12000")); }));
    EXPECT_EQ(s_pBrowser->GetShownRows()->m_nLast, kRows);
    EXPECT_TRUE(WaitFor([] {
        // The page cannot scroll beyond its end, so the last row cannot be brought to the middle.
        // It only has to lie between the view's upper and lower edge.
        const int top = AnchorTop(QStringLiteral("L12000"));
        return top > 0 && top < 2 * Middle();
    }));
}

TEST_F(BrowserWndSliceTest, NextAndPreviousRowsReachTheLastRowAndTheFirstAgain)
{
    ASSERT_TRUE(Show(LongPage(kRows)));
    ASSERT_EQ(s_pBrowser->GetShownRows(), (CPageSlices::CRange{0, CPageSlices::kMaxRows}));
    QPushButton *next = Button("Next rows");
    QPushButton *previous = Button("Previous rows");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(previous->isEnabled());

    // The limit of five steps ends the loop even if the button never becomes disabled. The check
    // for the last row after the loop then shows whether the end was reached.
    int clicks = 0;
    while (next->isEnabled() && clicks++ < 5) {
        // The end of the old range is also the index of the first row not yet seen. After {0,
        // 5000} the new slice has to start at 5000 or earlier, and the row to find at the top is
        // index 5000 with the anchor L5001.
        const int last = s_pBrowser->GetShownRows()->m_nLast;
        ASSERT_TRUE(Loads([next] { QTest::mouseClick(next, Qt::LeftButton); }));
        const auto shown = *s_pBrowser->GetShownRows();
        EXPECT_LE(shown.m_nFirst, last) << "no row may be skipped";
        EXPECT_GT(shown.m_nLast, last);
        // The first row not shown before is at the top of the view (below the header row
        // when the slice starts with it).
        const QString anchor = QStringLiteral("L%1").arg(last + 1);
        EXPECT_TRUE(WaitFor([&] {
            const int top = AnchorTop(anchor);
            return top >= 0 && top < 40;
        })) << anchor.toStdString()
            << " at " << AnchorTop(anchor);
    }
    EXPECT_EQ(s_pBrowser->GetShownRows()->m_nLast, kRows);
    EXPECT_EQ(Eval(QStringLiteral("document.anchors.namedItem('L12000').textContent")).toString(),
              QStringLiteral("12000"));
    EXPECT_FALSE(s_pBrowser->ShowNextRows());

    // Back: the row before the shown ones ends the view, next to where the reader was.
    clicks = 0;
    while (previous->isEnabled() && clicks++ < 5) {
        // Going back, the row wanted is the one just before the old slice. If that began at index
        // 5000, the row is index 4999, whose anchor is L5000, so the number is used without adding
        // 1.
        const int first = s_pBrowser->GetShownRows()->m_nFirst;
        ASSERT_TRUE(Loads([previous] { QTest::mouseClick(previous, Qt::LeftButton); }));
        const auto shown = *s_pBrowser->GetShownRows();
        EXPECT_LT(shown.m_nFirst, first);
        EXPECT_GE(shown.m_nLast, first) << "no row may be skipped";
        const QString anchor = QStringLiteral("L%1").arg(first);
        EXPECT_TRUE(WaitFor([&] {
            const int top = AnchorTop(anchor);
            return top > Middle() && top < 2 * Middle();
        })) << anchor.toStdString()
            << " at " << AnchorTop(anchor);
        EXPECT_GT(ScrollY(), 0);
    }
    EXPECT_EQ(s_pBrowser->GetShownRows()->m_nFirst, 0);
    EXPECT_TRUE(HasAnchor(QStringLiteral("L1")));
}

TEST_F(BrowserWndSliceTest, AltPageDownAndAltPageUpOnThePageMoveBetweenSlices)
{
    ASSERT_TRUE(Show(LongPage(kRows)));
    QWidget *target = s_pBrowser->GetView()->focusProxy();
    ASSERT_TRUE(Loads([target] { QTest::keyClick(target, Qt::Key_PageDown, Qt::AltModifier); }));
    // Counted from the first slice, the next one starts exactly where it ended, with no rows shown
    // twice.
    EXPECT_EQ(s_pBrowser->GetShownRows()->m_nFirst, CPageSlices::kMaxRows);
    ASSERT_TRUE(Loads([target] { QTest::keyClick(target, Qt::Key_PageUp, Qt::AltModifier); }));
    EXPECT_EQ(s_pBrowser->GetShownRows()->m_nFirst, 0);
    // Page Down alone still scrolls the page.
    QSignalSpy loaded(s_pBrowser, &CBrowserWnd::pageLoaded);
    QTest::keyClick(target, Qt::Key_PageDown);
    EXPECT_TRUE(WaitFor([] { return ScrollY() > 0; }));
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(BrowserWndSliceTest, RowLinkInALaterSliceRequestsItsRealRow)
{
    ASSERT_TRUE(Show(LongPage(kRows, QStringLiteral("557")), QStringLiteral("557"),
                     QStringLiteral("L11000")));
    // ClickElement does not scroll and measures the point just once, so the click has to wait
    // until the row has come to rest in the middle.
    ASSERT_TRUE(
        WaitFor([] { return std::abs(AnchorTop(QStringLiteral("L11000")) - Middle()) <= 1; }));
    QSignalSpy rows(s_pBrowser, &CBrowserWnd::rowRequested);
    // In a workbook page the element with the row's anchor name is also its link, so it is looked
    // up by name and not by id.
    ClickElement(QStringLiteral("document.anchors.namedItem('L11000')"));
    ASSERT_TRUE(rows.wait(5000));
    EXPECT_EQ(rows.first().first().toInt(), 10999);
}

TEST_F(BrowserWndSliceTest, PageOfOneSliceOfRowsIsShownWholeExactlyAsWritten)
{
    // This is the border case: exactly kMaxRows rows still fit into one slice, so the page is not
    // cut and no range is reported.
    const QString page = LongPage(CPageSlices::kMaxRows);
    ASSERT_TRUE(Show(page));
    EXPECT_EQ(s_pBrowser->GetShownRows(), std::nullopt);
    EXPECT_EQ(AnchorCount(), CPageSlices::kMaxRows);
    QFile file(Page()->url().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both pages in full if they
    // differed.
    EXPECT_TRUE(file.readAll() == page.toUtf8());
    EXPECT_FALSE(Button("Next rows")->isVisible());
    EXPECT_FALSE(s_pBrowser->ShowNextRows());
    EXPECT_FALSE(s_pBrowser->ShowPreviousRows());
}

TEST_F(BrowserWndSliceTest, FindSearchesTheShownRowsAndSaysSo)
{
    ASSERT_TRUE(Show(LongPage(kRows)));
    ASSERT_TRUE(s_pBrowser->ExecCommand(IDM_FIND));
    auto *find = s_pFrame->findChild<CBrowserFindWnd *>();
    ASSERT_NE(find, nullptr);
    // Looks for a visible label that begins with "Only". An empty string means that the window
    // shows no note.
    auto note = [find] {
        for (auto *label : find->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(QLatin1String("Only")))
                return label->text();
        }
        return QString();
    };
    EXPECT_EQ(note(), QStringLiteral("Only the rows shown are searched: rows 1 to 5000 of 12000."));
    QSignalSpy found(find, &CBrowserFindWnd::found);
    find->findChild<QLineEdit *>()->setText(QStringLiteral("Answer 7000"));
    find->FindNext(false);
    ASSERT_TRUE(found.wait(5000));
    // "Answer 7000" is in the page but not among rows 1 to 5000, so the search finds nothing. This
    // is the case the note warns about.
    EXPECT_EQ(found.last().first().toInt(), 0);

    ASSERT_TRUE(Loads([] { s_pBrowser->ScrollToAnchor(QStringLiteral("L7000")); }));
    EXPECT_TRUE(note().contains(QStringLiteral("of 12000")));
    // The window keeps its text and now searches the newly loaded slice. One match is right: with
    // 12000 rows no longer number begins with 7000.
    find->FindNext(false);
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found.last().first().toInt(), 1);

    // A page shown whole is searched whole, and the note goes.
    ASSERT_TRUE(Show(LongPage(30)));
    EXPECT_EQ(note(), QString());
    // The find window belongs to the shared frame, so it is closed here and does not stay open
    // over the next test.
    s_pBrowser->CloseOwnedPopups();
}

TEST_F(BrowserWndTest, PictureBesideTheWorkbookAppearsEvenInAFolderWithUrlCharacters)
{
    QTemporaryDir dir;
    // These characters have a meaning in addresses: "#" begins a fragment, "?" a query and "%" an
    // escape. The picture is found only if the folder is escaped when its path becomes an address.
    const QString folder = dir.filePath(QStringLiteral("pics #1 50% ?"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/pic.png")));
    CWorkbook book;
    book.SetPath(folder + QStringLiteral("/book.html"));
    book.AppendReadQSet(
        std::make_unique<CQSet>(QStringLiteral("<img id=\"p\" src=\"pic.png\">")));
    ASSERT_TRUE(Show(book.MakePreviewPage("Workbook", "Sans", 9, 0)));
    // A picture that could not be loaded has a natural width of 0, so 24 shows that the file was
    // found and decoded.
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 24);
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('p').naturalHeight")).toInt(), 16);
}

TEST_F(BrowserWndTest, ScriptsAndHandlersInCellsDoNotRun)
{
    CWorkbook book;
    // The script element would run during the load, and the missing picture would set off its
    // onerror handler without any click. Either one would change the title, which is checked below
    // after a short wait.
    book.AppendReadQSet(std::make_unique<CQSet>(
        QStringLiteral("<script>document.title = 'ran'; "
                       "document.body.setAttribute('data-ran', '1');</script>"),
        QStringLiteral("<img src=\"missing.png\" onerror=\"document.title = 'ran too'\">"),
        QStringLiteral("<a id=\"js\" href=\"javascript:document.title='clicked'\">js</a>"),
        QString()));
    ASSERT_TRUE(Show(book.MakePreviewPage("Workbook", "Sans", 9, 0)));
    QTest::qWait(300);
    EXPECT_EQ(Page()->title(), QStringLiteral("Workbook"));
    // Asked through a world of our own, which does run: the answer is a real false.
    EXPECT_EQ(Eval(QStringLiteral("document.body.hasAttribute('data-ran')")), QVariant(false));
}

TEST_F(BrowserWndTest, ARefreshInACellNeitherReplacesNorReloadsThePage)
{
    // The first form would move to an empty page and the second would load the same page again.
    // The address gives away the first but not the second, since a reload keeps the address.
    for (const char *content : {"0;url=about:blank", "0"}) {
        SCOPED_TRACE(content);
        CWorkbook book;
        book.AppendReadQSet(std::make_unique<CQSet>(
            QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\">still shown")
                .arg(QLatin1String(content))));
        ASSERT_TRUE(Show(book.MakePreviewPage("Workbook", "Sans", 9, 0)));
        const QUrl shown = Page()->url();
        // A mark on this very document: a reload would lose it.
        Eval(QStringLiteral("document.body.setAttribute('data-mark', '1')"));
        QTest::qWait(1500);
        EXPECT_EQ(Page()->url(), shown);
        EXPECT_EQ(Eval(QStringLiteral("document.body.getAttribute('data-mark')")).toString(),
                  QStringLiteral("1"));
        EXPECT_TRUE(Eval(QStringLiteral("document.body.innerText"))
                        .toString()
                        .contains(QStringLiteral("still shown")));
    }
}

TEST_F(BrowserWndTest, SelectAllThenCopyPutsThePageTextOnTheClipboard)
{
    ASSERT_TRUE(Show(LongPage(3)));
    QSignalSpy selection(s_pBrowser, &CBrowserWnd::selectionChanged);
    // A page just loaded has no selection, so there is nothing to copy yet.
    EXPECT_FALSE(s_pBrowser->IsCommandEnabled(IDM_COPY));
    EXPECT_TRUE(s_pBrowser->IsCommandEnabled(IDM_SELECTALL));
    EXPECT_TRUE(s_pBrowser->IsCommandEnabled(IDM_FIND));
    EXPECT_FALSE(s_pBrowser->IsCommandEnabled(IDM_FIND + 1));
    EXPECT_TRUE(s_pBrowser->ExecCommand(IDM_SELECTALL));
    // ExecCommand only starts the selection in the engine. Copy becomes available when the engine
    // reports back, so its state is polled.
    ASSERT_TRUE(WaitFor([] { return s_pBrowser->IsCommandEnabled(IDM_COPY); }));
    // The signal that updates Copy in the menus may come a little after the selection.
    EXPECT_TRUE(WaitFor([&] { return !selection.isEmpty(); }));
    // Emptied first so that text left over from earlier cannot satisfy the wait below.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(s_pBrowser->ExecCommand(IDM_COPY));
    ASSERT_TRUE(WaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Answer 3")));
}

TEST_F(BrowserWndTest, FindOpensAWindowOfTheMainWindowThatSearchesThePageAndClosesWithIt)
{
    ASSERT_TRUE(Show(LongPage(30)));
    ASSERT_TRUE(s_pBrowser->ExecCommand(IDM_FIND));
    // The window is searched for under the frame because it is a child of the pane's parent and
    // not of the pane.
    auto *find = s_pFrame->findChild<CBrowserFindWnd *>();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->isWindow());
    EXPECT_EQ(find->parentWidget(), s_pFrame);

    QSignalSpy found(find, &CBrowserFindWnd::found);
    auto *edit = find->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Answer 2"));
    find->FindNext(false);
    ASSERT_TRUE(found.wait(5000));
    // "Answer 2" and "Answer 20" to "Answer 29".
    EXPECT_EQ(found.last().first().toInt(), 11);

    s_pBrowser->CloseOwnedPopups();
    // The pointer is still used after the closing, and the count below stays at 1: the window is
    // hidden and kept for the next search, not deleted.
    EXPECT_FALSE(find->isVisible());
    // Find again shows the same window.
    ASSERT_TRUE(s_pBrowser->ExecCommand(IDM_FIND));
    EXPECT_EQ(s_pFrame->findChildren<CBrowserFindWnd *>().size(), 1);
    s_pBrowser->CloseOwnedPopups();
}

TEST_F(BrowserWndTest, FindAfterASearchThatFoundNothingSearchesTheNewlyLoadedPageAfresh)
{
    const QString page = QStringLiteral("<html><head><title>%1</title></head><body><p>%2</p>"
                                        "</body></html>");
    ASSERT_TRUE(Show(page.arg(QStringLiteral("before"), QStringLiteral("no animals here"))));
    ASSERT_TRUE(s_pBrowser->ExecCommand(IDM_FIND));
    auto *find = s_pFrame->findChild<CBrowserFindWnd *>();
    ASSERT_NE(find, nullptr);
    QSignalSpy found(find, &CBrowserFindWnd::found);
    find->findChild<QLineEdit *>()->setText(QStringLiteral("zebra"));
    // The second round repeats a search for the same text after it has failed, so that the page
    // loaded next meets a window whose last search found nothing.
    for (int i = 0; i < 2; ++i) {
        find->FindNext(false);
        ASSERT_TRUE(found.wait(5000));
        EXPECT_EQ(found.last().first().toInt(), 0);
    }
    for (const char *text : {"a zebra and another zebra and a third zebra", "one zebra"}) {
        ASSERT_TRUE(Show(page.arg(QStringLiteral("after"), QString::fromUtf8(text))));
        // Emptied so that last() below can only be the result for the page just loaded.
        found.clear();
        find->FindNext(false);
        ASSERT_TRUE(found.wait(5000)) << text;
        // The expected number is counted in the text itself: 3 for the first page and 1 for the
        // second. Because the numbers differ, a result kept from the page before would be noticed.
        EXPECT_EQ(found.last().first().toInt(), QString::fromUtf8(text).count(u"zebra")) << text;
    }
    find->close();
}

TEST_F(BrowserWndTest, FocusOnThePaneGoesIntoThePage)
{
    // The view makes the widget that takes the keys when it shows its first page.
    ASSERT_TRUE(Show(QStringLiteral("<html><body>x</body></html>")));
    s_pFrame->activateWindow();
    // Qt gives the keyboard focus only to a widget in the active window, so the frame is made
    // active before the pane asks for it.
    QApplication::setActiveWindow(s_pFrame);
    s_pBrowser->setFocus();
    QWidget *inner = s_pBrowser->GetView()->focusProxy();
    ASSERT_NE(inner, nullptr);
    // The pane passes the focus on to the engine's inner widget. If it stayed on the pane, keys
    // would not reach the page.
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == inner; }));
}

TEST_F(BrowserWndTest, ResizingThePaneResizesTheView)
{
    s_pBrowser->resize(640, 480);
    EXPECT_TRUE(WaitFor([] { return s_pBrowser->GetView()->size() == QSize(640, 480); }));
    // The pane is shared with the rest of the suite, so its usual size is put back.
    s_pBrowser->resize(800, 600);
}

// Leading blanks and a sign are accepted, reading stops at the first character that is not a
// digit, and no digits at all read as 0. Then 1 is taken off: " 7z" reads as 7 and gives 6, "-2"
// gives -3, and an empty number gives -1.
TEST(BrowserWndLinks, RowLinksReadTheirNumberAsTheCLibraryDoes)
{
    // Numbers too large for an int are held at its limits. 99999999999 becomes 2147483647 and
    // gives 2147483646, while the negative one stays at INT_MIN, because taking 1 off would
    // overflow.
    struct Case
    {
        const char *url;
        // No value means that the link is not a row link at all. That differs from -1, a row link
        // whose number reads as 0.
        std::optional<int> row;
    } cases[] = {
        {"about:Workbook#12", 11},
        {"ABOUT:WORKBOOK#3", 2},
        {"about:workbook#1", 0},
        {"about:Workbook#x", -1},
        {"about:Workbook#", -1},
        {"about:Workbook# 7z", 6},
        {"about:Workbook#+5", 4},
        {"about:Workbook#-2", -3},
        {"about:Workbook#99999999999", 2147483646},
        {"about:Workbook#-99999999999", INT_MIN},
        {"about:Workbook", std::nullopt},
        {"about:blank#blocked", std::nullopt},
        {"https://example.com/#1", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CBrowserWnd::RowOfLink(QString::fromLatin1(c.url)), c.row) << c.url;
}

TEST(BrowserWndLinks, OnlyWebMailAndLocalDocumentsMayBeOpened)
{
    QTemporaryDir dir;
    // Creates the file and returns its local address. The files have to exist, because the answer
    // depends on their content and permissions and a missing file is refused.
    auto write = [&](const QString &name, const QByteArray &bytes, bool executable) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return QUrl::fromLocalFile(dir.filePath(name));
    };
    const QUrl text = write("notes.txt", "plain notes\n", false);
    const QUrl picture = write("pic.png", "\x89PNG\r\n\x1a\n", false);
    // The text is split after "\x7f" because the E that follows is itself a hexadecimal digit and
    // would otherwise be read as part of the escape.
    const QUrl program = write("tool",
                               "\x7f"
                               "ELF\x02\x01\x01",
                               true);
    // The script and the launcher have no execute permission, so they have to be refused for what
    // they are. The text file after them is harmless by name and content and is refused for its
    // execute permission alone.
    const QUrl script = write("run.sh", "#!/bin/sh\necho hi\n", false);
    const QUrl launcher = write("app.desktop", "[Desktop Entry]\nExec=xterm\n", false);
    const QUrl marked = write("doc.txt", "text\n", true);

    EXPECT_TRUE(CBrowserWnd::IsSafeToOpen(QUrl("https://example.com/")));
    EXPECT_TRUE(CBrowserWnd::IsSafeToOpen(QUrl("http://example.com/a?b#c")));
    EXPECT_TRUE(CBrowserWnd::IsSafeToOpen(QUrl("mailto:someone@example.com")));
    EXPECT_TRUE(CBrowserWnd::IsSafeToOpen(text));
    EXPECT_TRUE(CBrowserWnd::IsSafeToOpen(picture));

    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(program));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(script));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(launcher));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(marked));
    // A local address is not enough: a folder, a file that does not exist and a file on a named
    // server are refused as well.
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl::fromLocalFile(dir.path())));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl::fromLocalFile(dir.filePath("missing.txt"))));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl("file://server/share/notes.txt")));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl("data:text/html,<b>x</b>")));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl("ftp://example.com/file")));
    EXPECT_FALSE(CBrowserWnd::IsSafeToOpen(QUrl("about:blank#blocked")));
}

TEST(BrowserWndEngine, RootNeedsTheSandboxTurnedOffByTheEnvironment)
{
    EXPECT_TRUE(CBrowserWnd::EngineCanStart(false, "", ""));
    EXPECT_FALSE(CBrowserWnd::EngineCanStart(true, "", ""));
    // Two near misses: "--no-sandboxes" only begins like the right switch, so switches have to be
    // compared as whole words, and "0" does not count as turning the sandbox off.
    EXPECT_FALSE(CBrowserWnd::EngineCanStart(true, "--no-sandboxes --disable-gpu", "0"));
    EXPECT_TRUE(CBrowserWnd::EngineCanStart(true, "--disable-gpu --no-sandbox", ""));
    EXPECT_TRUE(CBrowserWnd::EngineCanStart(true, "", "1"));
}

TEST(BrowserWndCreate, CreatingWithoutAParentReportsTheFailure)
{
    QString shown;
    // CreateWnd reports the failure in a modal message box and does not return until that is
    // closed. The timer is set beforehand and fires inside the box's own event loop, where it
    // reads the text and accepts the box; without it the test would hang.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    CBrowserWnd browser;
    EXPECT_FALSE(browser.CreateWnd(nullptr));
    EXPECT_EQ(shown, QStringLiteral("Failed to create browser window"));
    EXPECT_EQ(browser.GetView(), nullptr);
}

} // namespace
