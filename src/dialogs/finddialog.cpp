/*
 * Gathers the search from the controls and passes it to the target. The find buttons, Enter and F3
 * lead to OnFindNext or OnFindPrev, which first let GetFindData copy the controls into the public
 * members and store what changed, and then call the target, which reads those members through the
 * dialog pointer. An empty find text ends the press before the target is called. The constructor
 * loads the text history only; the owner supplies the text and the ticks through SetFindText and
 * SetFindOptions.
 */
#include "dialogs/finddialog.h"

#include "dialogs/columnbuttons.h"
#include "dialogs/dialogframe.h"
#include "dialogs/findtarget.h"
#include "dialogs/historycombo.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : int {
    IDS_FIND_CAPTION = 14400,
    IDS_FIND_TEXT = 14402,
    IDS_FIND_TARGET = 14404,
    IDS_FIND_IGNORE_CASE = 14409,
    IDS_FIND_WHOLE_WORD = 14410,
    IDS_FIND_PREV = 14411,
    IDS_FIND_NEXT = 14412,
    IDS_FIND_CLOSE = 14415,
};

constexpr int kMaxTextLength = 1024;

} // namespace

CFindDialog::CFindDialog(CFindTarget *pTarget, QWidget *parent)
    : CFindDialog(pTarget, parent, IDS_FIND_CAPTION)
{
}

CFindDialog::CFindDialog(CFindTarget *pTarget, QWidget *parent, int nCaptionId)
    : QDialog(parent), m_pTarget(pTarget)
{
    setWindowTitle(LoadString(nCaptionId));
    UseDialogFrame(this);
    setModal(false);

    m_cbFind = new QComboBox(this);
    SetUpTextCombo(m_cbFind, kMaxTextLength);
    m_cbFind->setMinimumContentsLength(32);
    m_cbFind->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_arFindHistory = LoadHistory(SettingsKey::FindText);
    m_cbFind->addItems(m_arFindHistory);
    // Adding items to an empty combo box makes the first one current, so without this the newest
    // search would already stand in the field.
    m_cbFind->setEditText(QString()); // the owner puts its text in

    auto *label = new QLabel(LoadString(IDS_FIND_TEXT), this);
    label->setBuddy(m_cbFind);

    QGroupBox *target = MakeColumnCheckGroup(LoadString(IDS_FIND_TARGET), this, m_chkColumns);
    m_chkIgnoreCase = new QCheckBox(LoadString(IDS_FIND_IGNORE_CASE), this);
    m_chkWholeWord = new QCheckBox(LoadString(IDS_FIND_WHOLE_WORD), this);
    auto *options = new QVBoxLayout;
    options->addWidget(m_chkIgnoreCase);
    options->addWidget(m_chkWholeWord);
    options->addStretch();
    auto *choices = new QHBoxLayout;
    choices->addWidget(target);
    choices->addLayout(options, 1);

    // Kept in a member, like the button column, so that a derived dialog can insert rows. Both
    // contain a stretch: an item simply appended here would land below it, at the bottom.
    m_layFields = new QVBoxLayout;
    m_layFields->addWidget(label);
    m_layFields->addWidget(m_cbFind);
    m_layFields->addLayout(choices);
    m_layFields->addStretch();

    m_btnFindPrev = new QPushButton(LoadString(IDS_FIND_PREV), this);
    m_btnFindNext = new QPushButton(LoadString(IDS_FIND_NEXT), this);
    m_btnFindNext->setDefault(true);
    m_btnClose = new QPushButton(LoadString(IDS_FIND_CLOSE), this);
    connect(m_btnFindPrev, &QPushButton::clicked, this, &CFindDialog::OnFindPrev);
    connect(m_btnFindNext, &QPushButton::clicked, this, &CFindDialog::OnFindNext);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    m_layButtons = new QVBoxLayout;
    m_layButtons->addWidget(m_btnFindPrev);
    m_layButtons->addWidget(m_btnFindNext);
    m_layButtons->addStretch();
    m_layButtons->addWidget(m_btnClose);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(m_layFields, 1);
    layout->addLayout(m_layButtons);
}

