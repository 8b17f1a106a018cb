#include "tcplink.h"

TcpLink::TcpLink(quint16 remotePort, QObject *parent)
    : QObject(parent)
    , port(remotePort) {
    connect(&socket, &QTcpSocket::connected, this, &TcpLink::reportConnected);
    connect(&socket, &QTcpSocket::disconnected, this, &TcpLink::reportPeerClose);
    connect(&socket, &QTcpSocket::readyRead, this, &TcpLink::reportDataArrival);
    connect(&socket, &QTcpSocket::bytesWritten, this, &TcpLink::reportBytesWritten);
}

// Going away is a close of our own: the socket's destructor would otherwise
// report it as the peer's, into an owner that is being destroyed.
TcpLink::~TcpLink() {
    close();
}

void TcpLink::connectToRemoteHost() {
    close();
    socket.connectToHost(host, port);
}

void TcpLink::close() {
    // abort() emits disconnected() at once; that is our own close, not the peer's.
    const QSignalBlocker ownClose(socket);
    socket.abort();
    forgetSends();
}

bool TcpLink::isConnected() const {
    return socket.state() == QAbstractSocket::ConnectedState;
}

bool TcpLink::sendData(const QByteArray &line) {
    if (!isConnected() || line.isEmpty() || sendEnds.size() >= MaxUnfinishedSends)
        return false;
    if (socket.write(line) != line.size())
        return false;
    bytesQueued += line.size();
    sendEnds.push_back(bytesQueued);
    return true;
}

QByteArray TcpLink::getData() {
    return socket.readAll();
}

void TcpLink::reportConnected() {
    // Without it Nagle's algorithm holds back a query sent while the previous
    // one is still unacknowledged, and the window's pacing stalls.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    emit connected();
}

void TcpLink::reportPeerClose() {
    forgetSends();
    emit closed();
}

void TcpLink::reportDataArrival() {
    emit dataArrival(socket.bytesAvailable());
}

void TcpLink::reportBytesWritten(qint64 bytes) {
    bytesWritten += bytes;
    // A send is reported once some of it has gone out. A handler may send
    // again from within a report; that send is not written yet, so its
    // reports come with a later bytesWritten(), after the handler's return.
    while (!sendEnds.empty() && bytesWritten > currentSendStart) {
        const qint64 end = sendEnds.front();
        const qint64 remaining = qMax<qint64>(0, end - bytesWritten);
        const qint64 sent = qMin(end, bytesWritten) - currentSendStart;
        if (remaining == 0) {
            sendEnds.pop_front();
            currentSendStart = end;
        }
        emit sendProgress(sent, remaining);
        if (remaining > 0)
            break;
    }
}

void TcpLink::forgetSends() {
    sendEnds.clear();
    bytesQueued = 0;
    bytesWritten = 0;
    currentSendStart = 0;
}
