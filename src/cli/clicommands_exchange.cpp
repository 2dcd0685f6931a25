// export and import: workbooks to and from the delimited text of spreadsheet and flash-card
// programs.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"

#include "workbook/exchange.h"

#include <QFileInfo>

#include <optional>

namespace {

// Moves question sets between workbooks and delimited text files, in both directions. Each command
// first sorts its arguments into options and file names, then checks the count and extensions of
// the files, so a wrong command line ends with a usage error before any file is opened. The
// options are copied into a request, the exchange code does the transfer, and its result is turned
// into messages and an exit code. Export loads a workbook and then writes the text; import reads
// the text into a new workbook and saves it last.
bool HasExtension(const QString &path, const char *extension)
{
    return QFileInfo(path).fileName().endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// "--media" followed by its folder.
int ParseMediaOption(const QStringList &args, int &i, std::optional<QString> &media)
{
    // On entry i stands on "--media"; on success it stands on the folder, so the caller's ++i goes
    // on to the argument after it. The next argument is taken whatever it looks like, even one
    // that begins with "--". A nonzero result is an exit code whose message is already printed.
    if (media)
        return UsageError(QStringLiteral("--media given twice"));
    if (i + 1 >= args.size())
        return UsageError(QStringLiteral("--media needs a FOLDER"));
    media = args[++i];
    return 0;
}

// An error of the input file, named by its line as compilers name theirs.
int InputError(const QString &path, int line, const QString &message)
{
    Print(stderr, QStringLiteral("tovarel-cli: %1:%2: %3\n").arg(path).arg(line).arg(message));
    return ExitFailed;
}

} // namespace

// Exports FILE to OUT. Options and file names may be mixed in any order, but the first file name
// is the source and the second the target.
int RunExport(const QStringList &args)
{
    QStringList files;
    std::optional<std::vector<int>> columns;
    std::optional<QString> media;
    bool flashcards = false;
    bool keepEmpty = false;
    bool escapeFormulas = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--flashcards")) {
            flashcards = true;
        } else if (arg == QLatin1String("--keep-empty")) {
            keepEmpty = true;
        } else if (arg == QLatin1String("--escape-formulas")) {
            escapeFormulas = true;
        } else if (arg == QLatin1String("--media")) {
            if (const int code = ParseMediaOption(args, i, media))
                return code;
        } else if (arg == QLatin1String("--columns")) {
            if (const int code = ParseColumnsOption(args, i, columns))
                return code;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("export needs FILE and OUT"));
    // The separator follows from OUT's extension, and a null one means the extension is not
    // supported. Testing it here refuses a bad name before the workbook is loaded.
    if (DelimitedSeparatorOf(files[1]).isNull())
        return UsageError(QStringLiteral("OUT must end in .tsv, .csv or .txt"));

    CWorkbook book;
    if (const int code = LoadWorkbook(files[0], book))
        return code;
    CExportRequest request;
    request.m_strOutPath = files[1];
    // Without --columns the request keeps the column order it was constructed with; a given list
    // replaces it whole, in the order typed.
    request.m_arrColumn = columns.value_or(request.m_arrColumn);
    request.m_bFlashcards = flashcards;
    request.m_bKeepEmpty = keepEmpty;
    request.m_bEscapeFormulas = escapeFormulas;
    request.m_strMediaFolder = media.value_or(QString());
    const CExportResult result = ExportDelimited(book, request);
    // Missing pictures are reported before the error is looked at, so the warnings appear even
    // when the export then fails. They do not change the exit code.
    for (const QString &missing : result.m_arrMissing)
        Print(stderr, QStringLiteral("tovarel-cli: warning: the picture '%1' does not exist; "
                                     "its link stays as it is\n")
                          .arg(missing));
    switch (result.m_error) {
    case CExportResult::NoError:
        break;
    case CExportResult::MediaFolderNotMade:
        // Reading *media requires that --media was given, so this result may only come from a
        // request that names a media folder.
        Print(stderr,
              QStringLiteral("tovarel-cli: the media folder '%1' cannot be made\n").arg(*media));
        return ExitFailed;
    case CExportResult::CopyFailed:
        Print(stderr, QStringLiteral("tovarel-cli: %1\n").arg(result.m_strError));
        return ExitFailed;
    case CExportResult::BadExtension: // refused above
        return UsageError(QStringLiteral("OUT must end in .tsv, .csv or .txt"));
    case CExportResult::WriteFailed:
        Print(stderr, QStringLiteral("Export error\n") + result.m_strError + u'\n');
        return ExitFailed;
    }
    // Leaving out empty sets is a note and not a failure: the command still ends with ExitOk.
    if (result.m_nLeftOut > 0)
        Print(stderr, QStringLiteral("tovarel-cli: %1 empty sets left out (--keep-empty "
                                     "keeps them)\n")
                          .arg(result.m_nLeftOut));
    return ExitOk;
}

