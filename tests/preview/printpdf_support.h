// What the tests of the printed document share: small workbooks and their pages, the PDF
// writer run to its end, and poppler's tools to read the PDF back.
#pragma once

#include "preview/pdfwriter.h"
#include "preview/printpage.h"
#include "workbook/filescope.h"
#include "workbook/workbook.h"

#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// Long enough for a document of thousands of pages on a busy machine.
constexpr int kWriteTimeout = 240000;

// The standard output of program run with args.
QString RunTool(const QString &program, const QStringList &args);
// The text of one page (1-based), or of the whole document for page 0, in reading order.
QString PdfText(const QString &path, int page = 0);
int PdfPageCount(const QString &path);
// The size of the first page in points, as pdfinfo reports it.
QSizeF PdfPageSize(const QString &path);

// The x positions in points of the vertical rules (the cells' borders) that cross the
// horizontal line y (in points) of page (0-based) of the PDF path, from left to right.
QList<double> VerticalRulesAt(const QString &path, int page, double y);

// A workbook of sets, each the texts of its columns in order.
std::unique_ptr<CWorkbook> Book(const QList<QStringList> &sets);
// The preview page of book at 9 points, bookmarks in red.
QString PageOf(const CWorkbook &book, const QString &font = QStringLiteral("DejaVu Sans"));
QPageLayout A4();

// Writes page as the PDF path and waits for the end; gives the writer's result. nEngines:
// the slices laid out at once (0: the writer's own choice).
int WritePdf(const QString &page, const QString &path, const QPageLayout &layout = A4(),
             int nSliceRows = CPdfWriter::kSliceRows, QList<QVariantList> *pProgress = nullptr,
             const CFileScope &files = {}, const CPrintColumns &columns = {}, int nEngines = 0);
