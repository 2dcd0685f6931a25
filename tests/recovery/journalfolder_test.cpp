// The journals' folder as the listing and a restore find it: journals that someone else could
// have put there are refused, the folders above it are private, and whatever file a journal
// names is looked at without ever waiting on it.
#include "recovery/journalfolder.h"
#include "recovery/journalformat.h"
#include "recovery/recoveryjournal.h"
#include "workbook/workbook.h"

#include "support/childrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user's id for chown; the tests run as root, where chown can give files away.
constexpr uid_t kOtherUser = 65534;

// Fixture that starts and ends each test with no journals folder at all, so the counts a listing
// gives come from that test alone. The workbook file lives in a temporary folder of its own, which
// is deleted with the fixture object.
class JournalFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeleteAllJournals();
        m_book = m_dir.path() + QStringLiteral("/book.html");
        WriteFile(m_book, "q0\na0\n\nq1\na1\n");
    }
    void TearDown() override { DeleteAllJournals(); }
    static void DeleteAllJournals() { QDir(RecoveryFolder()).removeRecursively(); }
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // A failed ASSERT leaves only this helper; the caller goes on, though the test is already
        // marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A journal of book.html with one change, left by an editor that ended; its id.
    QString LeaveJournal()
    {
        CRecoveryJournal journal;
        journal.Restart(CJournalOrigin::OfFile(m_book, false));
        CJournalStep step;
        step.m_nKind = CJournalStep::Modify;
        step.m_nCurRowBefore = step.m_nCurRowAfter = 0;
        step.m_nCurColBefore = step.m_nCurColAfter = 0;
        step.m_arrModified.push_back({0, 0, "q0", "typed"});
        // The encoder holds its own copy of step, so it does not depend on this local still being
        // there when it is called.
        journal.Record(Journal::Step, [step] { return Journal::EncodeStep(step); });
        journal.Flush();
        // The folder path ends in a slash, so its last part is empty and the id is the one before
        // it: "/a/recovery/id7/" gives "id7".
        return journal.Folder().section(u'/', -2, -2);
    }
    // A journal whose header names path and whose log starts from a snapshot of a small
    // workbook, so that rebuilding it needs no copy of the file; its id.
    static QString WriteJournalNaming(const QString &path)
    {
        CJournalHeader header;
        header.m_strPath = path;
        // A made-up size and hash that neither the FIFO nor /dev/zero can match, which is what
        // lets the restore test expect a changed disk file.
        header.m_nSize = 12;
        header.m_hash = QByteArray(32, 'x');
        CWorkbook book;
        book.NewWorkbook(1);
        const QByteArray log =
            Journal::Magic() +
            Journal::FrameRecord(Journal::Header, Journal::EncodeHeader(header)) +
            Journal::FrameRecord(Journal::Snapshot, Journal::EncodeSnapshot(book, 1, 0, 0));
        const QString id = QStringLiteral("made-by-hand");
        QString error;
        EXPECT_TRUE(PrepareRecoveryFolder(error)) << error.toStdString();
        EXPECT_TRUE(QDir().mkpath(RecoveryFolder() + id));
        WriteFile(RecoveryFolder() + id + "/log", log);
        return id;
    }
    static bool ChangeOwner(const QString &path)
    {
        // lchown acts on the name itself; chown would follow a link and change the owner of its
        // target.
        return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
    }

    QTemporaryDir m_dir;
    QString m_book;
};

} // namespace

