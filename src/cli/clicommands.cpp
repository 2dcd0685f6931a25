/*
 * Implements the dump, convert, check, sort and preview commands together with the parsing,
 * loading, saving and printing helpers they share. Each Run function takes the arguments after its
 * command name and returns the process exit code. It checks its arguments before touching a
 * workbook, so a usage error never follows a half-done job, then loads through LoadWorkbook and
 * either prints to standard output or hands the book to SaveWorkbookAs. Messages go to standard
 * error, which keeps standard output fit for piping. ExitOk must be zero, because callers take a
 * nonzero result from LoadWorkbook as a reason to stop.
 */
#include "cli/clicommands.h"
#include "cli/clihelpers.h"

#include "platform/errortext.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "workbook/duplicateindex.h"
#include "workbook/sortorder.h"
#include "workbook/workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>

namespace {
// String id of the message shown when a path has no workbook extension, used alike for input and
// output paths.
constexpr int kStrNotWorkbookFile = 5301;
} // namespace

// Writes text as UTF-8 whatever the locale, so redirected output has the same bytes everywhere.
void Print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The length is passed explicitly, so a NUL character inside a cell does not cut the output
    // short as it would with fputs.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Returns the exit code as well as printing, so that a parser can report and leave in one
// statement: return UsageError(...).
int UsageError(const QString &message)
{
    Print(stderr, QStringLiteral("tovarel-cli: %1\nTry 'tovarel-cli --help'.\n").arg(message));
    return ExitUsage;
}

