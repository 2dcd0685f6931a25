#include "preview/browserwnd.h"

#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "preview/browserfindwnd.h"
#include "preview/privateengine.h"
#include "preview/webpicturefilter.h"
#include "text/textmatch.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <climits>

#include <unistd.h>

namespace {

constexpr int kStrCreateWindowFailed = 14300;
constexpr int kStrCreateControlFailed = 14301;
constexpr int kStrEngineNeedsSandbox = 14303;
constexpr int kStrShownRows = 14320;
constexpr int kStrPreviousRows = 14321;
constexpr int kStrNextRows = 14322;
constexpr int kStrFindInShownRows = 14323;
constexpr int kStrCopy = 14324;
constexpr int kStrSelectAll = 14325;
constexpr int kStrWebPictures = 14330;
constexpr int kStrShowPictures = 14331;
constexpr int kStrAlwaysShowPictures = 14332;

// Rows kept around a row that is to be centred before it counts as near a slice's edge.
constexpr int kCentringMargin = 50;

constexpr QLatin1StringView kRowLinkPrefix("about:Workbook#");

void ShowError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, LoadString(IDS_APP_TITLE), text);
}

// A string as a JavaScript literal.
QString ScriptString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array) + QLatin1String("[0]");
}

} // namespace

// The page of the pane: lets only its own page load in it and passes every link the user
// follows back to the pane. The page never navigates itself: a refresh in a cell would
// reload it over and over or replace it (with about:blank, say) behind the pane's back.
class CBrowserWnd::CPage : public QWebEnginePage
{
public:
    CPage(QWebEngineProfile *profile, CBrowserWnd *owner) : QWebEnginePage(profile, owner)
    {
        m_pOwner = owner;
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false; // the cells' frames stay empty, like their scripts
        // The pane's own loads arrive as typed, which a page cannot make itself; a link the
        // user follows within the page stays on it.
        if (url.adjusted(QUrl::RemoveFragment) == m_pOwner->m_urlPage)
            return type == NavigationTypeTyped || type == NavigationTypeLinkClicked;
        if (type == NavigationTypeLinkClicked)
            m_pOwner->FollowLink(url);
        return false;
    }

private:
    CBrowserWnd *m_pOwner;
};

