/*
 * Numbers each distinct folded text of a column and counts its rows, so that a query is two array
 * lookups. The index is a snapshot: later edits of the workbook do not reach it.
 */
#include "workbook/duplicateindex.h"

#include "text/textmatch.h"
#include "workbook/workbook.h"

#include <QHash>

CDuplicateIndex::CDuplicateIndex(const CWorkbook &workbook, int nCol)
{
    const int count = workbook.GetCount();
    m_arrGroup.assign(size_t(count), -1);
    QHash<QString, int> groups;
    groups.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QString &text = workbook.GetQSet(row).GetText(nCol);
        if (text.isEmpty())
            continue;
        const QString key = FoldForEquality(text);
        auto it = groups.constFind(key);
        if (it == groups.constEnd()) {
            // The new group's number is the size of m_arrGroupSize before its counter is added.
            it = groups.insert(key, int(m_arrGroupSize.size()));
            m_arrGroupSize.push_back(0);
        }
        m_arrGroup[size_t(row)] = it.value();
        ++m_arrGroupSize[size_t(it.value())];
    }
}

bool CDuplicateIndex::HasDuplicate(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return false;
    const int group = m_arrGroup[size_t(nRow)];
    return group >= 0 && m_arrGroupSize[size_t(group)] >= 2;
}
