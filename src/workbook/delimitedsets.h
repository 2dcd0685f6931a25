// Question sets as rows of delimited text, for spreadsheets and flash-card programs: a
// workbook exported as TSV or CSV, and such a file (with the header lines flash-card
// programs write) read back into question sets.
#pragma once

#include "workbook/qset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CWorkbook;

enum class DelimitedFormat { Tsv, Csv };

struct CSetExportOptions
{
    DelimitedFormat m_format = DelimitedFormat::Tsv;
    // The columns written, in file order.
    std::vector<int> m_arrColumn = {ColumnQuestion, ColumnAnswer, ColumnHint, ColumnSupplement};
    // Header lines and a tags column ("bookmarked" on bookmarked sets) for flash-card programs.
    bool m_bFlashcards = false;
    // Sets whose four cells are empty (the unused rows of a new workbook) are left out.
    bool m_bLeaveOutEmpty = false;
    // Cells a spreadsheet would run as formulas get a leading apostrophe (see
    // formulaguard.h); for files meant for spreadsheets, not for flash-card programs.
    bool m_bEscapeFormulas = false;
    // Link values of the cells replaced by others (the names of pictures copied elsewhere).
    QStringList m_arrLinkOld;
    QStringList m_arrLinkNew;
};

// Whether all four cells of set are empty.
bool IsEmptyQSet(const CQSet &set);

// The file's bytes: one record per set, the cells' markup kept and line breaks as "<br>".
// TSV is tab-separated with LF line ends; CSV is comma-separated with CR LF line ends and
// begins with a UTF-8 byte order mark, which spreadsheet programs need to see UTF-8.
QByteArray MakeDelimitedSets(const CWorkbook &book, const CSetExportOptions &options);

struct CSetImport
{
    enum Error { NoError, NotText, UnknownSeparator, UnterminatedQuote, TooManyRows };

    std::vector<std::unique_ptr<CQSet>> m_arrQSet;
    Error m_error = NoError;
    // The line the error names: the first line that is not text, the header line, the line
    // on which the unclosed quoted field begins, or the first line of the first row past
    // kMaxQSetCount (whose sets hold the rows before it).
    int m_nLine = 0;
    int m_nDroppedRows = 0;
    // Lines beginning with "#" before the first row that are no header this reader knows;
    // they are skipped.
    std::vector<int> m_arrSkippedHeader;
};

// Reads a TSV, CSV or flash-card text file: UTF-8 (with or without byte order mark) or
// UTF-16 with its byte order mark; "#" lines before the first row are headers, whose
// "#separator:" overrides separator and whose "#tags column:" gives the column of tags (a
// tag "bookmarked" sets the bookmark). The other fields map in order to arrColumn; extra
// fields are ignored, missing ones left empty.
// bSkipFirstRow: the first row after the header lines is a spreadsheet's row of column
// titles, not a set.
CSetImport ReadDelimitedSets(const QByteArray &bytes, QChar separator,
                             const std::vector<int> &arrColumn, bool bSkipFirstRow = false);
