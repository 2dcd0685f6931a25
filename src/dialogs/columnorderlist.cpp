/*
 * Keeps the column choice entirely in the list widget: the row order is the column order, the
 * check state is the choice, and Qt::UserRole holds the column number. SetColumns() builds the
 * rows, MoveCurrent() reorders them and GetColumns() reads the ticked ones back. UpdateButtons()
 * follows the current row, so the buttons allow only moves that stay inside the list. The two
 * functions at the end convert such a column list to and from comma-separated text.
 */
#include "dialogs/columnorderlist.h"

#include "platform/resource.h"
#include "platform/strings.h"
#include "workbook/qset.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kStrMoveUp = 5643;
constexpr int kStrMoveDown = 5644;

} // namespace

CColumnOrderList::CColumnOrderList(const QString &strLabel, QWidget *parent) : QWidget(parent)
{
    m_pList = new QListWidget(this);
    m_pUp = new QPushButton(LoadString(kStrMoveUp), this);
    m_pDown = new QPushButton(LoadString(kStrMoveDown), this);
    // Keeps Enter from pressing a move button that has the focus in a dialog.
    m_pUp->setAutoDefault(false);
    m_pDown->setAutoDefault(false);
    auto *label = new QLabel(strLabel, this);
    label->setBuddy(m_pList);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(m_pList, 1, 0, 3, 1);
    layout->addWidget(m_pUp, 1, 1);
    layout->addWidget(m_pDown, 2, 1);
    layout->setRowStretch(3, 1);

    connect(m_pUp, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { MoveCurrent(+1); });
    connect(m_pList, &QListWidget::currentRowChanged, this, &CColumnOrderList::UpdateButtons);
    // All four columns start ticked, in the order given here.
    SetColumns({ColumnQuestion, ColumnAnswer, ColumnHint, ColumnSupplement});
}

void CColumnOrderList::SetColumns(const std::vector<int> &arrColumn)
{
    m_pList->clear();
    std::vector<int> order = arrColumn;
    // Appends the columns the caller left out: {2, 0} becomes {2, 0, 1, 3}, and below only the
    // first two rows are ticked because i < 2.
    for (int column = 0; column < kColumnCount; ++column) {
        if (std::find(order.begin(), order.end(), column) == order.end())
            order.push_back(column);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        auto *item = new QListWidgetItem(LoadString(IDS_COLUMN_TITLE_FIRST + order[i]), m_pList);
        item->setData(Qt::UserRole, order[i]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(i < arrColumn.size() ? Qt::Checked : Qt::Unchecked);
    }
    // Gives the move buttons an entry to act on from the start.
    m_pList->setCurrentRow(0);
    // Four short entries: the list needs no more room than they take.
    m_pList->setFixedHeight(m_pList->sizeHintForRow(0) * m_pList->count() +
                            2 * m_pList->frameWidth());
    // Down depends on the number of rows too, which currentRowChanged does not report, so the
    // buttons are set once more when the list is complete.
    UpdateButtons();
}

std::vector<int> CColumnOrderList::GetColumns() const
{
    std::vector<int> columns;
    for (int i = 0; i < m_pList->count(); ++i) {
        const QListWidgetItem *item = m_pList->item(i);
        if (item->checkState() == Qt::Checked)
            columns.push_back(item->data(Qt::UserRole).toInt());
    }
    return columns;
}

void CColumnOrderList::MoveCurrent(int nStep)
{
    const int row = m_pList->currentRow();
    const int target = row + nStep;
    // Does nothing without a current row or at either end: row 0 with step -1 gives target -1.
    if (row < 0 || target < 0 || target >= m_pList->count())
        return;
    // takeItem() removes the row without deleting it, so the item keeps its tick and column
    // number; insertItem() hands ownership back to the list.
    QListWidgetItem *item = m_pList->takeItem(row);
    m_pList->insertItem(target, item);
    // Taking the item out made another row current; selecting it again lets repeated clicks move
    // the same entry.
    m_pList->setCurrentRow(target);
    UpdateButtons();
}

void CColumnOrderList::UpdateButtons()
{
    const int row = m_pList->currentRow();
    // With four rows, row 0 disables Up and row 3 disables Down (3 + 1 < 4 is false); row -1,
    // meaning no current entry, disables both.
    m_pUp->setEnabled(row > 0);
    m_pDown->setEnabled(row >= 0 && row + 1 < m_pList->count());
}

// One bad piece discards the whole list: "0,2,1" gives {0, 2, 1}, while "0,0", "4" and "0,,1" give
// an empty one. Empty pieces are kept by split() and fail toInt(), so an empty text gives an empty
// list as well.
std::vector<int> ParseColumnList(const QString &text)
{
    std::vector<int> columns;
    for (const QString &piece : text.split(u',')) {
        bool ok = false;
        const int column = piece.toInt(&ok);
        if (!ok || column < 0 || column >= kColumnCount ||
            std::find(columns.begin(), columns.end(), column) != columns.end())
            return {};
        columns.push_back(column);
    }
    return columns;
}

// Writes the form ParseColumnList() reads; an empty list becomes an empty text.
QString FormatColumnList(const std::vector<int> &arrColumn)
{
    QStringList pieces;
    for (const int column : arrColumn)
        pieces << QString::number(column);
    return pieces.join(u',');
}
