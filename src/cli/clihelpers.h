// What the commands of tovarel-cli share: printing, argument errors, and loading and saving
// workbooks with the editor's messages.
#pragma once

#include "workbook/workbook.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <vector>

// Writes text as UTF-8.
void Print(FILE *stream, const QString &text);
// Prints "tovarel-cli: message" with the hint to --help; gives ExitUsage.
int UsageError(const QString &message);
bool HasWorkbookExtension(const QString &path);
// Loads path as the editor opens a file; on failure prints why and gives the exit code.
int LoadWorkbook(const QString &path, CWorkbook &book);
// Names each of arrFiles (linked files outside a workbook's own folders) once in a warning on
// standard error that says what becomes of it.
void WarnOfOutsideFiles(const QStringList &arrFiles, const QString &strWhatBecomesOfIt);
// Saves book as path (its extension chooses the kind); on failure prints why.
int SaveWorkbookAs(CWorkbook &book, const QString &path, const CWorkbook::CSaveOptions &options);
// A column number 0 to 3, as the CLI numbers the columns.
bool ParseColumn(const QString &text, int &column);
// "--columns" (at args[i]) followed by distinct columns 0 to 3, comma-separated, in the
// order given; i moves to the list. On error prints it and gives ExitUsage.
int ParseColumnsOption(const QStringList &args, int &i, std::optional<std::vector<int>> &columns);
// A whole number of at least 1 (a point size or a resolution).
bool ParsePositive(const QString &text, int &value);
// The preview's font and size where the command line gave none, from the editor's settings;
// each stays unset (or the name empty) when the settings hold none.
void ReadPageFontSettings(std::optional<QString> &font, std::optional<int> &size);
// The same, and 9 points when no size is stored.
void ResolvePageFont(std::optional<QString> &font, std::optional<int> &size);