CBrowserWnd::CBrowserWnd()
{
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

CBrowserWnd::~CBrowserWnd()
{
    delete m_pFindWnd;  // owned by the main window, but it searches our page
    m_bLoading = false; // answers to the page's questions find no load to finish
    // The page must go before its profile.
    delete m_pView;
    delete m_pPage;
    delete m_pProfile;
}

bool CBrowserWnd::EngineCanStart(bool bRoot, const QByteArray &chromiumFlags,
                                 const QByteArray &disableSandbox)
{
    if (!bRoot)
        return true;
    const QList<QByteArray> flags = chromiumFlags.split(' ');
    return flags.contains("--no-sandbox") || (!disableSandbox.isEmpty() && disableSandbox != "0");
}

bool CBrowserWnd::EngineCanStartHere(QString *pReason)
{
    if (EngineCanStart(geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                       qgetenv("QTWEBENGINE_DISABLE_SANDBOX")))
        return true;
    if (pReason)
        *pReason = LoadString(kStrCreateControlFailed) + QLatin1String("\n\n") +
                   LoadString(kStrEngineNeedsSandbox);
    return false;
}

bool CBrowserWnd::CreateWnd(QWidget *pParent)
{
    if (!pParent) {
        ShowError(nullptr, LoadString(kStrCreateWindowFailed));
        return false;
    }
    QString reason;
    if (!EngineCanStartHere(&reason)) {
        ShowError(pParent, reason);
        return false;
    }
    setParent(pParent);
    hide();

    m_pProfile = NewPrivateProfile(this);
    // Every request of the page for something of the web passes the filter, which lets only
    // pictures through, and those only once the user has allowed them.
    m_pWebFilter = new CWebPictureFilter(m_pProfile);
    m_pProfile->setUrlRequestInterceptor(m_pWebFilter);
    connect(m_pWebFilter, &CWebPictureFilter::webPictureRefused, this,
            &CBrowserWnd::OnWebPictureRefused, Qt::QueuedConnection);
    m_pPage = new CPage(m_pProfile, this);
    QWebEngineSettings *settings = m_pPage->settings();
    RestrictWorkbookPage(settings);
    // The page is a local file: without this the engine refuses its web pictures before the
    // filter is asked, and the filter could neither offer nor let them in.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    // A row link clicked where the engine saw it first (the pointer rested on it while the
    // page loaded, so no hover was reported) must not be followed by the engine: it would
    // turn the "about:" address into an empty page. The click is ours (see eventFilter).
    QWebEngineScript keepRowLinks;
    keepRowLinks.setName(QStringLiteral("keepRowLinks"));
    keepRowLinks.setWorldId(QWebEngineScript::ApplicationWorld);
    keepRowLinks.setInjectionPoint(QWebEngineScript::DocumentCreation);
    keepRowLinks.setRunsOnSubFrames(false);
    keepRowLinks.setSourceCode(QStringLiteral(
        "document.addEventListener('click', function(e) {"
        "  var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;"
        "  if (a && /^about:/i.test(a.getAttribute('href'))) e.preventDefault();"
        "}, true);"));
    m_pPage->scripts().insert(keepRowLinks);
    CancelPageRefresh(m_pPage);

    m_pView = new QWebEngineView(this);
    m_pView->setPage(m_pPage);
    m_pView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateWebPictureBar(layout);
    layout->addWidget(m_pView, 1);
    // Covers the view while a page loads: the rows of the page before stay out of sight
    // (under the new page's "Rows ... of ..." they would mislead), and the pointer says
    // that the pane is busy until the page is shown at its row.
    m_pCurtain = new QWidget(this);
    m_pCurtain->setAutoFillBackground(true);
    m_pCurtain->setBackgroundRole(QPalette::Base);
    m_pCurtain->setCursor(Qt::BusyCursor);
    m_pCurtain->hide();

    // The bar of a page shown in slices lies outside the page, whose text stays the page's.
    // Its buttons take no focus, so that the keys stay with the page; Alt+Page Up and
    // Alt+Page Down on the page do what they do.
    m_pSliceBar = new QWidget(this);
    m_pPreviousRows = new QPushButton(LoadString(kStrPreviousRows), m_pSliceBar);
    m_pNextRows = new QPushButton(LoadString(kStrNextRows), m_pSliceBar);
    m_pSliceLabel = new QLabel(m_pSliceBar);
    m_pSliceLabel->setAlignment(Qt::AlignCenter);
    m_pPreviousRows->setFocusPolicy(Qt::NoFocus);
    m_pNextRows->setFocusPolicy(Qt::NoFocus);
    m_pPreviousRows->setToolTip(
        QKeySequence(Qt::ALT | Qt::Key_PageUp).toString(QKeySequence::NativeText));
    m_pNextRows->setToolTip(
        QKeySequence(Qt::ALT | Qt::Key_PageDown).toString(QKeySequence::NativeText));
    auto *barLayout = new QHBoxLayout(m_pSliceBar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addWidget(m_pPreviousRows);
    barLayout->addWidget(m_pSliceLabel, 1);
    barLayout->addWidget(m_pNextRows);
    layout->addWidget(m_pSliceBar);
    m_pSliceBar->hide();
    connect(m_pPreviousRows, &QPushButton::clicked, this, &CBrowserWnd::ShowPreviousRows);
    connect(m_pNextRows, &QPushButton::clicked, this, &CBrowserWnd::ShowNextRows);
    setFocusProxy(m_pView);
    // The view draws into a child widget that it creates and may replace; watch for it.
    m_pView->installEventFilter(this);
    for (QObject *child : m_pView->children())
        child->installEventFilter(this);

    connect(m_pPage, &QWebEnginePage::titleChanged, this, &CBrowserWnd::OnTitleChanged);
    connect(m_pPage, &QWebEnginePage::loadFinished, this, &CBrowserWnd::OnLoadFinished);
    // A renderer that gave up answers no question about its page.
    connect(m_pPage, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_bLoading)
            PageReady(false);
    });
    connect(m_pPage, &QWebEnginePage::linkHovered, this, &CBrowserWnd::OnLinkHovered);
    connect(m_pPage, &QWebEnginePage::selectionChanged, this, &CBrowserWnd::selectionChanged);
    connect(m_pPage, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) {
                if (request.isUserInitiated())
                    FollowLink(request.requestedUrl());
            });
    connect(m_pView, &QWidget::customContextMenuRequested, this, &CBrowserWnd::ShowContextMenu);
    return true;
}

