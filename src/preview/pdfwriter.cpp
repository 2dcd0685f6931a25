#include "preview/pdfwriter.h"

#include "platform/strings.h"
#include "preview/browserwnd.h"
#include "preview/filerequestfilter.h"
#include "preview/pdfpages.h"
#include "preview/printdocument.h"
#include "preview/printpage.h"
#include "preview/privateengine.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <utility>

#include <unistd.h>

namespace {

constexpr int kStrLayoutFailed = 5608;
constexpr int kStrEngineNeedsSandbox = 5607;
constexpr int kStrNotPreviewPage = 5609;

} // namespace

// The page the slices are laid out in: it goes only where the writer sends it, and keeps
// quiet about the console. A page that navigated itself (a refresh in a cell) would replace
// or reload the document while it is printed; the engine does not ask about a refresh to
// about:blank, which CancelPageRefresh stops before it starts.
class CPdfWriter::CPage : public QWebEnginePage
{
public:
    CPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}
    QUrl m_urlSlice;
    int m_nSlice = -1;            // the slice of the job the page lays out or prints
    bool m_bAwaitingLoad = false; // the slice's load is under way; no printing has begun
    bool m_bPrinting = false;     // the engine prints the page; nothing may navigate it
    bool m_bDeferred = false;     // a new job's slice waits for that print to end

    // Loads url as the writer's own navigation, the only kind the page accepts.
    void Go(const QUrl &url)
    {
        m_urlSent = url;
        load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Loads through the API arrive as typed; a page cannot make one of those itself.
        return isMainFrame && type == NavigationTypeTyped && url == m_urlSent;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }

private:
    QUrl m_urlSent;
};

CPdfWriter::CPdfWriter(QObject *parent)
    : QObject(parent), m_nEngines(std::clamp(QThread::idealThreadCount(), 1, kMaxEngines))
{
}

CPdfWriter::~CPdfWriter()
{
    StopJoin();
    m_pTempDir.reset();
    // The engine may answer the callbacks of a page it deletes: they find no job.
    m_bRunning = false;
    ++m_nJob;
    // The pages must go before their profile. The engine may call back about a page while
    // deleting it: by then the page is no longer the writer's.
    const std::vector<CPage *> pages = std::exchange(m_arrPages, {});
    qDeleteAll(pages);
    delete m_pProfile;
}

bool CPdfWriter::EngineAvailable(QString *pReason)
{
    if (CBrowserWnd::EngineCanStart(geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                    qgetenv("QTWEBENGINE_DISABLE_SANDBOX")))
        return true;
    if (pReason)
        *pReason = LoadString(kStrEngineNeedsSandbox);
    return false;
}

bool CPdfWriter::Start(const QString &strPage, const CFileScope &files, const QPageLayout &layout,
                       const QString &strOutPath, const CPrintColumns &columns)
{
    if (m_bRunning)
        return false;
    m_slices = CPageSlices(m_nSliceRows);
    m_slices.SetPage(strPage.toUtf8());
    if (m_slices.GetHeadSize() < 0)
        return false;
    // Consecutive slices, each as many rows as the engine takes at once (and never a row
    // twice, as the preview's slices near the page's end would have it).
    m_arrSlices.clear();
    const int rows = m_slices.GetRowCount();
    if (rows == 0)
        m_arrSlices.push_back({0, 0});
    for (int first = 0; first < rows;) {
        const int last = m_slices.From(first).m_nLast;
        m_arrSlices.push_back({first, last});
        first = last;
    }

    if (!m_pProfile) {
        // A profile that keeps nothing on disk and loads no file but those of the job.
        m_pProfile = NewPrivateProfile(this);
        m_pFilter = new CFileRequestFilter(m_pProfile);
        m_pProfile->setUrlRequestInterceptor(m_pFilter);
    }
    const size_t engines = std::min(size_t(m_nEngines), m_arrSlices.size());
    while (m_arrPages.size() < engines)
        m_arrPages.push_back(NewPage());

    m_layout = layout;
    m_columns = columns;
    if (m_columns.m_dNumberWidth <= 0) {
        QString font;
        int size = 0;
        ResolvePrintFont(font, size);
        m_columns.m_dNumberWidth = NumberColumnWidth(font, PreviewFontPixels(size, 96), rows);
    }
    m_strOutPath = strOutPath;
    m_arrPartFiles = QStringList(qsizetype(m_arrSlices.size()), QString());
    m_nNextSlice = 0;
    m_nSlicesDone = 0;
    m_nPages = 0;
    ++m_nJob;
    m_bRunning = true;
    m_bCancelled = false;
    m_pTempDir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tovarel-pdf-XXXXXX"));
    if (!m_pTempDir->isValid()) {
        const QString error = m_pTempDir->errorString();
        // Reported like every other end of the job: after Start has returned.
        QMetaObject::invokeMethod(
            this,
            [this, job = m_nJob, error] {
                if (job == m_nJob && m_bRunning)
                    Finish(Failed, error);
            },
            Qt::QueuedConnection);
        return true;
    }
    CFileScope scope = files;
    scope.AddFolder(m_pTempDir->path()); // the slices themselves
    m_pFilter->SetScope(scope);
    m_pFilter->SetWebPictures(m_bWebPictures);
    // The slices are local files, whose web pictures the engine refuses before the filter
    // is asked unless it may.
    for (CPage *page : m_arrPages)
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                       m_bWebPictures);
    // A page is not touched while the engine prints it (for a job cancelled meanwhile): its
    // first slice loads once that print has ended.
    for (size_t i = 0; i < engines; ++i) {
        CPage *page = m_arrPages[i];
        if (page->m_bPrinting)
            page->m_bDeferred = true;
        else
            LoadNextSlice(page);
        if (!m_bRunning)
            break;
    }
    return true;
}

