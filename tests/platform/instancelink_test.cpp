#include "platform/instancelink.h"
#include "workbook/workfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One editor's link living in its own thread with its own event loop, as if it were another
// process: an editor asking the others waits for their answers without running its own loop.
class CLinkThread
{
public:
    CLinkThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        Run([this] {
            m_pLink = new CInstanceLink;
            QObject::connect(m_pLink, &CInstanceLink::activateRequested,
                             [this](const QByteArray &token) {
                                 ++m_nRequests;
                                 m_lastToken = token;
                             });
            QObject::connect(m_pLink, &CInstanceLink::heldFileRequested,
                             [this](const QByteArray &token) {
                                 ++m_nHeldRequests;
                                 m_lastToken = token;
                             });
        });
    }
    ~CLinkThread()
    {
        Run([this] { delete m_pLink; });
        m_thread.quit();
        m_thread.wait();
    }
    void Run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    bool Listen()
    {
        bool result = false;
        Run([&] { result = m_pLink->Listen(); });
        return result;
    }
    void NoteActivated()
    {
        Run([this] { m_pLink->NoteActivated(); });
        // Stamps of activations in a row differ even on a coarse clock.
        QThread::usleep(100);
    }
    bool ActivateNext()
    {
        bool result = false;
        Run([&] { result = m_pLink->ActivateNext(); });
        return result;
    }
    // This editor has the file at path open (as it is now), or none when path is empty.
    void SetHeldFile(const QString &path)
    {
        struct stat st
        {
        };
        const bool bHolds = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
        Run([this, bHolds, st] {
            m_pLink->SetFileHolder([bHolds, st](quint64 nDevice, quint64 nInode) {
                return bHolds && nDevice == quint64(st.st_dev) && nInode == quint64(st.st_ino);
            });
        });
    }
    // The desktop's permission this editor sends with its requests; counts the times asked.
    void SetTokenSource(const QByteArray &token)
    {
        Run([this, token] {
            m_pLink->SetActivationTokenSource([this, token] {
                ++m_nTokensAsked;
                return token;
            });
        });
    }
    int TokensAsked()
    {
        int count = 0;
        Run([&] { count = m_nTokensAsked; });
        return count;
    }
    // The token of the last request this editor received.
    QByteArray LastToken()
    {
        QByteArray token;
        Run([&] { token = m_lastToken; });
        return token;
    }
    bool ActivateHolderOf(const QString &path)
    {
        bool result = false;
        Run([&] { result = m_pLink->ActivateHolderOf(path); });
        return result;
    }
    int HeldRequests()
    {
        int count = 0;
        Run([&] { count = m_nHeldRequests; });
        return count;
    }
    // The requests this editor received. An editor answers a request before it reports it,
    // but this runs in its thread after that message's handling has ended.
    int Requests()
    {
        int count = 0;
        Run([&] { count = m_nRequests; });
        return count;
    }

private:
    QThread m_thread;
    QObject m_context;
    CInstanceLink *m_pLink = nullptr;
    std::atomic<int> m_nRequests{0};
    std::atomic<int> m_nHeldRequests{0};
    int m_nTokensAsked = 0;     // in the link's thread only
    QByteArray m_lastToken;     // in the link's thread only
};

QStringList SocketNames()
{
    return QDir(CInstanceLink::SocketFolder())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A socket file whose process ended without removing it.
void MakeDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
}

class InstanceLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_strSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_bHadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void TearDown() override
    {
        if (m_bHadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_strSavedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QTemporaryDir m_runtime;
    QByteArray m_strSavedRuntime;
    bool m_bHadRuntime = false;
};

TEST_F(InstanceLinkTest, NextWindowReachesTheFollowingEditorAndRepeatingSwitchesBack)
{
    CLinkThread a, b, c;
    ASSERT_TRUE(a.Listen());
    ASSERT_TRUE(b.Listen());
    ASSERT_TRUE(c.Listen());
    EXPECT_EQ(SocketNames().size(), 3);
    // Window order: a, b, c.
    c.NoteActivated();
    b.NoteActivated();
    a.NoteActivated();

    EXPECT_TRUE(a.ActivateNext());
    EXPECT_EQ(b.Requests(), 1);
    EXPECT_EQ(c.Requests(), 0);
    // b came forward, so the order is b, a, c: the same command in b switches back.
    EXPECT_TRUE(b.ActivateNext());
    EXPECT_EQ(a.Requests(), 1);
    EXPECT_EQ(c.Requests(), 0);
    // The last one in the order does nothing; it does not wrap around to the first.
    EXPECT_FALSE(c.ActivateNext());
    EXPECT_EQ(a.Requests(), 1);
    EXPECT_EQ(b.Requests(), 1);
}

// An editor about to open a file asks the others first: the one that has it open (by any
// path that leads to it) comes forward and says so; the others, and a file nobody has open,
// leave the opening to the asking editor.
TEST_F(InstanceLinkTest, OpeningAFileAnotherEditorHasOpenBringsThatEditorForward)
{
    QTemporaryDir files;
    const QString book = files.path() + "/book.html";
    const QString other = files.path() + "/other.html";
    const QString link = files.path() + "/link.html";
    for (const QString &path : {book, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(book, link));
    CLinkThread holder, bystander, opener;
    ASSERT_TRUE(holder.Listen());
    ASSERT_TRUE(bystander.Listen());
    ASSERT_TRUE(opener.Listen());
    holder.SetHeldFile(book);
    bystander.SetHeldFile(QString());

    EXPECT_TRUE(opener.ActivateHolderOf(book));
    EXPECT_TRUE(opener.ActivateHolderOf(link));
    EXPECT_EQ(holder.HeldRequests(), 2);
    EXPECT_FALSE(opener.ActivateHolderOf(other));
    EXPECT_FALSE(opener.ActivateHolderOf(files.path() + "/missing.html"));
    EXPECT_EQ(holder.HeldRequests(), 2);
    EXPECT_EQ(bystander.HeldRequests(), 0);
    // Coming forward for a held file is not a Next Window request.
    EXPECT_EQ(holder.Requests(), 0);
}

// The editor asked to come forward gets the asking editor's activation token with the
// request (a Wayland compositor gives the focus only with one). The token is asked for only
// when there is an editor to send it to, and one that cannot travel in a message is left out.
TEST_F(InstanceLinkTest, RequestsCarryTheAskingEditorsActivationToken)
{
    QTemporaryDir files;
    const QString book = files.path() + "/book.html";
    {
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CLinkThread a, b;
    ASSERT_TRUE(a.Listen());
    ASSERT_TRUE(b.Listen());
    b.NoteActivated();
    a.NoteActivated();
    const QByteArray longest(CInstanceLink::kMaxToken, 'x');
    struct Case
    {
        QByteArray source;
        QByteArray received;
    };
    const Case cases[] = {
        {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
        {"gnome-shell/Tovarel/4242-1-host_TIME123", "gnome-shell/Tovarel/4242-1-host_TIME123"},
        {longest, longest},
        {longest + 'x', ""},
        {"two words", ""},
        {"line\nbreak", ""},
        {"", ""},
    };
    int nAsked = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.source.left(40).toStdString());
        a.SetTokenSource(test.source);
        ASSERT_TRUE(a.ActivateNext());
        EXPECT_EQ(a.TokensAsked(), ++nAsked);
        EXPECT_EQ(b.LastToken(), test.received);
        // b came forward; a heads the order again for the next case.
        a.NoteActivated();
    }

    // A file another editor holds: that editor comes forward with the token.
    b.SetHeldFile(book);
    a.SetTokenSource("held-file-token");
    EXPECT_TRUE(a.ActivateHolderOf(book));
    EXPECT_EQ(b.HeldRequests(), 1);
    EXPECT_EQ(b.LastToken(), QByteArray("held-file-token"));

    // The last editor in the order asks the desktop for nothing.
    a.NoteActivated();
    b.SetTokenSource("unused");
    EXPECT_FALSE(b.ActivateNext());
    EXPECT_EQ(b.TokensAsked(), 0);
}

TEST_F(InstanceLinkTest, AnEditorNeverActivatedCountsFromItsStart)
{
    CLinkThread a, b;
    ASSERT_TRUE(a.Listen());
    ASSERT_TRUE(b.Listen());
    b.NoteActivated();
    a.NoteActivated();
    QThread::usleep(100);
    CLinkThread started; // started after both were activated: it heads the order
    ASSERT_TRUE(started.Listen());
    EXPECT_TRUE(started.ActivateNext());
    EXPECT_EQ(a.Requests(), 1);
    EXPECT_EQ(b.Requests(), 0);
    // a heads now, then the new one, then b.
    EXPECT_TRUE(a.ActivateNext());
    EXPECT_EQ(started.Requests(), 1);
    EXPECT_FALSE(b.ActivateNext());
}

TEST_F(InstanceLinkTest, SocketOfAnEndedEditorIsSkippedAndRemoved)
{
    CLinkThread a, b;
    ASSERT_TRUE(a.Listen());
    ASSERT_TRUE(b.Listen());
    const QString dead = CInstanceLink::SocketFolder() + QStringLiteral("7ffffffe-1");
    MakeDeadSocket(dead);
    ASSERT_TRUE(QFileInfo::exists(dead));
    b.NoteActivated();
    a.NoteActivated();

    EXPECT_TRUE(a.ActivateNext());
    EXPECT_EQ(b.Requests(), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));

    // A dead socket is no follower either: the last live editor still does nothing.
    MakeDeadSocket(dead);
    EXPECT_FALSE(a.ActivateNext());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_EQ(b.Requests(), 1);
}

TEST_F(InstanceLinkTest, ClosingAnEditorRemovesItsSocket)
{
    {
        CLinkThread a;
        ASSERT_TRUE(a.Listen());
        EXPECT_EQ(SocketNames().size(), 1);
    }
    EXPECT_TRUE(SocketNames().isEmpty());
}

TEST_F(InstanceLinkTest, GarbageMessagesAreIgnoredAndTheConnectionClosed)
{
    CLinkThread b;
    ASSERT_TRUE(b.Listen());
    const QStringList names = SocketNames();
    ASSERT_EQ(names.size(), 1);
    const QString path = CInstanceLink::SocketFolder() + names.first();

    struct Case
    {
        QByteArray message;
        bool bActedOn;
    };
    const Case cases[] = {
        {"hello\n", false},
        {"ACTIVATE\n", false},
        {"activate", false},             // the line never ends
        {"activate\nactivate\n", false}, // more than one line
        {" activate\n", false},
        {QByteArray(4096, 'a'), false},
        {QByteArray("activate\0\n", 10), false},
        {"holds 1\n", false},
        {"holds 1 2 3 4\n", false},
        {"holds 1 2 \n", false},
        {"holds 1 2 to\x01ken\n", false},
        {"activate \n", false},
        {"activate two words\n", false},
        {"activated\n", false},
        {"activate\ttoken\n", false},
        {"activate " + QByteArray(CInstanceLink::kMaxToken + 1, 't') + "\n", false},
        {"holds x 2\n", false},
        {"holds 1  2\n", false},
        {"activate\n", true},
        {"activate token-1\n", true},
    };
    int nExpected = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.message.left(40).toStdString());
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(test.message);
        socket.waitForBytesWritten(1000);
        QByteArray answer;
        QDeadlineTimer deadline(2000);
        while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
            socket.waitForReadyRead(int(deadline.remainingTime()));
            answer += socket.readAll();
        }
        answer += socket.readAll();
        // Either way the editor hangs up; only a valid message gets an answer.
        EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
        if (test.bActedOn) {
            ++nExpected;
            EXPECT_EQ(answer, QByteArray("ok\n"));
        } else {
            EXPECT_TRUE(answer.isEmpty());
        }
        EXPECT_EQ(b.Requests(), nExpected);
    }
}