void CBrowserWnd::CreateWebPictureBar(QBoxLayout *layout)
{
    m_pWebBar = new QWidget(this);
    m_pWebBar->setAutoFillBackground(true);
    m_pWebBar->setBackgroundRole(QPalette::ToolTipBase);
    m_pWebBar->setForegroundRole(QPalette::ToolTipText);
    auto *text = new QLabel(LoadString(kStrWebPictures), m_pWebBar);
    text->setWordWrap(true);
    auto *show = new QPushButton(LoadString(kStrShowPictures), m_pWebBar);
    auto *always = new QPushButton(LoadString(kStrAlwaysShowPictures), m_pWebBar);
    show->setObjectName(QStringLiteral("showPictures"));
    always->setObjectName(QStringLiteral("alwaysShowPictures"));
    auto *barLayout = new QHBoxLayout(m_pWebBar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    barLayout->addWidget(text, 1);
    barLayout->addWidget(show);
    barLayout->addWidget(always);
    layout->addWidget(m_pWebBar);
    m_pWebBar->hide();
    connect(show, &QPushButton::clicked, this, [this] { AllowWebPictures(false); });
    connect(always, &QPushButton::clicked, this, [this] { AllowWebPictures(true); });
}

void CBrowserWnd::SetWebPicturesAllowed(bool bAllow)
{
    if (!m_pWebFilter)
        return;
    m_pWebFilter->SetWebPictures(bAllow);
    if (bAllow)
        m_pWebBar->hide();
}

bool CBrowserWnd::WebPicturesAllowed() const
{
    return m_pWebFilter && m_pWebFilter->WebPicturesAllowed();
}

void CBrowserWnd::AllowWebPictures(bool bAlways)
{
    if (!m_pWebFilter)
        return;
    if (bAlways) {
        CSettingsKey key;
        if (key.Open(SettingsKey::Settings))
            key.SetInt(QStringLiteral("WebPictures"), 1);
    }
    SetWebPicturesAllowed(true);
    if (!m_urlPage.isEmpty())
        ReloadPage();
    Q_EMIT webPicturesAllowed(bAlways);
}

void CBrowserWnd::OnWebPictureRefused(const QUrl &pageUrl)
{
    // The answer may arrive after the next page has begun to load: only the page shown
    // counts, and only while its pictures are kept out.
    if (WebPicturesAllowed() || pageUrl.adjusted(QUrl::RemoveFragment) != m_urlPage)
        return;
    m_bWebPictureRefused = true;
    m_pWebBar->show();
}

void CBrowserWnd::ReloadPage()
{
    m_strScrollOnLoad.clear();
    m_strEdgeRowOnLoad.clear();
    m_bWebPictureRefused = false;
    m_bLoading = true;
    m_pCurtain->setGeometry(m_pView->geometry());
    m_pCurtain->raise();
    m_pCurtain->show();
    m_pPage->load(m_urlPage);
}

void CBrowserWnd::SetExternalOpener(std::function<bool(const QUrl &)> opener)
{
    m_opener = std::move(opener);
}

void CBrowserWnd::ShowPage(const QString &strPage, const QString &strTitle,
                           const QString &strAnchor)
{
    m_strTitle = strTitle;
    m_strAnchor = strAnchor;
    m_strScrollOnLoad.clear();
    if (!m_pPage)
        return;
    const QByteArray page = strPage.toUtf8();
    if (m_slices.SetPage(page)) {
        // The slice of the anchor's row first: the title rule then scrolls to it as usual.
        const int row = m_slices.RowOfAnchor(strAnchor);
        m_shownRows = row >= 0 ? m_slices.Around(row) : m_slices.From(0);
        LoadPage(m_slices.Text(m_shownRows));
    } else {
        m_slices.Clear();
        LoadPage(page);
    }
    UpdateSliceBar();
}

void CBrowserWnd::LoadPage(const QByteArray &page)
{
    m_strScrollOnLoad.clear();
    m_strEdgeRowOnLoad.clear();
    // The page goes through a file of our own: a page given as a string may not exceed
    // 2 MB, and a workbook's page is often larger. Each page gets a new name, so that the
    // events of a page still loading are told apart from those of the new one.
    if (!m_pPageDir) {
        m_pPageDir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                     QStringLiteral("/tovarel-preview-XXXXXX"));
        if (!m_pPageDir->isValid()) {
            m_pPageDir.reset();
            return;
        }
    }
    const QString oldPath = m_urlPage.toLocalFile();
    const QString path = m_pPageDir->filePath(QStringLiteral("page%1.html").arg(++m_nPageSerial));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(page);
    if (!file.commit())
        return;
    if (!oldPath.isEmpty())
        QFile::remove(oldPath);
    m_urlPage = QUrl::fromLocalFile(path);
    m_bWebPictureRefused = false;
    m_bLoading = true;
    m_pCurtain->setGeometry(m_pView->geometry());
    m_pCurtain->raise();
    m_pCurtain->show();
    m_pPage->load(m_urlPage);
}

