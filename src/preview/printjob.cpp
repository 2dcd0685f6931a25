/*
 * Takes one PDF export or one print from start to end behind a progress window. Both begin with
 * the writer: an export has it write straight to the chosen file, a print has it write a temporary
 * PDF, which is then copied to the printer's output file or drawn page by page. Whether m_pPrinter
 * is set tells the two apart. Signals and queued calls carry the work from step to step, so a step
 * may arrive after the job has ended and checks for that. Success, failure and cancelling meet in
 * Finish, which lets only the first through.
 */
#include "preview/printjob.h"

#include "platform/strings.h"
#include "preview/pdfpages.h"
#include "preview/printpage.h"
#include "preview/printprogress.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kStrExportPdfTitle = 5600;
constexpr int kStrPrintTitle = 5601;
constexpr int kStrLayingOut = 5602;
constexpr int kStrPagesDone = 5603;
constexpr int kStrPagesDoneInParts = 5604;
constexpr int kStrPrintingPage = 5612;
constexpr int kStrPrinterFailed = 5613;

// Pages are drawn for the printer at no more than this resolution: enough for paper, and
// a page's picture stays a few tens of megabytes.
constexpr int kMaxDrawDpi = 300;

} // namespace

CPrintJob::CPrintJob(QWidget *pParent) : QObject(pParent)
{
    m_pWriter = new CPdfWriter(this);
    connect(m_pWriter, &CPdfWriter::progress, this, &CPrintJob::OnProgress);
    connect(m_pWriter, &CPdfWriter::finished, this, &CPrintJob::OnWriterFinished);
}

CPrintJob::~CPrintJob()
{
    // The print is aborted before the painter ends, since ending alone would complete it with the
    // pages drawn so far.
    if (m_pPainter && m_pPainter->isActive()) {
        m_pPrinter->abort();
        m_pPainter->end();
    }
    // The parent's window may have deleted the progress window already; the guarded pointer is
    // null then, and the delete does nothing.
    delete m_pProgress.data();
}

QPageLayout CPrintJob::LayoutOfPrinter(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    // A4 is only a starting value, replaced by the printer's paper below; the margins stay those
    // of MakePrintLayout, not the printer's.
    QPageLayout result = MakePrintLayout(QPageSize::A4, layout.orientation());
    result.setPageSize(layout.pageSize());
    return result;
}

bool CPrintJob::StartPdf(const QString &strPage, const CFileScope &files, const QPageLayout &layout,
                         const QString &strOutPath, const CPrintColumns &columns)
{
    return Begin(strPage, files, layout, strOutPath, columns);
}

bool CPrintJob::StartPrint(const QString &strPage, const CFileScope &files,
                           std::unique_ptr<QPrinter> pPrinter, const CPrintColumns &columns)
{
    m_pPrinter = std::move(pPrinter);
    m_pTempDir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tovarel-print-XXXXXX"));
    if (!m_pTempDir->isValid())
        return false;
    m_strDocument = m_pTempDir->filePath(QStringLiteral("workbook.pdf"));
    return Begin(strPage, files, LayoutOfPrinter(*m_pPrinter), m_strDocument, columns);
}

bool CPrintJob::Begin(const QString &strPage, const CFileScope &files, const QPageLayout &layout,
                      const QString &strOutPath, const CPrintColumns &columns)
{
    // On false no job has begun: no window appears and no finished signal follows.
    if (!m_pWriter->Start(strPage, files, layout, strOutPath, columns))
        return false;
    auto *parent = qobject_cast<QWidget *>(this->parent());
    m_pProgress = new CPrintProgress(parent ? parent->window() : nullptr);
    m_pProgress->setWindowTitle(LoadString(m_pPrinter ? kStrPrintTitle : kStrExportPdfTitle));
    m_pProgress->SetText(LoadString(kStrLayingOut));
    m_pProgress->SetRange(0);
    m_pProgress->setWindowModality(Qt::WindowModal);
    connect(m_pProgress, &CPrintProgress::canceled, this, &CPrintJob::Cancel);
    m_pProgress->show();
    return true;
}

void CPrintJob::OnProgress(int nPages, int nSlicesDone, int nSlices)
{
    if (!m_pProgress)
        return;
    m_pProgress->SetRange(nSlices);
    m_pProgress->SetValue(nSlicesDone);
    m_pProgress->SetText(
        nSlices > 1 ? LoadString(kStrPagesDoneInParts).arg(nPages).arg(nSlicesDone).arg(nSlices)
                    : LoadString(kStrPagesDone).arg(nPages));
}

void CPrintJob::Cancel()
{
    if (m_bFinished)
        return;
    // The job can't end here while the writer runs, as its joining thread may still be at work;
    // OnWriterFinished receives the result.
    if (m_pWriter->IsRunning()) {
        m_pWriter->Cancel(); // its end finishes the job
        return;
    }
    // Between two pages a queued DrawNextPage is still on its way; it finds m_bFinished set and
    // returns.
    if (m_pPainter && m_pPainter->isActive()) {
        m_pPrinter->abort();
        m_pPainter->end();
    }
    Finish(CPdfWriter::Cancelled, {});
}

