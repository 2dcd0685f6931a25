// What a printed document of a workbook shows: which columns, in which order and how wide
// relative to each other, which sets, and how their rows are numbered. The print and PDF
// dialogs and `tovarel-cli pdf` fill it in; the page of those sets is made from it
// (CWorkbook::MakePreviewPage with options), and its column widths go to the paper.
#pragma once

#include "workbook/qset.h"

#include <array>
#include <vector>

class CWorkbook;

struct CPrintOptions
{
    enum Sets {
        AllSets,       // every set of the workbook
        ChosenSets,    // the rows of m_arrChosenRows (the editor's selected rows)
        BookmarkedSets // the bookmarked sets
    };

    // The columns printed, in this order (0 Question, 1 Answer, 2 Hint, 3 Supplement).
    std::vector<int> m_arrColumns{ColumnQuestion, ColumnAnswer, ColumnHint, ColumnSupplement};
    // Every column's width as the editor shows it, in pixels; the printed columns share the
    // paper's width in these proportions.
    std::array<int, kColumnCount> m_arrColumnWidths{200, 200, 200, 200};
    Sets m_sets = AllSets;
    // 0-based rows for ChosenSets; printed in the workbook's order whatever order they come
    // in, each once, rows beyond the workbook's end left out.
    std::vector<int> m_arrChosenRows;
    // Each set keeps its row number in the workbook (so an answer key printed later matches
    // the question sheet); otherwise the printed sets are numbered from 1.
    bool m_bWorkbookNumbers = true;
};

// The 0-based rows of book that options prints, in the workbook's order.
std::vector<int> PrintedRows(const CWorkbook &book, const CPrintOptions &options);
// The number that the last printed row shows (0 when no set is printed).
int LargestPrintedNumber(const std::vector<int> &arrRows, const CPrintOptions &options);
// The printed columns of options that are columns at all, each once, in its order; every
// column when none is (a table of row numbers alone would print nothing of the sets).
std::vector<int> PrintedColumns(const CPrintOptions &options);
