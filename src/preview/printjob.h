// One Print or Export as PDF of the editor: the PDF writer's work with a progress dialog
// that shows the pages done and can cancel it, and, for Print, the finished document put
// on the printer page by page. Every step is started by the one before it from the event
// loop (the engine's callbacks, queued calls), so the window never waits in a loop of its
// own; the dialog is window-modal without exec().
#pragma once

#include "preview/pdfwriter.h"
#include "preview/printprogress.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPdfDocument;
class QPrinter;
class QTemporaryDir;
class QWidget;

class CPrintProgress;

class CPrintJob : public QObject
{
    Q_OBJECT

public:
    // The progress dialog is window-modal to pParent's window; the job is pParent's child.
    explicit CPrintJob(QWidget *pParent);
    // A job still running is cancelled: nothing of it is left on disk.
    ~CPrintJob() override;

    // Writes strPage (a workbook's preview page) as the PDF strOutPath, its table's columns as
    // columns says (see CPdfWriter::Start); the page may load only the local files that files
    // holds.
    bool StartPdf(const QString &strPage, const CFileScope &files, const QPageLayout &layout,
                  const QString &strOutPath, const CPrintColumns &columns = {});
    // Prints strPage on pPrinter as its dialog set it up: its paper and orientation, its
    // pages and copies. A printer that writes a PDF file gets the document itself (text
    // stays text); a real printer gets each page drawn.
    bool StartPrint(const QString &strPage, const CFileScope &files,
                    std::unique_ptr<QPrinter> pPrinter, const CPrintColumns &columns = {});
    // Draws the pages even for a printer that writes a PDF file (for tests of the drawing).
    void SetDrawPdfPrinterPages(bool bDraw) { m_bDrawPdfPrinterPages = bDraw; }

    void Cancel();
    CPdfWriter *GetWriter() const { return m_pWriter; }
    CPrintProgress *GetProgressDialog() const { return m_pProgress; }

    // The paper layout of a print on pPrinter: its paper and orientation, 15 mm margins.
    static QPageLayout LayoutOfPrinter(const QPrinter &printer);

Q_SIGNALS:
    // result is a CPdfWriter::Result; strError says why when it failed.
    void finished(int result, const QString &strError);

private:
    bool Begin(const QString &strPage, const CFileScope &files, const QPageLayout &layout,
               const QString &strOutPath, const CPrintColumns &columns);
    void OnProgress(int nPages, int nSlicesDone, int nSlices);
    void OnWriterFinished(int result, const QString &strError);
    void PrintDocument();
    void DrawNextPage();
    void Finish(int result, const QString &strError);

    CPdfWriter *m_pWriter = nullptr;
    QPointer<CPrintProgress> m_pProgress;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::unique_ptr<QTemporaryDir> m_pTempDir;
    QString m_strDocument; // the finished PDF of a print
    std::unique_ptr<QPdfDocument> m_pDocument;
    std::unique_ptr<QPainter> m_pPainter;
    std::vector<int> m_arrPages; // 0-based pages still to draw, in order
    size_t m_nNextPage = 0;
    bool m_bDrawPdfPrinterPages = false;
    bool m_bFinished = false;
};
