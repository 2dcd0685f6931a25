// The workbook document without a window: its questions answered by a script, the view's
// part recorded.
#include "support/qstringprinter.h"
#include "support/testfiles.h"

#include "document/documenthost.h"
#include "document/workbookdocument.h"
#include "platform/resource.h"
#include "platform/settings.h"
#include "platform/settingskey.h"
#include "platform/strings.h"
#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"
#include "view/commandmanager.h"
#include "workbook/workfolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the document's questions from a script and notes what it was asked and told.
class CScriptedHost : public CDocumentHost
{
public:
    std::deque<Answer> m_answers; // the next questions' answers, in order
    QStringList m_questions;      // what was asked
    QStringList m_errors;         // what was shown as an error
    QStringList m_statuses;       // the lines of the message pane
    QString m_strSaveAs;          // the file the save dialog chooses (empty: Cancel)
    QString m_strOpen;            // the file the open dialog chooses
    int m_nSaveDialogs = 0;
    int m_nLoads = 0;
    // Holds the value from the latest load only, so a test reads it right after the step it
    // checks.
    bool m_bLoadedReadOnly = false;
    int m_nSavedMarks = 0;
    int m_nCommits = 0;
    // This flag and the next are set but never cleared by the host. A test that runs several cases
    // must put the one expecting false first.
    bool m_bDialogsClosed = false;
    bool m_bLayoutStored = false;

    // A question the script does not expect gets Cancel where that is offered and No otherwise, so
    // a test never hangs on it, and the text is still noted. Answers that are not used stay in the
    // queue, which is why tests assign m_answers anew for each step.
    Answer Ask(const QString &text, bool bCancel) override
    {
        m_questions << text;
        if (m_answers.empty())
            return bCancel ? Answer::Cancel : Answer::No;
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void ShowError(const QString &text) override { m_errors << text; }
    void ShowInformation(const QString &) override {}
    void ShowStatus(const QString &text) override { m_statuses << text; }
    // Answers at once, before returning, so a caller must be ready for its callback to run inside
    // this call.
    void AskChangedOnDisk(const QString &text, bool,
                          std::function<void(DiskAnswer)> answered) override
    {
        m_questions << text;
        answered(DiskAnswer::Cancel);
    }
    QString ChooseOpenFile(const QString &) override { return m_strOpen; }
    // Counts the dialog even when the path is empty, so a cancelled Save As can be told from one
    // that never asked.
    QString ChooseSaveFile(const QString &, bool) override
    {
        ++m_nSaveDialogs;
        return m_strSaveAs;
    }
    // Behaves like a user who picks no journal.
    std::optional<CJournalInfo> ChooseJournal(std::vector<CJournalInfo>,
                                              std::function<void(const CJournalInfo &)>) override
    {
        return std::nullopt;
    }
    void CommitPane() override { ++m_nCommits; }
    int CurrentRow() const override { return 0; }
    int CurrentCol() const override { return 0; }
    void LoadTable(int, int, bool bReadOnly) override
    {
        ++m_nLoads;
        m_bLoadedReadOnly = bReadOnly;
    }
    void ContentShown() override {}
    void MarkTableSaved() override { ++m_nSavedMarks; }
    void ForgetTableSaved() override {}
    void RecordSaveChanges(const CChangedInfoArray *) override {}
    void EditCell(int, int, const QString &) override {}
    void CloseModelessDialogs() override { m_bDialogsClosed = true; }
    void StoreLayout() override { m_bLayoutStored = true; }
};

class WorkbookDocumentTest : public ::testing::Test
{
protected:
    // Commands are bound before the first workbook starts, because tests run File New and check
    // the state of Save through m_commands. The untitled workbook must come with at least one set,
    // since several tests edit set 0 straight away.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_document.BindCommands();
        m_document.StartUntitled();
    }

