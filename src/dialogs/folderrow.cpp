/*
 * Pairs an on/off option with a folder path. The check box decides whether the path can be edited,
 * and browsing fills in both through SetFolder. Paths are shown with the platform's separators and
 * returned with forward slashes, so callers deal with one form only.
 */
#include "dialogs/folderrow.h"

#include "platform/strings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kStrBrowse = 5647;

QString ChooseFolderWithDialog(QWidget *parent, const QString &strInitial)
{
    return QFileDialog::getExistingDirectory(parent, QString(), strInitial);
}

} // namespace

CFolderRow::CFolderRow(const QString &strLabel, QWidget *parent)
    : QWidget(parent), m_fnChooseFolder(ChooseFolderWithDialog)
{
    m_chkUse = new QCheckBox(strLabel, this);
    m_edtFolder = new QLineEdit(this);
    m_edtFolder->setMinimumWidth(m_edtFolder->fontMetrics().averageCharWidth() * 40);
    m_btnBrowse = new QPushButton(LoadString(kStrBrowse), this);
    // Push buttons in a dialog are auto-default, so with the focus here Enter would open the
    // folder dialog instead of pressing the dialog's default button.
    m_btnBrowse->setAutoDefault(false);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chkUse, 0, 0, 1, 2);
    layout->addWidget(m_edtFolder, 1, 0);
    layout->addWidget(m_btnBrowse, 1, 1);
    connect(m_chkUse, &QCheckBox::toggled, this, &CFolderRow::UpdateEnabled);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CFolderRow::OnBrowse);
    UpdateEnabled();
}

void CFolderRow::SetFolder(bool bUsed, const QString &strFolder)
{
    m_edtFolder->setText(QDir::toNativeSeparators(strFolder));
    m_chkUse->setChecked(bUsed);
    UpdateEnabled();
}

bool CFolderRow::IsUsed() const
{
    return m_chkUse->isChecked();
}

QString CFolderRow::GetFolder() const
{
    // Trimming makes a field of nothing but spaces count as empty, so a caller can test for a
    // missing folder with isEmpty.
    return QDir::fromNativeSeparators(m_edtFolder->text().trimmed());
}

void CFolderRow::OnBrowse()
{
    const QString chosen = m_fnChooseFolder(this, GetFolder());
    // Cancel changes neither the path nor the tick. The button works while the option is off too,
    // and a folder chosen then switches it on.
    if (chosen.isEmpty())
        return;
    SetFolder(true, chosen);
}

void CFolderRow::UpdateEnabled()
{
    // The path stays in sight while the option is off (greyed), so that turning it on again
    // brings back the folder chosen last.
    m_edtFolder->setEnabled(m_chkUse->isChecked());
}
