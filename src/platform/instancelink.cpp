#include "platform/instancelink.h"

#include "platform/errortext.h"
#include "workbook/workfolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// No editor waits longer than this for one other editor, so a hung or stopped editor delays
// a Next Window by a moment and never blocks it.
constexpr int kPeerTimeoutMs = 500;
// Messages are one short line (an activation token included); anything longer is not read
// further.
constexpr qint64 kMaxMessage = 256;
// Connections waiting for their message at one time; more are closed at once.
constexpr int kMaxPending = 16;

const QByteArray kQuery = QByteArrayLiteral("query\n");
// "activate[ <token>]\n": come forward, with the desktop's permission when there is one.
const QByteArray kActivate = QByteArrayLiteral("activate");
const QByteArray kActivated = QByteArrayLiteral("ok\n");
// "holds <device> <inode>[ <token>]\n", the numbers in hex: does the editor have that file
// open? Answered with kHeld (and the editor comes forward) or kNotHeld.
const QByteArray kHolds = QByteArrayLiteral("holds ");
const QByteArray kHeld = QByteArrayLiteral("yes\n");
const QByteArray kNotHeld = QByteArrayLiteral("no\n");

// The system-wide monotonic clock, so that the stamps of different processes compare.
qint64 MonotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Socket names are "<pid in lower-case hex>-<sequence>"; other entries of the folder (such as
// the temporary folder a server binds in before it renames its socket) are not editors.
bool IsSocketName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{1,8}-[0-9]{1,9}$"));
    return pattern.match(name).hasMatch();
}

// A socket file of this user: only those are connected to or removed.
bool IsOwnSocket(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// The user's runtime folder when the session has one (private to the user by the desktop's
// own rules), else empty.
QString RuntimeFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.startsWith(u'/'))
        return {};
    while (runtime.endsWith(u'/'))
        runtime.chop(1);
    return runtime + u'/';
}

bool PrepareSocketFolder(QString &strError)
{
    // Without a runtime folder the sockets lie below the per-user temporary folder, which is
    // checked first like for the work folders.
    if (RuntimeFolder().isEmpty() && !PrepareUserTempFolder(strError))
        return false;
    // Someone else could have put a folder or a link in its place to catch or redirect the
    // editors' messages: the same checks as for the work folders.
    return PrepareOwnedFolder(CInstanceLink::SocketFolder(), strError);
}

enum class PeerReply { Answered, Dead, Silent };

// Sends one message to the editor listening at path and reads its one-line answer, all within
// kPeerTimeoutMs. Dead: nobody listens there any more (the editor ended without removing its
// socket). Silent: no answer in time, or the other end is not this user.
PeerReply Exchange(const QString &path, const QByteArray &message, QByteArray &answer)
{
    answer.clear();
    QDeadlineTimer deadline(kPeerTimeoutMs);
    QLocalSocket socket;
    socket.setReadBufferSize(kMaxMessage);
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return socket.error() == QLocalSocket::ConnectionRefusedError ? PeerReply::Dead
                                                                      : PeerReply::Silent;
    }
    if (!CInstanceLink::PeerHasUid(int(socket.socketDescriptor()), ::geteuid()))
        return PeerReply::Silent;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return PeerReply::Silent;
    }
    while (!answer.contains('\n') && answer.size() < kMaxMessage) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return PeerReply::Silent;
        answer += socket.read(kMaxMessage - answer.size());
    }
    socket.abort();
    return answer.endsWith('\n') ? PeerReply::Answered : PeerReply::Silent;
}

// Position in the window order: the most recent stamp first; equal stamps by name, so that
// every editor sees the same order.
struct COrderKey
{
    qint64 m_nStamp;
    QString m_strName;
    bool operator<(const COrderKey &other) const // "comes before"
    {
        if (m_nStamp != other.m_nStamp)
            return m_nStamp > other.m_nStamp;
        return m_strName < other.m_strName;
    }
};

std::atomic<int> s_nSequence{0};

// " <token>" when there is one: the end of a message that may carry a token.
QByteArray TokenPart(const QByteArray &token)
{
    return token.isEmpty() ? QByteArray() : ' ' + token;
}