    QString Path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Runs the event loop until the document's job (if any) has delivered its end.
    void WaitForJob()
    {
        // The limit of 20 seconds covers the whole wait, while each pass handles events for at
        // most 20 ms. Job results arrive through this loop, so a plain sleep would never see them.
        const QDeadlineTimer deadline(20000);
        while (m_document.Jobs().IsBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A failed ASSERT leaves only this helper and the caller carries on. Open and Save
        // therefore begin with a result that shows when no answer came.
        ASSERT_FALSE(m_document.Jobs().IsBusy()) << "the job did not end";
    }

    // Opens path and waits for the end; the result and the error text.
    std::pair<bool, QString> Open(const QString &path)
    {
        // Replaced when the callback runs. If it never does, the text says so instead of looking
        // like an ordinary failure without a message.
        std::pair<bool, QString> result{false, QStringLiteral("never ended")};
        m_document.OpenWorkbook(FindRecentFile(path), [&](bool bOpened, const QString &error) {
            result = {bOpened, error};
        });
        WaitForJob();
        return result;
    }

    // Saves (Save As when bAs) and waits for the end; what done got, or nothing.
    std::optional<bool> Save(bool bAs)
    {
        // Stays empty if the callback is never called, which is different from false, the result
        // of a save that was cancelled.
        std::optional<bool> result;
        m_document.SaveWorkbook(!bAs, [&](bool bSaved) { result = bSaved; });
        WaitForJob();
        return result;
    }

    CWorkbook &Book() { return m_document.GetWorkbook(); }

    // The order of these members matters. The document is built from the host and the command
    // manager, so they must come before it; members are destroyed in reverse, so the document goes
    // first while the host, the commands and the folder still exist.
    QTemporaryDir m_dir;
    CScriptedHost m_host;
    CCommandManager m_commands;
    CWorkbookDocument m_document{m_host, &m_commands};
};

using Answer = CDocumentHost::Answer;

TEST_F(WorkbookDocumentTest, OpensAFileThenSavesItsEditsOverIt)
{
    const QString path = Path("book.html");
    // A blank line separates the sets, and within a set each line is one column. Set 1 is
    // therefore q2 and a2, and its column 1 is the answer.
    ASSERT_TRUE(WriteBytes(path, "q1\r\na1\r\n\r\nq2\r\na2\r\n"));
    QSignalSpy titles(&m_document, &CWorkbookDocument::titleChanged);
    // Starting the untitled workbook may have loaded the table already, so the count is compared
    // with its value now and not with zero.
    const int loadsBefore = m_host.m_nLoads;

    EXPECT_EQ(Open(path), std::make_pair(true, QString()));
    EXPECT_EQ(m_host.m_nLoads, loadsBefore + 1);
    EXPECT_FALSE(m_document.IsReadOnly());
    ASSERT_EQ(Book().GetCount(), 2);
    EXPECT_EQ(Book().GetQSet(1).GetText(1), QStringLiteral("a2"));
    EXPECT_EQ(Book().GetPath(), path);
    EXPECT_FALSE(titles.isEmpty());

    // The edit goes straight to the workbook, past the view, so the modified flag has to come from
    // the set itself.
    Book().GetQSet(0).SetQuestion(QStringLiteral("edited"));
    ASSERT_TRUE(Book().IsModified());
    EXPECT_EQ(Save(false), std::optional<bool>(true));
    EXPECT_TRUE(ReadBytes(path).contains("edited"));
    EXPECT_FALSE(Book().IsModified());
    EXPECT_EQ(m_host.m_nSavedMarks, 1);
    EXPECT_EQ(m_host.m_nSaveDialogs, 0) << "a workbook with a path saves without asking where";
    EXPECT_TRUE(m_host.m_questions.isEmpty()) << m_host.m_questions.join(u'|').toStdString();
}

TEST_F(WorkbookDocumentTest, AFailedOpenKeepsTheWorkbookAsItWas)
{
    const QString path = Path("kept.html");
    ASSERT_TRUE(WriteBytes(path, "kept\r\nanswer\r\n"));
    ASSERT_TRUE(Open(path).first);
    // Gives the open workbook something to lose: a failed open that reloaded the file would bring
    // back "answer".
    Book().GetQSet(0).SetAnswer(QStringLiteral("unsaved"));
    const int loads = m_host.m_nLoads;

    struct Case
    {
        const char *name;
        QByteArray bytes; // written first unless empty
    };
    // Three ways to fail: a file that does not exist, a text file, and a file with a zip's name
    // but other content. Each must leave the workbook alone, so the cases can share one open
    // workbook and one load count.
    for (const Case &c : {Case{"missing.html", {}}, Case{"notes.txt", "text"},
                          Case{"broken.zip", "not a zip at all"}}) {
        SCOPED_TRACE(c.name);
        // The empty entry must not be written, because an empty file would exist and no longer
        // test a missing one.
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteBytes(Path(c.name), c.bytes));
        }
        const auto [bOpened, error] = Open(Path(c.name));
        EXPECT_FALSE(bOpened);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(m_host.m_nLoads, loads);
        EXPECT_EQ(Book().GetPath(), path);
        EXPECT_EQ(Book().GetQSet(0).GetText(1), QStringLiteral("unsaved"));
        EXPECT_TRUE(Book().IsModified());
    }
}