// Judges by name alone; the file need not exist, which lets SaveWorkbookAs use the same test for a
// file still to be written.
bool HasWorkbookExtension(const QString &path)
{
    // Directories are dropped first, so "notes.html/list" is refused. Only the end of the name
    // counts: "a.HTML" passes and "a.html.bak" does not.
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

// Fills book from path and returns ExitOk, or prints the reason and returns ExitFailed. After a
// failure the callers leave without using book.
int LoadWorkbook(const QString &path, CWorkbook &book)
{
    if (!HasWorkbookExtension(path)) {
        Print(stderr, LoadString(kStrNotWorkbookFile) + u'\n');
        return ExitFailed;
    }
    // Load takes no path of its own, so the path has to be set first. It is made absolute, which
    // frees the book from depending on the current directory.
    book.SetPath(QFileInfo(path).absoluteFilePath());
    QString error;
    if (!book.Load(error)) {
        Print(stderr, error + u'\n');
        return ExitFailed;
    }
    return ExitOk;
}

// Prints one warning per file and changes nothing; the caller supplies the words for what happens
// to the files, since that differs with the command.
void WarnOfOutsideFiles(const QStringList &arrFiles, const QString &strWhatBecomesOfIt)
{
    // Both values go into a single arg() call. With chained calls, a file name containing "%2"
    // would itself be taken for a placeholder and swallow the second text.
    for (const QString &file : arrFiles)
        Print(stderr, QStringLiteral("tovarel-cli: warning: '%1' lies outside the workbook's "
                                     "folders; %2\n")
                          .arg(file, strWhatBecomesOfIt));
}

// Saves an already loaded book under another name. The book keeps the new path afterwards, even
// when saving fails, so a caller must not count on the input path still being set.
int SaveWorkbookAs(CWorkbook &book, const QString &path, const CWorkbook::CSaveOptions &options)
{
    if (!HasWorkbookExtension(path)) {
        Print(stderr, LoadString(kStrNotWorkbookFile) + u'\n');
        return ExitFailed;
    }
    // From here on the book answers for the output file. The IsZip question below depends on this
    // order: asked earlier, it would be about the input, and converting HTML to zip would give no
    // warnings.
    book.SetPath(QFileInfo(path).absoluteFilePath());
    // The warnings concern only a zip output without --gather-outside; with the flag the files are
    // packed and there is nothing to report. They come before Save, so they are printed even if
    // saving then fails.
    if (book.IsZip() && !options.m_bGatherOutside)
        WarnOfOutsideFiles(book.ListOutsideLinkedFiles(),
                           QStringLiteral("it is not packed and its links stay as they are "
                                          "(--gather-outside packs it)"));
    // Save demands one array of changes for each column. Nothing here reads them, but they have to
    // exist for the call.
    CChangedInfoArray changed[kColumnCount];
    QString error;
    if (!book.Save(changed[0], changed[1], changed[2], changed[3], error, options)) {
        Print(stderr, error + u'\n');
        return ExitFailed;
    }
    return ExitOk;
}

// Accepts a column number from 0 to kColumnCount - 1 in its plain form. column is written even on
// failure ("x" leaves 0 there, a valid column), so the result must be tested before column is
// used.
bool ParseColumn(const QString &text, int &column)
{
    bool ok = false;
    column = text.toInt(&ok);
    // Converting the number back and comparing refuses other spellings that toInt takes: "01" and
    // "+1" both parse as 1, but neither equals "1".
    return ok && column >= 0 && column < kColumnCount && text == QString::number(column);
}

// Reads the value of a --columns option at args[i] and leaves i on that value, so that the
// caller's loop steps past both. The result is an exit code, not a bool: ExitOk to go on, anything
// else to return at once. columns is set only on success.
int ParseColumnsOption(const QStringList &args, int &i, std::optional<std::vector<int>> &columns)
{
    // The optional doubles as the mark that the option was seen, so it must be empty when the
    // caller starts its loop.
    if (columns)
        return UsageError(QStringLiteral("--columns given twice"));
    if (i + 1 >= args.size())
        return UsageError(QStringLiteral("--columns needs a list of columns 0 to 3"));
    const QString &list = args[++i];
    // A vector and not a set, because the order given is kept: "2,0" yields 2 then 0. "1,1" is
    // refused as a repeat, and "0,,1" because its middle piece is empty.
    std::vector<int> parsed;
    for (const QString &piece : list.split(u',')) {
        int column = 0;
        if (!ParseColumn(piece, column) ||
            std::find(parsed.begin(), parsed.end(), column) != parsed.end())
            return UsageError(
                QStringLiteral("'%1' is not a list of distinct columns 0 to 3").arg(list));
        parsed.push_back(column);
    }
    // Assigned only once the whole list has passed, so a bad piece at the end leaves no partial
    // list behind.
    columns = std::move(parsed);
    return ExitOk;
}

// Accepts whole numbers from 1 up to the largest int, in plain form. "0", "-3", "+9", "09" and
// numbers too large for int all fail. As with ParseColumn, value is overwritten even then.
bool ParsePositive(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0 && text == QString::number(value);
}

// Fills in only what is still empty, so values from the command line win over stored ones. Either
// may stay empty afterwards.
void ReadPageFontSettings(std::optional<QString> &font, std::optional<int> &size)
{
    if (!font) {
        // The key is opened only when the font is needed; if it cannot be opened, font stays empty
        // and the caller must cope with that.
        CSettingsKey key;
        if (key.Open(SettingsKey::Settings))
            font = key.GetString(QStringLiteral("FontName"));
    }
    if (!size) {
        const int stored = GetSettingInt(SettingsKey::Settings, QStringLiteral("FontSize"));
        // Zero or a negative number counts as no stored size, which leaves the fallback to
        // ResolvePageFont.
        if (stored > 0)
            size = stored;
    }
}

// Guarantees that size holds a value on return, which lets callers dereference it unchecked. There
// is no such promise for font, which has no fallback here.
void ResolvePageFont(std::optional<QString> &font, std::optional<int> &size)
{
    ReadPageFontSettings(font, size);
    if (!size)
        size = 9;
}

namespace {

// A colour as the settings store it, 0x00BBGGRR, written as "0xBBGGRR".
bool ParseColorRef(const QString &text, unsigned &value)
{
    // For text shorter than two characters mid() gives an empty string, so this is harmless before
    // the prefix is checked, and the test for empty digits also refuses a bare "0x".
    const QString digits = text.mid(2);
    if (!text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || digits.isEmpty() ||
        digits.size() > 6)
        return false;
    // The range test comes first because isxdigit is defined only for unsigned char values and
    // EOF; a full-width digit would lie far outside them.
    for (const QChar c : digits) {
        if (c.unicode() > 0x7F || !std::isxdigit(c.unicode()))
            return false;
    }
    // Six hex digits at most were let through, so the conversion cannot overflow. "0xFF8000" gives
    // blue FF, green 80, red 00; a short "0xFF" is pure red, since red is the lowest byte.
    value = digits.toUInt(nullptr, 16);
    return true;
}

// Prints one finding of a check. Rows count from 0 in the code and from 1 in the output, while
// columns count from 0 in both: row 4, column 1 prints as "5,1: ".
void PrintItem(int row, int column, const QString &text)
{
    // The cell text is filled in last on purpose: a cell containing "%2" would otherwise be
    // altered by a later arg().
    Print(stdout, QStringLiteral("%1,%2: %3\n").arg(row + 1).arg(column).arg(OneLine(text)));
}

} // namespace

QString CliUsage()
{
    // Some defaults quoted in this text live in code as well: 9 points in ResolvePageFont, 96 dpi
    // and the title "Workbook" in RunPreview. Changing one means changing the other.
    return QStringLiteral(
        "Usage: tovarel-cli COMMAND ...\n"
        "\n"
        "Reads and writes workbooks (\".html\", \".htm\" or \".zip\") the way the editor does.\n"
        "Columns are numbered 0 Question, 1 Answer, 2 Hint, 3 Supplement.\n"
        "\n"
        "Commands:\n"
        "  dump FILE\n"
        "      Prints the question sets of FILE as one JSON object:\n"
        "      {\"sets\": [{\"question\", \"answer\", \"hint\", \"supplement\", \"bookmark\"}, "
        "...]}\n"
        "      with the texts as the editor holds them (line breaks as CR LF).\n"
        "  convert IN OUT [--bom|--no-bom] [--header|--no-header] [--br|--no-br]\n"
        "          [--gather-outside]\n"
        "      Loads IN and saves it as OUT; OUT's extension chooses an HTML or a zip\n"
        "      workbook, and a zip workbook gathers the local files its cells link to.\n"
        "      The saving options (byte order mark, format description, \"<br>\" at line\n"
        "      ends, backup copy) come from the editor's settings unless a flag sets them.\n"
        "      Linked files outside the workbook's own folders (IN's folder or the files\n"
        "      of a zip IN, and OUT's folder) are packed only with --gather-outside;\n"
        "      otherwise their links stay as they are and each is named in a warning on\n"
        "      standard error, so that a cell cannot put a private file into the archive.\n"
        "  check --blank COLUMNS FILE\n"
        "      Lists every empty cell of the columns COLUMNS (comma-separated, e.g. 0,1).\n"
        "  check --duplicates COLUMN FILE\n"
        "      Lists every cell of column COLUMN whose text occurs again in that column,\n"
        "      compared as the editor's duplicate check compares (ignoring case, width and\n"
        "      kana type). Empty cells are never duplicates.\n"
        "      Both checks print one line per item, \"LINE,COLUMN: text\", LINE counted from\n"
        "      1 as in the editor's status bar; in the text a backslash, CR and LF are\n"
        "      written as \\\\, \\r and \\n.\n"
        "  check --spelling [--language LANG] [--columns COLUMNS] FILE\n"
        "      Lists every misspelled word of the text a reader sees (not tags, entities,\n"
        "      words with digits, addresses, or words in another script than the\n"
        "      dictionary's, such as Japanese), one line each, tab-separated: LINE,\n"
        "      COLUMN, the word and up to three suggestions separated by \", \". LANG is\n"
        "      an installed dictionary (en_US); without it the editor's choice is used.\n"
        "      Words added to the personal word list (Add to Dictionary in the editor,\n"
        "      kept in $XDG_CONFIG_HOME/enchant/LANG.dic, else ~/.config/enchant/) are\n"
        "      right. --columns as for export (default 0,1,2,3). With no dictionary for\n"
        "      LANG the installed ones are named and the exit code is 1.\n"
        "  sort --column N [--descending] [--gather-outside] IN OUT\n"
        "      Sorts the question sets of IN by column N as the editor's Sort command does\n"
        "      (markup ignored, numbers by value, kana forms together, equal rows keeping\n"
        "      their order) and saves the result as OUT with the editor's saving options\n"
        "      (--gather-outside as for convert).\n"
        "  preview FILE [--font NAME] [--size POINTS] [--dpi N] [--bookmark-color 0xBBGGRR]\n"
        "          [--title TEXT]\n"
        "      Prints the editor's HTML preview page of FILE, to publish a workbook as a\n"
        "      web page. The font, its size and the bookmark colour come from the editor's\n"
        "      settings (9 points when no size is stored) unless given; the size in pixels\n"
        "      is reckoned at 96 dpi unless --dpi says otherwise; the title is \"Workbook\".\n"
        "      Relative pictures are looked up beside FILE (for a zip workbook, in its\n"
        "      extracted folder, which is deleted again when the command ends).\n"
        "  export FILE OUT [--flashcards] [--columns COLUMNS] [--media DIR] [--keep-empty]\n"
        "         [--escape-formulas]\n"
        "      Writes the question sets of FILE as OUT, one row per set, for spreadsheet\n"
        "      and flash-card programs: \".tsv\" or \".txt\" tab-separated, \".csv\"\n"
        "      comma-separated with a UTF-8 byte order mark and CR LF line ends. The cells\n"
        "      keep their markup, line breaks become \"<br>\", and a cell holding the\n"
        "      separator, a quote or a line break is quoted as in CSV. --columns chooses\n"
        "      the columns and their order (default 0,1,2,3). --flashcards adds the header\n"
        "      lines flash-card programs read (\"#separator:\", \"#html:true\",\n"
        "      \"#columns:\", \"#tags column:\") and a tags column with the tag\n"
        "      \"bookmarked\" on bookmarked sets.\n"
        "      --media DIR copies every local picture the cells link to (beside an HTML\n"
        "      workbook, or inside a zip workbook) into DIR under its own file name, made\n"
        "      unique as \"name-2.png\" when a different file has that name, and the\n"
        "      exported cells link that name, as flash-card programs expect of their media\n"
        "      folder; a missing picture is a warning and its link stays as it was. Sets\n"
        "      whose four cells are empty are left out (the number is reported) unless\n"
        "      --keep-empty is given.\n"
        "      --escape-formulas: a cell beginning with \"=\", \"+\", \"-\", \"@\", a tab or a\n"
        "      carriage return is written with a leading apostrophe, so that a spreadsheet\n"
        "      program opening OUT shows it as text instead of running it as a formula\n"
        "      (a cell of a workbook from someone else may hold \"=HYPERLINK(...)\"); a\n"
        "      plain number such as \"-3\" or \"+1.5\" stays as it is. Use it for a file\n"
        "      that a spreadsheet program will open, not for a flash-card program, which\n"
        "      would show the apostrophe. Without it every cell is written as it is.\n"
        "  import IN OUT [--media FOLDER] [--columns COLUMNS] [--gather-outside]\n"
        "      [--skip-first-row]\n"
        "      Reads IN (\".tsv\" or \".txt\" tab-separated, \".csv\" comma-separated;\n"
        "      UTF-8 or UTF-16 text, CSV quoting, fields spanning lines) and saves its rows\n"
        "      as the workbook OUT with the editor's saving options. Lines beginning with\n"
        "      \"#\" before the first row are flash-card headers: \"#separator:\" overrides\n"
        "      the extension, and a tag \"bookmarked\" in the \"#tags column:\" sets the\n"
        "      bookmark. The fields map in order to the columns of --columns (default\n"
        "      0,1,2,3); extra fields are ignored, missing ones left empty. For a \".zip\"\n"
        "      OUT the pictures the cells link to by relative path are looked up in\n"
        "      --media FOLDER (else beside IN) and packed into the archive; files outside\n"
        "      that folder, IN's folder and OUT's folder only with --gather-outside (see\n"
        "      convert). Bad input is reported with its line and writes nothing; rows\n"
        "      past the 524287 a workbook holds are reported after the others are\n"
        "      written, with exit code 1.\n"
        "      --skip-first-row: the first row is a spreadsheet's row of column titles.\n"
        "  pdf FILE OUT.pdf [--page-size A4|Letter] [--landscape] [--font NAME]\n"
        "      [--size POINTS] [--columns COLUMNS] [--bookmarked] [--gather-outside]\n"
        "      Writes the editor's printed document of FILE as OUT.pdf: the preview page\n"
        "      with the header row on every page, each set kept on one page, pictures and\n"
        "      bookmark colours, and \"n / N\" page numbers; its text stays text. The paper\n"
        "      is A4, or Letter in the United States and Canada (from the locale), with\n"
        "      15 mm margins. The font and size are the editor's: its settings, else the\n"
        "      system's font, unless --font and --size name others. Renders offscreen\n"
        "      without a display; a large workbook reports its progress on standard error.\n"
        "      Nothing is written on error. Files the cells link to from outside the\n"
        "      workbook's folders (as for convert) are left out, each named in a warning on\n"
        "      standard error, unless --gather-outside is given; no other outside file is\n"
        "      loaded. The columns keep the proportions of the editor's column widths and\n"
        "      fill the width between the margins.\n"
        "      --columns: only these columns, in this order (0,2 a question sheet of\n"
        "      questions and hints, 0,1 an answer key).\n"
        "      --bookmarked: only the bookmarked sets, each numbered with its row in the\n"
        "      workbook.\n"
        "  recover --list\n"
        "      Lists the editor's recovery journals (unsaved changes kept in\n"
        "      $XDG_STATE_HOME/tovarel/recovery/, else ~/.local/state/tovarel/recovery/),\n"
        "      one line each, tab-separated: ID, the workbook's file (\"Untitled\"), the time\n"
        "      of the last change, how many changes it holds, and \"held\" when a running\n"
        "      editor writes it, else \"free\".\n"
        "  recover ID OUT\n"
        "      Rebuilds the workbook of journal ID (the file it began from and every change\n"
        "      since) and saves it as the new file OUT (\".html\" or \".zip\"), never over an\n"
        "      existing file or the workbook's own file. The journal stays; a change lost to\n"
        "      damage is reported on standard error.\n"
        "  --help       Prints this text.\n"
        "  --version    Prints the version.\n"
        "\n"
        "Exit codes:\n"
        "  0  success; a check found nothing\n"
        "  1  a file could not be read or written, or is not a workbook file; an import\n"
        "     found bad input\n"
        "  2  bad arguments\n"
        "  3  a check found items\n");
}

// Returns text as a complete JSON string, quotes included. Characters beyond ASCII are kept as
// they are and rely on Print to write them as UTF-8.
QString JsonQuote(const QString &text)
{
    QString out;
    // Room for the text and its two quotes; escapes make the string grow beyond this when needed.
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Keeps a cell on one output line in a way that can be undone: a line feed becomes \n, while a
// backslash followed by an n in the cell becomes \\n, so the two stay distinct.
QString OneLine(const QString &text)
{
    QString out = text;
    // Backslashes must be doubled before the others. Done last, this would also double the ones
    // just added, and a CR would come out as \\r.
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'\r', QLatin1String("\\r"));
    out.replace(u'\n', QLatin1String("\\n"));
    return out;
}

// Builds the JSON by hand and writes it in pieces. The workbook is loaded before anything is
// printed, so a failed load leaves standard output empty.
int RunDump(const QStringList &args)
{
    if (args.size() != 1)
        return UsageError(QStringLiteral("dump needs exactly one FILE"));
    CWorkbook book;
    if (const int code = LoadWorkbook(args[0], book))
        return code;
    QString out = QStringLiteral("{\"sets\": [");
    for (int i = 0; i < book.GetCount(); ++i) {
        const CQSet &set = book.GetQSet(i);
        // The comma is chosen by the index and not by whether out is empty, since out is also
        // emptied in mid-list below.
        out += i ? QStringLiteral(",\n  ") : QStringLiteral("\n  ");
        out += QStringLiteral("{\"question\": ") + JsonQuote(set.m_strQuestion) +
               QStringLiteral(", \"answer\": ") + JsonQuote(set.m_strAnswer) +
               QStringLiteral(", \"hint\": ") + JsonQuote(set.m_strHint) +
               QStringLiteral(", \"supplement\": ") + JsonQuote(set.m_strSupplement) +
               QStringLiteral(", \"bookmark\": ") +
               (set.m_bBookmark ? QLatin1String("true") : QLatin1String("false")) + u'}';
        // The limit is 1048576 UTF-16 units, about 2 MB of memory. It is tested after each set, so
        // a single piece may exceed it by the length of one set.
        if (out.size() > (1 << 20)) { // keep the memory of huge workbooks flat
            Print(stdout, out);
            out.clear();
        }
    }
    // A workbook without sets gives {"sets": []} on a single line; otherwise the closing bracket
    // gets its own line.
    out += book.GetCount() ? QStringLiteral("\n]}\n") : QStringLiteral("]}\n");
    Print(stdout, out);
    return ExitOk;
}

int RunConvert(const QStringList &args)
{
    QStringList files;
    // Three states each: on, off, or not given. The last must stay distinct from off, since only
    // then does the editor's setting apply.
    std::optional<bool> bom, header, br;
    bool gatherOutside = false;
    for (const QString &arg : args) {
        // Points at the setting that the current flag controls, so the check for contradictions
        // and the assignment are written once for all three pairs.
        std::optional<bool> *option = nullptr;
        bool value = true;
        if (arg == QLatin1String("--gather-outside")) {
            gatherOutside = true;
            continue;
        }
        if (arg == QLatin1String("--bom") || arg == QLatin1String("--no-bom"))
            option = &bom;
        else if (arg == QLatin1String("--header") || arg == QLatin1String("--no-header"))
            option = &header;
        else if (arg == QLatin1String("--br") || arg == QLatin1String("--no-br"))
            option = &br;
        else if (arg.startsWith(QLatin1String("--")))
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        else {
            files << arg;
            continue;
        }
        // Reached only with option set, because every other branch has returned or continued.
        // "--no-br" gives false and "--br" true.
        value = !arg.startsWith(QLatin1String("--no-"));
        // Repeating a flag is allowed; only opposites such as "--bom --no-bom" are refused, so the
        // result never hangs on their order.
        if (option->has_value() && **option != value)
            return UsageError(QStringLiteral("'%1' contradicts an earlier option").arg(arg));
        *option = value;
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("convert needs IN and OUT"));

    CWorkbook book;
    if (const int code = LoadWorkbook(files[0], book))
        return code;
    // The settings come first and the flags replace single fields. A field with no flag here keeps
    // the value from the settings.
    CWorkbook::CSaveOptions options = CWorkbook::CSaveOptions::FromSettings();
    options.m_bAddBOM = bom.value_or(options.m_bAddBOM);
    options.m_bAddHeader = header.value_or(options.m_bAddHeader);
    options.m_bAddBr = br.value_or(options.m_bAddBr);
    options.m_bGatherOutside = gatherOutside;
    return SaveWorkbookAs(book, files[1], options);
}

// The arguments have fixed places: kind, columns, file. The kind is looked at twice, first to
// check the column argument before loading and then to run the check.
int RunCheck(const QStringList &args)
{
    if (args.size() != 3)
        return UsageError(
            QStringLiteral("check needs --blank COLUMNS FILE, --duplicates COLUMN FILE or "
                           "--spelling FILE"));
    const QString &kind = args[0];
    // A set drops repeats and sorts, so "1,0,1" checks columns 0 and 1 once each, and the findings
    // within a row come in column order.
    std::set<int> columns;
    if (kind == QLatin1String("--blank")) {
        for (const QString &piece : args[1].split(u',')) {
            int column = 0;
            if (!ParseColumn(piece, column))
                return UsageError(
                    QStringLiteral("'%1' is not a list of columns 0 to 3").arg(args[1]));
            columns.insert(column);
        }
    } else if (kind == QLatin1String("--duplicates")) {
        int column = 0;
        if (!ParseColumn(args[1], column))
            return UsageError(QStringLiteral("'%1' is not a column 0 to 3").arg(args[1]));
        columns.insert(column);
    } else {
        return UsageError(QStringLiteral("unknown check '%1'").arg(kind));
    }

    CWorkbook book;
    if (const int code = LoadWorkbook(args[2], book))
        return code;
    bool found = false;
    if (kind == QLatin1String("--blank")) {
        for (int row = 0; row < book.GetCount(); ++row) {
            for (const int column : columns) {
                // Empty means no characters at all; a cell holding just a space is not listed.
                if (book.GetQSet(row).GetText(column).isEmpty()) {
                    PrintItem(row, column, QString());
                    found = true;
                }
            }
        }
    } else {
        // For --duplicates exactly one column was inserted above, so the set cannot be empty here.
        const int column = *columns.begin();
        // Built once for the whole column before the loop, which then only asks about each row.
        // Every member of a group of equal cells is listed, the first one included.
        const CDuplicateIndex index(book, column);
        for (int row = 0; row < book.GetCount(); ++row) {
            if (index.HasDuplicate(row)) {
                PrintItem(row, column, book.GetQSet(row).GetText(column));
                found = true;
            }
        }
    }
    // Findings have an exit code of their own, so a script can tell them from a clean result and
    // from a file that failed to load.
    return found ? ExitFound : ExitOk;
}

// Sorts in memory and saves to the output path only after sorting has succeeded.
int RunSort(const QStringList &args)
{
    QStringList files;
    std::optional<int> column;
    bool descending = false;
    bool gatherOutside = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--column")) {
            int value = 0;
            // The length test has to come first, as it guards the access to args[i + 1].
            if (i + 1 >= args.size() || !ParseColumn(args[i + 1], value))
                return UsageError(QStringLiteral("--column needs a column 0 to 3"));
            // Giving the same column again is accepted; only a different one is an error.
            if (column && *column != value)
                return UsageError(QStringLiteral("--column given twice"));
            column = value;
            ++i;
        } else if (arg == QLatin1String("--descending")) {
            descending = true;
        } else if (arg == QLatin1String("--gather-outside")) {
            gatherOutside = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            files << arg;
        }
    }
    if (!column || files.size() != 2)
        return UsageError(QStringLiteral("sort needs --column N, IN and OUT"));

    CWorkbook book;
    if (const int code = LoadWorkbook(files[0], book))
        return code;
    // The editor's Sort command: the same permutation, bookmarks travel with their sets.
    if (book.GetCount() > 1) {
        // An exception while sorting ends the command before SaveWorkbookAs, so no half-sorted
        // workbook is written.
        try {
            // MakeSortPermutation takes an ascending flag, hence the negation.
            book.Reorder(MakeSortPermutation(book, *column, !descending), true);
        } catch (const std::exception &e) {
            Print(stderr, QStringLiteral("Sort error\n") + GetExceptionText(e) + u'\n');
            return ExitFailed;
        }
    }
    CWorkbook::CSaveOptions options = CWorkbook::CSaveOptions::FromSettings();
    options.m_bGatherOutside = gatherOutside;
    return SaveWorkbookAs(book, files[1], options);
}

