// File > Print and File > Export as PDF in the editor's window: their place and texts, when
// they are enabled, the PDF they write and the progress dialog that can cancel them.
#include "app/mainframefixture.h"
#include "dialogs/columnorderlist.h"
#include "dialogs/printoptionsdialog.h"
#include "dialogs/printoptionspanel.h"
#include "dialogs/workbookprintdialog.h"
#include "edit/dialogdriver.h"
#include "preview/browserwnd.h"
#include "preview/printjob.h"
#include "preview/printprogress.h"
#include "support/testhttpserver.h"

#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// In milliseconds, the limit for one wait on a signal of a print job. It is generous because a
// slow machine should not fail a test that only needs the job to end.
constexpr int kJobTimeout = 120000;

// Runs pdftotext with "-" as its output file, so the text comes back on standard output.
// simplified() then turns each run of spaces, line ends and page breaks into one space, which lets
// a test compare a whole table as one string such as "1 Q1 first A1 2 Q2 second A2".
QString PdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. When the tool
    // cannot be started this fails and the text returned is empty.
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The images of 40 by 40 pixels in a PDF, as pdfimages lists them (a picture that could not
// be loaded is drawn as a small icon of its own).
int PdfImageCount(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(process.waitForFinished(60000));
    // A row of the list starts with the page and image numbers, then the type, width and height,
    // so "1 0 image 40 40 rgb" counts. The header has no numbers there, and a mask is listed with
    // another type, so neither counts.
    return int(QString::fromUtf8(process.readAllStandardOutput())
                   .count(QRegularExpression(
                       QStringLiteral("\\n\\s*\\d+\\s+\\d+\\s+image\\s+40\\s+40\\s"))));
}

// Runs the print commands of a real window while functions put into Printer() answer for its
// dialogs. A test sets those functions first, then calls RunJob() and reads the file written.
class MainViewPrintTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the statement after it already needs the view.
        MainFrameTest::SetUp();
        // What the PDF shows, as chosen last, unless a test chooses otherwise.
        View()->Printer().m_fnChoosePdfOptions = [](QWidget *, CPrintOptions &) { return true; };
    }
    // Updates the commands before reading the action, so that the answer is about the state now
    // and not about the last update.
    bool Enabled(int id)
    {
        Commands()->UpdateAll();
        return Commands()->Action(id)->isEnabled();
    }
    // Runs the command and waits for the job it started; its result, or -1 when none started.
    int RunJob(int id)
    {
        // The dialogs are answered inside Execute(), so a cancelled one leaves no job behind when
        // it returns. The spy is attached only afterwards, which relies on the job finishing from
        // the event loop and not within Execute().
        if (!Commands()->Execute(id) || !View()->Printer().GetPrintJob())
            return -1;
        QSignalSpy finished(View()->Printer().GetPrintJob(), &CPrintJob::finished);
        // The first argument of the signal is the writer's result. A job that does not end in time
        // gives -2, which keeps it apart from the -1 of a job that never started.
        return finished.wait(kJobTimeout) ? finished.first().first().toInt() : -2;
    }
    // The fixed name book.html is what makes "book.pdf" the expected proposal. In the bodies used
    // here a set is a question line, an answer line and perhaps a hint line, and an empty line
    // ends it.
    void OpenBook(const QByteArray &body)
    {
        WriteFile(Path("book.html"), body);
        OpenFile(Path("book.html"));
    }
};

