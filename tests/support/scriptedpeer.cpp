#include "scriptedpeer.h"

#include "socketcalls.h"

#include <QTest>

ScriptedPeer::ScriptedPeer(QObject *parent)
    : QObject(parent) {
    connect(&server, &QTcpServer::newConnection, this, &ScriptedPeer::acceptClient);
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("ScriptedPeer: cannot listen on 127.0.0.1: %s", qPrintable(server.errorString()));
}

QList<QByteArray> ScriptedPeer::lines() const {
    QList<QByteArray> result = bytes.split('\n');
    result.removeLast(); // what follows the last LF is not a line yet
    return result;
}

void ScriptedPeer::send(const QByteArray &data) {
    QVERIFY2(client, "ScriptedPeer::send without a client");
    client->write(data);
    client->flush();
}

void ScriptedPeer::closeClient() {
    if (client)
        client->disconnectFromHost();
}

void ScriptedPeer::resetClient() {
    if (!client)
        return;
    QVERIFY(SocketCalls::lingerNotOnClose(client->socketDescriptor()));
    client->abort();
}

void ScriptedPeer::setReading(bool enabled) {
    reading = enabled;
    if (client) {
        // A small read buffer makes the kernel's window fill and the
        // client's writes back up once we stop taking bytes.
        client->setReadBufferSize(enabled ? 0 : 1);
        if (enabled)
            readClient();
    }
}

void ScriptedPeer::acceptClient() {
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        // A client that has gone but is not deleted yet makes way for the next.
        if (hasClient()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        client = socket;
        client->setParent(this);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!reading)
            client->setReadBufferSize(1);
        connect(client, &QTcpSocket::readyRead, this, &ScriptedPeer::readClient);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        emit clientConnected();
    }
}

void ScriptedPeer::readClient() {
    if (!reading || !client)
        return;
    const QByteArray data = client->readAll();
    if (data.isEmpty())
        return;
    bytes += data;
    emit bytesReceived();
}
