// The Export dialog: the options of writing the workbook as delimited text (the columns,
// header lines for flash-card programs, pictures copied into a media folder, empty sets kept,
// cells that begin like a formula written as text). It starts from the choices made last for
// the same kind of file and stores them again on OK.
#pragma once

#include "workbook/exchange.h"

#include <QDialog>
#include <QString>

class CColumnOrderList;
class CFolderRow;
class QCheckBox;

class CExportDialog : public QDialog
{
    Q_OBJECT

public:
    // strOutPath: the file chosen in the file dialog; its extension is the kind of file.
    explicit CExportDialog(const QString &strOutPath, QWidget *parent = nullptr);

    // The export as the controls say.
    CExportRequest GetRequest() const;
    // Refuses an export of no columns or to no media folder; stores the choices.
    void accept() override;

    CColumnOrderList *m_pColumns = nullptr;
    QCheckBox *m_chkFlashcards = nullptr;
    CFolderRow *m_pMedia = nullptr;
    QCheckBox *m_chkKeepEmpty = nullptr;
    QCheckBox *m_chkEscapeFormulas = nullptr;

private:
    QString m_strOutPath;
    QString m_strKind; // "Txt", "Tsv" or "Csv": the prefix of the settings kept per kind
};
