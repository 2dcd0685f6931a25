/*
 * Lets the user set export options and hands them over as one request. The constructor builds the
 * controls and then fills them from the settings, with some keys prefixed by the kind of file that
 * the output path's extension gives. GetRequest reads the controls afresh at each call, and accept
 * uses it to check the choices, store them and close the dialog. The caller can therefore call
 * GetRequest after the dialog has closed, as long as the object exists.
 */
#include "dialogs/exportdialog.h"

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
    IDS_EXPORT_CAPTION = 5640,
    IDS_EXCHANGE_COLUMNS = 5642,
    IDS_EXPORT_FLASHCARDS = 5645,
    IDS_EXPORT_MEDIA = 5646,
    IDS_EXPORT_KEEP_EMPTY = 5648,
    IDS_EXPORT_ESCAPE_FORMULAS = 5649,
    IDS_EXCHANGE_NO_COLUMN = 5652,
    IDS_EXCHANGE_NO_FOLDER = 5653,
    IDS_EXCHANGE_OK = 5654,
    IDS_EXCHANGE_CANCEL = 5655,
};

// Only the last suffix counts, in either letter case: "a.b.CSV" gives "Csv", and an unknown or
// absent extension gives "Txt". The results are prefixes of settings names, so changing one loses
// touch with the values already stored under it.
QString KindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return QStringLiteral("Csv");
    if (suffix == QLatin1String("tsv"))
        return QStringLiteral("Tsv");
    return QStringLiteral("Txt");
}

} // namespace

CExportDialog::CExportDialog(const QString &strOutPath, QWidget *parent)
    : QDialog(parent), m_strOutPath(strOutPath), m_strKind(KindOf(strOutPath))
{
    setWindowTitle(LoadString(IDS_EXPORT_CAPTION) + QStringLiteral(" - ") +
                   QFileInfo(strOutPath).fileName());
    UseDialogFrame(this);

    m_pColumns = new CColumnOrderList(LoadString(IDS_EXCHANGE_COLUMNS), this);
    m_chkFlashcards = new QCheckBox(LoadString(IDS_EXPORT_FLASHCARDS), this);
    m_pMedia = new CFolderRow(LoadString(IDS_EXPORT_MEDIA), this);
    m_chkKeepEmpty = new QCheckBox(LoadString(IDS_EXPORT_KEEP_EMPTY), this);
    m_chkEscapeFormulas = new QCheckBox(LoadString(IDS_EXPORT_ESCAPE_FORMULAS), this);

    // Flash-card programs read .txt with header lines; spreadsheets open .csv, where a
    // cell that begins like a formula would run as one.
    CSettingsKey key;
    key.Open(SettingsKey::Export);
    const std::vector<int> columns = ParseColumnList(key.GetString(QStringLiteral("Columns")));
    // An empty list is not passed on, so the control keeps the columns it was constructed with.
    if (!columns.empty())
        m_pColumns->SetColumns(columns);
    // For "cards.csv" this reads "CsvFlashcards" with 0 as fallback, and the next call reads
    // "CsvEscapeFormulas" with 1. The settings after them have no prefix and are shared by the
    // three kinds.
    m_chkFlashcards->setChecked(
        key.GetInt(m_strKind + QStringLiteral("Flashcards"), m_strKind == u"Txt") != 0);
    m_chkEscapeFormulas->setChecked(
        key.GetInt(m_strKind + QStringLiteral("EscapeFormulas"), m_strKind == u"Csv") != 0);
    m_chkKeepEmpty->setChecked(key.GetInt(QStringLiteral("KeepEmpty"), 0) != 0);
    m_pMedia->SetFolder(key.GetInt(QStringLiteral("UseMedia"), 0) != 0,
                        key.GetString(QStringLiteral("MediaFolder")));
    key.Close();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pColumns);
    layout->addWidget(m_chkFlashcards);
    layout->addWidget(m_pMedia);
    layout->addWidget(m_chkKeepEmpty);
    layout->addWidget(m_chkEscapeFormulas);
    layout->addLayout(
        MakeOkCancelRow(this, LoadString(IDS_EXCHANGE_OK), LoadString(IDS_EXCHANGE_CANCEL)));
}

CExportRequest CExportDialog::GetRequest() const
{
    CExportRequest request;
    request.m_strOutPath = m_strOutPath;
    request.m_arrColumn = m_pColumns->GetColumns();
    request.m_bFlashcards = m_chkFlashcards->isChecked();
    request.m_bKeepEmpty = m_chkKeepEmpty->isChecked();
    request.m_bEscapeFormulas = m_chkEscapeFormulas->isChecked();
    // A folder goes into the request only while its option is ticked, although the field keeps
    // showing the path when it is not.
    if (m_pMedia->IsUsed())
        request.m_strMediaFolder = m_pMedia->GetFolder();
    return request;
}

void CExportDialog::accept()
{
    const CExportRequest request = GetRequest();
    // Both checks come before anything is written, so a refused export leaves the settings as they
    // were and the dialog open. When both fail, the message about the columns is the one shown.
    if (request.m_arrColumn.empty() || (m_pMedia->IsUsed() && request.m_strMediaFolder.isEmpty())) {
        QMessageBox::warning(this, LoadString(IDS_APP_TITLE),
                             LoadString(request.m_arrColumn.empty() ? IDS_EXCHANGE_NO_COLUMN
                                                                    : IDS_EXCHANGE_NO_FOLDER));
        return;
    }
    CSettingsKey key;
    // Storing is optional: if the key cannot be opened, the dialog still closes as accepted and
    // the request still holds the choices.
    if (key.Open(SettingsKey::Export)) {
        key.SetString(QStringLiteral("Columns"), FormatColumnList(request.m_arrColumn));
        key.SetInt(m_strKind + QStringLiteral("Flashcards"), request.m_bFlashcards);
        key.SetInt(m_strKind + QStringLiteral("EscapeFormulas"), request.m_bEscapeFormulas);
        key.SetInt(QStringLiteral("KeepEmpty"), request.m_bKeepEmpty);
        key.SetInt(QStringLiteral("UseMedia"), m_pMedia->IsUsed());
        // Taken from the control and not from the request, where the folder is empty while the
        // option is off; this way the path is remembered for the next time.
        key.SetString(QStringLiteral("MediaFolder"), m_pMedia->GetFolder());
    }
    QDialog::accept();
}