TEST_F(JournalFolderTest, JournalsThatAreLinksOrAnotherUsersAreListedAsRefusedAndNeverRebuilt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's files needs root";
    using Refusal = CJournalInfo::Refusal;
    struct Case
    {
        const char *name;
        // Turns the journal left in folder into the planted one; false when it cannot.
        std::function<bool(const QString &folder, const QString &elsewhere)> plant;
        Refusal refusal;
    };
    // Moves the real folder or file away and leaves a link in its place. The content stays
    // complete and reachable through the link, so a refusal can only come from the link itself.
    const auto link = [](const QString &target, const QString &at) {
        return QFile::rename(at, target) && QFile::link(target, at);
    };
    const std::vector<Case> cases = {
        {"the journal's folder is a link",
         [&](const QString &folder, const QString &elsewhere) {
             // Without the trailing slash the path names the entry itself, which can be renamed
             // and replaced by a link.
             return link(elsewhere, folder.chopped(1));
         },
         Refusal::Link},
        {"the journal's folder is another user's",
         [&](const QString &folder, const QString &) { return ChangeOwner(folder); },
         Refusal::OtherUser},
        {"the log is a link",
         [&](const QString &folder, const QString &elsewhere) {
             return link(elsewhere + "-log", folder + "log");
         },
         Refusal::Link},
        {"the log is another user's",
         [&](const QString &folder, const QString &) { return ChangeOwner(folder + "log"); },
         Refusal::OtherUser},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAllJournals();
        const QString id = LeaveJournal();
        const QString folder = RecoveryFolder() + id + u'/';
        ASSERT_TRUE(c.plant(folder, m_dir.path() + "/elsewhere-" + id));

        const std::vector<CJournalInfo> list = ListJournals();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].m_strId, id);
        EXPECT_EQ(list[0].m_refusal, c.refusal);
        EXPECT_FALSE(list[0].m_bReadable);
        EXPECT_TRUE(list[0].m_header.m_strPath.isEmpty()) << "nothing of it is read";

        CJournalInfo info;
        ASSERT_TRUE(FindJournal(id, info));
        EXPECT_EQ(info.m_refusal, c.refusal);
        // Even asked to, nothing is rebuilt from it.
        info.m_refusal = Refusal::None;
        CWorkbook book;
        CRebuildResult result;
        QString error;
        // The refusal in info was cleared above, so this failure cannot come from that field: the
        // rebuild has to find out for itself that the journal is unusable.
        EXPECT_FALSE(RebuildJournal(info, book, result, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(JournalFolderTest, AJournalsFolderThatIsALinkOrAnotherUsersHoldsNoJournals)
{
    LeaveJournal();
    const QString folder = RecoveryFolder().chopped(1);
    // Shows that the journal is visible at first, so that the empty lists below are the work of
    // the link and the owner.
    ASSERT_EQ(ListJournals().size(), 1u);
    QString error;
    EXPECT_TRUE(CheckRecoveryFolder(error)) << error.toStdString();

    const QString moved = m_dir.path() + "/planted-recovery";
    ASSERT_TRUE(QFile::rename(folder, moved));
    ASSERT_TRUE(QFile::link(moved, folder));
    EXPECT_FALSE(CheckRecoveryFolder(error));
    EXPECT_TRUE(ListJournals().empty());
    // Removes the link only, which frees the name for the real folder to move back before the
    // owner is tried by itself.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QFile::rename(moved, folder));

    if (::geteuid() == 0) {
        ASSERT_TRUE(ChangeOwner(folder));
        EXPECT_FALSE(CheckRecoveryFolder(error));
        EXPECT_TRUE(ListJournals().empty());
        EXPECT_FALSE(RemoveUnusedJournalFolders());
    }
}

TEST_F(JournalFolderTest, MissingFoldersAboveTheJournalsFolderAreMadePrivateWhateverTheUmask)
{
    const QString state = m_dir.path() + "/home/.local/state";
    // umask and the environment belong to the whole process, so both are changed in a child. With
    // a umask of 0 nothing is masked off a new folder's mode, so 0700 has to come from the code
    // that makes the folder.
    const std::string result = RunInChild([&]() -> std::string {
        ::umask(0);
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
        QString error;
        if (!PrepareRecoveryFolder(error))
            return "not prepared: " + error.toStdString();
        std::string wrong;
        // Goes from the outermost new folder down to the journals' own, and gathers every failure
        // in one text rather than stopping at the first.
        for (const QString &folder : {m_dir.path() + "/home", m_dir.path() + "/home/.local", state,
                                      state + "/tovarel", state + "/tovarel/recovery"}) {
            struct stat st;
            if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
                wrong += folder.toStdString() + " missing; ";
            else if ((st.st_mode & 07777) != 0700)
                wrong +=
                    folder.toStdString() + " has mode " + std::to_string(st.st_mode & 07777) + "; ";
        }
        return wrong;
    });
    EXPECT_EQ(result, "");
}

TEST_F(JournalFolderTest, ARestoreNeverWaitsOnAFifoOrADeviceNamedAsTheWorkbook)
{
    const QString fifo = m_dir.path() + "/fifo.html";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, and reading /dev/zero never
    // reaches an end, so each would catch a restore that opens or reads the named file unchecked.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        DeleteAllJournals();
        const QString id = WriteJournalNaming(path);
        // In a child with an alarm: a restore that waits for ever fails the test instead of
        // hanging it.
        const std::string result = RunInChild([&]() -> std::string {
            ::alarm(20);
            // SIGALRM ends the child after 20 seconds, and RunInChild then returns a text starting
            // "child ended by signal", which fails the comparison below.
            CJournalInfo info;
            if (!FindJournal(id, info))
                return "journal not found";
            CWorkbook book;
            CRebuildResult result;
            QString error;
            if (!RebuildJournal(info, book, result, error))
                return "not rebuilt: " + error.toStdString();
            // The rebuild must succeed from the snapshot and still report that the path does not
            // hold the file the header describes.
            if (!result.m_bDiskChanged)
                return "taken for the file the journal began from";
            return {};
        });
        EXPECT_EQ(result, "");
    }
}