// Imports IN into a workbook that starts out empty and saves it as OUT. Nothing is saved unless
// the import reports NoError, but a text with too many rows still gets that far and is reported
// after the save.
int RunImport(const QStringList &args)
{
    QStringList files;
    std::optional<std::vector<int>> columns;
    std::optional<QString> media;
    bool gatherOutside = false;
    bool skipFirstRow = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--gather-outside")) {
            gatherOutside = true;
        } else if (arg == QLatin1String("--skip-first-row")) {
            skipFirstRow = true;
        } else if (arg == QLatin1String("--media")) {
            if (const int code = ParseMediaOption(args, i, media))
                return code;
        } else if (arg == QLatin1String("--columns")) {
            if (const int code = ParseColumnsOption(args, i, columns))
                return code;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("import needs IN and OUT"));
    const QString &in = files[0];
    const QString &out = files[1];
    if (DelimitedSeparatorOf(in).isNull())
        return UsageError(QStringLiteral("IN must end in .tsv, .csv or .txt"));
    // Only a zip workbook holds pictures; an HTML workbook links to them where they are.
    if (media && !HasExtension(out, ".zip"))
        return UsageError(QStringLiteral("--media needs a .zip OUT"));

    CImportRequest request;
    request.m_strInPath = in;
    request.m_arrColumn = columns.value_or(request.m_arrColumn);
    request.m_bSkipFirstRow = skipFirstRow;
    request.m_strMediaFolder = media.value_or(QString());
    CWorkbook book;
    const CImportResult result = ImportDelimited(request, book);
    const CSetImport &read = result.m_read;
    // Printed ahead of the error handling, so a header line that was skipped is named even if the
    // import fails further on.
    for (const int line : read.m_arrSkippedHeader)
        Print(stderr, QStringLiteral("tovarel-cli: %1:%2: not a header this program knows; "
                                     "the line is skipped\n")
                          .arg(in)
                          .arg(line));
    // Bad input stops here, before anything is written.
    switch (result.m_error) {
    case CImportResult::NoError:
        break;
    case CImportResult::BadExtension: // refused above
        return UsageError(QStringLiteral("IN must end in .tsv, .csv or .txt"));
    case CImportResult::MediaFolderMissing:
        Print(stderr,
              QStringLiteral("tovarel-cli: the media folder '%1' does not exist\n").arg(*media));
        return ExitFailed;
    case CImportResult::CannotRead:
        Print(stderr,
              QStringLiteral("tovarel-cli: cannot read '%1': %2\n").arg(in, result.m_strError));
        return ExitFailed;
    case CImportResult::BadInput:
        // Each branch returns, so bad input never reaches the save. The default stands for the
        // unclosed quote; a new kind of read error needs its own case, or it would be reported
        // with that message.
        switch (read.m_error) {
        case CSetImport::NotText:
            return InputError(in, read.m_nLine,
                              QStringLiteral("not a text file (UTF-8 or UTF-16 text expected)"));
        case CSetImport::UnknownSeparator:
            return InputError(in, read.m_nLine, QStringLiteral("unknown separator in the header"));
        default:
            return InputError(in, read.m_nLine,
                              QStringLiteral("the quoted field that begins on this line has no "
                                             "closing quote"));
        }
    }

    CWorkbook::CSaveOptions options = CWorkbook::CSaveOptions::FromSettings();
    // The other save options come from the settings, but this one is set from the command line
    // alone: without --gather-outside it is false whatever the settings say.
    options.m_bGatherOutside = gatherOutside;
    if (const int code = SaveWorkbookAs(book, out, options))
        return code;
    // Too many rows comes with NoError, so the workbook has already been saved with the rows that
    // fitted. The exit code is still ExitFailed, which tells a script that the import is
    // incomplete; it does not mean that OUT was not written.
    if (read.m_error == CSetImport::TooManyRows)
        return InputError(in, read.m_nLine,
                          QStringLiteral("a workbook holds at most %1 question sets; the %2 "
                                         "rows from this line on were not imported")
                              .arg(kMaxQSetCount)
                              .arg(read.m_nDroppedRows));
    return ExitOk;
}
