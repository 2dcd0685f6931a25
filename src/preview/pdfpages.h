// PDF documents made of the web engine's output, through libqpdf: the pages of several
// files joined into one, with page numbers "n / N" at the foot of every page, and a choice
// of pages copied out of a document.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>
#include <vector>

// The number of pages of a PDF held in memory; -1 (and strError) when it is no PDF.
int CountPdfPages(const QByteArray &pdf, QString &strError);

// Whether a PDF held in memory shows anything on any page: text, or a picture. False for a
// document of empty pages, and for one that is no PDF.
bool PdfShowsAnything(const QByteArray &pdf);

// Joins the pages of the files arrParts, in order, into the file strOutPath, numbering
// them "n / N" centred in the bottom margin; the row links of the preview page
// ("about:Workbook#n"), which lead nowhere outside the editor, are left out. The file is
// replaced only once it is written completely; when cancel becomes true, or on failure
// (strError says why), nothing is left at strOutPath.
bool JoinPdfFiles(const QStringList &arrParts, const QString &strOutPath,
                  const std::atomic<bool> &cancel, QString &strError);

// Copies the pages of strInPath given by arrRanges (1-based, inclusive; every page when
// empty) in that order to strOutPath, replaced as JoinPdfFiles replaces it.
bool CopyPdfPages(const QString &strInPath, const std::vector<std::pair<int, int>> &arrRanges,
                  const QString &strOutPath, QString &strError);
