// The page that is printed: the preview page with rules of its own for paper (the header
// row on every page, a set kept on one page, backgrounds printed, columns of fixed widths),
// and the paper it goes on.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QPageLayout>

#include <vector>

// The columns of the printed table: the same on every page and in every slice of a
// document, whatever the cells hold.
struct CPrintColumns
{
    // The width of each column of the page after the row numbers, in order, as the editor
    // shows it (any unit: only the proportions count). Equal widths when it does not match
    // the page's columns.
    std::vector<double> m_arrWidths;
    // The row numbers' column in CSS pixels, padding and borders included
    // (NumberColumnWidth); 0 leaves it to the page maker's own guess.
    double m_dNumberWidth = 0;
};

// The print page of a preview page (or of a slice of one) whose head, up to its first row,
// is nHeadSize bytes long (CPageSlices::GetHeadSize), laid out as a table dTableWidth CSS
// pixels wide: the row numbers' column as columns says, the other columns sharing the rest
// in its proportions. Empty when page is not a workbook's preview page.
QByteArray MakePrintPage(QByteArrayView page, qsizetype nHeadSize, const CPrintColumns &columns,
                         double dTableWidth);

// The widths in whole CSS pixels of the row numbers' column and then of the page's nColumns
// other columns, filling dTableWidth (see MakePrintPage). A column the editor shows very
// narrow, or not at all, still gets a quarter of an average column: its text is printed.
std::vector<double> FitPrintColumns(const CPrintColumns &columns, int nColumns, double dTableWidth);

// Letter where the locale's territory uses it (the United States and Canada), else A4.
QPageSize::PageSizeId PaperOfLocale(const QLocale &locale);
// The paper with 15 mm margins on every side.
QPageLayout MakePrintLayout(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation);
// The width between the margins of layout in whole CSS pixels (96 to the inch), the width the
// printed table fills.
double PrintableWidth(const QPageLayout &layout);