TEST_F(WorkbookDocumentTest, SaveAsZipPacksOutsideFilesOnlyWhenTheUserAgrees)
{
    // A picture beside the workbook, and one from elsewhere on the disk.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("book")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(WriteBytes(Path("book/own.png"), "own picture"));
    ASSERT_TRUE(WriteBytes(Path("elsewhere/secret.png"), "outside picture"));
    // The full path goes into the HTML below, and the question to the user must name it so that
    // they can tell which file would be packed.
    const QString outside = Path("elsewhere/secret.png");
    ASSERT_TRUE(WriteBytes(Path("book/pictures.html"),
                           "<img src=\"own.png\">\r\n<img src=\"" + outside.toUtf8() + "\">\r\n"));
    ASSERT_TRUE(Open(Path("book/pictures.html")).first);

    struct Case
    {
        const char *zip;
        Answer answer;
        std::optional<bool> saved;
        bool bPacksOutside;
    };
    // No is not Cancel: it still saves the zip, only without the outside picture. Cancel ends the
    // save with false and leaves no file.
    for (const Case &c :
         {Case{"yes.zip", Answer::Yes, true, true}, Case{"no.zip", Answer::No, true, false},
          Case{"cancel.zip", Answer::Cancel, false, false}}) {
        SCOPED_TRACE(c.zip);
        m_host.m_questions.clear();
        m_host.m_strSaveAs = Path("book/") + QString::fromUtf8(c.zip);
        // The links ask to become a zip workbook first (Yes), then the outside file.
        m_host.m_answers = {Answer::Yes, c.answer};
        EXPECT_EQ(Save(true), c.saved);
        ASSERT_EQ(m_host.m_questions.size(), 2) << m_host.m_questions.join(u'|').toStdString();
        EXPECT_EQ(m_host.m_questions[0], LoadString(IDS_CHANGE_TO_ZIP));
        EXPECT_TRUE(m_host.m_questions[1].contains(outside)) << m_host.m_questions[1].toStdString();
        // An empty read is taken to mean that no zip was written, which is what the cancelled case
        // expects.
        const QByteArray zip = ReadBytes(m_host.m_strSaveAs);
        EXPECT_EQ(!zip.isEmpty(), c.saved.value_or(false));
        // After a cancelled save there is no archive to look into, and the HTML workbook does not
        // have to be opened again.
        if (zip.isEmpty())
            continue;
        // The entry names stand in the archive's directory uncompressed.
        EXPECT_TRUE(zip.contains("own.png"));
        EXPECT_EQ(zip.contains("secret.png"), c.bPacksOutside);
        // Back to the HTML file for the next case.
        ASSERT_TRUE(Open(Path("book/pictures.html")).first);
    }
}

