// Two running programs sharing the system clipboard: a 2 x 2 block copied from a table in
// one process pastes with its shape into a table of another process. Run without arguments
// it drives the check: it starts itself once as the copying side, which keeps the clipboard
// until told to stop, and once as the pasting side, which prints what its table holds.
// Meant for real windows (platform xcb under Xvfb), where the clipboard crosses processes.
#include "support/testenv.h"
#include "table/tablectrl.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

struct CTableWithBook
{
    explicit CTableWithBook(int nRows, const QStringList &texts = {})
    {
        for (int row = 0; row < nRows; ++row) {
            QString cell[4];
            for (int col = 0; col < 4; ++col)
                cell[col] = texts.value(row * 4 + col);
            book.AppendReadQSet(std::make_unique<CQSet>(cell[0], cell[1], cell[2], cell[3]));
        }
        table = std::make_unique<CTableCtrl>(&book);
        table->resize(900, 400);
        for (int col = 0; col < 4; ++col)
            table->AddColumn(5100 + col, 200);
        table->LoadRows(0, 0, false);
    }
    CWorkbook book;
    std::unique_ptr<CTableCtrl> table;
};

int RunCopier(QApplication &app)
{
    CTableWithBook side(2, {"a", "b", "", "", "c\r\nline", "d", "", ""});
    side.table->DeselectAll(false);
    side.table->SelectRange(0, 0, 1, 1, 0, false);
    side.table->Copy();
    std::printf("ready\n");
    std::fflush(stdout);
    // The clipboard lives as long as this process: it serves it until its input closes.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}

int RunPaster()
{
    CTableWithBook side(3);
    // Wait until the other process's block is offered.
    QElapsedTimer timer;
    timer.start();
    const QMimeData *pData = nullptr;
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        pData = QApplication::clipboard()->mimeData();
        if (pData && pData->hasFormat(CTableCtrl::ClipboardMimeType()))
            break;
        pData = nullptr;
    }
    if (!pData) {
        std::printf("no table block on the clipboard\n");
        return 2;
    }
    side.table->DeselectAll(false);
    side.table->SelectRange(1, 1, 1, 1, 0, false);
    side.table->SetExtendQuestion([] { return CTableCtrl::ExtendAnswer::Cancel; });
    side.table->Paste();
    QTextStream out(stdout);
    for (int row = 0; row < side.table->GetRowCount(); ++row) {
        for (int col = 0; col < 4; ++col) {
            QString text = side.table->GetCellText(row, col);
            text.replace(QStringLiteral("\r"), QStringLiteral("\\r"))
                .replace(QStringLiteral("\n"), QStringLiteral("\\n"));
            out << row << ' ' << col << ' ' << text << '\n';
        }
    }
    return 0;
}

int RunDriver(const QString &self)
{
    QProcess copier;
    copier.start(self, {QStringLiteral("copy")});
    if (!copier.waitForStarted(10000) || !copier.waitForReadyRead(20000) ||
        !copier.readLine().startsWith("ready")) {
        std::printf("FAIL: the copying process did not start: %s\n",
                    copier.readAllStandardError().constData());
        return 1;
    }
    QProcess paster;
    paster.start(self, {QStringLiteral("paste")});
    const bool bFinished = paster.waitForFinished(30000);
    const QString output = QString::fromUtf8(paster.readAllStandardOutput());
    copier.closeWriteChannel();
    if (!copier.waitForFinished(10000))
        copier.kill();
    if (!bFinished || paster.exitCode() != 0) {
        std::printf("FAIL: the pasting process failed: %s %s\n", qPrintable(output),
                    paster.readAllStandardError().constData());
        return 1;
    }
    // The block keeps its shape: 2 x 2 at the selected cell (1, 1), nothing elsewhere.
    QString expected;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            QString text;
            if (row == 1 && col == 1)
                text = QStringLiteral("a");
            else if (row == 1 && col == 2)
                text = QStringLiteral("b");
            else if (row == 2 && col == 1)
                text = QStringLiteral("c\\r\\nline");
            else if (row == 2 && col == 2)
                text = QStringLiteral("d");
            expected += QStringLiteral("%1 %2 %3\n").arg(row).arg(col).arg(text);
        }
    }
    if (output != expected) {
        std::printf("FAIL: pasted cells differ.\nexpected:\n%s\ngot:\n%s\n", qPrintable(expected),
                    qPrintable(output));
        return 1;
    }
    std::printf("A 2 x 2 block copied in one process pasted with its shape in another.\n");
    std::printf("1 passed, 0 failed\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareTestEnvironment();
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("copy"))
        return RunCopier(app);
    if (mode == QLatin1String("paste"))
        return RunPaster();
    return RunDriver(QCoreApplication::applicationFilePath());
}
