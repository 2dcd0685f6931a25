/*
 * Runs a search in two stages through m_pTarget. CheckText() asks for a duplicated text in the
 * chosen column and, on success, stores it and enables the lower controls; FindItem() then passes
 * that text back to step through the sets holding it. The column is read from the radio buttons at
 * every call. ResetDuplicate() returns the dialog to the first stage, and reject() saves the
 * column for the next dialog.
 */
#include "dialogs/checkdupdialog.h"

#include "dialogs/checktarget.h"
#include "dialogs/columnbuttons.h"
#include "dialogs/dialogframe.h"
#include "platform/strings.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_CHECK_DUP_CAPTION = 14421,
    IDS_CHECK_ITEM = 14422,
    IDS_CHECK_PREV = 14423,
    IDS_CHECK_NEXT = 14424,
    IDS_CHECK_CLOSE = 14415,
    IDS_DUP_TEXT = 14425,
    IDS_DUP_FIND_PREV = 14426,
    IDS_DUP_FIND_NEXT = 14427,
};

} // namespace

CCheckDupDialog::CCheckDupDialog(CCheckTarget *pTarget, QWidget *parent)
    : QDialog(parent), m_pTarget(pTarget)
{
    setWindowTitle(LoadString(IDS_CHECK_DUP_CAPTION));
    UseDialogFrame(this);
    setModal(false);

    QGroupBox *group = MakeColumnRadioGroup(LoadString(IDS_CHECK_ITEM), this, m_rdoColumns);
    // Restores the column of the last closed dialog; the buttons must exist by now.
    CheckColumn(m_rdoColumns, s_nDupColumn);

    m_btnCheckPrev = new QPushButton(LoadString(IDS_CHECK_PREV), this);
    m_btnCheckNext = new QPushButton(LoadString(IDS_CHECK_NEXT), this);
    m_btnCheckNext->setDefault(true);
    m_btnClose = new QPushButton(LoadString(IDS_CHECK_CLOSE), this);
    connect(m_btnCheckPrev, &QPushButton::clicked, this, &CCheckDupDialog::OnCheckPrev);
    connect(m_btnCheckNext, &QPushButton::clicked, this, &CCheckDupDialog::OnCheckNext);
    connect(m_btnClose, &QPushButton::clicked, this, &CCheckDupDialog::reject);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    m_edtDuplicate = new QPlainTextEdit(this);
    m_edtDuplicate->setReadOnly(true);
    m_edtDuplicate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of being handled by the text field.
    m_edtDuplicate->setTabChangesFocus(true);
    // Leaves room for about four lines of text.
    m_edtDuplicate->setMinimumHeight(m_edtDuplicate->fontMetrics().lineSpacing() * 4);
    auto *label = new QLabel(LoadString(IDS_DUP_TEXT), this);
    // A mnemonic in the label's text moves the focus to the field.
    label->setBuddy(m_edtDuplicate);
    m_btnFindPrev = new QPushButton(LoadString(IDS_DUP_FIND_PREV), this);
    m_btnFindNext = new QPushButton(LoadString(IDS_DUP_FIND_NEXT), this);
    connect(m_btnFindPrev, &QPushButton::clicked, this, &CCheckDupDialog::OnFindPrev);
    connect(m_btnFindNext, &QPushButton::clicked, this, &CCheckDupDialog::OnFindNext);

    auto *checkButtons = new QVBoxLayout;
    checkButtons->addWidget(m_btnCheckPrev);
    checkButtons->addWidget(m_btnCheckNext);
    checkButtons->addStretch();
    checkButtons->addWidget(m_btnClose);
    auto *findButtons = new QVBoxLayout;
    findButtons->addWidget(m_btnFindPrev);
    findButtons->addWidget(m_btnFindNext);
    findButtons->addStretch();

    auto *grid = new QGridLayout(this);
    grid->addWidget(group, 0, 0);
    grid->addLayout(checkButtons, 0, 1);
    grid->addWidget(separator, 1, 0, 1, 2);
    grid->addWidget(label, 2, 0, 1, 2);
    grid->addWidget(m_edtDuplicate, 3, 0);
    grid->addLayout(findButtons, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);

    // Comes last because it touches the text field and both find buttons, which must have been
    // created.
    ResetDuplicate();
}

// The stored text, the field and the find buttons change together: the buttons are enabled only
// while there is a duplicate to look for.
void CCheckDupDialog::ResetDuplicate()
{
    m_strDuplicate.clear();
    m_edtDuplicate->clear();
    m_edtDuplicate->setEnabled(false);
    m_btnFindPrev->setEnabled(false);
    m_btnFindNext->setEnabled(false);
}

// Leaves out QDialog::accept, which would close the dialog.
void CCheckDupDialog::accept()
{
    OnCheckNext();
}

// The column is saved here and not at each search, so closing the dialog is what carries it over.
void CCheckDupDialog::reject()
{
    s_nDupColumn = GetColumn();
    QDialog::reject();
}

void CCheckDupDialog::OnCheckNext()
{
    CheckText(true);
}

void CCheckDupDialog::OnCheckPrev()
{
    CheckText(false);
}

void CCheckDupDialog::OnFindNext()
{
    FindItem(true);
}

void CCheckDupDialog::OnFindPrev()
{
    FindItem(false);
}

int CCheckDupDialog::GetColumn() const
{
    return CheckedColumn(m_rdoColumns);
}

void CCheckDupDialog::CheckText(bool bNext)
{
    // The target writes to a local, so a failed search cannot disturb m_strDuplicate, whatever it
    // left in strText.
    QString strText;
    if (!m_pTarget || !m_pTarget->CheckDuplicateText(GetColumn(), bNext, strText))
        return; // an earlier duplicate stays usable
    m_strDuplicate = strText;
    m_edtDuplicate->setPlainText(strText);
    m_edtDuplicate->setEnabled(true);
    m_btnFindPrev->setEnabled(true);
    m_btnFindNext->setEnabled(true);
}

// Sends the stored text and not the field's content: a text found as "a\r\nb" would come back from
// the field as "a\nb" and no longer be equal. The column is the one ticked now, even if the text
// was found under another.
void CCheckDupDialog::FindItem(bool bNext)
{
    if (m_pTarget)
        m_pTarget->CheckDuplicateItem(GetColumn(), bNext, m_strDuplicate);
}
