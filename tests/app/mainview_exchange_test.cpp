// File > Export and File > Import from the window, their file dialogs replaced as the other
// file commands' are, their option dialogs answered by the test: the exported bytes are the
// command line's for the same options.
#include "app/mainframefixture.h"

#include "app/messagepane.h"
#include "dialogs/columnorderlist.h"
#include "dialogs/exportdialog.h"
#include "dialogs/folderrow.h"
#include "dialogs/importdialog.h"
#include "support/testfiles.h"
#include "workbook/delimitedsets.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

namespace {

// The message pane's text.
QString Message(CMainFrame *frame)
{
    return frame->GetMessagePane()->GetMessage();
}

// Runs tovarel-cli; its exit code.
int RunCli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(TOVAREL_CLI_PATH), args);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Answers the next modal dialog of type Dialog: fill sets its controls, then OK.
template <class Dialog> class CDialogAnswer
{
public:
    explicit CDialogAnswer(std::function<void(Dialog &)> fill)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, fill = std::move(fill)] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            m_bAnswered = true;
            fill(*dialog);
            dialog->accept();
        });
        m_timer.start();
    }
    bool m_bAnswered = false;

private:
    QTimer m_timer;
};

class MainViewExchangeTest : public MainFrameTest
{
protected:
    // A workbook beside its picture: a formula-like cell, a negative number, an empty set
    // (a line "--" is an empty cell), a picture, markup and a line break.
    QString WriteSampleWorkbook()
    {
        EXPECT_TRUE(WriteBytes(Path("book/cat.png"), "cat picture"));
        const QString path = Path("book/book.html");
        EXPECT_TRUE(WriteBytes(path, "=HYPERLINK(\"http://x\")\r\n-3\r\n@hint\r\n+1.5\r\n\r\n"
                                     "--\r\n--\r\n\r\n"
                                     "cat<br>\r\n<img src=\"cat.png\">\r\n<b>hint</b>\r\n"
                                     "line one<br>line two\r\n\r\n"
                                     "only\r\nanswer\r\n"));
        return path;
    }
};

