// The print dialog of a workbook: Qt's print dialog with a page of our own for what to print
// (CPrintOptionsPanel), shown open, and its "print to file" proposing the PDF that Export as
// PDF would propose instead of one named after the document in the home folder.
#pragma once

#include <QPrintDialog>

class CPrintOptionsPanel;

class CWorkbookPrintDialog : public QPrintDialog
{
    Q_OBJECT

public:
    // pPanel becomes the dialog's; strPdfPath is the file proposed for printing to a file.
    CWorkbookPrintDialog(QPrinter *pPrinter, CPrintOptionsPanel *pPanel, const QString &strPdfPath,
                         QWidget *parent = nullptr);

    CPrintOptionsPanel *GetPanel() const { return m_pPanel; }
    // The file that printing to a file would write, as the dialog shows it (empty where the
    // platform's dialog has no such field).
    QString GetPdfPath() const;

    // Refuses a print of no columns; stores the choices.
    void accept() override;

private:
    CPrintOptionsPanel *m_pPanel;
};
