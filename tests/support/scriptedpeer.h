#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A stand-in instrument for tests that need to see the exact bytes on the
// wire or to misbehave on purpose: it listens on 127.0.0.1 at a free port,
// records what its one client sends, and answers only when told to.
class ScriptedPeer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedPeer(QObject *parent = nullptr);

    quint16 port() const { return server.serverPort(); }
    bool hasClient() const { return client && client->state() == QAbstractSocket::ConnectedState; }

    // Everything received so far, and the LF-ended lines in it (without LF).
    QByteArray received() const { return bytes; }
    QList<QByteArray> lines() const;

    void send(const QByteArray &data);
    // Closes the connection from the instrument's side.
    void closeClient();
    // Resets the connection (RST rather than FIN).
    void resetClient();
    // A peer that stops reading lets the client's sends pile up.
    void setReading(bool reading);

signals:
    void clientConnected();
    void bytesReceived();

private:
    void acceptClient();
    void readClient();

    QTcpServer server;
    QPointer<QTcpSocket> client;
    QByteArray bytes;
    bool reading = true;
};
