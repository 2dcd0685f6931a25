// File > Print and File > Export as PDF: the whole workbook's page on paper or as a PDF,
// made by a print job that runs beside the window (one at a time). Binds both commands.
#pragma once

#include "preview/core/printoptions.h"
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
    // or an empty text on Cancel), the PDF's options (what it shows; false on Cancel) and the
    // print dialog, which sets up the printer and what it prints and returns false on
    // Cancel. The options come in as chosen last. Empty functions show the program's
    // dialogs; tests put their own.
    std::function<QString(QWidget *parent, const QString &strInitialPath, const QString &strFilter)>
        m_fnChoosePdfFile;
    std::function<bool(QWidget *parent, CPrintOptions &options)> m_fnChoosePdfOptions;
    std::function<bool(QWidget *parent, QPrinter *pPrinter, CPrintOptions &options)>
        m_fnSetUpPrinter;

private:
    void OnFilePrint();
    void OnFileExportPdf();
    void OnUpdatePrintCommand(CCmdUI *pCmdUI);
    bool PrintEngineAvailable();
    // The page of what choices prints, in the preview's font, its columns in the table's
    // proportions, "the selected rows" being the table's.
    CPrintDocument MakeDocument(const CPrintOptions &choices);
    bool HasSelectedRows() const;
    void WatchPrintJob(CPrintJob *pJob, int nErrorId);

    CMainView &m_view;
    CCommandManager *m_pCommands;
    QPointer<CPrintJob> m_pPrintJob;
};
