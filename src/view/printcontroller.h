// File > Print and File > Export as PDF: the whole workbook's page on paper or as a PDF,
// made by a print job that runs beside the window (one at a time). Binds both commands.
#pragma once

#include "preview/printdocument.h"
#include "preview/printjob.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CCmdUI;
class CCommandManager;
class CMainView;
class QPrinter;
class QWidget;

class CPrintController : public QObject
{
    Q_OBJECT

public:
    CPrintController(CMainView &view, CCommandManager *pCommands);
    ~CPrintController() override;

    void BindCommands();
    // The Print or Export as PDF under way, if any.
    CPrintJob *GetPrintJob() const { return m_pPrintJob; }

    // The file dialog of the PDF (initial path, filter in the dialog's form; the chosen path
    // or an empty text on Cancel) and the print dialog, which sets up the printer and
    // returns false on Cancel. Empty functions show the system's dialogs; tests put their own.
    std::function<QString(QWidget *parent, const QString &strInitialPath, const QString &strFilter)>
        m_fnChoosePdfFile;
    std::function<bool(QWidget *parent, QPrinter *pPrinter)> m_fnSetUpPrinter;

private:
    void OnFilePrint();
    void OnFileExportPdf();
    void OnUpdatePrintCommand(CCmdUI *pCmdUI);
    bool PrintEngineAvailable();
    // The page with its column widths, in the preview's font and the table's proportions.
    CPrintDocument MakeDocument();
    void WatchPrintJob(CPrintJob *pJob, int nErrorId);

    CMainView &m_view;
    CCommandManager *m_pCommands;
    QPointer<CPrintJob> m_pPrintJob;
};
