// The commands of tovarel-cli. Each takes its already separated arguments, writes its
// results to stdout and its messages to stderr, and returns the process exit code.
#pragma once

#include <QString>
#include <QStringList>

enum CliExit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitFound = 3 };

// The text of --help.
QString CliUsage();

int RunDump(const QStringList &args);
int RunConvert(const QStringList &args);
int RunCheck(const QStringList &args);
int RunSort(const QStringList &args);
int RunPreview(const QStringList &args);
// In clicommands_exchange.cpp.
int RunExport(const QStringList &args);
int RunImport(const QStringList &args);
// In clicommands_recover.cpp.
int RunRecover(const QStringList &args);
// In clicommands_pdf.cpp.
int RunPdf(const QStringList &args);
// In clicommands_spelling.cpp: check --spelling, with the arguments after "--spelling".
int RunCheckSpelling(const QStringList &args);

// The JSON form of a string: quoted, with quotes, backslashes and control characters
// escaped.
QString JsonQuote(const QString &text);
// A cell text on one output line: backslash, CR and LF written as \\, \r and \n.
QString OneLine(const QString &text);
