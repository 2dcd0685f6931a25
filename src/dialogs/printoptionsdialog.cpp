/*
 * Wraps the options panel in a dialog with OK and Cancel. The panel holds the choices; the dialog
 * adds the title, the frame and the check made on OK.
 */
#include "dialogs/printoptionsdialog.h"

#include "dialogs/dialogbuttons.h"
#include "dialogs/dialogframe.h"
#include "dialogs/printoptionspanel.h"
#include "platform/strings.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace {

constexpr int kStrPdfCaption = 5600;
constexpr int kStrOk = 5654;
constexpr int kStrCancel = 5655;

} // namespace

CPrintOptionsDialog::CPrintOptionsDialog(const CPrintOptions &initial, bool bHasSelection,
                                         bool bHasBookmarks, const QString &strPdfPath,
                                         QWidget *parent)
    : QDialog(parent), m_pPanel(new CPrintOptionsPanel(initial, bHasSelection, bHasBookmarks, this))
{
    setWindowTitle(LoadString(kStrPdfCaption) + QStringLiteral(" - ") +
                   QFileInfo(strPdfPath).fileName());
    UseDialogFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pPanel);
    layout->addLayout(MakeOkCancelRow(this, LoadString(kStrOk), LoadString(kStrCancel)));
}

// An empty column list is refused with the dialog still open and nothing stored. After OK the
// caller can read the choices through GetPanel(), since the panel is a child that lives as long as
// the dialog.
void CPrintOptionsDialog::accept()
{
    if (!m_pPanel->Validate())
        return;
    m_pPanel->StoreChoices();
    QDialog::accept();
}
