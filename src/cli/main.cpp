// tovarel-cli: the headless face of the editor's workbook code, for people who manage many
// workbooks and for scripted checks.
#include "cli/clicommands.h"
#include "workbook/workfolder.h"

#include <QCoreApplication>

#include <cstdio>

// Picks the command named by the first argument, hands it the arguments after that and returns its
// exit code. The code starts as ExitUsage, so an unknown command needs only its message. Commands
// return here instead of exiting, because the work folder is deleted after the dispatch; a new
// command must do the same.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("tovarel-cli: a command is needed\nTry 'tovarel-cli --help'.\n", stderr);
        return ExitUsage;
    }
    const QString &command = args[0];
    const QStringList rest = args.mid(1);
    int code = ExitUsage;
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(CliUsage().toUtf8().constData(), stdout);
        code = ExitOk;
    } else if (command == QLatin1String("--version")) {
        std::puts(TOVAREL_VERSION);
        code = ExitOk;
    } else if (command == QLatin1String("dump")) {
        code = RunDump(rest);
    } else if (command == QLatin1String("convert")) {
        code = RunConvert(rest);
    } else if (command == QLatin1String("check")) {
        // The option counts only directly after "check", and is cut off before the call. Anywhere
        // else it is passed on to RunCheck with the other arguments.
        code = !rest.isEmpty() && rest[0] == QLatin1String("--spelling")
                   ? RunCheckSpelling(rest.mid(1))
                   : RunCheck(rest);
    } else if (command == QLatin1String("sort")) {
        code = RunSort(rest);
    } else if (command == QLatin1String("preview")) {
        code = RunPreview(rest);
    } else if (command == QLatin1String("export")) {
        code = RunExport(rest);
    } else if (command == QLatin1String("import")) {
        code = RunImport(rest);
    } else if (command == QLatin1String("recover")) {
        code = RunRecover(rest);
    } else if (command == QLatin1String("pdf")) {
        // On success this does not return, since the process has become the helper, which deletes
        // its own work folder. Only a failure comes back here.
        code = RunPdf(rest);
    } else {
        std::fprintf(stderr, "tovarel-cli: unknown command '%s'\nTry 'tovarel-cli --help'.\n",
                     command.toLocal8Bit().constData());
    }
    // Zip workbooks were extracted into this process's work folder; like the editor when
    // it closes, leave nothing behind.
    DeleteFolderTree(GetWorkFolder(), true);
    return code;
}