void CBrowserWnd::LiftCurtainWhenShown()
{
    // Runs after the scripts that scroll the new page to its row, which the engine runs in
    // the order they were given; a page loaded meanwhile keeps the curtain for its own.
    const int serial = m_nPageSerial;
    m_pPage->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                           [this, serial](const QVariant &) {
                               if (serial == m_nPageSerial && !m_bLoading)
                                   m_pCurtain->hide();
                           });
}

void CBrowserWnd::OnTitleChanged(const QString &text)
{
    if (m_strTitle.isEmpty() || text != m_strTitle || m_strAnchor.isEmpty())
        return;
    const QString anchor = std::exchange(m_strAnchor, QString());
    // The title arrives as soon as it is parsed; the anchor may still be on its way.
    if (m_bLoading)
        m_strScrollOnLoad = anchor;
    else
        ScrollToAnchor(anchor);
}

void CBrowserWnd::OnLoadFinished(bool ok)
{
    // Not a page replaced before it finished, nor a navigation the page tried and was
    // refused after it had loaded.
    if (!m_bLoading || m_pPage->url().adjusted(QUrl::RemoveFragment) != m_urlPage)
        return;
    if (ok) {
        PageReady(true);
        return;
    }
    // A page stopped at its load event to cancel a refresh is complete all the same.
    const int serial = m_nPageSerial;
    AskWhetherRefreshCancelled(m_pPage, [this, serial](bool stopped) {
        if (serial == m_nPageSerial && m_bLoading)
            PageReady(stopped);
    });
}

void CBrowserWnd::PageReady(bool ok)
{
    m_bLoading = false;
    // The bar stays while page after page of the workbook links pictures from the web; a
    // page without any (or with them let in) takes it away.
    if (!m_bWebPictureRefused)
        m_pWebBar->hide();
    // A search of the page before goes on from where it was; a search of this page must
    // start afresh, or its first Find Next may report the old page's result.
    if (m_pFindWnd)
        m_pFindWnd->StartAfresh();
    else
        m_pPage->findText(QString());
    if (!m_strScrollOnLoad.isEmpty())
        ScrollToAnchor(std::exchange(m_strScrollOnLoad, QString()));
    if (!m_strEdgeRowOnLoad.isEmpty()) {
        // The row's top at the view's top, or its bottom at the view's bottom.
        const QString script =
            QStringLiteral(
                "(function(name, top) {"
                "  var a = document.anchors.namedItem(name);"
                "  if (!a) return null;"
                "  var r = (a.closest('tr') || a).getBoundingClientRect();"
                "  var y = window.scrollY + (top ? r.top : r.bottom - window.innerHeight);"
                "  window.scrollTo(0, y);"
                "  return y;"
                "})(%1, %2)")
                .arg(ScriptString(std::exchange(m_strEdgeRowOnLoad, QString())),
                     m_bEdgeRowAtTop ? QStringLiteral("true") : QStringLiteral("false"));
        m_pPage->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    }
    LiftCurtainWhenShown();
    Q_EMIT pageLoaded(ok);
}