TEST_F(WorkbookDocumentTest, ClosingAsksToSaveAndLeavesNothingToRecover)
{
    // This marks the workbook as modified but does not pass through the edit pane, so the journal
    // entry is made by hand below.
    Book().GetQSet(0).SetQuestion(QStringLiteral("typed"));
    // Text typed into the edit pane, as the view hands it to the journal.
    CJournalPending pending;
    pending.m_nRow = 0;
    pending.m_nCol = 0;
    pending.m_strText = QStringLiteral("typed");
    // The journal gets a function that encodes the entry. It captures its own copy of pending and
    // so does not depend on the local variable.
    m_document.GetJournal()->Record(Journal::Pending,
                                    [pending] { return Journal::EncodePending(pending); });
    // Puts the entry on disk first, so that the loop can see the folder survive Cancel and vanish
    // after No.
    m_document.FlushJournal();
    const QString journal = m_document.GetJournal()->Folder();
    ASSERT_FALSE(journal.isEmpty());
    struct Case
    {
        Answer answer;
        bool bGoesOn;
    };
    // Cancel has to come first. No removes the journal, and the host's flag for the stored layout
    // stays true once it is set.
    for (const Case &c : {Case{Answer::Cancel, false}, Case{Answer::No, true}}) {
        m_host.m_answers = {c.answer};
        m_host.m_questions.clear();
        std::optional<bool> result;
        m_document.PrepareClose([&](bool bClose) { result = bClose; });
        WaitForJob();
        // Lets the journal finish its work on disk before the folder is looked for.
        m_document.FlushJournal();
        // Already true in the Cancel case, which comes first, so the dialogs are closed whatever
        // the answer is.
        EXPECT_TRUE(m_host.m_bDialogsClosed);
        ASSERT_EQ(m_host.m_questions.size(), 1);
        // The workbook has no path yet, so the untitled name takes the place of %s in the
        // question.
        EXPECT_EQ(
            m_host.m_questions[0],
            LoadString(IDS_SAVE_MODIFIED).replace(QStringLiteral("%s"), LoadString(IDS_UNTITLED)));
        EXPECT_EQ(result, std::optional<bool>(c.bGoesOn));
        EXPECT_EQ(m_host.m_bLayoutStored, c.bGoesOn);
        // Cancel keeps the window and its journal; No gives the changes up, journal and all.
        EXPECT_EQ(QDir(journal).exists(), !c.bGoesOn);
    }
}

TEST_F(WorkbookDocumentTest, UntitledSaveCancelledInTheFileDialogWritesNothing)
{
    Book().GetQSet(0).SetQuestion(QStringLiteral("typed"));
    // An empty path is how the host reports Cancel in the file dialog. A plain Save still has to
    // ask here, because an untitled workbook has no path to write to.
    m_host.m_strSaveAs.clear();
    EXPECT_EQ(Save(false), std::optional<bool>(false));
    EXPECT_EQ(m_host.m_nSaveDialogs, 1);
    EXPECT_TRUE(Book().GetPath().isEmpty());
    EXPECT_TRUE(Book().IsModified());
}

TEST_F(WorkbookDocumentTest, AReadOnlyFileOpensReadOnlyAndNewEndsIt)
{
    const QString path = Path("locked.html");
    ASSERT_TRUE(WriteBytes(path, "q\r\na\r\n"));
    // Leaves only read permission, for the owner and the group.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QSignalSpy readOnly(&m_document, &CWorkbookDocument::readOnlyChanged);
    ASSERT_TRUE(Open(path).first);
    // Root may write anything; the file's attribute is what counts.
    EXPECT_TRUE(m_document.IsReadOnly());
    EXPECT_TRUE(m_host.m_bLoadedReadOnly);
    // last() needs a non-empty list, so this check must stop the test before the next line.
    ASSERT_FALSE(readOnly.isEmpty());
    EXPECT_TRUE(readOnly.last().at(0).toBool());
    EXPECT_FALSE(m_commands.IsEnabled(ID_FILE_SAVE));
    EXPECT_FALSE(m_document.HoldsFile(0, 0)) << "a read-only window writes nothing";

    // Goes through the command as the menu would. A new workbook must clear the state in the
    // document, the table and the Save command alike.
    EXPECT_TRUE(m_commands.Execute(ID_FILE_NEW));
    EXPECT_FALSE(m_document.IsReadOnly());
    EXPECT_FALSE(m_host.m_bLoadedReadOnly);
    EXPECT_TRUE(Book().GetPath().isEmpty());
    EXPECT_TRUE(m_commands.IsEnabled(ID_FILE_SAVE));
}

