// Export to and import from the delimited text of spreadsheets and flash-card programs, as
// both tovarel-cli and the editor's File menu run them: the same options give the same file
// and the same question sets, whoever asks. What to say about the outcome is the caller's.
#pragma once

#include "workbook/delimitedsets.h"
#include "workbook/qset.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

class CWorkbook;

// The separator a file's extension stands for: "," for .csv, a tab for .tsv and .txt; a
// null QChar for any other extension.
QChar DelimitedSeparatorOf(const QString &path);

struct CExportRequest
{
    QString m_strOutPath; // its extension (.tsv, .csv, .txt) chooses the separator
    std::vector<int> m_arrColumn = {ColumnQuestion, ColumnAnswer, ColumnHint, ColumnSupplement};
    bool m_bFlashcards = false;
    bool m_bKeepEmpty = false;
    bool m_bEscapeFormulas = false;
    // Where the linked pictures are copied (made when missing, its parent must exist); empty:
    // the links stay as the cells write them.
    QString m_strMediaFolder;
};

struct CExportResult
{
    enum Error { NoError, BadExtension, MediaFolderNotMade, CopyFailed, WriteFailed };
    Error m_error = NoError;
    QString m_strError;       // CopyFailed, WriteFailed: why
    int m_nSets = 0;          // the records written
    int m_nLeftOut = 0;       // empty sets left out
    int m_nPictures = 0;      // files copied into the media folder
    QStringList m_arrMissing; // linked pictures that do not exist; their links stay
};

// Writes book as request says. The file is replaced only by its complete new content.
CExportResult ExportDelimited(const CWorkbook &book, const CExportRequest &request);

struct CImportRequest
{
    QString m_strInPath; // .tsv, .csv or .txt
    std::vector<int> m_arrColumn = {ColumnQuestion, ColumnAnswer, ColumnHint, ColumnSupplement};
    bool m_bSkipFirstRow = false;
    // The folder the cells' relative links name files in; empty: the input file's folder.
    QString m_strMediaFolder;
};

struct CImportResult
{
    enum Error { NoError, BadExtension, MediaFolderMissing, CannotRead, BadInput };
    Error m_error = NoError;
    QString m_strError; // CannotRead: why
    // What the reader found: for BadInput its error and line; the lines skipped as unknown
    // headers; TooManyRows with the sets up to the limit taken into the workbook.
    CSetImport m_read;
};

// Reads the file into book (a workbook of its own, not shown, which is emptied first): its
// sets, and as its folders the media folder (where its relative links point) and the
// input's folder, so that a zip save packs their pictures without asking. On any error but
// TooManyRows book is left as it was.
CImportResult ImportDelimited(const CImportRequest &request, CWorkbook &book);
