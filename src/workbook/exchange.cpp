/*
 * Exports a workbook to a delimited file and imports one, reporting failures in a result instead
 * of throwing file errors on. Export settles the separator and media folder first, then copies
 * pictures, since the cells must carry their new names, and writes the file last. Import changes
 * the workbook only after the file has been read and accepted.
 */
#include "workbook/exchange.h"

#include "platform/errortext.h"
#include "platform/pathutil.h"
#include "workbook/atomicfile.h"
#include "workbook/exportmedia.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

bool HasExtension(const QString &path, QLatin1StringView extension)
{
    return QFileInfo(path).fileName().endsWith(extension, Qt::CaseInsensitive);
}

} // namespace

QChar DelimitedSeparatorOf(const QString &path)
{
    if (HasExtension(path, QLatin1StringView(".csv")))
        return u',';
    if (HasExtension(path, QLatin1StringView(".tsv")) ||
        HasExtension(path, QLatin1StringView(".txt")))
        return u'\t';
    // The null character tells both callers that the extension is not supported.
    return QChar();
}

CExportResult ExportDelimited(const CWorkbook &book, const CExportRequest &request)
{
    CExportResult result;
    const QChar separator = DelimitedSeparatorOf(request.m_strOutPath);
    if (separator.isNull()) {
        result.m_error = CExportResult::BadExtension;
        return result;
    }
    const QString &media = request.m_strMediaFolder;
    // mkdir makes only the last folder of the path, so its parent must already exist.
    if (!media.isEmpty() && !QFileInfo(media).isDir() && !QDir().mkdir(media)) {
        result.m_error = CExportResult::MediaFolderNotMade;
        return result;
    }
    CSetExportOptions options;
    options.m_format = separator == u',' ? DelimitedFormat::Csv : DelimitedFormat::Tsv;
    options.m_arrColumn = request.m_arrColumn;
    options.m_bFlashcards = request.m_bFlashcards;
    options.m_bLeaveOutEmpty = !request.m_bKeepEmpty;
    options.m_bEscapeFormulas = request.m_bEscapeFormulas;
    if (!media.isEmpty()) {
        CExportMedia copied;
        // Pictures copied here stay in the media folder even if writing the file fails afterwards.
        if (!CopyLinkedMedia(book, QFileInfo(media).absoluteFilePath(), copied,
                             result.m_strError)) {
            result.m_error = CExportResult::CopyFailed;
            return result;
        }
        result.m_arrMissing = copied.m_arrMissing;
        result.m_nPictures = copied.m_nCopied;
        options.m_arrLinkOld = copied.m_arrOld;
        options.m_arrLinkNew = copied.m_arrNew;
    }
    // The text is also built inside the try block, so an exception from either step ends up in the
    // result.
    try {
        WriteFileAtomically(QFileInfo(request.m_strOutPath).absoluteFilePath(),
                            MakeDelimitedSets(book, options));
    } catch (const std::exception &e) {
        result.m_error = CExportResult::WriteFailed;
        result.m_strError = GetExceptionText(e);
        return result;
    }
    const auto &sets = book.GetQSets();
    // Uses the same test as the export itself, so the numbers match the rows written: 100 sets
    // with 30 empty give 30 left out and 70 sets.
    if (!request.m_bKeepEmpty)
        result.m_nLeftOut = int(std::count_if(sets.begin(), sets.end(),
                                              [](const auto &set) { return IsEmptyQSet(*set); }));
    result.m_nSets = int(sets.size()) - result.m_nLeftOut;
    return result;
}

CImportResult ImportDelimited(const CImportRequest &request, CWorkbook &book)
{
    CImportResult result;
    const QString &in = request.m_strInPath;
    const QChar separator = DelimitedSeparatorOf(in);
    if (separator.isNull()) {
        result.m_error = CImportResult::BadExtension;
        return result;
    }
    const QString &media = request.m_strMediaFolder;
    // Unlike the export, the import does not create a missing folder.
    if (!media.isEmpty() && !QFileInfo(media).isDir()) {
        result.m_error = CImportResult::MediaFolderMissing;
        return result;
    }
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        result.m_error = CImportResult::CannotRead;
        result.m_strError = file.errorString();
        return result;
    }
    result.m_read =
        ReadDelimitedSets(file.readAll(), separator, request.m_arrColumn, request.m_bSkipFirstRow);
    file.close();
    switch (result.m_read.m_error) {
    case CSetImport::NotText:
    case CSetImport::UnknownSeparator:
    case CSetImport::UnterminatedQuote:
        result.m_error = CImportResult::BadInput;
        return result;
    case CSetImport::NoError:
    // Too many rows is no failure here: the sets up to the limit are loaded, and m_read still
    // tells the caller how many rows were dropped.
    case CSetImport::TooManyRows:
        break;
    }
    // Every failure has returned by now, leaving the book as it was.
    book.ReplaceReadQSets(std::move(result.m_read.m_arrQSet));
    // The sets now belong to the book; clearing gives the moved-from list a definite empty state
    // for the caller.
    result.m_read.m_arrQSet.clear();
    // Both folders are the workbook's own: a zip save packs their files without asking.
    const QString inFolder = PathFolderOf(QFileInfo(in).absoluteFilePath());
    // Without a media folder the input file's folder takes its place. A given one is made
    // absolute, so that a later change of the working directory does not matter.
    book.SetHtmlFolder(media.isEmpty() ? inFolder : QFileInfo(media).absoluteFilePath() + u'/');
    book.SetOwnFolders({inFolder});
    return result;
}