std::optional<CPageSlices::CRange> CBrowserWnd::GetShownRows() const
{
    if (!m_slices.NeedsSlices())
        return std::nullopt;
    return m_shownRows;
}

void CBrowserWnd::ShowSlice(CPageSlices::CRange range)
{
    // Another part of the same page: the anchor of the page's first showing is done with.
    m_strAnchor.clear();
    m_shownRows = range;
    LoadPage(m_slices.Text(range));
    UpdateSliceBar();
}

bool CBrowserWnd::ShowPreviousRows()
{
    if (!m_slices.NeedsSlices() || m_shownRows.m_nFirst <= 0)
        return false;
    const int row = m_shownRows.m_nFirst - 1;
    ShowSlice(m_slices.Until(row + 1));
    // The row just before those shown so far ends the view, so that the reader goes on
    // upwards from where they were.
    m_strEdgeRowOnLoad = QStringLiteral("L%1").arg(row + 1);
    m_bEdgeRowAtTop = false;
    return true;
}

bool CBrowserWnd::ShowNextRows()
{
    if (!m_slices.NeedsSlices() || m_shownRows.m_nLast >= m_slices.GetRowCount())
        return false;
    const int row = m_shownRows.m_nLast;
    ShowSlice(m_slices.From(row));
    // The slice starts at the page's top, unless it reaches back over rows already seen (the
    // page's last slice): then the first new row starts the view.
    if (m_shownRows.m_nFirst < row) {
        m_strEdgeRowOnLoad = QStringLiteral("L%1").arg(row + 1);
        m_bEdgeRowAtTop = true;
    }
    return true;
}

bool CBrowserWnd::IsRowCentrable(int nRow) const
{
    const auto [first, last] = m_shownRows;
    if (nRow < first || nRow >= last)
        return false;
    const int margin = std::min(kCentringMargin, (last - first) / 4);
    return (first == 0 || nRow - first >= margin) &&
           (last == m_slices.GetRowCount() || last - 1 - nRow >= margin);
}

void CBrowserWnd::UpdateSliceBar()
{
    if (!m_pSliceBar)
        return;
    const bool sliced = m_slices.NeedsSlices();
    QString rows;
    if (sliced) {
        const QString first = QString::number(m_shownRows.m_nFirst + 1);
        const QString last = QString::number(m_shownRows.m_nLast);
        const QString count = QString::number(m_slices.GetRowCount());
        m_pSliceLabel->setText(LoadString(kStrShownRows).arg(first, last, count));
        m_pPreviousRows->setEnabled(m_shownRows.m_nFirst > 0);
        m_pNextRows->setEnabled(m_shownRows.m_nLast < m_slices.GetRowCount());
        rows = LoadString(kStrFindInShownRows).arg(first, last, count);
    }
    m_pSliceBar->setVisible(sliced);
    if (m_pFindWnd)
        m_pFindWnd->SetScopeNote(rows);
}

