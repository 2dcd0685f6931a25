// The options of Export as PDF: what the PDF shows (CPrintOptionsPanel) with OK and Cancel.
#pragma once

#include <QDialog>

class CPrintOptionsPanel;
struct CPrintOptions;

class CPrintOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // The panel's choices (CPrintOptionsPanel); strPdfPath: the file chosen, named in the title.
    CPrintOptionsDialog(const CPrintOptions &initial, bool bHasSelection, bool bHasBookmarks,
                        const QString &strPdfPath, QWidget *parent = nullptr);

    CPrintOptionsPanel *GetPanel() const { return m_pPanel; }
    // Refuses a PDF of no columns; stores the choices.
    void accept() override;

private:
    CPrintOptionsPanel *m_pPanel;
};