TEST_F(MainViewPrintTest, FileMenuHasPrintAndExportAsPdfRightAfterSaveAs)
{
    QMenu *file = Frame()->menuBar()->actions().value(0)->menu();
    ASSERT_TRUE(file);
    // An action without data counts as 0 but keeps its place in the list, so anything put between
    // the three commands makes the comparison fail.
    QList<int> ids;
    for (QAction *action : file->actions())
        ids.append(action->data().toInt());
    const qsizetype saveAs = ids.indexOf(ID_FILE_SAVE_AS);
    // Must stop the test here: with -1 the mid() below would look at the first two entries of the
    // menu instead.
    ASSERT_GE(saveAs, 0);
    EXPECT_EQ(ids.mid(saveAs + 1, 2), (QList<int>{ID_FILE_PRINT, ID_FILE_EXPORT_PDF}));

    QAction *print = Commands()->Action(ID_FILE_PRINT);
    QAction *pdf = Commands()->Action(ID_FILE_EXPORT_PDF);
    EXPECT_EQ(print->text(), QStringLiteral("&Print...\tCtrl+P"));
    EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(pdf->text(), QStringLiteral("Export as P&DF..."));
    EXPECT_EQ(print->statusTip(), QStringLiteral("Print the workbook"));
    EXPECT_EQ(print->toolTip(), QStringLiteral("Print"));
    EXPECT_EQ(pdf->statusTip(), QStringLiteral("Write the workbook as a PDF document"));
    EXPECT_EQ(pdf->toolTip(), QStringLiteral("Export as PDF"));

    // The language is changed between two runs of the application, so that the new window builds
    // its texts in Japanese. The menu and actions fetched above go away with the old window and
    // must be fetched again.
    Frame()->close();
    m_app.reset();
    SetUiLanguage(UiLanguage::Japanese);
    Start();
    EXPECT_EQ(Commands()->Action(ID_FILE_PRINT)->text(), QStringLiteral("印刷(&P)...\tCtrl+P"));
    EXPECT_EQ(Commands()->Action(ID_FILE_EXPORT_PDF)->text(),
              QStringLiteral("PDF に書き出し(&D)..."));
    EXPECT_EQ(Commands()->Action(ID_FILE_PRINT)->toolTip(), QStringLiteral("印刷"));
    // The setting outlives the window, so it is put back for the tests that run later in this
    // process.
    SetUiLanguage(UiLanguage::English);
}

