/*
 * Runs one dialog in two modes, hyperlink and image, where m_bAnchor picks the caption, the
 * history section and the file filter. The constructor loads the history of the mode and shows the
 * initial value. OnBrowse() only changes the text in the field; m_strUrl and the stored history
 * change in accept(), so Cancel leaves both as they were. The workbook pointer is kept, not owned,
 * and must outlive the dialog when it is not null.
 */
#include "dialogs/linkdialog.h"

#include "dialogs/comboitemdelegate.h"
#include "dialogs/dialogbuttons.h"
#include "dialogs/dialogframe.h"
#include "dialogs/historycombo.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "workbook/workbook.h"
#include "workbook/workfolder.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum : int {
    IDS_FILTER_HTML = 5000,
    IDS_FILTER_IMAGE = 5002,
    IDS_LINK_CAPTION = 14200,
    IDS_LINK_URL = 14201,
    IDS_LINK_BROWSE = 14202,
    IDS_DIALOG_OK = 14203,
    IDS_DIALOG_CANCEL = 14204,
};

constexpr int kMaxTextLength = 1024;

QString ChooseFileWithDialog(QWidget *parent, const QString &strInitialPath,
                             const QString &strFilter)
{
    return QFileDialog::getOpenFileName(parent, QString(), strInitialPath, strFilter);
}

QString SlashesOnly(QString text)
{
    return text.replace(u'\\', u'/');
}

} // namespace

CLinkDialog::CLinkDialog(const QString &strInitial, bool bAnchor, const CWorkbook *pWorkbook,
                         QWidget *parent)
    : QDialog(parent), m_strUrl(strInitial), m_bAnchor(bAnchor),
      m_fnChooseFile(ChooseFileWithDialog), m_pWorkbook(pWorkbook)
{
    setWindowTitle(ModeCaption(LoadString(IDS_LINK_CAPTION), m_bAnchor));
    UseDialogFrame(this);

    m_cbUrl = new QComboBox(this);
    m_cbUrl->setEditable(true);
    m_cbUrl->setCompleter(nullptr);
    m_cbUrl->setInsertPolicy(QComboBox::NoInsert);
    // The limit also cuts text set from code, so a longer initial value or browsed path is
    // shortened to 1024 characters.
    m_cbUrl->lineEdit()->setMaxLength(kMaxTextLength);
    m_cbUrl->setItemDelegate(new CComboItemDelegate(2, m_cbUrl));
    m_cbUrl->setMinimumContentsLength(40);
    m_cbUrl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    CSettingsKey key;
    if (key.Open(HistorySection()))
        key.GetStringList(kHistoryMax, m_arUrlHistory);
    m_cbUrl->addItems(m_arUrlHistory);
    // Must follow addItems(): filling an empty editable box selects its first entry and would
    // replace the initial value with the newest history text.
    m_cbUrl->setEditText(m_strUrl);

    auto *label = new QLabel(LoadString(IDS_LINK_URL), this);
    label->setBuddy(m_cbUrl);
    auto *browse = new QPushButton(LoadString(IDS_LINK_BROWSE), this);
    // Push buttons in a QDialog are auto-default, so without this Enter could open the file dialog
    // instead of pressing OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CLinkDialog::OnBrowse);

    auto *row = new QHBoxLayout;
    row->addWidget(m_cbUrl, 1);
    row->addWidget(browse);

    QHBoxLayout *buttons =
        MakeOkCancelRow(this, LoadString(IDS_DIALOG_OK), LoadString(IDS_DIALOG_CANCEL));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

QString CLinkDialog::ModeCaption(const QString &strCaption, bool bAnchor)
{
    // Only the first slash divides: "Link/Image" has it at 4, giving left(4) "Link" and mid(5)
    // "Image", while "A/B/C" gives an image dialog "B/C".
    const qsizetype slash = strCaption.indexOf(u'/');
    if (slash < 0)
        return bAnchor ? QString() : strCaption;
    return bAnchor ? strCaption.left(slash) : strCaption.mid(slash + 1);
}

QString CLinkDialog::ToDialogFilter(const QString &strFilter)
{
    const QStringList parts = strFilter.split(u'|');
    QStringList filters;
    // Walks description and pattern pairs. "Web|*.htm;*.html|All|*.*||" splits into six parts: the
    // pairs at 0 and 2 become "Web (*.htm *.html);;All (*)", and the empty part at 4 ends the
    // loop. A last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break; // the "||" that ends the list
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // "*.*" means every file, also those without a dot in their name.
        for (QString &pattern : patterns) {
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString CLinkDialog::HistorySection() const
{
    return m_bAnchor ? SettingsKey::AnchorUrl : SettingsKey::ImageUrl;
}

void CLinkDialog::accept()
{
    // Backslashes become slashes before the text is returned or stored, so "pics\a.png" and
    // "pics/a.png" make the same history entry. An empty text still closes with OK but is not
    // added to the history.
    m_strUrl = SlashesOnly(m_cbUrl->currentText());
    if (!m_strUrl.isEmpty())
        StoreHistoryText(HistorySection(), m_arUrlHistory, m_strUrl);
    QDialog::accept();
}

void CLinkDialog::OnBrowse()
{
    const QString strBase = m_pWorkbook ? m_pWorkbook->GetBaseFolder() : QString();
    QString strPath = UrlToPath(m_cbUrl->currentText());
    // A relative path is resolved against the workbook's folder so that the file dialog starts at
    // the linked file. If combining gives nothing, the relative path is passed on unchanged.
    if (!strPath.isEmpty() && QDir::isRelativePath(strPath) && !strBase.isEmpty()) {
        const QString strFull = CombinePath(strBase, strPath);
        if (!strFull.isEmpty())
            strPath = strFull;
    }
    const QString strFilter = LoadString(m_bAnchor ? IDS_FILTER_HTML : IDS_FILTER_IMAGE);
    QString strChosen = m_fnChooseFile(this, strPath, ToDialogFilter(strFilter));
    if (strChosen.isEmpty())
        return;
    // A file inside a zip workbook's folder is linked by its path inside the archive.
    if (m_pWorkbook && m_pWorkbook->IsZip() && !strBase.isEmpty() &&
        PathStartsWithFolder(strChosen, strBase))
        strChosen = strChosen.mid(strBase.size());
    m_cbUrl->setEditText(SlashesOnly(strChosen));
}