CPdfWriter::CPage *CPdfWriter::NewPage()
{
    // A page that runs no script of the workbook's cells and reaches nothing but local files.
    auto *page = new CPage(m_pProfile, this);
    QWebEngineSettings *settings = page->settings();
    RestrictWorkbookPage(settings);
    CancelPageRefresh(page);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (IsOwnPage(page))
            OnLoadFinished(page, ok);
    });
    return page;
}

bool CPdfWriter::IsOwnPage(const CPage *page) const
{
    return std::find(m_arrPages.begin(), m_arrPages.end(), page) != m_arrPages.end();
}

void CPdfWriter::LoadNextSlice(CPage *page)
{
    if (m_nNextSlice >= GetSliceCount())
        return;
    const int slice = m_nNextSlice++;
    const QByteArray text =
        MakePrintPage(m_slices.Text(m_arrSlices[size_t(slice)]), m_slices.GetHeadSize(), m_columns,
                      PrintableWidth(m_layout));
    if (text.isEmpty()) {
        Finish(Failed, LoadString(kStrNotPreviewPage));
        return;
    }
    // Through a file: a page given as a string may not exceed 2 MB.
    const QString path = m_pTempDir->filePath(QStringLiteral("slice%1.html").arg(slice + 1));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        Finish(Failed, file.errorString());
        return;
    }
    file.close();
    page->m_nSlice = slice;
    page->m_urlSlice = QUrl::fromLocalFile(path);
    page->m_bAwaitingLoad = true;
    page->Go(page->m_urlSlice);
}

void CPdfWriter::OnLoadFinished(CPage *page, bool ok)
{
    // Only the end of the slice's own load counts: a navigation the page tried and was
    // refused ends a load too, also while the slice is printing, when anything done to the
    // page would pull the document from under the engine.
    if (!m_bRunning || !page->m_bAwaitingLoad ||
        page->url().adjusted(QUrl::RemoveFragment) != page->m_urlSlice)
        return;
    page->m_bAwaitingLoad = false;
    if (ok) {
        PrintSlice(page);
        return;
    }
    // A slice stopped at its load event to cancel a refresh is complete all the same.
    AskWhetherRefreshCancelled(
        page, [self = QPointer<CPdfWriter>(this), job = m_nJob, page](bool stopped) {
            if (!self || self->m_nJob != job || !self->m_bRunning || !self->IsOwnPage(page))
                return;
            if (stopped)
                self->PrintSlice(page);
            else
                self->Finish(Failed, LoadString(kStrLayoutFailed));
        });
}

