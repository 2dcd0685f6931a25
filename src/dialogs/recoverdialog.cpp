/*
 * Lists journals of unsaved work and lets the user restore one, discard some or leave them for
 * later. Row n of the list is element n of m_arrJournal, and the handlers rely on that to get from
 * the current row to its journal. Restore records the row and accepts. Discard removes the element
 * and fills the list again, while the deletion itself is left to the m_fnDiscard callback. Later
 * and discarding the last journal both end in reject(), so GetJournals() tells the caller what is
 * left.
 */
#include "dialogs/recoverdialog.h"

#include "dialogs/dialogframe.h"
#include "platform/resource.h"
#include "platform/strings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CRecoverDialog::CRecoverDialog(std::vector<CJournalInfo> arrJournal, QWidget *parent)
    : QDialog(parent), m_arrJournal(std::move(arrJournal))
{
    UseDialogFrame(this);
    setWindowTitle(LoadString(IDS_RECOVER_TITLE));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(LoadString(IDS_RECOVER_PROMPT), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);

    auto *listLabel = new QLabel(LoadString(IDS_RECOVER_LIST), this);
    m_pList = new QTreeWidget(this);
    listLabel->setBuddy(m_pList);
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels({LoadString(IDS_RECOVER_COL_WORKBOOK),
                              LoadString(IDS_RECOVER_COL_TIME),
                              LoadString(IDS_RECOVER_COL_CHANGES)});
    // The last section would otherwise take the spare width. It goes to the workbook column
    // instead, whose names with folders are the longest, while time and changes stay as wide as
    // their text.
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_pList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The label's text carries a mnemonic mark and a colon, which a screen reader should not get
    // as part of the name.
    m_pList->setAccessibleName(LoadString(IDS_RECOVER_LIST).remove(u'&').remove(u':'));
    layout->addWidget(listLabel);
    layout->addWidget(m_pList, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pRestore = new QPushButton(LoadString(IDS_RECOVER_RESTORE), this);
    m_pDiscard = new QPushButton(LoadString(IDS_RECOVER_DISCARD), this);
    m_pLater = new QPushButton(LoadString(IDS_RECOVER_LATER), this);
    // Enter restores the selected workbook, from the list too (the list leaves Enter to
    // the dialog).
    m_pRestore->setDefault(true);
    m_pRestore->setAutoDefault(true);
    // Without auto-default, a focused Discard or Later leaves Enter to the default button, so
    // Enter cannot discard a journal by accident.
    m_pDiscard->setAutoDefault(false);
    m_pLater->setAutoDefault(false);
    buttons->addWidget(m_pRestore);
    buttons->addWidget(m_pDiscard);
    buttons->addWidget(m_pLater);
    layout->addLayout(buttons);

    connect(m_pRestore, &QPushButton::clicked, this, &CRecoverDialog::OnRestore);
    connect(m_pDiscard, &QPushButton::clicked, this, &CRecoverDialog::OnDiscard);
    connect(m_pLater, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CRecoverDialog::OnRestore);
    // Comes after the buttons are made, because FillList() enables or disables Restore and
    // Discard.
    FillList();
    resize(640, 300);
    m_pList->setFocus();
}

QString CRecoverDialog::DescribeWorkbook(const CJournalInfo &info)
{
    const QString &path = info.m_header.m_strPath;
    if (path.isEmpty())
        return LoadString(IDS_UNTITLED);
    const QFileInfo file(path);
    // Both texts go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a file name containing "%1" would be taken for a marker by the second.
    return LoadString(IDS_RECOVER_NAME_IN_FOLDER).arg(file.fileName(), file.absolutePath());
}

// Rebuilds all rows from m_arrJournal in its order, which keeps row and index equal. It selects
// the first row, so a caller that wants another one selects it afterwards, as OnDiscard() does.
void CRecoverDialog::FillList()
{
    m_pList->clear();
    // Dates and numbers follow the language of the user interface, not the system's locale, so
    // they match the headings around them. In both locales 1234 changes show as "1,234".
    const QLocale locale = CurrentUiLanguage() == UiLanguage::Japanese
                               ? QLocale(QLocale::Japanese, QLocale::Japan)
                               : QLocale(QLocale::English, QLocale::UnitedStates);
    for (const CJournalInfo &info : m_arrJournal) {
        auto *item = new QTreeWidgetItem(m_pList);
        item->setText(0, DescribeWorkbook(info));
        item->setToolTip(0, info.m_header.m_strPath);
        item->setText(1, locale.toString(info.m_lastChange.toLocalTime(), QLocale::ShortFormat));
        item->setText(2, locale.toString(info.m_nChanges));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!m_arrJournal.empty())
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    m_pRestore->setEnabled(!m_arrJournal.empty());
    m_pDiscard->setEnabled(!m_arrJournal.empty());
}

// Without a current row the index is -1 and nothing happens. GetChosen() is valid only after this
// has run, as m_nChosen starts at -1.
void CRecoverDialog::OnRestore()
{
    const int row = m_pList->indexOfTopLevelItem(m_pList->currentItem());
    if (row < 0)
        return;
    m_nChosen = row;
    accept();
}

void CRecoverDialog::OnDiscard()
{
    const int row = m_pList->indexOfTopLevelItem(m_pList->currentItem());
    if (row < 0)
        return;
    // A copy, since the element is erased from m_arrJournal further down.
    const CJournalInfo info = m_arrJournal[size_t(row)];
    const QString text = LoadString(IDS_RECOVER_DISCARD_QUESTION).arg(DescribeWorkbook(info));
    // The message box defaults to No, so Enter or Escape keeps the journal.
    const bool bDiscard = m_fnConfirmDiscard
                              ? m_fnConfirmDiscard(text)
                              : QMessageBox::question(this, LoadString(IDS_APP_TITLE), text,
                                                      QMessageBox::Yes | QMessageBox::No,
                                                      QMessageBox::No) == QMessageBox::Yes;
    if (!bDiscard)
        return;
    if (m_fnDiscard)
        m_fnDiscard(info);
    m_arrJournal.erase(m_arrJournal.begin() + row);
    FillList();
    // The row that moved up into the gap is selected, or the new last one. Of three journals,
    // discarding row 2 leaves two and selects min(2, 1) = 1; discarding row 0 selects row 0 again.
    if (m_arrJournal.empty())
        reject(); // nothing left to decide
    else
        m_pList->setCurrentItem(m_pList->topLevelItem(std::min(row, int(m_arrJournal.size()) - 1)));
}
