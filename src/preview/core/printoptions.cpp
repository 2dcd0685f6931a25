/*
 * Turns the choices of a print into plain index lists for the page builder. Rows come out
 * ascending and without repeats, columns in the chosen order without repeats, and indexes out of
 * range are dropped from both. LargestPrintedNumber reads the last row as the largest, so it needs
 * the ascending order that PrintedRows gives.
 */
#include "preview/core/printoptions.h"

#include "workbook/workbook.h"

#include <algorithm>

std::vector<int> PrintedRows(const CWorkbook &book, const CPrintOptions &options)
{
    const int count = book.GetCount();
    std::vector<int> rows;
    switch (options.m_sets) {
    case CPrintOptions::AllSets:
        rows.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            rows[size_t(i)] = i;
        break;
    case CPrintOptions::ChosenSets:
        for (const int row : options.m_arrChosenRows) {
            if (row >= 0 && row < count)
                rows.push_back(row);
        }
        // std::unique drops only neighbouring repeats, so the sort has to come first: 7, 2, 7
        // becomes 2, 7.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        break;
    case CPrintOptions::BookmarkedSets:
        for (int i = 0; i < count; ++i) {
            if (book.GetQSet(i).m_bBookmark)
                rows.push_back(i);
        }
        break;
    }
    return rows;
}

int LargestPrintedNumber(const std::vector<int> &arrRows, const CPrintOptions &options)
{
    if (arrRows.empty())
        return 0;
    // Rows 2, 5 and 9 show 3, 6 and 10 as workbook numbers, so 10; numbered by place, 3.
    return options.m_bWorkbookNumbers ? arrRows.back() + 1 : int(arrRows.size());
}

std::vector<int> PrintedColumns(const CPrintOptions &options)
{
    std::vector<int> columns;
    for (const int column : options.m_arrColumns) {
        if (column >= 0 && column < kColumnCount &&
            std::find(columns.begin(), columns.end(), column) == columns.end())
            columns.push_back(column);
    }
    if (columns.empty())
        columns = CPrintOptions().m_arrColumns;
    return columns;
}
