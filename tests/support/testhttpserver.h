// A small HTTP server of a test on 127.0.0.1 (nothing leaves the machine): it answers every
// GET with a small body of the kind its path names (a PNG for ".png", a stylesheet for
// ".css", a script for ".js") and notes each path asked for and each connection made.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A 1x1 PNG.
inline const QByteArray kTestPng =
    QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQI"
                           "AX8jx0gAAAABJRU5ErkJggg==");

class CTestHttpServer
{
public:
    CTestHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_nConnections;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_bListening = m_server.listen(QHostAddress::LocalHost);
    }
    bool IsListening() const { return m_bListening; }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QStringList m_arrRequested;
    int m_nConnections = 0;

private:
    void Serve(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
        if (words.size() < 2)
            return;
        const QString path = QString::fromLatin1(words[1]);
        m_arrRequested << path;
        QByteArray type = "text/plain", body = "x";
        if (path.contains(QLatin1String(".png"))) {
            type = "image/png";
            body = kTestPng;
        } else if (path.contains(QLatin1String(".css"))) {
            type = "text/css";
            body = "body { background: red; }";
        } else if (path.contains(QLatin1String(".js"))) {
            type = "application/javascript";
            body = "document.title = 'ran';";
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_bListening = false;
};
