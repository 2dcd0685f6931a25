// The Import dialog: the options of reading delimited text as a new workbook (the columns the
// file's fields fill, a first row of column titles to skip, the folder the cells' pictures
// are in). It starts from the choices made last and stores them again on OK.
#pragma once

#include "workbook/exchange.h"

#include <QDialog>
#include <QString>

class CColumnOrderList;
class CFolderRow;
class QCheckBox;

class CImportDialog : public QDialog
{
    Q_OBJECT

public:
    // strInPath: the file chosen in the file dialog.
    explicit CImportDialog(const QString &strInPath, QWidget *parent = nullptr);

    CImportRequest GetRequest() const;
    void accept() override;

    CColumnOrderList *m_pColumns = nullptr;
    QCheckBox *m_chkSkipFirstRow = nullptr;
    CFolderRow *m_pMedia = nullptr;

private:
    QString m_strInPath;
};