void CBrowserWnd::ScrollToAnchor(const QString &strName)
{
    if (!m_pPage || strName.isEmpty())
        return;
    if (m_slices.NeedsSlices()) {
        const int row = m_slices.RowOfAnchor(strName);
        if (row >= 0 && !IsRowCentrable(row)) {
            ShowSlice(m_slices.Around(row));
            m_strScrollOnLoad = strName;
            return;
        }
        if (m_bLoading) {
            m_strScrollOnLoad = strName; // in the slice on its way
            return;
        }
    }
    // Runs in a world of our own: the page's own scripts are off.
    const QString script =
        QStringLiteral("(function(name, half) {"
                       "  var a = document.anchors.namedItem(name);"
                       "  if (!a) return null;"
                       "  var y = -half;"
                       "  for (var e = a; e; e = e.offsetParent) y += e.offsetTop;"
                       "  window.scrollTo(0, y);"
                       "  return y;"
                       "})(%1, %2)")
            .arg(ScriptString(strName))
            .arg(m_pView->height() / 2);
    m_pPage->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

bool CBrowserWnd::ExecCommand(int nCommand)
{
    if (!IsCommandEnabled(nCommand))
        return false;
    switch (nCommand) {
    case IDM_COPY:
        m_pPage->triggerAction(QWebEnginePage::Copy);
        return true;
    case IDM_SELECTALL:
        m_pPage->triggerAction(QWebEnginePage::SelectAll);
        return true;
    case IDM_FIND:
        if (!m_pFindWnd) {
            m_pFindWnd = new CBrowserFindWnd(m_pPage, window());
            UpdateSliceBar();
        }
        m_pFindWnd->ShowFind();
        return true;
    default:
        return false;
    }
}

bool CBrowserWnd::IsCommandEnabled(int nCommand) const
{
    if (!m_pPage)
        return false;
    switch (nCommand) {
    case IDM_COPY:
        return m_pPage->hasSelection();
    case IDM_SELECTALL:
    case IDM_FIND:
        return true;
    default:
        return false;
    }
}

void CBrowserWnd::CloseOwnedPopups()
{
    if (m_pFindWnd)
        m_pFindWnd->close();
    if (m_pMenu)
        m_pMenu->close();
}

void CBrowserWnd::ShowContextMenu(const QPoint &pos)
{
    // Only what makes sense on a generated page: no navigation, saving or source view.
    if (!m_pMenu) {
        m_pMenu = new QMenu(this);
        m_pMenu->addAction(m_pPage->action(QWebEnginePage::Copy));
        m_pMenu->addAction(m_pPage->action(QWebEnginePage::SelectAll));
    }
    // The engine names its actions in English whatever the language; ours are the editor's.
    m_pPage->action(QWebEnginePage::Copy)->setText(LoadString(kStrCopy));
    m_pPage->action(QWebEnginePage::SelectAll)->setText(LoadString(kStrSelectAll));
    m_pMenu->popup(m_pView->mapToGlobal(pos));
}

void CBrowserWnd::OnLinkHovered(const QString &url)
{
    m_strHoveredLink = url;
    Q_EMIT statusTextChanged(url);
}

std::optional<int> CBrowserWnd::RowOfLink(const QString &url)
{
    if (!url.startsWith(kRowLinkPrefix, Qt::CaseInsensitive))
        return std::nullopt;
    // Read as the C library reads an int: saturating at its range.
    const qint64 number = std::clamp<qint64>(
        LeadingNumber(QStringView(url).mid(kRowLinkPrefix.size())), INT_MIN, INT_MAX);
    return int(std::max<qint64>(number - 1, INT_MIN));
}

bool CBrowserWnd::IsSafeToOpen(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        return url.isValid();
    if (scheme != QLatin1String("file") || !url.host().isEmpty())
        return false;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile() || info.isExecutable())
        return false;
    // Files that the desktop would run rather than show, even without execute permission.
    static const char *const kPrograms[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/vnd.microsoft.portable-executable",
        "application/x-msi",
        "application/x-java-archive",
        "application/vnd.appimage",
        "application/x-ms-shortcut",
        "application/x-perl",
        "application/x-python",
        "text/x-python",
        "application/x-ruby",
        "application/x-csh",
        "application/x-bat",
        "application/vnd.flatpak.ref",
        "application/x-deb",
        "application/x-rpm",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char *program : kPrograms) {
        if (type.inherits(QLatin1String(program)))
            return false;
    }
    return true;
}

