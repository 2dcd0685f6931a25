// Writes a workbook's preview page as a PDF through the web engine: the print page of each
// slice of rows is laid out and printed by one of a few engine pages side by side (each in a
// renderer process of its own, so that every core lays out a slice), driven by the engine's
// own callbacks (no nested event loop), and the slices' PDFs are joined in order and
// numbered on a thread of their own.
#pragma once

#include "preview/pageslices.h"
#include "preview/printpage.h"

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CFileRequestFilter;
class CFileScope;
class QTemporaryDir;
class QWebEnginePage;
class QWebEngineProfile;

class CPdfWriter : public QObject
{
    Q_OBJECT

public:
    enum Result { Done, Failed, Cancelled };

    explicit CPdfWriter(QObject *parent = nullptr);
    // Cancels a job still running; nothing of it is left on disk.
    ~CPdfWriter() override;

    // The engine lays out this many rows of a page at once; a larger page is printed in
    // slices of rows, each starting on a new page.
    static constexpr int kSliceRows = 2000;
    void SetSliceRows(int nRows) { m_nSliceRows = nRows; }
    // How many slices are laid out at once: one per core by default, at most kMaxEngines
    // (each holds a slice's layout in memory). For the jobs started from now on.
    static constexpr int kMaxEngines = 4;
    void SetEngineCount(int nEngines) { m_nEngines = std::clamp(nEngines, 1, kMaxEngines); }
    int GetEngineCount() const { return m_nEngines; }
    // Whether the pages load the pictures from the web that the page links (as the preview
    // shows them); for the jobs started from now on.
    void SetWebPictures(bool bAllow) { m_bWebPictures = bAllow; }

    // Starts writing strPage (a workbook's preview page) on paper layout as the PDF
    // strOutPath, which is replaced only by a complete document. The table fills the width
    // between the margins, its columns as columns says on every page (without a width for the
    // row numbers, as wide as the page's row count needs in the system's font). The page may
    // load only the local files that files holds. False when a job is running already or the
    // page is not a workbook's preview page.
    bool Start(const QString &strPage, const CFileScope &files, const QPageLayout &layout,
               const QString &strOutPath, const CPrintColumns &columns = {});
    // Stops the job: finished(Cancelled) follows, once nothing is left of it on disk.
    void Cancel();
    bool IsRunning() const { return m_bRunning; }
    int GetSliceCount() const { return int(m_arrSlices.size()); }

    // Whether the web engine can run in this process (it refuses to run as root inside its
    // sandbox, which the program never turns off); when not, strReason says why.
    static bool EngineAvailable(QString *pReason = nullptr);

Q_SIGNALS:
    // After each slice: the pages of the slices printed so far and the slices done of all.
    void progress(int nPages, int nSlicesDone, int nSlices);
    // The end of the job; strError says why when it failed. nPages is the document's
    // number of pages when it is done.
    void finished(int result, const QString &strError, int nPages);

private:
    class CPage;

    CPage *NewPage();
    bool IsOwnPage(const CPage *page) const;
    // Gives page the next slice of the job that nobody lays out yet; nothing when none is left.
    void LoadNextSlice(CPage *page);
    void OnLoadFinished(CPage *page, bool ok);
    void PrintSlice(CPage *page);
    void OnSlicePrinted(CPage *page, const QByteArray &pdf);
    // The engine has finished printing on page for a job that ended meanwhile.
    void OnStalePrintEnded(CPage *page);
    void StartJoin();
    void Finish(Result result, const QString &strError);
    void StopJoin();

    QWebEngineProfile *m_pProfile = nullptr;
    CFileRequestFilter *m_pFilter = nullptr;
    std::vector<CPage *> m_arrPages;
    std::unique_ptr<QTemporaryDir> m_pTempDir;
    CPageSlices m_slices;
    std::vector<CPageSlices::CRange> m_arrSlices;
    QStringList m_arrPartFiles; // each slice's PDF, in the slices' order
    QPageLayout m_layout;
    CPrintColumns m_columns;
    QString m_strOutPath;
    int m_nSliceRows = kSliceRows;
    int m_nEngines = 1;
    int m_nNextSlice = 0;  // the first slice no page has taken yet
    int m_nSlicesDone = 0; // the slices printed
    int m_nPages = 0;      // their pages
    int m_nJob = 0;        // tells the callbacks of a cancelled job from those of a new one
    bool m_bRunning = false;
    bool m_bWebPictures = false;
    bool m_bCancelled = false;
    std::shared_ptr<std::atomic<bool>> m_pJoinCancel;
    std::thread m_joinThread;
};
