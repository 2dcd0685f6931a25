// The link between running editors of one user: each editor listens on a local socket in a
// private per-user folder, so that New Window and Next Window can reach the other editors.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

class CInstanceLink : public QObject
{
    Q_OBJECT
public:
    explicit CInstanceLink(QObject *parent = nullptr);
    ~CInstanceLink() override;

    // Makes this editor reachable by the others; false when it cannot (the editor still
    // works, it is only left out of the window order).
    bool Listen();
    // This editor's window came to the foreground: it heads the window order now.
    void NoteActivated();
    // Asks the editor that follows this one in the window order (most recently activated
    // first) to come forward; false when none follows. The order does not wrap around.
    bool ActivateNext();
    // Asks the other editors whether one of them has the file at path open (and can write
    // it); that one comes forward and true is returned.
    bool ActivateHolderOf(const QString &path);
    // How this editor answers that question: whether it holds the file with that identity.
    void SetFileHolder(std::function<bool(quint64 nDevice, quint64 nInode)> fnHolds);
    // Where the requests above get the desktop's permission for the other editor to take the
    // focus (a Wayland activation token; empty where the desktop needs none). Asked once per
    // request, and only when there is another editor to ask.
    void SetActivationTokenSource(std::function<QByteArray()> fnToken);

    // Whether token can travel in a message: 1 to kMaxToken visible ASCII characters.
    static bool IsValidToken(const QByteArray &token);
    static constexpr int kMaxToken = 200;

    // The private per-user folder that holds the editors' sockets, with a trailing "/".
    static QString SocketFolder();
    // Whether the process at the other end of the connected local socket fd runs as uid.
    static bool PeerHasUid(int fd, uint uid);

Q_SIGNALS:
    // Another editor asked this one to come forward, with the activation token it got for
    // that (empty when it had none).
    void activateRequested(const QByteArray &token);
    // Another editor was about to open the file this one holds; this one comes forward.
    void heldFileRequested(const QByteArray &token);

private:
    // The socket names of the other editors of this user (not checked for being alive).
    QStringList OtherEditors() const;
    // The token of the source when it can travel in a message, otherwise empty.
    QByteArray ActivationToken() const;
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *pSocket);

    QLocalServer *m_pServer = nullptr;
    QString m_strName;   // the file name of this editor's socket
    qint64 m_nStamp = 0; // monotonic nanoseconds of the last activation (or of the start)
    int m_nPending = 0;  // connections waiting for their message
    std::function<bool(quint64, quint64)> m_fnHoldsFile;
    std::function<QByteArray()> m_fnActivationToken;
};
