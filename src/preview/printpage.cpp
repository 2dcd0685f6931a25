#include "preview/printpage.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr QByteArrayView kHeadEnd("</head>\n<body>\n<table>\n");
constexpr QByteArrayView kHeaderRowStart("<tr align=\"center\">\n");
constexpr QByteArrayView kPageEnd("</table>\n</body>\n</html>\n");
constexpr QByteArrayView kHeaderRowEnd("</tr>\n");

constexpr double kMarginMillimetres = 15;

// Only for paper. The header row is a table head, which the engine repeats at the top of
// every page; a row is broken across pages only when it is taller than a page. Backgrounds
// (the header's and the bookmarks' colours) are printed. The margins are the paper's own.
// The columns have the widths of the table's column group whatever the cells hold (the
// engine would otherwise size them from the content, and one long cell would squeeze the
// others to a letter a line): text wraps inside its column, a word or an address longer
// than the column is broken where it must be, and a row number is never broken. The row
// numbers, links only inside the editor, print as plain numbers. A set's cells start at its
// top, so that a set taller than a page shows every column on its first page.
constexpr QByteArrayView
    kPrintStyle("<style type=\"text/css\">\n"
                "html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }\n"
                "body { margin: 0; }\n"
                "table { table-layout: fixed; width: 100%; }\n"
                "thead { display: table-header-group; }\n"
                "tr { break-inside: avoid; page-break-inside: avoid; }\n"
                "td { overflow-wrap: anywhere; word-break: break-word; }\n"
                "tbody td { vertical-align: top; }\n"
                "tbody td.header { white-space: nowrap; overflow-wrap: normal; "
                "word-break: normal; }\n"
                "td.header a { color: inherit; text-decoration: none; }\n"
                "img { max-width: 100%; height: auto; }\n"
                "@media screen { table { display: none; } }\n"
                "</style>\n");

// The narrowest the row numbers' column gets, and the widest: a third of the table.
constexpr double kMinNumberWidth = 16;
constexpr double kMaxNumberShare = 1.0 / 3;

// The columns of the header row that starts at headerRow, after the row numbers' cell.
int CountHeaderColumns(QByteArrayView head, qsizetype headerRow)
{
    const QByteArrayView row = head.sliced(headerRow);
    const qsizetype end = row.indexOf(kHeaderRowEnd);
    if (end < 0)
        return 0;
    // A line for the row's start, one for the row numbers' cell, one for each column.
    return int(std::count(row.begin(), row.begin() + end, '\n')) - 2;
}

void AppendColumn(QByteArray &out, double dWidth)
{
    out += "<col style=\"width: ";
    out += QByteArray::number(dWidth, 'f', 0);
    out += "px\">\n";
}

} // namespace

std::vector<double> FitPrintColumns(const CPrintColumns &columns, int nColumns, double dTableWidth)
{
    // Whole pixels: the engine lays a fixed table out in whole pixels, and widths it rounds
    // itself would move the columns by a pixel here and there.
    const double table = std::floor(std::max(dTableWidth, 0.0));
    const double number = std::min(std::ceil(std::max(columns.m_dNumberWidth, kMinNumberWidth)),
                                   std::ceil(table * kMaxNumberShare));
    std::vector<double> weights(size_t(std::max(nColumns, 0)), 1.0);
    if (columns.m_arrWidths.size() == weights.size()) {
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = std::max(columns.m_arrWidths[i], 0.0);
        const double average =
            std::accumulate(weights.begin(), weights.end(), 0.0) / double(weights.size());
        if (average <= 0)
            std::fill(weights.begin(), weights.end(), 1.0);
        for (double &weight : weights)
            weight = std::max(weight, average / 4);
    }
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    // Each column its share rounded down; the pixels left over go to the columns that lost
    // the most to the rounding, so that the columns fill the table exactly.
    const double rest = std::max(table - number, 0.0);
    std::vector<double> widths{number};
    std::vector<std::pair<double, size_t>> lost;
    double left = rest;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double share = rest * weights[i] / total;
        widths.push_back(std::floor(share));
        left -= widths.back();
        lost.emplace_back(share - widths.back(), i + 1);
    }
    std::stable_sort(lost.begin(), lost.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < lost.size() && left >= 1; ++i, left -= 1)
        widths[lost[i].second] += 1;
    return widths;
}

QByteArray MakePrintPage(QByteArrayView page, qsizetype nHeadSize, const CPrintColumns &columns,
                         double dTableWidth)
{
    if (nHeadSize < 0 || nHeadSize > page.size() - kPageEnd.size() || !page.endsWith(kPageEnd))
        return {};
    // The head ends with the header row, which holds only the column titles: the last start
    // of the body and its table in the head is the real one, whatever a title, a font name or
    // a folder in front of it holds.
    const QByteArray head = page.first(nHeadSize).toByteArray();
    const qsizetype body = head.lastIndexOf(kHeadEnd.toByteArray() + kHeaderRowStart.toByteArray());
    if (body < 0)
        return {};
    const qsizetype headerRow = body + kHeadEnd.size();
    const int nColumns = CountHeaderColumns(head, headerRow);
    if (nColumns < 1)
        return {};
    const QByteArrayView rows = page.sliced(nHeadSize, page.size() - kPageEnd.size() - nHeadSize);

    QByteArray out;
    out.reserve(page.size() + kPrintStyle.size() + 64 * (nColumns + 2));
    out += QByteArrayView(head).first(body);
    out += kPrintStyle;
    out += kHeadEnd;
    out += "<colgroup>\n";
    for (const double width : FitPrintColumns(columns, nColumns, dTableWidth))
        AppendColumn(out, width);
    out += "</colgroup>\n<thead>\n";
    out += QByteArrayView(head).sliced(headerRow);
    out += "</thead>\n<tbody>\n";
    out += rows;
    out += "</tbody>\n";
    out += kPageEnd;
    return out;
}

QPageSize::PageSizeId PaperOfLocale(const QLocale &locale)
{
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
        return QPageSize::Letter;
    default:
        return QPageSize::A4;
    }
}

QPageLayout MakePrintLayout(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation)
{
    return QPageLayout(
        QPageSize(paper), orientation,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter);
}

double PrintableWidth(const QPageLayout &layout)
{
    // As the engine takes the paper: its margins in whole points. A table wider than the page
    // by a hair would be scaled down to fit, so the width is cut to whole pixels, less one.
    const QMargins margins = layout.marginsPoints();
    const double points =
        layout.fullRect(QPageLayout::Point).width() - margins.left() - margins.right();
    return std::floor(points * 96 / 72) - 1;
}
