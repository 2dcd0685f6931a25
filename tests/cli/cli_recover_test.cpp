// tovarel-cli recover: listing the editor's journals and rebuilding one into a new file.
#include "cli_support.h"

#include "recovery/journalfolder.h"
#include "recovery/recoveryjournal.h"

namespace {

// The tests here write journals with the editor's own CRecoveryJournal in the test process and
// then let the program find them, so both must agree on the folder and the format.
class CliRecoverTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Journals left behind would show up in the listing, and the tests of --list count or
        // compare its lines exactly.
        for (const CJournalInfo &info : ListJournals())
            RemoveJournalFolder(info.m_strFolder);
    }
    // Starts a journal of path with one changed cell (row 0, column 0).
    static void RecordChange(CRecoveryJournal &journal, const QString &path, const QString &text,
                             const QString &before)
    {
        // Restart names the file that the journal belongs to and must come before the step is
        // recorded. The origin is marked as an archive by the ending .zip alone.
        journal.Restart(CJournalOrigin::OfFile(path, path.endsWith(".zip")));
        CJournalStep step;
        step.m_nKind = CJournalStep::Modify;
        // The order is row, column, old text, new text. Callers pass as the old text what the cell
        // holds in the file.
        step.m_arrModified.push_back({0, 0, before, text});
        journal.Record(Journal::Step, [step] { return Journal::EncodeStep(step); });
        // The program reads the journal from disk in another process, so the step has to be
        // written out before this returns.
        journal.Flush();
    }
};

} // namespace

