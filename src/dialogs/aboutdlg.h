// The Version Info dialog: the program's icon, name and version, a notice line and the credit
// for the toolbar pictures. It is English in either language except for its title line.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);

    // The address the credit for the program's own pictures leads to.
    static const QString s_strProjectUrl;
};

// The product version compiled into the program, "???" when there is none.
QString GetProductVersion();
// pszCompiled, or "???" when it is null or empty.
QString ProductVersionText(const char *pszCompiled);

// The program's own icon in every rendered size (16 to 256 pixels), for windows and dialogs.
QIcon LoadApplicationIcon();
