// The document a print or a PDF of a workbook is made from, the same for the editor and for
// `tovarel-cli pdf`: the page of the sets and columns chosen, in the preview's font, and the
// widths its columns keep on paper.
#pragma once

#include "preview/core/printoptions.h"
#include "preview/printpage.h"

#include <QString>

class CWorkbook;

struct CPrintDocument
{
    QString m_strPage; // a workbook's preview page (of the chosen sets and columns)
    CPrintColumns m_columns;
};

// The preview's font where the settings name none: the family of the system's general font
// and its size in points (9 when it has none). Both the editor and the command line take
// it, so that one settings file gives one document.
void ResolvePrintFont(QString &strFontName, int &nPointSize);

// The width in CSS pixels of a row numbers' column that holds every number up to nLargest
// on one line: as many of the font's widest digit as nLargest has digits, in bold (the
// numbers are header cells) at nPixelSize, with the cells' padding and borders.
double NumberColumnWidth(const QString &strFontName, int nPixelSize, int nLargest);

// The document of book as options chooses, in the font strFontName at nPointSize points
// (as resolved by ResolvePrintFont or the editor's own font), bookmarks in crBookmark
// (0x00BBGGRR).
CPrintDocument MakePrintDocument(const CWorkbook &book, const QString &strFontName, int nPointSize,
                                 unsigned crBookmark, const CPrintOptions &options);