TEST_F(MainViewPrintTest, ExportAsPdfProposesTheWorkbooksNameBesideItAndWritesTheWholeWorkbook)
{
    OpenBook("Q1 first\nA1\n\nQ2 second\nA2\n");
    QString proposed, filter;
    // Answers with another name than the one proposed, so that the file found afterwards shows
    // that the choice was followed and not the proposal.
    View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &initial, const QString &f) {
        proposed = initial;
        filter = f;
        return Path("chosen.pdf");
    };
    // Read-only workbooks print as well.
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_READ_ONLY));
    ASSERT_TRUE(View()->Document().IsReadOnly());
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_PDF));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    ASSERT_EQ(RunJob(ID_FILE_EXPORT_PDF), CPdfWriter::Done);
    EXPECT_EQ(proposed, Path("book.pdf"));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.pdf"))) << filter.toStdString();
    const QString text = PdfText(Path("chosen.pdf"));
    // The numbers are those of the rows, so this one string checks the numbering, the order and
    // that both sets are there.
    EXPECT_TRUE(text.contains(QStringLiteral("1 Q1 first A1 2 Q2 second A2")))
        << text.toStdString();
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_PDF));

    // An untitled workbook proposes "Untitled.pdf"; Cancel in the file dialog writes nothing.
    Commands()->Execute(ID_FILE_NEW);
    // An empty name stands for Cancel.
    View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &initial, const QString &) {
        proposed = initial;
        return QString();
    };
    EXPECT_EQ(RunJob(ID_FILE_EXPORT_PDF), -1);
    // A workbook never saved has no folder of its own, so the proposal is a bare file name.
    EXPECT_EQ(proposed, QStringLiteral("Untitled.pdf"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.pdf"}), QStringList{"chosen.pdf"});
}

TEST_F(MainViewPrintTest, ExportAsPdfShowsPicturesFromOutsideTheWorkbooksFoldersOnlyIfAgreed)
{
    // A second temporary folder, apart from the one that holds book.html, puts the picture outside
    // the workbook's folder.
    QTemporaryDir home;
    const QString secret = home.filePath(QStringLiteral("private.png"));
    // The size has to stay 40 by 40, as PdfImageCount() counts no other.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(secret));
    OpenBook(QStringLiteral("<img src=\"%1\"> Q\nA\n")
                 .arg(QUrl::fromLocalFile(secret).toString())
                 .toUtf8());
    // Cancel starts no job and leaves no file, No writes the PDF without the picture, and Yes
    // writes it with the picture in it.
    const struct
    {
        QMessageBox::StandardButton answer;
        int result;
        int images;
    } cases[] = {
        {QMessageBox::Cancel, -1, 0},
        {QMessageBox::No, CPdfWriter::Done, 0},
        {QMessageBox::Yes, CPdfWriter::Done, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // Each answer gets a file of its own, so that the PDF of one case cannot pass for that of
        // another.
        const QString out = Path(QStringLiteral("out%1.pdf").arg(int(c.answer)));
        View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &, const QString &) {
            return out;
        };
        // Has to exist before the command runs, since the question comes up while RunJob() is
        // executing it.
        CMessageBoxAnswer answer(c.answer);
        EXPECT_EQ(RunJob(ID_FILE_EXPORT_PDF), c.result);
        // The same open workbook is exported three times and asks once each time, so an answer
        // holds for one export only. The check also guards the index below.
        ASSERT_EQ(answer.m_texts.size(), 1);
        EXPECT_TRUE(answer.m_texts[0].contains(secret)) << answer.m_texts[0].toStdString();
        EXPECT_EQ(QFile::exists(out), c.result == CPdfWriter::Done);
        if (c.result == CPdfWriter::Done) {
            EXPECT_EQ(PdfImageCount(out), c.images);
        }
    }
}

TEST_F(MainViewPrintTest, PrintGoesToThePrinterAsTheDialogSetItUpAndTheEditedTextIsIncluded)
{
    OpenBook("Q1\nA1\n\nQ2\nA2\n");
    // Text typed in the edit pane and not yet stored is printed too.
    Table()->GoToRow(1);
    FocusPane(Edit());
    Edit()->SetText(QStringLiteral("edited answer"));
    // Ties the typed text to a cell, with both counted from 0: row 1 and column 0 are the question
    // of the second set. That is why it is printed as "2 edited answer A2", with Q2 replaced and
    // A2 kept.
    Edit()->m_nRow = 1;
    Edit()->m_nCol = 0;
    bool asked = false;
    // Takes the place of the print dialog and turns the printer's output into a PDF file, so the
    // test needs no real printer and can read back what was printed.
    View()->Printer().m_fnSetUpPrinter = [&](QWidget *, QPrinter *printer, CPrintOptions &) {
        asked = true;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(Path("printed.pdf"));
        return true;
    };
    ASSERT_EQ(RunJob(ID_FILE_PRINT), CPdfWriter::Done);
    EXPECT_TRUE(asked);
    const QString text = PdfText(Path("printed.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("2 edited answer A2"))) << text.toStdString();

    // Cancel in the print dialog prints nothing.
    View()->Printer().m_fnSetUpPrinter = [&](QWidget *, QPrinter *printer, CPrintOptions &) {
        // The name is set before refusing, so that a job started in spite of the refusal would
        // leave a file to be found.
        printer->setOutputFileName(Path("never.pdf"));
        return false;
    };
    EXPECT_EQ(RunJob(ID_FILE_PRINT), -1);
    EXPECT_FALSE(QFile::exists(Path("never.pdf")));
}

TEST_F(MainViewPrintTest, TheWindowModalProgressCancelsWithoutAFileAndTheCommandsWaitForIt)
{
    QByteArray body;
    // So many sets that the job is still at work when its first progress arrives, and that the
    // rows are split into the two parts the progress text names.
    for (int i = 1; i <= 2500; ++i)
        body += "Q" + QByteArray::number(i) + "\nA\n\n";
    OpenBook(body);
    View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &, const QString &) {
        return Path("cancelled.pdf");
    };
    // Not through RunJob(), which would wait for the end of the job, while this test looks at it
    // halfway.
    ASSERT_TRUE(Commands()->Execute(ID_FILE_EXPORT_PDF));
    CPrintJob *job = View()->Printer().GetPrintJob();
    ASSERT_TRUE(job);
    CPrintProgress *progress = job->GetProgressDialog();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    EXPECT_EQ(progress->parentWidget(), Frame());
    // One job at a time.
    EXPECT_FALSE(Enabled(ID_FILE_EXPORT_PDF));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));

    QSignalSpy finished(job, &CPrintJob::finished);
    QSignalSpy slices(job->GetWriter(), &CPdfWriter::progress);
    ASSERT_TRUE(slices.wait(kJobTimeout));
    // The signal's first argument is the number of pages done, so 12 would read "12 pages done
    // (rows part 1 of 2)". Compare before events run again, as the next signal brings another
    // number.
    EXPECT_EQ(
        progress->GetText(),
        QStringLiteral("%1 pages done (rows part 1 of 2)").arg(slices.first().first().toInt()));
    progress->GetCancelButton()->click();
    // The click may end the job at once. wait() only sees signals that come after it is called, so
    // the count is looked at first, or the test would wait in vain for a signal already received.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(kJobTimeout));
    EXPECT_EQ(finished.first().first().toInt(), CPdfWriter::Cancelled);
    // From here on the window is expected to have let go of the job, so the pointers to the job
    // and its dialog must not be used any more.
    Settle();
    EXPECT_FALSE(QFile::exists(Path("cancelled.pdf")));
    EXPECT_EQ(View()->Printer().GetPrintJob(), nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_PDF));
}

