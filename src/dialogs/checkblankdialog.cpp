/*
 * Collects the ticked columns and hands them to m_pTarget, which does the searching. Both check
 * buttons and accept() end in Check(), differing only in direction. While the dialog is open the
 * ticks live in the check boxes; reject() copies them to the static array, from which the next
 * constructor restores them.
 */
#include "dialogs/checkblankdialog.h"

#include "dialogs/checktarget.h"
#include "dialogs/columnbuttons.h"
#include "dialogs/dialogframe.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_CHECK_BLANK_CAPTION = 14420,
    IDS_CHECK_ITEM = 14422,
    IDS_CHECK_PREV = 14423,
    IDS_CHECK_NEXT = 14424,
    IDS_CHECK_CLOSE = 14415,
};

} // namespace

CCheckBlankDialog::CCheckBlankDialog(CCheckTarget *pTarget, QWidget *parent)
    : QDialog(parent), m_pTarget(pTarget)
{
    setWindowTitle(LoadString(IDS_CHECK_BLANK_CAPTION));
    UseDialogFrame(this);
    setModal(false);

    // Fills m_chkColumns, so it has to run before the ticks are restored.
    QGroupBox *group = MakeColumnCheckGroup(LoadString(IDS_CHECK_ITEM), this, m_chkColumns);
    for (int nCol = 0; nCol < kColumnCount; ++nCol)
        m_chkColumns[nCol]->setChecked(s_bBlankColumns[nCol]);

    m_btnCheckPrev = new QPushButton(LoadString(IDS_CHECK_PREV), this);
    m_btnCheckNext = new QPushButton(LoadString(IDS_CHECK_NEXT), this);
    m_btnCheckNext->setDefault(true);
    m_btnClose = new QPushButton(LoadString(IDS_CHECK_CLOSE), this);
    connect(m_btnCheckPrev, &QPushButton::clicked, this, &CCheckBlankDialog::OnCheckPrev);
    connect(m_btnCheckNext, &QPushButton::clicked, this, &CCheckBlankDialog::OnCheckNext);
    connect(m_btnClose, &QPushButton::clicked, this, &CCheckBlankDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnCheckPrev);
    buttons->addWidget(m_btnCheckNext);
    buttons->addStretch();
    buttons->addWidget(m_btnClose);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
}

// QDialog::accept is not called, since it would close the dialog.
void CCheckBlankDialog::accept()
{
    OnCheckNext();
}

// Within this class only this method saves the ticks, so a dialog destroyed without being closed
// leaves the earlier choice in force.
void CCheckBlankDialog::reject()
{
    for (int nCol = 0; nCol < kColumnCount; ++nCol)
        s_bBlankColumns[nCol] = m_chkColumns[nCol]->isChecked();
    QDialog::reject();
}

void CCheckBlankDialog::OnCheckNext()
{
    Check(true);
}

void CCheckBlankDialog::OnCheckPrev()
{
    Check(false);
}

void CCheckBlankDialog::Check(bool bNext)
{
    // Read afresh at each step, so a tick changed between two steps counts at once. The array
    // lives only for this call, so the target must not keep the pointer.
    bool bColumns[kColumnCount];
    for (int nCol = 0; nCol < kColumnCount; ++nCol)
        bColumns[nCol] = m_chkColumns[nCol]->isChecked();
    if (m_pTarget)
        m_pTarget->CheckBlank(bColumns, kColumnCount, bNext);
}