// Connects to path as another user (when uid is not ours) and sends "activate"; returns what
// came back. The child keeps root's file-system identity only to get through the private
// folder, which another user's process could not even enter; the credentials the listening
// editor sees are the effective user's.
QByteArray ActivateAsUser(const QString &path, uid_t uid)
{
    const QByteArray native = QFile::encodeName(path);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (uid != ::geteuid() && ::setresuid(0, uid, 0) != 0)
            ::_exit(3);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(4);
        // The editor may hang up on another user before the message is even written: that
        // is the refusal too, with nothing received.
        if (::send(fd, "activate\n", 9, MSG_NOSIGNAL) != 9)
            ::_exit(0);
        char buffer[64];
        pollfd wait{fd, POLLIN, 0};
        while (::poll(&wait, 1, 3000) > 0) {
            const ssize_t size = ::read(fd, buffer, sizeof(buffer));
            if (size <= 0)
                break;
            if (::write(pipeFds[1], buffer, size_t(size)) != size)
                break;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray received;
    char buffer[64];
    ssize_t size;
    while ((size = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        received.append(buffer, size);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed " + QByteArray::number(WEXITSTATUS(status));
    return received;
}

TEST_F(InstanceLinkTest, PeerOfAnotherUserIsCutOffUnread)
{
    // The check itself on a connected pair: the other end is this process.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(CInstanceLink::PeerHasUid(pair[0], ::geteuid()));
    EXPECT_FALSE(CInstanceLink::PeerHasUid(pair[0], ::geteuid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(CInstanceLink::PeerHasUid(-1, ::geteuid()));

    if (::geteuid() != 0)
        GTEST_SKIP() << "a process of another user can only be made as root";
    CLinkThread b;
    ASSERT_TRUE(b.Listen());
    const QString path = CInstanceLink::SocketFolder() + SocketNames().value(0);
    // The same request from this user is served, so the refusal below is the uid's doing.
    EXPECT_EQ(ActivateAsUser(path, ::geteuid()), QByteArray("ok\n"));
    EXPECT_EQ(b.Requests(), 1);
    EXPECT_EQ(ActivateAsUser(path, 65534), QByteArray());
    EXPECT_EQ(b.Requests(), 1);
}

TEST_F(InstanceLinkTest, SocketFolderIsPrivateToTheUser)
{
    const QString folder = CInstanceLink::SocketFolder();
    EXPECT_EQ(folder, m_runtime.path() + QStringLiteral("/tovarel/"));
    const QByteArray native = QFile::encodeName(folder.chopped(1));

    // Created with mode 0700; a looser mode is tightened.
    {
        CLinkThread a;
        ASSERT_TRUE(a.Listen());
        struct stat st;
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        ASSERT_EQ(::chmod(native.constData(), 0755), 0);
    }
    {
        CLinkThread a;
        ASSERT_TRUE(a.Listen());
        struct stat st;
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }

    // A link in place of the folder is refused, and nothing lands where it points.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), native.constData()), 0);
    {
        CLinkThread a;
        EXPECT_FALSE(a.Listen());
        EXPECT_FALSE(a.ActivateNext());
    }
    EXPECT_TRUE(
        QDir(elsewhere.path())
            .isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    ASSERT_EQ(::unlink(native.constData()), 0);

    // So is a plain file, and a folder of another user.
    {
        QFile file(folder.chopped(1));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        CLinkThread a;
        EXPECT_FALSE(a.Listen());
    }
    ASSERT_EQ(::unlink(native.constData()), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        CLinkThread a;
        EXPECT_FALSE(a.Listen());
    }
}

TEST_F(InstanceLinkTest, WithoutARuntimeFolderTheSocketsLieInTheUserTemporaryFolder)
{
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CInstanceLink::SocketFolder(), GetUserTempFolder() + QStringLiteral("instances/"));
    CLinkThread a, b;
    ASSERT_TRUE(a.Listen());
    ASSERT_TRUE(b.Listen());
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(CInstanceLink::SocketFolder().chopped(1)).constData(), &st),
              0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    b.NoteActivated();
    a.NoteActivated();
    EXPECT_TRUE(a.ActivateNext());
    EXPECT_EQ(b.Requests(), 1);
    // The work folders' clean-up leaves the sockets' folder alone.
    RemoveStaleWorkFolders();
    EXPECT_EQ(SocketNames().size(), 2);
}

} // namespace