TEST_F(MainViewPrintTest, ClosingTheWindowDuringAJobLeavesNoFile)
{
    QByteArray body;
    for (int i = 1; i <= 2500; ++i)
        body += "Q" + QByteArray::number(i) + "\nA\n\n";
    OpenBook(body);
    View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &, const QString &) {
        return Path("closed.pdf");
    };
    ASSERT_TRUE(Commands()->Execute(ID_FILE_EXPORT_PDF));
    ASSERT_TRUE(View()->Printer().GetPrintJob());
    // Waits for the first progress, so that the window is closed while the PDF is being written
    // and not before the work began.
    QSignalSpy slices(View()->Printer().GetPrintJob()->GetWriter(), &CPdfWriter::progress);
    ASSERT_TRUE(slices.wait(kJobTimeout));
    Frame()->close();
    m_app.reset();
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(Path("closed.pdf")));
    // This looks in the system's temporary folder and not in the test's own: no working folder
    // with this prefix may be left there either.
    EXPECT_EQ(QDir::temp().entryList({"tovarel-pdf-*"}, QDir::Dirs), QStringList());
}

// The pictures from the web follow the preview's choice: none before the bar lets them in,
// then the PDF loads them as well, and another workbook (the same file opened again) asks
// anew. The pictures come from a server of the test on 127.0.0.1.
TEST_F(MainViewPrintTest, PdfLoadsWebPicturesOnlyOnceThePreviewsBarLetThemInForThisWorkbook)
{
    if (!View()->GetBrowser())
        GTEST_SKIP() << "the web engine cannot start here";
    CTestHttpServer server;
    ASSERT_TRUE(server.IsListening());
    // Polls every 20 ms for up to 30 seconds. qWait() keeps events running meanwhile, without
    // which neither the page nor the bar would get any further. The last call decides, so a
    // condition met just at the deadline still counts.
    const auto waitUntil = [](const std::function<bool()> &condition) {
        QDeadlineTimer deadline(30000);
        while (!condition() && !deadline.hasExpired())
            QTest::qWait(20);
        return condition();
    };
    OpenBook("bird\r\n<img src=\"" + server.Url(QStringLiteral("/bird.png")).toUtf8() + "\">\r\n");
    int pdfs = 0;
    View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &, const QString &) {
        return Path(QStringLiteral("out%1.pdf").arg(++pdfs));
    };
    ASSERT_EQ(RunJob(ID_FILE_EXPORT_PDF), int(CPdfWriter::Done));
    EXPECT_TRUE(server.m_arrRequested.isEmpty());

    ASSERT_TRUE(Commands()->Execute(ID_VIEW_HTML));
    // The bar alone lets nothing in: it has to be visible while the server has still seen no
    // request.
    QWidget *bar = View()->GetBrowser()->GetWebPictureBar();
    ASSERT_TRUE(waitUntil([bar] { return bar->isVisible(); }));
    EXPECT_TRUE(server.m_arrRequested.isEmpty());
    bar->findChild<QPushButton *>(QStringLiteral("showPictures"))->click();
    ASSERT_TRUE(waitUntil([&server] { return server.m_arrRequested.size() == 1; }));
    ASSERT_TRUE(Commands()->Execute(ID_VIEW_HTML));
    ASSERT_EQ(RunJob(ID_FILE_EXPORT_PDF), int(CPdfWriter::Done));
    // One request came from the preview after the click and one from the PDF, which fetches the
    // picture itself.
    EXPECT_EQ(server.m_arrRequested.size(), 2) << "the PDF loads the picture as well";
    // The click gave leave for this workbook only; the lasting setting stays off.
    EXPECT_FALSE(GetAlwaysShowWebPictures());

    // Another workbook in between ends the leave given, so that opening the same file again starts
    // without it.
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_NEW));
    OpenFile(Path("book.html"));
    ASSERT_EQ(RunJob(ID_FILE_EXPORT_PDF), int(CPdfWriter::Done));
    // That no request comes cannot be waited for, so a late one gets half a second to show up
    // before the count is compared.
    QTest::qWait(500);
    EXPECT_EQ(server.m_arrRequested.size(), 2);
}

