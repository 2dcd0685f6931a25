/*
 * Builds the import options dialog from the choices stored last and turns its controls into a
 * CImportRequest. The constructor fills the controls from the Import settings key. On OK, accept()
 * takes one snapshot through GetRequest(), refuses it if something needed is missing, and
 * otherwise stores the choices and closes. GetRequest() reads the live controls, so it can be
 * called after OK as long as the dialog object exists.
 */
#include "dialogs/importdialog.h"

#include "dialogs/columnorderlist.h"
#include "dialogs/dialogbuttons.h"
#include "dialogs/dialogframe.h"
#include "dialogs/folderrow.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_IMPORT_CAPTION = 5641,
    IDS_EXCHANGE_COLUMNS = 5642,
    IDS_IMPORT_SKIP_FIRST_ROW = 5650,
    IDS_IMPORT_MEDIA = 5651,
    IDS_EXCHANGE_NO_COLUMN = 5652,
    IDS_EXCHANGE_NO_FOLDER = 5653,
    IDS_EXCHANGE_OK = 5654,
    IDS_EXCHANGE_CANCEL = 5655,
};

} // namespace

CImportDialog::CImportDialog(const QString &strInPath, QWidget *parent)
    : QDialog(parent), m_strInPath(strInPath)
{
    setWindowTitle(LoadString(IDS_IMPORT_CAPTION) + QStringLiteral(" - ") +
                   QFileInfo(strInPath).fileName());
    UseDialogFrame(this);

    m_pColumns = new CColumnOrderList(LoadString(IDS_EXCHANGE_COLUMNS), this);
    m_chkSkipFirstRow = new QCheckBox(LoadString(IDS_IMPORT_SKIP_FIRST_ROW), this);
    m_pMedia = new CFolderRow(LoadString(IDS_IMPORT_MEDIA), this);

    CSettingsKey key;
    key.Open(SettingsKey::Import);
    const std::vector<int> columns = ParseColumnList(key.GetString(QStringLiteral("Columns")));
    // An empty result leaves the column list as its own constructor made it.
    if (!columns.empty())
        m_pColumns->SetColumns(columns);
    m_chkSkipFirstRow->setChecked(key.GetInt(QStringLiteral("SkipFirstRow"), 0) != 0);
    m_pMedia->SetFolder(key.GetInt(QStringLiteral("UseMedia"), 0) != 0,
                        key.GetString(QStringLiteral("MediaFolder")));
    key.Close();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pColumns);
    layout->addWidget(m_chkSkipFirstRow);
    layout->addWidget(m_pMedia);
    layout->addLayout(
        MakeOkCancelRow(this, LoadString(IDS_EXCHANGE_OK), LoadString(IDS_EXCHANGE_CANCEL)));
}

CImportRequest CImportDialog::GetRequest() const
{
    CImportRequest request;
    request.m_strInPath = m_strInPath;
    request.m_arrColumn = m_pColumns->GetColumns();
    request.m_bSkipFirstRow = m_chkSkipFirstRow->isChecked();
    // The request's folder stays at its initial value when pictures are not used, whatever path
    // the row holds.
    if (m_pMedia->IsUsed())
        request.m_strMediaFolder = m_pMedia->GetFolder();
    return request;
}

void CImportDialog::accept()
{
    const CImportRequest request = GetRequest();
    // At least one column is needed, but a folder only when pictures are used. If both are
    // missing, the column message wins. Returning before QDialog::accept() keeps the dialog open
    // and stores nothing.
    if (request.m_arrColumn.empty() || (m_pMedia->IsUsed() && request.m_strMediaFolder.isEmpty())) {
        QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                             LoadString(request.m_arrColumn.empty() ? IDS_EXCHANGE_NO_COLUMN
                                                                    : IDS_EXCHANGE_NO_FOLDER));
        return;
    }
    CSettingsKey key;
    if (key.Open(SettingsKey::Import)) {
        key.SetString(QStringLiteral("Columns"), FormatColumnList(request.m_arrColumn));
        key.SetInt(QStringLiteral("SkipFirstRow"), request.m_bSkipFirstRow);
        key.SetInt(QStringLiteral("UseMedia"), m_pMedia->IsUsed());
        // Taken from the row rather than from the request, which carries no folder when pictures
        // are off.
        key.SetString(QStringLiteral("MediaFolder"), m_pMedia->GetFolder());
    }
    QDialog::accept();
}
