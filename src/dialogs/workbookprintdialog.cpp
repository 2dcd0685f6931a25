#include "dialogs/workbookprintdialog.h"

#include "dialogs/printoptionspanel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The output file's field of Qt's own print dialog on Linux, named in its form.
QLineEdit *OutputFileField(const QPrintDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
}

} // namespace

CWorkbookPrintDialog::CWorkbookPrintDialog(QPrinter *pPrinter, CPrintOptionsPanel *pPanel,
                                           const QString &strPdfPath, QWidget *parent)
    : QPrintDialog(pPrinter, parent), m_pPanel(pPanel)
{
    setOption(QAbstractPrintDialog::PrintSelection, false);
    setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    setOptionTabs({pPanel});
    // The dialog fills its file field from the printer when it is made, with a name in the
    // home (or working) folder; the workbook's own folder is where its PDF belongs.
    if (QLineEdit *field = OutputFileField(*this))
        field->setText(strPdfPath);
    // Qt's dialog starts with its option pages folded away behind a button: what to print is
    // the choice made most often here, so they start unfolded on this page.
    if (auto *tabs = qobject_cast<QTabWidget *>(
            pPanel->parentWidget() ? pPanel->parentWidget()->parentWidget() : nullptr))
        tabs->setCurrentWidget(pPanel);
    const QString unfold = QCoreApplication::translate("QPrintDialog", "&Options >>");
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->text() == unfold) {
            button->click();
            break;
        }
    }
}

QString CWorkbookPrintDialog::GetPdfPath() const
{
    const QLineEdit *field = OutputFileField(*this);
    return field ? field->text() : QString();
}

void CWorkbookPrintDialog::accept()
{
    if (!m_pPanel->Validate())
        return;
    m_pPanel->StoreChoices();
    QPrintDialog::accept();
}
