// tovarel-cli check --spelling: the misspelled words of a workbook, one line each.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"
#include "spelling/enchantdictionary.h"
#include "spelling/spellchecker.h"
#include "spelling/spellsettings.h"
#include "spelling/workbookspelling.h"

#include <QLocale>

namespace {

// How many suggestions a line shows.
constexpr int kLineSuggestions = 3;

} // namespace

// Finds the misspelled words of one workbook and prints a tab-separated line for each: row,
// column, word and suggestions. The dictionary is settled before the workbook is loaded, so a
// missing one is reported without that work. Words are gathered first and their suggestions
// fetched in one call, then the lines are built.
int RunCheckSpelling(const QStringList &args)
{
    std::optional<QString> language;
    std::optional<std::vector<int>> columns;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--language")) {
            // An empty value is refused like a missing one, so a language that is set is never an
            // empty name.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return UsageError(QStringLiteral("--language needs a dictionary such as en_US"));
            if (language)
                return UsageError(QStringLiteral("--language given twice"));
            language = args[++i];
        } else if (arg == QLatin1String("--columns")) {
            if (const int code = ParseColumnsOption(args, i, columns))
                return code;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.size() != 1)
        return UsageError(QStringLiteral("check --spelling needs one FILE"));

    const QStringList installed = CEnchantDictionary::InstalledLanguages();
    if (installed.isEmpty()) {
        Print(stderr, QStringLiteral("tovarel-cli: no spelling dictionary is installed "
                                     "(for English, install the package hunspell-en-us)\n"));
        return ExitFailed;
    }
    // A language from the command line is used as typed, with no fallback to another. Only without
    // one do the stored setting, the installed dictionaries and the system locale's name decide.
    const QString chosen = language ? *language
                                    : ChooseSpellLanguage(GetSpellLanguageSetting(), installed,
                                                          QLocale::system().name());
    const std::shared_ptr<CSpellChecker> checker = CSpellChecker::ForLanguage(chosen);
    if (!checker->IsAvailable()) {
        Print(stderr, QStringLiteral("tovarel-cli: no dictionary for '%1' is installed; "
                                     "installed: %2\n")
                          .arg(chosen, installed.join(QStringLiteral(", "))));
        return ExitFailed;
    }

    CWorkbook book;
    if (const int code = LoadWorkbook(files[0], book))
        return code;
    const std::vector<CMisspelling> found =
        FindWorkbookMisspellings(book, *checker, columns.value_or(std::vector<int>{0, 1, 2, 3}));
    // Runs parallel to found: words[i] is the text of found[i], repeats included. The loop that
    // prints relies on the equal order and length.
    QStringList words;
    words.reserve(qsizetype(found.size()));
    for (const CMisspelling &item : found)
        words << book.GetQSet(item.m_nRow)
                     .GetText(item.m_nColumn)
                     .mid(item.m_word.m_nStart, item.m_word.m_nLength);
    const QHash<QString, QStringList> suggestions =
        SuggestForWords(*checker, words, kLineSuggestions);
    QString out;
    for (size_t i = 0; i < found.size(); ++i) {
        const QString &word = words[qsizetype(i)];
        // Rows are printed from 1 and columns from 0, so m_nRow 4 with m_nColumn 2 begins the line
        // with 5 and 2. A word without suggestions still gets its last tab, followed by an empty
        // field.
        out += QStringLiteral("%1\t%2\t%3\t%4\n")
                   .arg(found[i].m_nRow + 1)
                   .arg(found[i].m_nColumn)
                   .arg(word, suggestions.value(word).join(QStringLiteral(", ")));
        // Printed in pieces so that a large result does not sit in memory twice.
        if (out.size() > 65536) {
            // The size is tested only after a whole line is added, so a piece never ends inside a
            // line.
            Print(stdout, out);
            out.clear();
        }
    }
    Print(stdout, out);
    // Misspellings give ExitFound (3), which lets a script tell them from a command that failed
    // (1) or was misused (2).
    return found.empty() ? ExitOk : ExitFound;
}
