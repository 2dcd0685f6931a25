/*
 * Reads the arguments in one pass from left to right: flags set a field, options with a value
 * consume the argument after them, and the rest is collected as file names. The first error ends
 * the pass, and fields set before it stay changed in parsed. The file names are checked and stored
 * only after the loop, so options may stand before, between or after them.
 */
#include "cli/pdfargs.h"

#include "cli/clicommands.h"
#include "cli/clihelpers.h"

#include <QFileInfo>

int ParsePdfArgs(const QStringList &args, CPdfArgs &parsed)
{
    QStringList files;
    bool paperGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--landscape")) {
            parsed.m_bLandscape = true;
            continue;
        }
        if (arg == QLatin1String("--gather-outside")) {
            parsed.m_bGatherOutside = true;
            continue;
        }
        if (arg == QLatin1String("--bookmarked")) {
            parsed.m_bBookmarked = true;
            continue;
        }
        if (arg == QLatin1String("--columns")) {
            if (const int code = ParseColumnsOption(args, i, parsed.m_columns))
                return code;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            files << arg;
            continue;
        }
        // Tested before the value is looked for, so a misspelt option at the end is reported as
        // unknown, not as lacking a value.
        if (arg != QLatin1String("--page-size") && arg != QLatin1String("--font") &&
            arg != QLatin1String("--size"))
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        if (i + 1 >= args.size())
            return UsageError(QStringLiteral("%1 needs a value").arg(arg));
        // Advancing i keeps the value from being read again as an option or a file name.
        const QString &value = args[++i];
        if (arg == QLatin1String("--page-size")) {
            // Only the paper size is refused when repeated; for --font and --size the last value
            // wins.
            if (paperGiven)
                return UsageError(QStringLiteral("--page-size given twice"));
            paperGiven = true;
            if (value.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
                parsed.m_paper = CPdfArgs::PaperA4;
            else if (value.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
                parsed.m_paper = CPdfArgs::PaperLetter;
            else
                return UsageError(
                    QStringLiteral("--page-size needs A4 or Letter, not '%1'").arg(value));
        } else if (arg == QLatin1String("--font")) {
            parsed.m_font = value;
        } else {
            // Parsed into a local, so m_size stays unset unless the number is accepted.
            int size = 0;
            if (!ParsePositive(value, size))
                return UsageError(
                    QStringLiteral("--size needs a whole number above 0, not '%1'").arg(value));
            parsed.m_size = size;
        }
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("pdf needs FILE and OUT.pdf"));
    // Only the last path component counts: "out.PDF" passes, while "a.pdf/" has an empty file name
    // and is refused.
    if (!QFileInfo(files[1]).fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return UsageError(QStringLiteral("OUT must end in .pdf"));
    parsed.m_strIn = files[0];
    parsed.m_strOut = files[1];
    return ExitOk;
}