// --- Import and Export ---

TEST_F(WorkbookDocumentTest, ImportAsksTheSaveQuestionBeforeItsDialogs)
{
    Book().GetQSet(0).SetQuestion(QStringLiteral("unsaved"));
    ASSERT_TRUE(Book().IsModified());
    const QString csv = Path("deck.csv");
    // One row with two fields becomes one set with a question and an answer, which is what the
    // count at the end checks.
    ASSERT_TRUE(WriteBytes(csv, "q,a\n"));
    int chooserCalls = 0;
    // -1 means the chooser has not run. Otherwise it holds how many questions had been asked by
    // then, which shows the order of the two.
    int questionsWhenChosen = -1;
    // The dialogs are handed over as a function so that the document decides when, or whether,
    // they open.
    auto choose = [&]() -> std::optional<CImportRequest> {
        ++chooserCalls;
        questionsWhenChosen = int(m_host.m_questions.size());
        CImportRequest request;
        request.m_strInPath = csv;
        return request;
    };

    // Cancel: no dialog, nothing read.
    m_host.m_answers = {Answer::Cancel};
    std::optional<bool> result;
    m_document.ImportWorkbook(choose, [&](bool b) { result = b; });
    WaitForJob();
    ASSERT_EQ(m_host.m_questions.size(), 1);
    EXPECT_EQ(
        m_host.m_questions[0],
        LoadString(IDS_SAVE_MODIFIED).replace(QStringLiteral("%s"), LoadString(IDS_UNTITLED)));
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_EQ(Book().GetQSet(0).GetText(0), QStringLiteral("unsaved"));

    // No: the changes are given up, and only then the dialogs come.
    m_host.m_answers = {Answer::No};
    result.reset();
    m_document.ImportWorkbook(choose, [&](bool b) { result = b; });
    WaitForJob();
    EXPECT_EQ(chooserCalls, 1);
    // The list of questions is not cleared between the two runs. One comes from the cancelled
    // import and one from this one, so 2 means that the question was asked before the chooser
    // opened.
    EXPECT_EQ(questionsWhenChosen, 2);
    EXPECT_EQ(result, std::optional<bool>(true));
    ASSERT_EQ(Book().GetCount(), 1);
    EXPECT_EQ(Book().GetQSet(0).GetText(1), QStringLiteral("a"));
}

