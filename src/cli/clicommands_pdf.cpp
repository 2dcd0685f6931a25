// pdf: the work needs the web engine, which tovarel-cli does not load (so that its other
// commands start at once and run without any display libraries). The arguments are
// checked here, then this process becomes tovarel-cli-pdf, which renders offscreen.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"
#include "cli/pdfargs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// Beside tovarel-cli in the build tree; in the library folder of the installation.
QString FindPdfHelper()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        dir + QStringLiteral("/tovarel-cli-pdf"),
        dir + QStringLiteral("/../" TOVAREL_LIBEXEC_DIR "/tovarel/tovarel-cli-pdf"),
    };
    for (const QString &path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace

int RunPdf(const QStringList &args)
{
    CPdfArgs parsed;
    if (const int code = ParsePdfArgs(args, parsed))
        return code;
    const QString helper = FindPdfHelper();
    if (helper.isEmpty()) {
        Print(stderr, QStringLiteral("tovarel-cli: the PDF writer tovarel-cli-pdf is not "
                                     "installed beside tovarel-cli\n"));
        return ExitFailed;
    }
    // The same process goes on as the helper: its work folder, exit code and output are
    // this command's.
    std::vector<QByteArray> arguments;
    arguments.push_back(QFile::encodeName(helper));
    for (const QString &arg : args)
        arguments.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : arguments)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(argv[0], argv.data());
    Print(stderr, QStringLiteral("tovarel-cli: cannot start %1: %2\n")
                      .arg(helper, QString::fromLocal8Bit(std::strerror(errno))));
    return ExitFailed;
}