TEST_F(MainViewExchangeTest, ExportWritesTheCommandLinesBytesForTheDialogsChoices)
{
    OpenFile(WriteSampleWorkbook());
    ASSERT_EQ(Table()->GetRowCount(), 4);
    ASSERT_TRUE(IsEmptyQSet(View()->Document().GetWorkbook().GetQSet(1)));

    struct Case
    {
        const char *ext;
        std::function<void(CExportDialog &)> fill;
        QStringList cliOptions;
    };
    const Case cases[] = {
        // Flash-card text: header lines are on by default, formulas stay as they are.
        {"txt", [](CExportDialog &) {}, {QStringLiteral("--flashcards")}},
        // Answer before Question, Hint and Supplement left out, empty sets kept.
        {"tsv",
         [](CExportDialog &dialog) {
             dialog.m_pColumns->m_pList->setCurrentRow(1);
             dialog.m_pColumns->MoveCurrent(-1);
             dialog.m_pColumns->m_pList->item(2)->setCheckState(Qt::Unchecked);
             dialog.m_pColumns->m_pList->item(3)->setCheckState(Qt::Unchecked);
             dialog.m_chkKeepEmpty->setChecked(true);
         },
         {QStringLiteral("--columns"), QStringLiteral("1,0"), QStringLiteral("--keep-empty")}},
        // Comma-separated: the formula guard is on by default; the pictures go into a
        // media folder chosen with the folder dialog. The columns and empty sets chosen
        // for the TSV come back, and are set back here.
        {"csv",
         [this](CExportDialog &dialog) {
             EXPECT_EQ(dialog.m_pColumns->GetColumns(), (std::vector<int>{1, 0}));
             EXPECT_TRUE(dialog.m_chkKeepEmpty->isChecked());
             EXPECT_FALSE(dialog.m_chkFlashcards->isChecked());
             EXPECT_TRUE(dialog.m_chkEscapeFormulas->isChecked());
             dialog.m_pColumns->SetColumns({0, 1, 2, 3});
             dialog.m_chkKeepEmpty->setChecked(false);
             dialog.m_pMedia->m_fnChooseFolder = [this](QWidget *, const QString &) {
                 return Path("win-media");
             };
             dialog.m_pMedia->m_btnBrowse->click();
         },
         {QStringLiteral("--escape-formulas"), QStringLiteral("--media"), Path("cli-media")}},
    };
    for (const Case &c : cases) {
        const QString ext = QString::fromLatin1(c.ext);
        SCOPED_TRACE(c.ext);
        const QString windowOut = Path(QStringLiteral("window.") + ext);
        QString initialPath, filter;
        View()->Host().m_fnChooseSaveFile = [&](QWidget *, const QString &initial,
                                                const QString &f) {
            initialPath = initial;
            filter = f;
            return windowOut;
        };
        CDialogAnswer<CExportDialog> answer(c.fill);
        ASSERT_TRUE(ExecuteAndWait(ID_FILE_EXPORT));
        EXPECT_TRUE(answer.m_bAnswered);
        EXPECT_EQ(initialPath, Path("book/book.txt"));
        EXPECT_EQ(filter, QStringLiteral("Flash-card text (*.txt);;Tab-separated (*.tsv);;"
                                         "Comma-separated (*.csv)"));

        const QString cliOut = Path(QStringLiteral("cli.") + ext);
        ASSERT_EQ(RunCli(QStringList{QStringLiteral("export"), Path("book/book.html"), cliOut} +
                         c.cliOptions),
                  0);
        const QByteArray written = ReadBytes(windowOut);
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written, ReadBytes(cliOut));
        EXPECT_TRUE(
            Message(Frame()).startsWith(QStringLiteral("%1 sets").arg(ext == u"tsv" ? 4 : 3)))
            << Message(Frame()).toStdString();
    }
    // The media folders hold the same picture, which the CSV names.
    EXPECT_EQ(FilesBelow(Path("win-media")), QStringList{QStringLiteral("cat.png")});
    EXPECT_EQ(ReadBytes(Path("win-media/cat.png")), ReadBytes(Path("cli-media/cat.png")));
    EXPECT_EQ(Message(Frame()), QStringLiteral("3 sets and 1 pictures written to window.csv"));
    EXPECT_TRUE(ReadBytes(Path("window.csv")).contains("'=HYPERLINK")) << "the guard is on";
    EXPECT_FALSE(ReadBytes(Path("window.txt")).contains("'=HYPERLINK"));
}

TEST_F(MainViewExchangeTest, ExportIsEnabledForAReadOnlyWorkbookAndCancelWritesNothing)
{
    OpenFile(WriteSampleWorkbook());
    ASSERT_TRUE(Commands()->Execute(ID_EDIT_READ_ONLY));
    Commands()->UpdateAll();
    EXPECT_TRUE(Commands()->IsEnabled(ID_FILE_EXPORT));
    EXPECT_TRUE(Commands()->IsEnabled(ID_FILE_IMPORT));

    // Cancel in the file dialog, then in the option dialog.
    View()->Host().m_fnChooseSaveFile = [](QWidget *, const QString &, const QString &) {
        return QString();
    };
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_EXPORT));
    View()->Host().m_fnChooseSaveFile = [this](QWidget *, const QString &, const QString &) {
        return Path("cancelled.tsv");
    };
    QTimer::singleShot(50, [] {
        if (auto *dialog = qobject_cast<CExportDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_EXPORT));
    EXPECT_FALSE(QFileInfo::exists(Path("cancelled.tsv")));
}