TEST_F(WorkbookDocumentTest, ImportedCsvWithTitlesAndPicturesIsAnUntitledModifiedZipWorkbook)
{
    // A spreadsheet's file with a row of column titles; its pictures in a folder of their own.
    const QString csv = Path("sheet/deck.csv");
    // In CSV a quote inside a quoted field is doubled, so the second field of the cat row reads
    // <img src="cat.png">. Of the three rows the first holds titles and is skipped, which leaves
    // two sets.
    ASSERT_TRUE(WriteBytes(csv, "Front,Back\r\n"
                                "cat,\"<img src=\"\"cat.png\"\">\"\r\n"
                                "dog,bark\r\n"));
    ASSERT_TRUE(WriteBytes(Path("media/cat.png"), "picture bytes"));
    QSignalSpy titles(&m_document, &CWorkbookDocument::titleChanged);
    const int loads = m_host.m_nLoads;

    CImportRequest request;
    request.m_strInPath = csv;
    request.m_bSkipFirstRow = true;
    // The picture is not beside the CSV file, so it can be found only through this folder.
    request.m_strMediaFolder = Path("media");
    // No end callback is passed this time, so the outcome is read from the host and the workbook.
    m_document.ImportWorkbook([&] { return std::optional<CImportRequest>(request); });
    WaitForJob();

    EXPECT_TRUE(m_host.m_errors.isEmpty()) << m_host.m_errors.join(u'|').toStdString();
    EXPECT_EQ(m_host.m_nLoads, loads + 1);
    ASSERT_EQ(Book().GetCount(), 2);
    EXPECT_EQ(Book().GetQSet(0).GetText(0), QStringLiteral("cat"));
    EXPECT_EQ(Book().GetQSet(1).GetText(1), QStringLiteral("bark"));
    // With no path, a plain Save has to ask where to write and cannot overwrite the CSV file.
    EXPECT_TRUE(Book().GetPath().isEmpty());
    EXPECT_TRUE(Book().IsZip()) << "its pictures travel only in a zip";
    EXPECT_TRUE(Book().IsModified());
    EXPECT_FALSE(titles.isEmpty());
    ASSERT_FALSE(m_host.m_statuses.isEmpty());
    EXPECT_TRUE(m_host.m_statuses.last().contains(QStringLiteral("deck.csv")));

    // Until it is saved, the recovery journal holds the sets as they were read.
    m_document.FlushJournal();
    bool journalled = false;
    // Other journals may be listed as well, so the test searches for one that rebuilds to these
    // sets and does not rely on position or number.
    for (const CJournalInfo &info : ListJournals()) {
        CWorkbook rebuilt;
        CRebuildResult rebuild;
        QString rebuildError;
        // The order of the conditions matters: the count is checked before set 1 is read, so a
        // journal with fewer sets is passed over without reaching past its end.
        if (info.m_nChanges > 0 && RebuildJournal(info, rebuilt, rebuild, rebuildError) &&
            rebuilt.GetCount() == 2 && rebuilt.GetQSet(0).GetText(0) == u"cat" &&
            rebuilt.GetQSet(1).GetText(1) == u"bark")
            journalled = true;
    }
    EXPECT_TRUE(journalled);

    // Save As packs the picture from the media folder without asking about it.
    m_host.m_strSaveAs = Path("deck.zip");
    // No answers are scripted, so any question would be noted by the host and fail the next check.
    EXPECT_EQ(Save(true), std::optional<bool>(true));
    EXPECT_TRUE(m_host.m_questions.isEmpty()) << m_host.m_questions.join(u'|').toStdString();
    // A separate workbook reads the zip back, so the picture has to come from the archive and not
    // from what the document still holds.
    CWorkbook saved;
    saved.SetPath(Path("deck.zip"));
    QString error;
    ASSERT_TRUE(saved.Load(error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(saved.GetBaseFolder() + QStringLiteral("cat.png")), "picture bytes");
}

TEST_F(WorkbookDocumentTest, ImportErrorsNameTheirLineAndKeepTheOpenWorkbook)
{
    const QString path = Path("kept.html");
    ASSERT_TRUE(WriteBytes(path, "kept\r\nanswer\r\n"));
    ASSERT_TRUE(Open(path).first);
    Book().GetQSet(0).SetAnswer(QStringLiteral("unsaved"));
    const int loads = m_host.m_nLoads;

    struct Case
    {
        const char *name;
        QByteArray bytes;
        int line;
    };
    for (const Case &c :
         {Case{"quote.csv", "a,b\nc,d\n\"open,e\nf,g\n", 3},
          Case{"binary.tsv", "a\tb\nbad\xc3\x28\tc\n", 2},
          Case{"header.txt", "#separator:Semicolon\n#separator:Nonsense\na\tb\n", 2}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(Path(c.name), c.bytes));
        m_host.m_errors.clear();
        m_host.m_answers = {Answer::No}; // the changes may go: the import fails anyway
        std::optional<bool> result;
        m_document.ImportWorkbook(
            [&] {
                CImportRequest request;
                request.m_strInPath = Path(c.name);
                return std::optional<CImportRequest>(request);
            },
            [&](bool b) { result = b; });
        WaitForJob();
        EXPECT_EQ(result, std::optional<bool>(false));
        ASSERT_EQ(m_host.m_errors.size(), 1);
        EXPECT_TRUE(m_host.m_errors[0].contains(QString::fromUtf8(c.name)));
        // The space and the colon around the number keep a digit elsewhere in the message from
        // matching.
        EXPECT_TRUE(m_host.m_errors[0].contains(QStringLiteral(" %1:").arg(c.line)))
            << m_host.m_errors[0].toStdString();
        EXPECT_EQ(m_host.m_nLoads, loads);
        EXPECT_EQ(Book().GetPath(), path);
        EXPECT_EQ(Book().GetQSet(0).GetText(1), QStringLiteral("unsaved"));
        EXPECT_TRUE(Book().IsModified());
    }
}

TEST_F(WorkbookDocumentTest, ExportRunsAsAJobAndSaysWhatItWrote)
{
    ASSERT_TRUE(WriteBytes(Path("book/pic.png"), "picture"));
    const QString path = Path("book/book.html");
    ASSERT_TRUE(WriteBytes(path, "q1\r\n<img src=\"pic.png\">\r\n\r\nq2\r\na2\r\n"));
    ASSERT_TRUE(Open(path).first);
    m_document.SetReadOnly(true); // a read-only workbook is exported too

    CExportRequest request;
    request.m_strOutPath = Path("out.tsv");
    request.m_strMediaFolder = Path("media");
    std::optional<bool> result;
    // Opening the file may have committed the pane already, so only the growth from here on
    // counts.
    const int commits = m_host.m_nCommits;
    m_document.ExportWorkbook(request, [&](bool b) { result = b; });
    // The job may still be running or may have ended already, and both are fine. What fails is a
    // call that neither starts a job nor reports a result.
    EXPECT_TRUE(m_document.Jobs().IsBusy() || result.has_value());
    WaitForJob();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_GT(m_host.m_nCommits, commits) << "the edit pane's text goes in first";
    // Each line has four columns and so three tabs, with the empty ones kept: q2, a2 and two empty
    // fields. The field with quotes is itself quoted and its inner quotes are doubled. Lines end
    // in a bare line feed although the workbook used CRLF.
    EXPECT_EQ(ReadBytes(Path("out.tsv")),
              QByteArray("q1\t\"<img src=\"\"pic.png\"\">\"\t\t\nq2\ta2\t\t\n"));
    EXPECT_EQ(ReadBytes(Path("media/pic.png")), "picture");
    ASSERT_FALSE(m_host.m_statuses.isEmpty());
    // The message takes the number of sets, the number of pictures copied and the file name
    // without its folder: 2, 1 and out.tsv.
    EXPECT_EQ(m_host.m_statuses.last(),
              LoadString(5622).arg(2).arg(1).arg(QStringLiteral("out.tsv")));

    // A media folder that cannot be made is an error; nothing is written.
    request.m_strOutPath = Path("other.tsv");
    request.m_strMediaFolder = Path("no/such/parent/media");
    m_document.ExportWorkbook(request, [&](bool b) { result = b; });
    WaitForJob();
    // result still held true from the first export, so false proves that the callback ran again.
    EXPECT_EQ(result, std::optional<bool>(false));
    ASSERT_FALSE(m_host.m_errors.isEmpty());
    EXPECT_TRUE(m_host.m_errors.last().contains(QStringLiteral("media")));
    EXPECT_FALSE(QFileInfo::exists(Path("other.tsv")));
}

TEST_F(WorkbookDocumentTest, WebPicturesLetInForAWorkbookEndWithItUnlessAlwaysIsStored)
{
    // The fixture does not reset the settings, so this test removes the file at both ends: here
    // against leftovers, and last so that the stored 1 does not reach other tests.
    QFile::remove(GetSettingsFilePath());
    EXPECT_FALSE(m_document.WebPicturesAllowed());
    m_document.AllowWebPicturesForThisWorkbook();
    EXPECT_TRUE(m_document.WebPicturesAllowed());
    // The permission belongs to the workbook and not to the window, so the same document object
    // must drop it when a new workbook starts.
    ASSERT_TRUE(m_commands.Execute(ID_FILE_NEW));
    EXPECT_FALSE(m_document.WebPicturesAllowed()) << "another workbook";

    {
        // The block ends the key's life before the document reads the setting again.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(SettingsKey::Settings));
        key.SetInt(QStringLiteral("WebPictures"), 1);
    }
    // The same document said no a moment ago and is not told of the change, so it has to look at
    // the stored value when asked.
    EXPECT_TRUE(m_document.WebPicturesAllowed());
    ASSERT_TRUE(m_commands.Execute(ID_FILE_NEW));
    EXPECT_TRUE(m_document.WebPicturesAllowed());
    QFile::remove(GetSettingsFilePath());
}

} // namespace
