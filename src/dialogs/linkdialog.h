// The Hyperlink/Image dialog: asks for the URL or path of a link or of a picture, offers the
// earlier values of the same kind, and browses for a file, making it relative to a zip
// workbook's folder where it lies inside it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class CWorkbook;
class QComboBox;

class CLinkDialog : public QDialog
{
    Q_OBJECT

public:
    // bAnchor: hyperlink mode (TRUE) or image mode. pWorkbook gives the base folder of
    // relative paths; it may be null (no base folder).
    CLinkDialog(const QString &strInitial, bool bAnchor, const CWorkbook *pWorkbook,
                QWidget *parent = nullptr);

    // The caption of the mode: the part of the combined caption before its first "/" for a
    // hyperlink, the part after it for an image (no "/": empty, or the whole caption).
    static QString ModeCaption(const QString &strCaption, bool bAnchor);
    // A file filter of "description|patterns|...||" pairs as the file dialog takes it:
    // "HTML files (*.html *.htm);;All files (*)".
    static QString ToDialogFilter(const QString &strFilter);
    // The settings section of the mode's history.
    QString HistorySection() const;

    void accept() override;
    // The "..." button: a file chosen in the file dialog goes into the field.
    void OnBrowse();

    QComboBox *m_cbUrl = nullptr;
    QStringList m_arUrlHistory; // newest first
    QString m_strUrl;           // in: the initial value; out: the value chosen
    bool m_bAnchor;

    // Shows the file-open dialog (an existing file must be chosen) starting at the initial
    // path; returns the chosen path or an empty text on Cancel. Tests put their own here.
    using FileChooser = std::function<QString(QWidget *parent, const QString &strInitialPath,
                                              const QString &strFilter)>;
    FileChooser m_fnChooseFile;

private:
    const CWorkbook *m_pWorkbook;
};