TEST_F(MainViewExchangeTest, ImportOfACsvWithTitlesAndAMediaFolderIsAnUntitledModifiedWorkbook)
{
    ASSERT_TRUE(WriteBytes(Path("sheet/deck.csv"), "Front,Back,Note\r\n"
                                                   "cat,\"<img src=\"\"cat.png\"\">\",pet\r\n"
                                                   "dog,bark,\r\n"));
    ASSERT_TRUE(WriteBytes(Path("pictures/cat.png"), "cat picture"));
    View()->Host().m_fnChooseOpenFile = [this](QWidget *, const QString &, const QString &filter) {
        EXPECT_TRUE(filter.startsWith(QStringLiteral("Spreadsheet and flash-card text (*.txt "
                                                     "*.tsv *.csv)")))
            << filter.toStdString();
        return Path("sheet/deck.csv");
    };
    CDialogAnswer<CImportDialog> answer([this](CImportDialog &dialog) {
        dialog.m_chkSkipFirstRow->setChecked(true);
        dialog.m_pMedia->m_fnChooseFolder = [this](QWidget *, const QString &) {
            return Path("pictures");
        };
        dialog.m_pMedia->m_btnBrowse->click();
    });
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_IMPORT));
    ASSERT_TRUE(answer.m_bAnswered);

    const CWorkbook &book = View()->Document().GetWorkbook();
    ASSERT_EQ(book.GetCount(), 2);
    EXPECT_EQ(Table()->GetRowCount(), 2);
    EXPECT_EQ(book.GetQSet(0).GetText(2), QStringLiteral("pet"));
    EXPECT_EQ(book.GetQSet(1).GetText(1), QStringLiteral("bark"));
    EXPECT_TRUE(book.GetPath().isEmpty());
    EXPECT_TRUE(book.IsZip());
    EXPECT_TRUE(book.IsModified());
    EXPECT_TRUE(Title().startsWith(LoadString(IDS_UNTITLED))) << Title().toStdString();
    EXPECT_TRUE(Title().contains(u'*')) << Title().toStdString();
    EXPECT_EQ(Message(Frame()), QStringLiteral("2 sets imported from deck.csv"));

    // The choices come back in the next Import dialog.
    CImportDialog again(Path("sheet/deck.csv"));
    EXPECT_TRUE(again.m_chkSkipFirstRow->isChecked());
    EXPECT_TRUE(again.m_pMedia->IsUsed());
    EXPECT_EQ(again.m_pMedia->GetFolder(), Path("pictures"));
}

TEST_F(MainViewExchangeTest, AnImportErrorNamesItsLineAndKeepsTheOpenWorkbook)
{
    OpenFile(WriteSampleWorkbook());
    View()->Document().GetWorkbook().GetQSet(2).SetAnswer(QStringLiteral("typed"));
    ASSERT_TRUE(WriteBytes(Path("broken.csv"), "a,b\r\nc,\"unclosed\r\nd,e\r\n"));
    View()->Host().m_fnChooseOpenFile = [this](QWidget *, const QString &, const QString &) {
        return Path("broken.csv");
    };
    CDialogAnswer<CImportDialog> options([](CImportDialog &) {});
    // The save question first (No: its changes may go), then the error.
    CMessageBoxAnswer answers(QMessageBox::No, 2);
    ASSERT_TRUE(ExecuteAndWait(ID_FILE_IMPORT));
    ASSERT_EQ(answers.m_texts.size(), 2);
    EXPECT_TRUE(answers.m_texts[0].contains(QStringLiteral("book.html")));
    EXPECT_TRUE(answers.m_texts[1].contains(QStringLiteral("broken.csv, line 2:")))
        << answers.m_texts[1].toStdString();

    const CWorkbook &book = View()->Document().GetWorkbook();
    EXPECT_EQ(book.GetPath(), Path("book/book.html"));
    EXPECT_EQ(book.GetCount(), 4);
    EXPECT_EQ(book.GetQSet(2).GetText(1), QStringLiteral("typed"));
    EXPECT_TRUE(book.IsModified());
}

} // namespace