// The options of Export as PDF in their own dialog: "Question sheet" prints the questions
// and hints and no answer, "Answer key" the questions and answers and no hint, and the next
// PDF starts from the choice made last; Cancel writes nothing.
TEST_F(MainViewPrintTest, PdfOptionsMakeAQuestionSheetOrAnAnswerKeyAndAreRemembered)
{
    OpenBook("Q1 first\nA1 solved\nH1 clue\n\nQ2 second\nA2 solved\nH2 clue\n");
    // Removes the answer that SetUp() put in, so that the real dialog opens and can be worked by
    // the test.
    View()->Printer().m_fnChoosePdfOptions = nullptr;
    QString out;
    // Reads out at the time of the call, so this one function serves each case below, the
    // cancelled one included.
    View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &, const QString &) {
        return out;
    };
    // The word in absent stands in both answers or in both hints, so a single one printed by
    // mistake is noticed. The answer key has to stay the last case, because the check after the
    // loop expects its columns.
    const struct
    {
        const char *name;
        bool questionSheet;
        const char *present;
        const char *absent;
    } cases[] = {
        {"sheet.pdf", true, "1 Q1 first H1 clue 2 Q2 second H2 clue", "solved"},
        {"key.pdf", false, "1 Q1 first A1 solved 2 Q2 second A2 solved", "clue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        out = Path(QString::fromLatin1(c.name));
        // Set up before the command, since the dialog holds up Execute() until it is closed.
        AnswerNextDialog<CPrintOptionsDialog>([&](CPrintOptionsDialog *dialog) {
            CPrintOptionsPanel *panel = dialog->GetPanel();
            (c.questionSheet ? panel->m_btnQuestionSheet : panel->m_btnAnswerKey)->click();
            dialog->accept();
        });
        ASSERT_EQ(RunJob(ID_FILE_EXPORT_PDF), CPdfWriter::Done);
        const QString text = PdfText(out);
        EXPECT_TRUE(text.contains(QLatin1String(c.present))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(c.absent))) << text.toStdString();
    }

    // The answer key chosen last is where the next PDF starts; Cancel writes nothing.
    out = Path(QStringLiteral("cancelled.pdf"));
    std::vector<int> shown;
    AnswerNextDialog<CPrintOptionsDialog>([&](CPrintOptionsDialog *dialog) {
        // Read before the dialog is closed: the question and answer columns without the hint show
        // that the last choice was taken over.
        shown = dialog->GetPanel()->m_pColumns->GetColumns();
        dialog->reject();
    });
    EXPECT_EQ(RunJob(ID_FILE_EXPORT_PDF), -1);
    EXPECT_EQ(shown, (std::vector<int>{ColumnQuestion, ColumnAnswer}));
    EXPECT_FALSE(QFile::exists(out));
}