// "activate[ <token>]\n" as its token; false when message is no such request.
bool ParseActivate(const QByteArray &message, QByteArray &token)
{
    if (!message.startsWith(kActivate) || !message.endsWith('\n'))
        return false;
    const QByteArray rest = message.mid(kActivate.size()).chopped(1);
    if (rest.isEmpty()) {
        token.clear();
        return true;
    }
    token = rest.mid(1);
    return rest.startsWith(' ') && CInstanceLink::IsValidToken(token);
}

// "holds <device> <inode>[ <token>]\n" as the two numbers and the token; false when message
// is no such question.
bool ParseHolds(const QByteArray &message, quint64 &nDevice, quint64 &nInode, QByteArray &token)
{
    if (!message.startsWith(kHolds) || !message.endsWith('\n'))
        return false;
    const QList<QByteArray> parts = message.mid(kHolds.size()).chopped(1).split(' ');
    bool okDevice = false, okInode = false;
    if (parts.size() == 2 || parts.size() == 3) {
        nDevice = parts[0].toULongLong(&okDevice, 16);
        nInode = parts[1].toULongLong(&okInode, 16);
    }
    token = parts.value(2);
    return okDevice && okInode && (parts.size() == 2 || CInstanceLink::IsValidToken(token));
}

} // namespace

CInstanceLink::CInstanceLink(QObject *parent) : QObject(parent), m_nStamp(MonotonicNanoseconds()) {}

CInstanceLink::~CInstanceLink()
{
    // The server goes first: its connections must not outlive the members they count in.
    if (m_pServer) {
        const QString path = m_pServer->fullServerName();
        delete m_pServer;
        if (!path.isEmpty() && IsOwnSocket(path))
            ::unlink(QFile::encodeName(path).constData());
    }
}

QString CInstanceLink::SocketFolder()
{
    const QString runtime = RuntimeFolder();
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("tovarel/");
    return GetUserTempFolder() + QStringLiteral("instances/");
}

bool CInstanceLink::PeerHasUid(int fd, uint uid)
{
    ucred cred{};
    socklen_t size = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred))
        return false;
    return cred.uid == uid;
}

bool CInstanceLink::Listen()
{
    if (m_pServer)
        return true;
    QString strError;
    if (!PrepareSocketFolder(strError)) {
        qWarning("Other editors cannot reach this one: %s", qPrintable(strError));
        return false;
    }
    const QString folder = SocketFolder();
    const QString prefix = QString::number(QCoreApplication::applicationPid(), 16) + u'-';
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + QString::number(++s_nSequence);
        const QString path = folder + name;
        // A name in use is normally a live editor; a socket an ended editor left behind
        // (a process number used again) is cleared.
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
            QByteArray answer;
            if (!IsOwnSocket(path) || Exchange(path, kQuery, answer) != PeerReply::Dead)
                continue;
            ::unlink(QFile::encodeName(path).constData());
        }
        if (server->listen(path)) {
            m_strName = name;
            m_pServer = server.release();
            connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceLink::OnNewConnection);
            return true;
        }
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            break;
    }
    qWarning("Other editors cannot reach this one: %s", qPrintable(server->errorString()));
    return false;
}

void CInstanceLink::NoteActivated()
{
    m_nStamp = MonotonicNanoseconds();
}

QStringList CInstanceLink::OtherEditors() const
{
    QString strError;
    if (!PrepareSocketFolder(strError))
        return {};
    const QString folder = SocketFolder();
    QStringList others;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                     QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name != m_strName && IsSocketName(name) && IsOwnSocket(folder + name))
            others.append(name);
    }
    return others;
}

bool CInstanceLink::ActivateNext()
{
    const QString folder = SocketFolder();
    const COrderKey self{m_nStamp, m_strName};
    QList<COrderKey> followers;
    for (const QString &name : OtherEditors()) {
        const QString path = folder + name;
        QByteArray answer;
        const PeerReply reply = Exchange(path, kQuery, answer);
        if (reply == PeerReply::Dead) {
            ::unlink(QFile::encodeName(path).constData());
            continue;
        }
        bool ok = false;
        const qint64 stamp = answer.trimmed().toLongLong(&ok);
        if (reply != PeerReply::Answered || !ok)
            continue;
        const COrderKey key{stamp, name};
        if (self < key)
            followers.append(key);
    }
    if (followers.isEmpty())
        return false;
    std::sort(followers.begin(), followers.end());
    const QByteArray message = kActivate + TokenPart(ActivationToken()) + '\n';
    // The first that follows is asked; when it went away in the meantime, the one after it.
    for (const COrderKey &key : std::as_const(followers)) {
        QByteArray answer;
        if (Exchange(folder + key.m_strName, message, answer) == PeerReply::Answered &&
            answer == kActivated)
            return true;
    }
    return false;
}

