// export and import: workbooks to and from the delimited text of spreadsheet and flash-card
// programs.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"

#include "platform/errortext.h"
#include "platform/pathutil.h"
#include "workbook/atomicfile.h"
#include "workbook/delimitedsets.h"
#include "workbook/exportmedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

bool HasExtension(const QString &path, const char *extension)
{
    return QFileInfo(path).fileName().endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// "--media" followed by its folder.
int ParseMediaOption(const QStringList &args, int &i, std::optional<QString> &media)
{
    if (media)
        return UsageError(QStringLiteral("--media given twice"));
    if (i + 1 >= args.size())
        return UsageError(QStringLiteral("--media needs a FOLDER"));
    media = args[++i];
    return 0;
}

// The separator that a file's extension stands for; a null QChar for other extensions.
QChar SeparatorOfExtension(const QString &path)
{
    if (HasExtension(path, ".csv"))
        return u',';
    if (HasExtension(path, ".tsv") || HasExtension(path, ".txt"))
        return u'\t';
    return QChar();
}

// An error of the input file, named by its line as compilers name theirs.
int InputError(const QString &path, int line, const QString &message)
{
    Print(stderr, QStringLiteral("tovarel-cli: %1:%2: %3\n").arg(path).arg(line).arg(message));
    return ExitFailed;
}

} // namespace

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
    const QChar separator = SeparatorOfExtension(files[1]);
    if (separator.isNull())
        return UsageError(QStringLiteral("OUT must end in .tsv, .csv or .txt"));

    CWorkbook book;
    if (const int code = LoadWorkbook(files[0], book))
        return code;
    // A media folder that is missing is made (its parent must exist).
    if (media && !QFileInfo(*media).isDir() && !QDir().mkdir(*media)) {
        Print(stderr,
              QStringLiteral("tovarel-cli: the media folder '%1' cannot be made\n").arg(*media));
        return ExitFailed;
    }
    CSetExportOptions options;
    options.m_format = separator == u',' ? DelimitedFormat::Csv : DelimitedFormat::Tsv;
    options.m_arrColumn = columns.value_or(options.m_arrColumn);
    options.m_bFlashcards = flashcards;
    options.m_bLeaveOutEmpty = !keepEmpty;
    options.m_bEscapeFormulas = escapeFormulas;
    if (media) {
        CExportMedia copied;
        QString error;
        if (!CopyLinkedMedia(book, QFileInfo(*media).absoluteFilePath(), copied, error)) {
            Print(stderr, QStringLiteral("tovarel-cli: %1\n").arg(error));
            return ExitFailed;
        }
        for (const QString &missing : std::as_const(copied.m_arrMissing))
            Print(stderr, QStringLiteral("tovarel-cli: warning: the picture '%1' does not exist; "
                                         "its link stays as it is\n")
                              .arg(missing));
        options.m_arrLinkOld = copied.m_arrOld;
        options.m_arrLinkNew = copied.m_arrNew;
    }
    try {
        WriteFileAtomically(QFileInfo(files[1]).absoluteFilePath(),
                            MakeDelimitedSets(book, options));
    } catch (const std::exception &e) {
        Print(stderr, QStringLiteral("Export error\n") + GetExceptionText(e) + u'\n');
        return ExitFailed;
    }
    if (!keepEmpty) {
        const auto empty = std::count_if(book.GetQSets().begin(), book.GetQSets().end(),
                                         [](const auto &set) { return IsEmptyQSet(*set); });
        if (empty > 0)
            Print(stderr, QStringLiteral("tovarel-cli: %1 empty sets left out (--keep-empty "
                                         "keeps them)\n")
                              .arg(empty));
    }
    return ExitOk;
}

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
    const QChar separator = SeparatorOfExtension(in);
    if (separator.isNull())
        return UsageError(QStringLiteral("IN must end in .tsv, .csv or .txt"));
    // Only a zip workbook holds pictures; an HTML workbook links to them where they are.
    if (media && !HasExtension(out, ".zip"))
        return UsageError(QStringLiteral("--media needs a .zip OUT"));
    if (media && !QFileInfo(*media).isDir()) {
        Print(stderr,
              QStringLiteral("tovarel-cli: the media folder '%1' does not exist\n").arg(*media));
        return ExitFailed;
    }

    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        Print(stderr,
              QStringLiteral("tovarel-cli: cannot read '%1': %2\n").arg(in, file.errorString()));
        return ExitFailed;
    }
    CSetImport read =
        ReadDelimitedSets(file.readAll(), separator,
                          columns.value_or(std::vector<int>{ColumnQuestion, ColumnAnswer,
                                                            ColumnHint, ColumnSupplement}),
                          skipFirstRow);
    file.close();
    for (const int line : read.m_arrSkippedHeader)
        Print(stderr, QStringLiteral("tovarel-cli: %1:%2: not a header this program knows; "
                                     "the line is skipped\n")
                          .arg(in)
                          .arg(line));
    // Bad input stops here, before anything is written.
    switch (read.m_error) {
    case CSetImport::NotText:
        return InputError(in, read.m_nLine,
                          QStringLiteral("not a text file (UTF-8 or UTF-16 text expected)"));
    case CSetImport::UnknownSeparator:
        return InputError(in, read.m_nLine, QStringLiteral("unknown separator in the header"));
    case CSetImport::UnterminatedQuote:
        return InputError(in, read.m_nLine,
                          QStringLiteral("the quoted field that begins on this line has no "
                                         "closing quote"));
    case CSetImport::NoError:
    case CSetImport::TooManyRows:
        break;
    }

    CWorkbook book;
    book.ReplaceReadQSets(std::move(read.m_arrQSet));
    // Relative links of the cells name files in the media folder, or else beside IN; both
    // folders are the workbook's own, whose files are packed without being asked for.
    const QString inFolder = PathFolderOf(QFileInfo(in).absoluteFilePath());
    book.SetHtmlFolder(media ? QFileInfo(*media).absoluteFilePath() + u'/' : inFolder);
    book.SetOwnFolders(QStringList{inFolder});
    CWorkbook::CSaveOptions options = CWorkbook::CSaveOptions::FromSettings();
    options.m_bGatherOutside = gatherOutside;
    if (const int code = SaveWorkbookAs(book, out, options))
        return code;
    if (read.m_error == CSetImport::TooManyRows)
        return InputError(in, read.m_nLine,
                          QStringLiteral("a workbook holds at most %1 question sets; the %2 "
                                         "rows from this line on were not imported")
                              .arg(kMaxQSetCount)
                              .arg(read.m_nDroppedRows));
    return ExitOk;
}
