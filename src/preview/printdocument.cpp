#include "preview/printdocument.h"

#include "workbook/workbook.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>

namespace {

constexpr int kDefaultPointSize = 9;
// A row number cell's padding (6 pixels each side) and its borders (1 pixel each side), as
// the preview page sets them, and room for the engine's own rounding of the font's advances.
constexpr double kNumberCellExtra = 2 * 6 + 2 * 1;
constexpr double kNumberSlack = 4;

} // namespace

void ResolvePrintFont(QString &strFontName, int &nPointSize)
{
    if (!strFontName.isEmpty() && nPointSize > 0)
        return;
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (strFontName.isEmpty())
        strFontName = QFontInfo(font).family();
    if (nPointSize <= 0) {
        // A font sized in pixels: points at the 96 dots to the inch of a plain screen.
        nPointSize = font.pointSize() > 0 ? font.pointSize() : (font.pixelSize() * 72 + 48) / 96;
        if (nPointSize <= 0)
            nPointSize = kDefaultPointSize;
    }
}

double NumberColumnWidth(const QString &strFontName, int nPixelSize, int nLargest)
{
    QFont font(strFontName);
    font.setPixelSize(std::max(nPixelSize, 1));
    font.setBold(true);
    const QFontMetricsF metrics(font);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QChar::fromLatin1(c)));
    const int digits = int(QString::number(std::max(nLargest, 1)).size());
    return digits * digit + kNumberCellExtra + kNumberSlack;
}

CPrintDocument MakePrintDocument(const CWorkbook &book, const QString &strFontName, int nPointSize,
                                 unsigned crBookmark, const CPrintOptions &options)
{
    CPrintDocument document;
    document.m_strPage = book.MakePreviewPage(QStringLiteral("Workbook"), strFontName, nPointSize,
                                              crBookmark, options);
    for (const int column : PrintedColumns(options))
        document.m_columns.m_arrWidths.push_back(options.m_arrColumnWidths[size_t(column)]);
    document.m_columns.m_dNumberWidth =
        NumberColumnWidth(strFontName, PreviewFontPixels(nPointSize, 96),
                          LargestPrintedNumber(PrintedRows(book, options), options));
    return document;
}