TEST_F(CliRecoverTest, ListShowsEachJournalWithItsFileChangesAndWhetherAnEditorHoldsIt)
{
    const QString book = Write("book.html", "q0\na0\n\n");
    QString freeId;
    {
        // The journal object ends with this block. After that nobody holds the journal, and it is
        // to be listed as free.
        CRecoveryJournal ended;
        RecordChange(ended, book, "typed", "q0");
        // Folder() ends in a slash, so the last section is empty and the one before it is the
        // folder's name: "/a/b/c/" gives "c". That name is the id the program lists and accepts.
        freeId = ended.Folder().section(u'/', -2, -2);
    }
    // This object stays alive during the run below, which is what makes its journal held.
    CRecoveryJournal running;
    running.Restart(CJournalOrigin::Untitled(2));
    // An undo and a redo each count as a change, hence the 2 expected in the listing, though
    // neither carries any data.
    running.Record(Journal::Undo, {});
    running.Record(Journal::Redo, {});
    running.Flush();
    const QString heldId = running.Folder().section(u'/', -2, -2);

    const CRun run = RunCli({"recover", "--list"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_err.toStdString();
    const QStringList lines = QString::fromUtf8(run.m_out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.m_out.toStdString();
    // The order of the two lines is left open: they are told apart by the id in the first field.
    QStringList freeLine, heldLine;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 5) << line.toStdString();
        (fields[0] == freeId ? freeLine : heldLine) = fields;
    }
    EXPECT_EQ(freeLine.value(1), book);
    EXPECT_EQ(freeLine.value(3), "1");
    EXPECT_EQ(freeLine.value(4), "free");
    EXPECT_EQ(heldLine.value(0), heldId);
    EXPECT_EQ(heldLine.value(1), "Untitled");
    EXPECT_EQ(heldLine.value(3), "2");
    EXPECT_EQ(heldLine.value(4), "held");
}

TEST_F(CliRecoverTest, RecoverRebuildsIntoANewFileAndNeverOverwrites)
{
    const QString book = Write("book.html", "q0\na0\n\nq1\na1\n\n");
    QString id;
    {
        CRecoveryJournal journal;
        RecordChange(journal, book, "typed", "q0");
        id = journal.Folder().section(u'/', -2, -2);
    }
    const QString out = m_dir.path() + "/rebuilt.html";
    CRun run = RunCli({"recover", id, out});
    ASSERT_EQ(run.m_nExit, 0) << run.m_err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rebuilt = file.readAll();
    // The journal supplies the changed cell, and the second set, which it never touched, must be
    // carried over as well.
    EXPECT_TRUE(rebuilt.contains("typed")) << rebuilt.toStdString();
    EXPECT_TRUE(rebuilt.contains("q1"));

    // Neither the workbook's own file nor any other existing file is replaced.
    for (const QString &target : {book, out}) {
        // The same id is used again, so a successful recovery must leave the journal in place.
        run = RunCli({"recover", id, target});
        EXPECT_EQ(run.m_nExit, 1) << target.toStdString();
    }
    QFile original(book);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Byte for byte, the workbook must be what the test wrote, both after the recovery into
    // another file and after the refused one.
    EXPECT_EQ(original.readAll(), QByteArray("q0\na0\n\nq1\na1\n\n"));
    original.close();
    // Not even once the workbook's file is gone.
    ASSERT_TRUE(QFile::remove(book));
    // The file no longer exists, so a mere check for an existing target would let this through.
    // The path in the journal has to be compared too.
    EXPECT_EQ(RunCli({"recover", id, book}).m_nExit, 1);
    EXPECT_FALSE(QFile::exists(book));

    EXPECT_EQ(RunCli({"recover", "no-such-journal", m_dir.path() + "/x.html"}).m_nExit, 1);
    // The id is a name and not a path: one that leads out of the journals' folder is turned down.
    // Leaving out OUT, as below, is a usage error with exit code 2.
    EXPECT_EQ(RunCli({"recover", "../" + id, m_dir.path() + "/y.html"}).m_nExit, 1);
    EXPECT_EQ(RunCli({"recover", id}).m_nExit, 2);
}

TEST_F(CliRecoverTest, AZipJournalKeepsItsPicturesWhenTheArchiveOnDiskIsGone)
{
    Write("src/dot.png", "not really a picture");
    const QString html = Write("src/book.html", "<img src=\"dot.png\">\nanswer\n\n");
    const QString zip = m_dir.path() + "/book.zip";
    // The archive is made by the program's own convert command, which packs the picture along with
    // the page.
    const CRun made = RunCli({"convert", html, zip});
    ASSERT_EQ(made.m_nExit, 0) << made.m_err.toStdString();
    QString id;
    {
        CRecoveryJournal journal;
        RecordChange(journal, zip, "<img src=\"dot.png\"> typed", "<img src=\"dot.png\">");
        id = journal.Folder().section(u'/', -2, -2);
    }
    ASSERT_TRUE(QFile::remove(zip));
    const QString out = m_dir.path() + "/rebuilt.zip";
    const CRun run = RunCli({"recover", id, out});
    ASSERT_EQ(run.m_nExit, 0) << run.m_err.toStdString();
    // With the archive gone the recovery still succeeds, but it has to say that the file is no
    // longer as the journal knew it.
    EXPECT_TRUE(run.m_err.contains("changed on disk")) << run.m_err.toStdString();
    // The archive was removed before the run, and the picture is still expected in the new one.
    EXPECT_TRUE(EntryNames(out).contains("dot.png")) << EntryNames(out).join(',').toStdString();
}

TEST_F(CliRecoverTest, RecoverNeverWritesThroughASymbolicLinkAtOut)
{
    const QString book = Write("book.html", "q0\na0\n\n");
    QString id;
    {
        CRecoveryJournal journal;
        RecordChange(journal, book, "typed", "q0");
        id = journal.Folder().section(u'/', -2, -2);
    }
    const QString existing = Write("existing.txt", "keep");
    const QString nowhere = m_dir.path() + "/nowhere.txt";
    // The first link points to nothing and the second to a file. A check that follows links would
    // take the first path for free, and writing there would create nowhere.txt.
    for (const QString &target : {nowhere, existing}) {
        SCOPED_TRACE(target.toStdString());
        const QString out = m_dir.path() + "/link-" + QFileInfo(target).baseName() + ".html";
        ASSERT_TRUE(QFile::link(target, out));
        const CRun run = RunCli({"recover", id, out});
        EXPECT_EQ(run.m_nExit, 1);
        EXPECT_TRUE(run.m_err.contains("exists")) << run.m_err.toStdString();
        EXPECT_EQ(QFileInfo(out).symLinkTarget(), target) << "the link stays as it was";
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

TEST_F(CliRecoverTest, AJournalThatIsASymbolicLinkIsListedAsRefusedAndNeverRecovered)
{
    const QString book = Write("book.html", "q0\na0\n\n");
    QString folder;
    {
        CRecoveryJournal journal;
        RecordChange(journal, book, "typed", "q0");
        // The closing slash is cut off because the path is used below as the name of a link. The
        // id is therefore the last section here, not the last but one.
        folder = journal.Folder().chopped(1);
    }
    // The journal put in place by a link, as someone who could write the journals' folder
    // would plant one.
    const QString id = folder.section(u'/', -1);
    const QString planted = m_dir.path() + "/planted";
    ASSERT_TRUE(QFile::rename(folder, planted));
    ASSERT_TRUE(QFile::link(planted, folder));

    const CRun list = RunCli({"recover", "--list"});
    ASSERT_EQ(list.m_nExit, 0) << list.m_err.toStdString();
    // The listing keeps its five fields, with a dash where the journal would have to be read. A
    // refused journal does not make the listing itself fail.
    EXPECT_EQ(QString::fromUtf8(list.m_out), id + "\t-\t-\t-\trefused: a symbolic link\n");

    const QString out = m_dir.path() + "/rebuilt.html";
    const CRun run = RunCli({"recover", id, out});
    EXPECT_EQ(run.m_nExit, 1);
    EXPECT_TRUE(run.m_err.contains("refused")) << run.m_err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}
