// A folder the user may choose for a dialog's option: a check box that turns the option on,
// the folder's path, and a button that picks it with the folder dialog.
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CFolderRow : public QWidget
{
    Q_OBJECT

public:
    explicit CFolderRow(const QString &strLabel, QWidget *parent = nullptr);

    void SetFolder(bool bUsed, const QString &strFolder);
    bool IsUsed() const;
    QString GetFolder() const;

    // The "Browse..." button: a folder chosen goes into the field and turns the option on.
    void OnBrowse();

    QCheckBox *m_chkUse = nullptr;
    QLineEdit *m_edtFolder = nullptr;
    QPushButton *m_btnBrowse = nullptr;

    // Shows the folder dialog at the initial folder; the chosen folder or an empty text on
    // Cancel. Tests put their own here.
    std::function<QString(QWidget *parent, const QString &strInitial)> m_fnChooseFolder;

private:
    void UpdateEnabled();
};