// The sets printed: the selected rows or the bookmarked ones, each with its row number of the
// workbook, or numbered from 1 when the workbook's numbers are not kept.
TEST_F(MainViewPrintTest, PdfOfTheSelectedOrBookmarkedSetsKeepsTheirWorkbookNumbersOrCountsFromOne)
{
    OpenBook("Qa\nAa\n\nQb\nAb\n\nQc\nAc\n\nQd\nAd\n");
    Table()->GoToRow(3);
    ASSERT_TRUE(Commands()->Execute(ID_VIEW_BOOKMARK));
    Table()->DeselectAll(false);
    // Rows count from 0, so this selects rows 1 to 2, Qb and Qc, which the workbook numbers 2 and
    // 3. The bookmark is on row 3, Qd, outside the selection, so the two choices cannot be
    // mistaken for each other.
    Table()->SelectRange(1, 0, 2, 0, 0, false);
    const struct
    {
        CPrintOptions::Sets sets;
        bool workbookNumbers;
        const char *text;
    } cases[] = {
        {CPrintOptions::ChosenSets, true, "2 Qb Ab 3 Qc Ac"},
        {CPrintOptions::ChosenSets, false, "1 Qb Ab 2 Qc Ac"},
        {CPrintOptions::BookmarkedSets, true, "4 Qd Ad"},
        {CPrintOptions::BookmarkedSets, false, "1 Qd Ad"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The trace shows n before it is raised, so trace 0 belongs to sets1.pdf.
        SCOPED_TRACE(n);
        const QString out = Path(QStringLiteral("sets%1.pdf").arg(++n));
        View()->Printer().m_fnChoosePdfFile = [&](QWidget *, const QString &, const QString &) {
            return out;
        };
        // Sets only what the case is about and returns true, as an accepted dialog would.
        View()->Printer().m_fnChoosePdfOptions = [&](QWidget *, CPrintOptions &options) {
            options.m_sets = c.sets;
            options.m_bWorkbookNumbers = c.workbookNumbers;
            return true;
        };
        ASSERT_EQ(RunJob(ID_FILE_EXPORT_PDF), CPdfWriter::Done);
        const QString text = PdfText(out);
        EXPECT_TRUE(text.contains(QLatin1String(c.text))) << text.toStdString();
        // Qa is neither selected nor bookmarked and may not appear at all; the second name is a
        // set that only the other choice would print.
        for (const char *other : {"Qa", c.sets == CPrintOptions::ChosenSets ? "Qd" : "Qb"})
            EXPECT_FALSE(text.contains(QLatin1String(other))) << text.toStdString();
    }
}

// The print dialog: our page of what to print is there and open, "the selected rows" and "the
// bookmarked sets" are offered only when they would print something, print to file proposes
// the PDF of Export as PDF, and a print of no columns is refused.
TEST_F(MainViewPrintTest, ThePrintDialogHasTheWorkbookPageAndProposesThePdfBesideTheWorkbook)
{
    OpenBook("Q1\nA1\n\nQ2\nA2\n");
    Table()->DeselectAll(false);
    QString pdfPath;
    // Each starts as the opposite of what is expected below, so the test also fails if the dialog
    // never opens and the function is not run.
    bool selectedOffered = true, bookmarkedOffered = true, pageShown = false, refused = false;
    AnswerNextDialog<CWorkbookPrintDialog>([&](CWorkbookPrintDialog *dialog) {
        CPrintOptionsPanel *panel = dialog->GetPanel();
        pdfPath = dialog->GetPdfPath();
        pageShown = panel->isVisible();
        selectedOffered = panel->m_radSelectedSets->isEnabled();
        bookmarkedOffered = panel->m_radBookmarkedSets->isEnabled();
        for (int i = 0; i < panel->m_pColumns->m_pList->count(); ++i)
            panel->m_pColumns->m_pList->item(i)->setCheckState(Qt::Unchecked);
        // Answers the message that accept() brings up. Refused means that exactly one message came
        // and the dialog stayed open, so it then has to be rejected for the command to return.
        CMessageBoxAnswer ok(QMessageBox::Ok);
        dialog->accept();
        refused = dialog->isVisible() && ok.m_texts.size() == 1;
        dialog->reject();
    });
    EXPECT_EQ(RunJob(ID_FILE_PRINT), -1);
    EXPECT_EQ(pdfPath, Path("book.pdf"));
    EXPECT_TRUE(pageShown);
    EXPECT_FALSE(selectedOffered);
    EXPECT_FALSE(bookmarkedOffered);
    EXPECT_TRUE(refused);

    // The current cell is a selection of one row.
    Table()->GoToRow(1);
    ASSERT_TRUE(Commands()->Execute(ID_VIEW_BOOKMARK));
    // Both flags are still false from the first dialog, so true below can only come from this one.
    AnswerNextDialog<CWorkbookPrintDialog>([&](CWorkbookPrintDialog *dialog) {
        selectedOffered = dialog->GetPanel()->m_radSelectedSets->isEnabled();
        bookmarkedOffered = dialog->GetPanel()->m_radBookmarkedSets->isEnabled();
        dialog->reject();
    });
    EXPECT_EQ(RunJob(ID_FILE_PRINT), -1);
    EXPECT_TRUE(selectedOffered);
    EXPECT_TRUE(bookmarkedOffered);
}

} // namespace