void CPrintJob::OnWriterFinished(int result, const QString &strError)
{
    if (result != CPdfWriter::Done || !m_pPrinter) {
        Finish(result, strError);
        return;
    }
    PrintDocument();
}

void CPrintJob::PrintDocument()
{
    // The pages the print dialog chose, 1-based.
    std::vector<std::pair<int, int>> ranges;
    // Left empty, the ranges mean the whole document, both for CopyPdfPages and for the drawing
    // below.
    if (m_pPrinter->printRange() == QPrinter::PageRange) {
        for (const QPageRanges::Range &range : m_pPrinter->pageRanges().toRangeList())
            ranges.emplace_back(range.from, range.to);
    }

    // Copying keeps the pages' text, where drawing would turn each page into a picture.
    if (m_pPrinter->outputFormat() == QPrinter::PdfFormat &&
        !m_pPrinter->outputFileName().isEmpty() && !m_bDrawPdfPrinterPages) {
        QString error;
        Finish(CopyPdfPages(m_strDocument, ranges, m_pPrinter->outputFileName(), error)
                   ? CPdfWriter::Done
                   : CPdfWriter::Failed,
               error);
        return;
    }

    m_pDocument = std::make_unique<QPdfDocument>();
    if (m_pDocument->load(m_strDocument) != QPdfDocument::Error::None) {
        Finish(CPdfWriter::Failed, LoadString(kStrPrinterFailed));
        return;
    }
    const int count = m_pDocument->pageCount();
    std::vector<int> pages;
    if (ranges.empty())
        ranges.emplace_back(1, count);
    // Ranges are cut to the document and become 0-based: of 10 pages, 8 to 12 gives 7, 8, 9, and
    // 11 to 12 gives nothing.
    for (const auto &[first, last] : ranges) {
        for (int n = std::max(first, 1); n <= std::min(last, count); ++n)
            pages.push_back(n - 1);
    }
    if (m_pPrinter->pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    // Copies the printer cannot make itself are drawn again.
    const int copies = m_pPrinter->supportsMultipleCopies() ? 1 : m_pPrinter->copyCount();
    m_arrPages.clear();
    // Two copies of pages 0, 1, 2 become 0, 1, 2, 0, 1, 2 when collated, otherwise 0, 0, 1, 1, 2,
    // 2.
    if (m_pPrinter->collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            m_arrPages.insert(m_arrPages.end(), pages.begin(), pages.end());
    } else {
        for (const int page : pages)
            m_arrPages.insert(m_arrPages.end(), size_t(copies), page);
    }
    m_nNextPage = 0;

    m_pPrinter->setFullPage(true); // the document's pages carry their margins
    m_pPainter = std::make_unique<QPainter>();
    // The empty list is tested first, so that no print is begun without a page to draw.
    if (m_arrPages.empty() || !m_pPainter->begin(m_pPrinter.get())) {
        Finish(CPdfWriter::Failed, LoadString(kStrPrinterFailed));
        return;
    }
    if (m_pProgress)
        m_pProgress->SetRange(int(m_arrPages.size()));
    DrawNextPage();
}

void CPrintJob::DrawNextPage()
{
    if (m_bFinished || !m_pPainter || !m_pPainter->isActive())
        return;
    const int total = int(m_arrPages.size());
    if (m_pProgress) {
        m_pProgress->SetValue(int(m_nNextPage));
        m_pProgress->SetText(LoadString(kStrPrintingPage).arg(m_nNextPage + 1).arg(total));
    }
    // The painter begins on a fresh page, so only later pages ask for a new one.
    if (m_nNextPage > 0)
        m_pPrinter->newPage();
    const int page = m_arrPages[m_nNextPage];
    const QSizeF points = m_pDocument->pagePointSize(page);
    // Points are 1/72 inch: an A4 page of 595 x 842 points at 300 dpi gives 2479 x 3508 pixels.
    const int dpi = std::min(m_pPrinter->resolution(), kMaxDrawDpi);
    const QImage picture =
        m_pDocument->render(page, (points * dpi / 72).toSize(), QPdfDocumentRenderOptions());
    // The target is the whole sheet at the printer's own resolution, so a 600 dpi printer gets the
    // 300 dpi picture enlarged twofold each way.
    const QRect paper = m_pPrinter->pageLayout().fullRectPixels(m_pPrinter->resolution());
    m_pPainter->drawImage(QRect(QPoint(0, 0), paper.size()), picture);
    ++m_nNextPage;
    if (m_nNextPage < m_arrPages.size()) {
        // One page at a time, with the window's events in between.
        QMetaObject::invokeMethod(this, &CPrintJob::DrawNextPage, Qt::QueuedConnection);
        return;
    }
    const bool ok = m_pPainter->end();
    Finish(ok ? CPdfWriter::Done : CPdfWriter::Failed,
           ok ? QString() : LoadString(kStrPrinterFailed));
}

void CPrintJob::Finish(int result, const QString &strError)
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    // The painter goes first, then the document, which must let go of its file before the
    // temporary folder is removed.
    m_pPainter.reset();
    m_pDocument.reset();
    m_pTempDir.reset();
    if (m_pProgress) {
        m_pProgress->hide();
        // Deleted later because Finish may be running inside this window's own canceled signal.
        m_pProgress->deleteLater();
    }
    Q_EMIT finished(result, strError);
}