// A mask of 5 (binary 0101) ticks boxes 0 and 2 and clears the others. The stored-option members
// are left alone, so the next press compares the boxes with what was stored last and notices the
// difference.
void CFindDialog::SetFindOptions(int nColumns, bool bIgnoreCase, bool bWholeWord)
{
    for (int nCol = 0; nCol < m_chkColumns.size(); ++nCol)
        m_chkColumns[nCol]->setChecked((nColumns >> nCol) & 1);
    m_chkIgnoreCase->setChecked(bIgnoreCase);
    m_chkWholeWord->setChecked(bWholeWord);
}

void CFindDialog::SetFindText(const QString &text)
{
    m_cbFind->setEditText(text);
}

void CFindDialog::FocusFindText()
{
    m_cbFind->setFocus(Qt::OtherFocusReason);
    m_cbFind->lineEdit()->selectAll();
}

bool CFindDialog::GetFindData()
{
    m_strFind = m_cbFind->currentText();
    if (m_strFind.isEmpty())
        return false;

    // Refilling the list also clears the edit field. Index 0 is the newest entry, so selecting it
    // puts the text just searched for back; m_strFind was copied beforehand and is not affected.
    if (StoreHistoryText(SettingsKey::FindText, m_arFindHistory, m_strFind)) {
        m_cbFind->clear();
        m_cbFind->addItems(m_arFindHistory);
        m_cbFind->setCurrentIndex(0);
    }

    // Builds the mask that SetFindOptions takes apart: boxes 0 and 2 give 1 | 4 = 5. With no box
    // ticked the mask is 0, which is stored and passed on like the others.
    int nColumns = 0;
    for (int nCol = 0; nCol < m_chkColumns.size(); ++nCol) {
        if (m_chkColumns[nCol]->isChecked())
            nColumns |= 1 << nCol;
    }
    const bool bIgnoreCase = m_chkIgnoreCase->isChecked();
    const bool bWholeWord = m_chkWholeWord->isChecked();
    if (nColumns == m_nColumns && bIgnoreCase == m_bIgnoreCase && bWholeWord == m_bWholeWord)
        return true;

    // The members are set before the key is opened, so the target gets the current options even
    // when the settings cannot be written.
    m_nColumns = nColumns;
    m_bIgnoreCase = bIgnoreCase;
    m_bWholeWord = bWholeWord;
    CSettingsKey key;
    if (key.Open(SettingsKey::Root)) {
        key.SetInt(QStringLiteral("FindColumn"), m_nColumns);
        key.SetInt(QStringLiteral("IgnoreCase"), m_bIgnoreCase ? 1 : 0);
        key.SetInt(QStringLiteral("WholeWord"), m_bWholeWord ? 1 : 0);
    }
    return true;
}

// QDialog::accept is not called, because it would hide the dialog after the first search.
void CFindDialog::accept()
{
    OnFindNext();
}

// GetFindData has to run first, since the target reads the members it refreshes. With a null
// target the press still stores the text and options, but no search follows.
void CFindDialog::OnFindNext()
{
    if (GetFindData() && m_pTarget)
        m_pTarget->FindFromDialog(this, true);
}

void CFindDialog::OnFindPrev()
{
    if (GetFindData() && m_pTarget)
        m_pTarget->FindFromDialog(this, false);
}

bool CFindDialog::event(QEvent *e)
{
    // Claim F3 before any shortcut of another window sees it.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        // Accepting the override makes Qt deliver F3 as an ordinary key press, which then reaches
        // keyPressEvent unless the focused control uses it up.
        e->accept();
        return true;
    }
    return QDialog::event(e);
}

void CFindDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_F3) {
        // The base class has to see the other keys: it closes the dialog on Escape and presses the
        // default button on Enter.
        QDialog::keyPressEvent(e);
        return;
    }
    if (e->modifiers() & Qt::ShiftModifier)
        OnFindPrev();
    else
        OnFindNext();
    e->accept();
}