void CPdfWriter::PrintSlice(CPage *page)
{
    // The pictures are in: the load has finished.
    QPointer<CPdfWriter> self(this);
    const int job = m_nJob;
    page->m_bPrinting = true;
    page->printToPdf(
        [self, job, page](const QByteArray &pdf) {
            if (!self || !self->IsOwnPage(page))
                return;
            page->m_bPrinting = false;
            if (self->m_nJob == job && self->m_bRunning)
                self->OnSlicePrinted(page, pdf);
            else
                self->OnStalePrintEnded(page);
        },
        m_layout);
}

void CPdfWriter::OnStalePrintEnded(CPage *page)
{
    if (m_bRunning) {
        if (std::exchange(page->m_bDeferred, false))
            LoadNextSlice(page);
        return;
    }
    page->Go(QUrl(QStringLiteral("about:blank")));
}

void CPdfWriter::OnSlicePrinted(CPage *page, const QByteArray &pdf)
{
    QString error;
    const int pages = pdf.isEmpty() ? -1 : CountPdfPages(pdf, error);
    // Every page of a slice shows at least the header row: a slice that shows nothing was
    // not the workbook's page when it printed.
    if (pages < 0 || !PdfShowsAnything(pdf)) {
        Finish(Failed, error.isEmpty() ? LoadString(kStrLayoutFailed) : error);
        return;
    }
    const int slice = page->m_nSlice;
    const QString path = m_pTempDir->filePath(QStringLiteral("slice%1.pdf").arg(slice + 1));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush()) {
        Finish(Failed, file.errorString());
        return;
    }
    file.close();
    QFile::remove(m_pTempDir->filePath(QStringLiteral("slice%1.html").arg(slice + 1)));
    m_arrPartFiles[slice] = path;
    m_nPages += pages;
    ++m_nSlicesDone;
    Q_EMIT progress(m_nPages, m_nSlicesDone, GetSliceCount());
    if (!m_bRunning)
        return; // cancelled from the progress handler
    if (m_nSlicesDone == GetSliceCount()) {
        StartJoin();
        return;
    }
    // The next slice once the engine's callback has returned.
    QMetaObject::invokeMethod(
        this,
        [this, job = m_nJob, page] {
            if (job == m_nJob && m_bRunning)
                LoadNextSlice(page);
        },
        Qt::QueuedConnection);
}

void CPdfWriter::StartJoin()
{
    // Joining a document of thousands of pages takes a while: off the window's thread, and
    // the end comes back to it as a queued call.
    m_pJoinCancel = std::make_shared<std::atomic<bool>>(false);
    m_joinThread = std::thread(
        [this, job = m_nJob, parts = m_arrPartFiles, out = m_strOutPath, cancel = m_pJoinCancel] {
            QString error;
            const bool ok = JoinPdfFiles(parts, out, *cancel, error);
            QMetaObject::invokeMethod(
                this,
                [this, job, ok, error] {
                    if (job != m_nJob)
                        return;
                    StopJoin();
                    Finish(ok ? Done : m_bCancelled ? Cancelled : Failed, error);
                },
                Qt::QueuedConnection);
        });
}

void CPdfWriter::StopJoin()
{
    if (!m_joinThread.joinable())
        return;
    m_pJoinCancel->store(true);
    m_joinThread.join();
}

void CPdfWriter::Cancel()
{
    if (!m_bRunning || m_bCancelled)
        return;
    m_bCancelled = true;
    if (m_joinThread.joinable()) {
        // The joining thread stops at its next page and leaves nothing behind; its end
        // finishes the job.
        m_pJoinCancel->store(true);
        return;
    }
    for (CPage *page : m_arrPages) {
        if (page->m_bAwaitingLoad)
            page->triggerAction(QWebEnginePage::Stop);
    }
    Finish(Cancelled, {});
}

void CPdfWriter::Finish(Result result, const QString &strError)
{
    m_bRunning = false;
    ++m_nJob;
    m_pTempDir.reset();
    m_arrPartFiles.clear();
    m_slices.Clear();
    // Let the engine free the slices' layouts, once it no longer prints them.
    for (CPage *page : m_arrPages) {
        page->m_urlSlice.clear();
        page->m_nSlice = -1;
        page->m_bAwaitingLoad = false;
        page->m_bDeferred = false;
        if (!page->m_bPrinting)
            page->Go(QUrl(QStringLiteral("about:blank")));
    }
    Q_EMIT finished(result, strError, result == Done ? m_nPages : 0);
}
