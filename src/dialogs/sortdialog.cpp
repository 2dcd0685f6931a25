/*
 * Asks for a column and a direction, and leaves them in m_nColumn and m_bAscending for the caller.
 * Both sort buttons and accept() end in OnSort(), the one place that stores the result. Only there
 * is s_nSortColumn changed, so Cancel keeps the column remembered for the next dialog.
 */
#include "dialogs/sortdialog.h"

#include "dialogs/columnbuttons.h"
#include "dialogs/dialogframe.h"
#include "platform/strings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_SORT_CAPTION = 14430,
    IDS_SORT_ITEM = 14431,
    IDS_SORT_ASCENDING = 14432,
    IDS_SORT_DESCENDING = 14433,
    IDS_SORT_CANCEL = 14434,
};

} // namespace

CSortDialog::CSortDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_SORT_CAPTION));
    UseDialogFrame(this);

    QGroupBox *group = MakeColumnRadioGroup(LoadString(IDS_SORT_ITEM), this, m_rdoColumns);
    CheckColumn(m_rdoColumns, s_nSortColumn);

    m_btnAscending = new QPushButton(LoadString(IDS_SORT_ASCENDING), this);
    m_btnAscending->setDefault(true);
    m_btnDescending = new QPushButton(LoadString(IDS_SORT_DESCENDING), this);
    m_btnCancel = new QPushButton(LoadString(IDS_SORT_CANCEL), this);
    connect(m_btnAscending, &QPushButton::clicked, this, [this] { OnSort(true); });
    connect(m_btnDescending, &QPushButton::clicked, this, [this] { OnSort(false); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnAscending);
    buttons->addWidget(m_btnDescending);
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
}

void CSortDialog::accept()
{
    OnSort(true);
}

// Calls QDialog::accept() by its full name. The override accept() calls OnSort(true), so a plain
// accept() here would recurse without end, and would turn a descending choice into an ascending
// one on the way.
void CSortDialog::OnSort(bool bAscending)
{
    m_nColumn = CheckedColumn(m_rdoColumns);
    m_bAscending = bAscending;
    s_nSortColumn = m_nColumn;
    QDialog::accept();
}
