// tovarel-cli-pdf: `tovarel-cli pdf` once its arguments are checked. It loads the web engine,
// which the rest of tovarel-cli does without, and renders on the offscreen platform, so it
// needs no display.
#include "cli/clicommands.h"
#include "cli/clihelpers.h"
#include "cli/pdfargs.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "preview/pdfwriter.h"
#include "preview/printdocument.h"
#include "preview/printpage.h"
#include "workbook/workfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kStrNotPreviewPage = 5609;
constexpr int kStrPdfFailed = 5610;

// What the command line chooses to print, in the column widths the editor last had.
CPrintOptions PrintOptionsOf(const CPdfArgs &parsed)
{
    CPrintOptions options;
    if (parsed.m_columns)
        options.m_arrColumns = *parsed.m_columns;
    for (int i = 0; i < kColumnCount; ++i)
        options.m_arrColumnWidths[size_t(i)] =
            GetSettingInt(SettingsKey::Root, QStringLiteral("Column%1").arg(i));
    if (parsed.m_bBookmarked)
        options.m_sets = CPrintOptions::BookmarkedSets;
    options.m_bWorkbookNumbers = true;
    return options;
}

// The document for parsed, written by the web engine; gives the exit code.
int WritePdf(const CPdfArgs &parsed)
{
    QString reason;
    if (!CPdfWriter::EngineAvailable(&reason)) {
        Print(stderr, reason + u'\n');
        return ExitFailed;
    }
    CWorkbook book;
    if (const int code = LoadWorkbook(parsed.m_strIn, book))
        return code;
    const QFileInfo out(parsed.m_strOut);
    if (out.isDir() || !out.absoluteDir().exists()) {
        Print(stderr, LoadString(kStrPdfFailed)
                              .arg(QStringLiteral("'%1': %2")
                                       .arg(parsed.m_strOut,
                                            out.isDir() ? QStringLiteral("is a folder")
                                                        : QStringLiteral("no such folder"))) +
                          u'\n');
        return ExitFailed;
    }

    // The font as the editor takes it from the same settings, the system's where they name
    // none; points on paper.
    std::optional<QString> font = parsed.m_font;
    std::optional<int> size = parsed.m_size;
    ReadPageFontSettings(font, size);
    QString fontName = font.value_or(QString());
    int pointSize = size.value_or(0);
    ResolvePrintFont(fontName, pointSize);
    const unsigned bookmark =
        unsigned(GetSettingInt(SettingsKey::Settings, QStringLiteral("BookmarkColor")));
    const CPrintDocument document =
        MakePrintDocument(book, fontName, pointSize, bookmark, PrintOptionsOf(parsed));
    const QPageSize::PageSizeId paper = parsed.m_paper == CPdfArgs::PaperA4 ? QPageSize::A4
                                        : parsed.m_paper == CPdfArgs::PaperLetter
                                            ? QPageSize::Letter
                                            : PaperOfLocale(QLocale::system());
    const QPageLayout layout = MakePrintLayout(paper, parsed.m_bLandscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);

    // The files of the workbook's own folders; those from elsewhere only when asked, as a
    // zip save packs them.
    CFileScope files = book.GetOwnFiles();
    const QStringList outside = book.ListOutsideLinkedFiles();
    if (parsed.m_bGatherOutside) {
        for (const QString &file : outside)
            files.AddFile(file);
    } else {
        WarnOfOutsideFiles(outside, QStringLiteral("it is left out of the PDF (--gather-outside "
                                                   "puts it in)"));
    }

    CPdfWriter writer;
    int code = ExitFailed;
    QObject::connect(&writer, &CPdfWriter::progress, [](int pages, int done, int slices) {
        // Only a document of several parts takes long enough to need telling.
        if (slices > 1)
            Print(stderr, QStringLiteral("tovarel-cli: %1 pages, part %2 of %3\n")
                              .arg(pages)
                              .arg(done)
                              .arg(slices));
    });
    QObject::connect(&writer, &CPdfWriter::finished,
                     [&code](int result, const QString &error, int) {
                         if (result == CPdfWriter::Done) {
                             code = ExitOk;
                         } else {
                             Print(stderr, LoadString(kStrPdfFailed).arg(error) + u'\n');
                         }
                         QCoreApplication::exit();
                     });
    if (!writer.Start(document.m_strPage, files, layout,
                      QFileInfo(parsed.m_strOut).absoluteFilePath(), document.m_columns)) {
        Print(stderr, LoadString(kStrPdfFailed).arg(LoadString(kStrNotPreviewPage)) + u'\n');
        return ExitFailed;
    }
    QApplication::exec();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before Qt sees them: the web engine takes switches of its own from the
    // application's arguments, and a workbook's name is no switch.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CPdfArgs parsed;
    if (const int code = ParsePdfArgs(args, parsed))
        return code;

    // Standard error is for this command's own messages: the engine's and Qt's notes about
    // the offscreen platform (no OpenGL, no runtime folder) are no news to the user.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            Print(stderr, text + u'\n');
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    const int code = WritePdf(parsed);
    // A zip workbook was extracted into this process's work folder.
    DeleteFolderTree(GetWorkFolder(), true);
    return code;
}
