/*
 * Makes the input of the printing tests, runs the PDF writer on it to the end and reads the result
 * back. Book and PageOf give the HTML, and WritePdf turns the writer's signals into one blocking
 * call with a single integer as its outcome. The text, page count and page size come from
 * poppler's programs, run through RunTool, whose standard output is searched for the answer.
 * VerticalRulesAt instead draws the page with QPdfDocument and finds the lines by the colour of
 * their pixels.
 */
#include "printpdf_support.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // A program that cannot start, or that runs past two minutes, marks the test as failed, but
    // the function goes on and returns whatever output there is.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString &path, int page)
{
    // With -layout, cells that stand side by side on paper come out on one line of text.
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
}

int PdfPageCount(const QString &path)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(RunTool(QStringLiteral("pdfinfo"), {path}));
    // No page count in the output gives -1, which no real document has.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF PdfPageSize(const QString &path)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
            .match(RunTool(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

QList<double> VerticalRulesAt(const QString &path, int page, double y)
{
    // Four pixels to the point: a rule of 1 CSS pixel is three pixels wide.
    constexpr double kScale = 4;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || page >= document.pageCount())
        return {};
    // Drawn over white: the page's own background is transparent.
    const QImage drawn = document.render(page, (document.pagePointSize(page) * kScale).toSize());
    QImage picture(drawn.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(0, 0, drawn);
    // From points to a row of pixels: y = 100 is row 400.
    const int row = int(y * kScale);
    if (row < 0 || row >= picture.height())
        return {};
    // The rules are grey (#BDBDBD); the backgrounds about them are white or light blue.
    const auto isRule = [&](int x) {
        const QColor c = picture.pixelColor(x, row);
        const int high = std::max({c.red(), c.green(), c.blue()});
        const int low = std::min({c.red(), c.green(), c.blue()});
        // #BDBDBD has 189 in each channel, so it is below 225 with a spread of 0; white fails at
        // 255.
        return high < 225 && high - low < 24;
    };
    QList<double> rules;
    for (int x = 0; x < picture.width(); ++x) {
        if (!isRule(x))
            continue;
        const int first = x;
        while (x + 1 < picture.width() && isRule(x + 1))
            ++x;
        // The middle of the run, back in points: pixels 400 to 402 give 803 / 2 / 4 = 100.375.
        rules << (first + x + 1) / 2.0 / kScale;
    }
    return rules;
}

std::unique_ptr<CWorkbook> Book(const QList<QStringList> &sets)
{
    auto book = std::make_unique<CWorkbook>();
    // value() gives an empty string past the end of the list, so a set may name fewer than four
    // texts.
    for (const QStringList &set : sets)
        book->AppendReadQSet(
            std::make_unique<CQSet>(set.value(0), set.value(1), set.value(2), set.value(3)));
    return book;
}

QString PageOf(const CWorkbook &book, const QString &font)
{
    return book.MakePreviewPage(QStringLiteral("Workbook"), font, 9, 0x0000FF, 96);
}

QPageLayout A4()
{
    return MakePrintLayout(QPageSize::A4, QPageLayout::Portrait);
}

int WritePdf(const QString &page, const QString &path, const QPageLayout &layout, int nSliceRows,
             QList<QVariantList> *pProgress, const CFileScope &files, const CPrintColumns &columns,
             int nEngines)
{
    CPdfWriter writer;
    writer.SetSliceRows(nSliceRows);
    if (nEngines > 0)
        writer.SetEngineCount(nEngines);
    // Both spies listen before Start, so that a signal sent early is counted too.
    QSignalSpy progress(&writer, &CPdfWriter::progress);
    QSignalSpy finished(&writer, &CPdfWriter::finished);
    // -1 tells that the writer refused the page, -2 below that it did not finish in time.
    if (!writer.Start(page, files, layout, path, columns))
        return -1;
    if (!finished.wait(kWriteTimeout))
        return -2;
    if (pProgress)
        *pProgress = progress;
    return finished.first().first().toInt();
}
