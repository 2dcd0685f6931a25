#include "dialogs/replacedialog.h"

#include "dialogs/findtarget.h"
#include "dialogs/historycombo.h"
#include "platform/settings.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_REPLACE_CAPTION = 14401,
    IDS_REPLACE_TEXT = 14403,
    IDS_REPLACE = 14413,
    IDS_REPLACE_ALL = 14414,
};

constexpr int kMaxTextLength = 1024;

} // namespace

CReplaceDialog::CReplaceDialog(CFindTarget *pTarget, QWidget *parent)
    : CFindDialog(pTarget, parent, IDS_REPLACE_CAPTION)
{
    m_cbReplace = new QComboBox(this);
    SetUpTextCombo(m_cbReplace, kMaxTextLength);
    m_cbReplace->setMinimumContentsLength(32);
    m_cbReplace->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_arReplaceHistory = LoadHistory(SettingsKey::ReplaceText);
    m_cbReplace->addItems(m_arReplaceHistory);
    m_cbReplace->setEditText(QString());

    auto *label = new QLabel(LoadString(IDS_REPLACE_TEXT), this);
    label->setBuddy(m_cbReplace);
    // Below the find text box: its label and box come first in the fields.
    m_layFields->insertWidget(2, label);
    m_layFields->insertWidget(3, m_cbReplace);

    m_btnReplace = new QPushButton(LoadString(IDS_REPLACE), this);
    m_btnReplaceAll = new QPushButton(LoadString(IDS_REPLACE_ALL), this);
    connect(m_btnReplace, &QPushButton::clicked, this, &CReplaceDialog::OnReplace);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &CReplaceDialog::OnReplaceAll);
    m_layButtons->insertWidget(2, m_btnReplace);
    m_layButtons->insertWidget(3, m_btnReplaceAll);

    // Tab through the dialog top to bottom, then the buttons in their column.
    setTabOrder(m_cbFind, m_cbReplace);
    setTabOrder(m_cbReplace, m_chkColumns.first());
    setTabOrder(m_btnFindNext, m_btnReplace);
    setTabOrder(m_btnReplace, m_btnReplaceAll);
    setTabOrder(m_btnReplaceAll, m_btnClose);
}

bool CReplaceDialog::GetReplaceData()
{
    if (!GetFindData())
        return false;
    m_strReplace = m_cbReplace->currentText();
    // The list of the box is left as it is; the new entry shows in the next dialog.
    StoreHistoryText(SettingsKey::ReplaceText, m_arReplaceHistory, m_strReplace);
    return true;
}

void CReplaceDialog::OnReplace()
{
    if (GetReplaceData() && m_pTarget)
        m_pTarget->ReplaceFromDialog(this, false);
}

void CReplaceDialog::OnReplaceAll()
{
    if (GetReplaceData() && m_pTarget)
        m_pTarget->ReplaceFromDialog(this, true);
}
