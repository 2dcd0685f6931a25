// Drop-down lists of the dialogs' combo boxes draw their items a little taller than the
// style's default, which makes the lists easier to pick from.
#pragma once

#include <QStyledItemDelegate>

class CComboItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CComboItemDelegate(int nExtraHeight, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_nExtraHeight(nExtraHeight)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rheight() += m_nExtraHeight;
        return size;
    }

private:
    int m_nExtraHeight;
};