void CBrowserWnd::FollowLink(const QUrl &url)
{
    if (const auto row = RowOfLink(url.toString())) {
        // Posted: the main view handles the row after the browser's event has returned.
        QMetaObject::invokeMethod(
            this, [this, nRow = *row] { Q_EMIT rowRequested(nRow); }, Qt::QueuedConnection);
        return;
    }
    if (IsSafeToOpen(url) && m_opener)
        m_opener(url);
}

void CBrowserWnd::FollowRowLinkAt(const QPoint &pos)
{
    const double zoom = m_pView->zoomFactor() > 0 ? m_pView->zoomFactor() : 1.0;
    const QString script =
        QStringLiteral("(function(x, y) { var e = document.elementFromPoint(x, y);"
                       "  var a = e && e.closest ? e.closest('a[href]') : null;"
                       "  return a ? a.getAttribute('href') : null; })(%1, %2)")
            .arg(pos.x() / zoom)
            .arg(pos.y() / zoom);
    const int serial = m_nPageSerial;
    m_pPage->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                           [this, serial](const QVariant &result) {
                               const QString href = result.toString();
                               if (serial == m_nPageSerial && RowOfLink(href))
                                   FollowLink(QUrl(href));
                           });
}

void CBrowserWnd::ActivateFocusedLink(QObject *target, const QKeyEvent &key)
{
    // Enter on a focused link: ask the page which link has the focus and follow it
    // ourselves; anything else gets its Enter after all.
    const int code = key.key();
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const QString text = key.text();
    QPointer<QObject> receiver(target);
    m_pPage->runJavaScript(QStringLiteral("(function() { var e = document.activeElement;"
                                          "  return e && e.tagName == 'A' && e.hasAttribute('href')"
                                          "    ? [e.getAttribute('href'), e.href] : null; })()"),
                           QWebEngineScript::ApplicationWorld, [=, this](const QVariant &result) {
                               const QStringList link = result.toStringList();
                               if (link.size() == 2) {
                                   FollowLink(RowOfLink(link[0]) ? QUrl(link[0]) : QUrl(link[1]));
                                   return;
                               }
                               if (!receiver)
                                   return;
                               m_bPassKeys = true;
                               QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
                               QCoreApplication::sendEvent(receiver, &press);
                               QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
                               QCoreApplication::sendEvent(receiver, &release);
                               m_bPassKeys = false;
                           });
}

bool CBrowserWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pView) {
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            m_pCurtain->setGeometry(m_pView->geometry());
        return false;
    }
    // Row links are caught at the click itself: the engine turns a navigation to an
    // "about:" address into "about:blank#blocked" before the page is asked about it.
    // The engine would then replace the page by an empty one, so the engine never sees the
    // click on a row link at all.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_bUnhoveredPress = false;
        if (mouse->button() == Qt::LeftButton && RowOfLink(m_strHoveredLink)) {
            m_strPressedLink = m_strHoveredLink;
            return true;
        }
        m_strPressedLink.clear();
        // Nothing hovered is known: the pointer may rest on a link since before the page
        // loaded. The engine gets the click; the release asks the page what was under it.
        if (mouse->button() == Qt::LeftButton && m_strHoveredLink.isEmpty()) {
            m_bUnhoveredPress = true;
            m_ptUnhoveredPress = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (!m_strPressedLink.isEmpty()) {
            if (std::exchange(m_strPressedLink, QString()) == m_strHoveredLink)
                FollowLink(QUrl(m_strHoveredLink));
            return true;
        }
        if (std::exchange(m_bUnhoveredPress, false) &&
            (mouse->position().toPoint() - m_ptUnhoveredPress).manhattanLength() <
                QApplication::startDragDistance())
            FollowRowLinkAt(m_ptUnhoveredPress);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The slice bar's keys: its buttons take no focus.
        if (key->modifiers() == Qt::AltModifier &&
            (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
            if (event->type() == QEvent::KeyPress)
                key->key() == Qt::Key_PageUp ? ShowPreviousRows() : ShowNextRows();
            return true;
        }
        if (m_bPassKeys || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            break;
        if (event->type() == QEvent::KeyPress)
            ActivateFocusedLink(watched, *key);
        return true;
    }
    default:
        break;
    }
    return false;
}