// Here every option takes a value, and a later use of an option replaces an earlier one. What
// stays unset is filled from the settings or a fixed default after loading.
int RunPreview(const QStringList &args)
{
    std::optional<QString> font, title;
    std::optional<int> size, dpi;
    std::optional<unsigned> bookmark;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            files << arg;
            continue;
        }
        // Names are checked before values, so a mistyped option at the end of the line is reported
        // as unknown and not as lacking a value.
        if (arg != QLatin1String("--font") && arg != QLatin1String("--size") &&
            arg != QLatin1String("--dpi") && arg != QLatin1String("--bookmark-color") &&
            arg != QLatin1String("--title"))
            return UsageError(QStringLiteral("unknown option '%1'").arg(arg));
        if (i + 1 >= args.size())
            return UsageError(QStringLiteral("%1 needs a value").arg(arg));
        // The next argument is taken whatever it looks like, so a title or font name may itself
        // begin with "--".
        const QString &value = args[++i];
        int number = 0;
        unsigned color = 0;
        if (arg == QLatin1String("--font")) {
            font = value;
        } else if (arg == QLatin1String("--title")) {
            title = value;
        } else if (arg == QLatin1String("--bookmark-color")) {
            if (!ParseColorRef(value, color))
                return UsageError(
                    QStringLiteral("--bookmark-color needs a colour 0xBBGGRR, not '%1'")
                        .arg(value));
            bookmark = color;
        } else if (!ParsePositive(value, number)) {
            // Only --size and --dpi get this far, as the other three names were handled above; the
            // branch below therefore needs to tell just these two apart.
            return UsageError(
                QStringLiteral("%1 needs a whole number above 0, not '%2'").arg(arg, value));
        } else {
            (arg == QLatin1String("--size") ? size : dpi) = number;
        }
    }
    if (files.size() != 1)
        return UsageError(QStringLiteral("preview needs exactly one FILE"));

    CWorkbook book;
    if (const int code = LoadWorkbook(files[0], book))
        return code;
    // Must run before the page is made: it is what ensures that *size below holds a value.
    ResolvePageFont(font, size);
    // The setting is read only when no colour was given. An explicit 0x000000 counts as given,
    // because the optional is tested and not the number.
    if (!bookmark)
        bookmark = unsigned(GetSettingInt(SettingsKey::Settings, QStringLiteral("BookmarkColor")));
    Print(stdout,
          book.MakePreviewPage(title.value_or(QStringLiteral("Workbook")), font.value_or(QString()),
                               *size, *bookmark, dpi.value_or(96)));
    return ExitOk;
}
