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

CPdfWriter::CPdfWriter(QObject *parent) : QObject(parent) {}

CPdfWriter::~CPdfWriter()
{
    StopJoin();
    m_pTempDir.reset();
    // The engine may answer the callbacks of a page it deletes: they find no job.
    m_bRunning = false;
    ++m_nJob;
    // The page must go before its profile.
    delete m_pPage;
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

    if (!m_pPage) {
        // A profile that keeps nothing on disk and loads no file but those of the job, and
        // a page that runs no script of the workbook's cells and reaches nothing but local
        // files.
        m_pProfile = NewPrivateProfile(this);
        m_pFilter = new CFileRequestFilter(m_pProfile);
        m_pProfile->setUrlRequestInterceptor(m_pFilter);
        m_pPage = new CPage(m_pProfile, this);
        QWebEngineSettings *settings = m_pPage->settings();
        RestrictWorkbookPage(settings);
        CancelPageRefresh(m_pPage);
        settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
        connect(m_pPage, &QWebEnginePage::loadFinished, this, &CPdfWriter::OnLoadFinished);
    }

    m_layout = layout;
    m_columns = columns;
    if (m_columns.m_dNumberWidth <= 0) {
        QString font;
        int size = 0;
        ResolvePrintFont(font, size);
        m_columns.m_dNumberWidth = NumberColumnWidth(font, PreviewFontPixels(size, 96), rows);
    }
    m_strOutPath = strOutPath;
    m_arrPartFiles.clear();
    m_nSlice = 0;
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
    m_pPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                      m_bWebPictures);
    // The page is not touched while the engine prints it (for a job cancelled meanwhile):
    // the first slice loads once that print has ended.
    if (m_bPrinting)
        m_bSliceDeferred = true;
    else
        LoadSlice();
    return true;
}

void CPdfWriter::LoadSlice()
{
    const QByteArray page =
        MakePrintPage(m_slices.Text(m_arrSlices[size_t(m_nSlice)]), m_slices.GetHeadSize(),
                      m_columns, PrintableWidth(m_layout));
    if (page.isEmpty()) {
        Finish(Failed, LoadString(kStrNotPreviewPage));
        return;
    }
    // Through a file: a page given as a string may not exceed 2 MB.
    const QString path = m_pTempDir->filePath(QStringLiteral("slice%1.html").arg(m_nSlice + 1));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.flush()) {
        Finish(Failed, file.errorString());
        return;
    }
    file.close();
    m_pPage->m_urlSlice = QUrl::fromLocalFile(path);
    m_bAwaitingLoad = true;
    m_pPage->Go(m_pPage->m_urlSlice);
}

void CPdfWriter::OnLoadFinished(bool ok)
{
    // Only the end of the slice's own load counts: a navigation the page tried and was
    // refused ends a load too, also while the slice is printing, when anything done to the
    // page would pull the document from under the engine.
    if (!m_bRunning || !m_bAwaitingLoad ||
        m_pPage->url().adjusted(QUrl::RemoveFragment) != m_pPage->m_urlSlice)
        return;
    m_bAwaitingLoad = false;
    if (ok) {
        PrintSlice();
        return;
    }
    // A slice stopped at its load event to cancel a refresh is complete all the same.
    AskWhetherRefreshCancelled(m_pPage,
                               [self = QPointer<CPdfWriter>(this), job = m_nJob](bool stopped) {
                                   if (!self || self->m_nJob != job || !self->m_bRunning)
                                       return;
                                   if (stopped)
                                       self->PrintSlice();
                                   else
                                       self->Finish(Failed, LoadString(kStrLayoutFailed));
                               });
}

void CPdfWriter::PrintSlice()
{
    // The pictures are in: the load has finished.
    QPointer<CPdfWriter> self(this);
    const int job = m_nJob;
    m_bPrinting = true;
    m_pPage->printToPdf(
        [self, job](const QByteArray &pdf) {
            if (!self)
                return;
            self->m_bPrinting = false;
            if (self->m_nJob == job && self->m_bRunning)
                self->OnSlicePrinted(pdf);
            else
                self->OnStalePrintEnded();
        },
        m_layout);
}

void CPdfWriter::OnStalePrintEnded()
{
    if (m_bRunning) {
        if (std::exchange(m_bSliceDeferred, false))
            LoadSlice();
        return;
    }
    m_pPage->Go(QUrl(QStringLiteral("about:blank")));
}

void CPdfWriter::OnSlicePrinted(const QByteArray &pdf)
{
    QString error;
    const int pages = pdf.isEmpty() ? -1 : CountPdfPages(pdf, error);
    // Every page of a slice shows at least the header row: a slice that shows nothing was
    // not the workbook's page when it printed.
    if (pages < 0 || !PdfShowsAnything(pdf)) {
        Finish(Failed, error.isEmpty() ? LoadString(kStrLayoutFailed) : error);
        return;
    }
    const QString path = m_pTempDir->filePath(QStringLiteral("slice%1.pdf").arg(m_nSlice + 1));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush()) {
        Finish(Failed, file.errorString());
        return;
    }
    file.close();
    QFile::remove(m_pTempDir->filePath(QStringLiteral("slice%1.html").arg(m_nSlice + 1)));
    m_arrPartFiles << path;
    m_nPages += pages;
    ++m_nSlice;
    Q_EMIT progress(m_nPages, m_nSlice, GetSliceCount());
    if (!m_bRunning)
        return; // cancelled from the progress handler
    if (m_nSlice < GetSliceCount()) {
        // The next slice once the engine's callback has returned.
        QMetaObject::invokeMethod(
            this,
            [this, job = m_nJob] {
                if (job == m_nJob && m_bRunning)
                    LoadSlice();
            },
            Qt::QueuedConnection);
    } else {
        StartJoin();
    }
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
    if (m_bAwaitingLoad)
        m_pPage->triggerAction(QWebEnginePage::Stop);
    Finish(Cancelled, {});
}

void CPdfWriter::Finish(Result result, const QString &strError)
{
    m_bRunning = false;
    ++m_nJob;
    m_pTempDir.reset();
    m_arrPartFiles.clear();
    m_slices.Clear();
    m_bAwaitingLoad = false;
    m_bSliceDeferred = false;
    // Let the engine free the last slice's layout, once it no longer prints it.
    if (m_pPage) {
        m_pPage->m_urlSlice.clear();
        if (!m_bPrinting)
            m_pPage->Go(QUrl(QStringLiteral("about:blank")));
    }
    Q_EMIT finished(result, strError, result == Done ? m_nPages : 0);
}