bool CInstanceLink::ActivateHolderOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const QStringList others = OtherEditors();
    if (others.isEmpty())
        return false;
    const QByteArray message = kHolds + QByteArray::number(quint64(st.st_dev), 16) + ' ' +
                               QByteArray::number(quint64(st.st_ino), 16) +
                               TokenPart(ActivationToken()) + '\n';
    const QString folder = SocketFolder();
    for (const QString &name : others) {
        QByteArray answer;
        if (Exchange(folder + name, message, answer) == PeerReply::Answered && answer == kHeld)
            return true;
    }
    return false;
}

void CInstanceLink::SetFileHolder(std::function<bool(quint64, quint64)> fnHolds)
{
    m_fnHoldsFile = std::move(fnHolds);
}

void CInstanceLink::SetActivationTokenSource(std::function<QByteArray()> fnToken)
{
    m_fnActivationToken = std::move(fnToken);
}

bool CInstanceLink::IsValidToken(const QByteArray &token)
{
    return !token.isEmpty() && token.size() <= kMaxToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

QByteArray CInstanceLink::ActivationToken() const
{
    const QByteArray token = m_fnActivationToken ? m_fnActivationToken() : QByteArray();
    // A token that could not travel is left out: the request still goes, without it.
    return IsValidToken(token) ? token : QByteArray();
}

void CInstanceLink::OnNewConnection()
{
    while (QLocalSocket *pSocket = m_pServer->nextPendingConnection()) {
        // Only this user's editors may talk to this one; anyone else is cut off unread.
        if (m_nPending >= kMaxPending ||
            !PeerHasUid(int(pSocket->socketDescriptor()), ::geteuid())) {
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        ++m_nPending;
        pSocket->setReadBufferSize(kMaxMessage);
        connect(pSocket, &QObject::destroyed, this, [this] { --m_nPending; });
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { OnReadyRead(pSocket); });
        // A connection that says nothing in time is dropped.
        QTimer::singleShot(kPeerTimeoutMs, pSocket, [pSocket] {
            pSocket->abort();
            pSocket->deleteLater();
        });
        if (pSocket->bytesAvailable() > 0)
            OnReadyRead(pSocket);
    }
}

void CInstanceLink::OnReadyRead(QLocalSocket *pSocket)
{
    if (pSocket->state() != QLocalSocket::ConnectedState)
        return;
    const QByteArray data = pSocket->peek(kMaxMessage);
    const qsizetype newline = data.indexOf('\n');
    if (newline < 0) {
        if (data.size() >= kMaxMessage) {
            pSocket->abort();
            pSocket->deleteLater();
        }
        return; // the rest of the line is still on its way
    }
    // One line and nothing after it.
    const QByteArray message =
        data.size() == newline + 1 ? pSocket->read(newline + 1) : QByteArray();
    disconnect(pSocket, &QLocalSocket::readyRead, this, nullptr);
    if (message == kQuery) {
        pSocket->write(QByteArray::number(m_nStamp) + '\n');
        pSocket->disconnectFromServer();
    } else if (QByteArray token; ParseActivate(message, token)) {
        // The editor asked to come forward heads the order even when the desktop refuses to
        // raise its window.
        NoteActivated();
        pSocket->write(kActivated);
        pSocket->flush();
        pSocket->disconnectFromServer();
        Q_EMIT activateRequested(token);
    } else if (quint64 device = 0, inode = 0; ParseHolds(message, device, inode, token)) {
        const bool bHeld = m_fnHoldsFile && m_fnHoldsFile(device, inode);
        if (bHeld)
            NoteActivated();
        pSocket->write(bHeld ? kHeld : kNotHeld);
        pSocket->flush();
        pSocket->disconnectFromServer();
        if (bHeld)
            Q_EMIT heldFileRequested(token);
    } else {
        pSocket->abort();
        pSocket->deleteLater();
    }
}
