/*
 * Accepts TCP clients, wraps each in a Session and passes the session's signals on as the
 * simulator's own, so a listener has one object to connect to. Service requests take another way:
 * a session raises them, and they leave as UDP datagrams through one socket shared by the
 * sessions. Reply delay and line ending are handed to a session when it starts, whereas the
 * service request port and switch are read at each request and so affect open sessions too.
 */
#include "simulator.h"

#include "instrument.h"
#include "session.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

Simulator::Simulator(QObject *parent)
    : QObject(parent)
    , server(new QTcpServer(this))
    , serviceRequestSocket(new QUdpSocket(this)) {
    connect(server, &QTcpServer::newConnection, this, &Simulator::acceptConnections);
}

bool Simulator::listen(const QHostAddress &address, quint16 port) {
    return server->listen(address, port);
}

QString Simulator::errorString() const {
    return server->errorString();
}

QHostAddress Simulator::serverAddress() const {
    return server->serverAddress();
}

quint16 Simulator::serverPort() const {
    return server->serverPort();
}

void Simulator::setServiceRequestPort(quint16 port) {
    srqPort = port;
}

quint16 Simulator::serviceRequestPort() const {
    return srqPort;
}

void Simulator::setServiceRequestsSent(bool sent) {
    serviceRequestsSent = sent;
}

void Simulator::setCrLfReplies(bool crLf) {
    crLfReplies = crLf;
}

void Simulator::setReplyDelay(std::chrono::milliseconds replyDelay) {
    delay = replyDelay;
}

std::chrono::milliseconds Simulator::replyDelay() const {
    return delay;
}

int Simulator::sessionCount() const {
    return openSessions;
}

void Simulator::acceptConnections() {
    // One newConnection() may stand for several waiting clients, so the queue is drained until it
    // yields null.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (openSessions < MaxSessions)
            startSession(socket);
        else
            refuseSession(socket);
    }
}

// Seeds follow the order of connections, so runs repeat their readings.
void Simulator::startSession(QTcpSocket *socket) {
    // sessionsStarted never goes down, so the third session gets DefaultSeed + 2 even if the first
    // two have closed; a refused connection uses up no seed.
    auto session =
        new Session(socket, Instrument::DefaultSeed + sessionsStarted++, delay, crLfReplies, this);
    ++openSessions;
    connect(session, &Session::lineReceived, this, &Simulator::lineReceived);
    connect(session, &Session::lineDiscarded, this, &Simulator::lineDiscarded);
    connect(session, &Session::replySent, this, &Simulator::replySent);
    connect(session, &Session::serviceRequested, this, &Simulator::sendServiceRequest);
    connect(session, &Session::readingPaused, this, &Simulator::readingPaused);
    connect(session, &Session::readingResumed, this, &Simulator::readingResumed);
    // Slots run in the order they were connected: the count has already dropped when
    // sessionClosed() goes out. The session is still emitting at that point, hence deleteLater().
    connect(session, &Session::finished, this, &Simulator::endSession);
    connect(session, &Session::finished, this, &Simulator::sessionClosed);
    connect(session, &Session::finished, session, &QObject::deleteLater);
    emit sessionOpened(session->peerName());
}

void Simulator::refuseSession(QTcpSocket *socket) {
    // Named before close(), which can clear the peer's address and port.
    emit sessionRefused(Session::nameOf(socket->peerAddress(), socket->peerPort()));
    socket->close();
    socket->deleteLater();
}

void Simulator::endSession() {
    --openSessions;
}

// Only ever to the client whose commands raised the request.
void Simulator::sendServiceRequest(quint8 statusByte, const QHostAddress &peer) {
    if (!serviceRequestsSent) {
        emit serviceRequestWithheld(statusByte, Session::nameOf(peer, srqPort));
        return;
    }
    QByteArray datagram;
    datagram += Vexa::ServiceRequestMarker;
    datagram += char(statusByte);
    // Reported as sent only if the socket took the whole datagram; an error returns -1.
    if (serviceRequestSocket->writeDatagram(QNetworkDatagram(datagram, peer, srqPort)) ==
        datagram.size())
        emit serviceRequestSent(statusByte, Session::nameOf(peer, srqPort));
}
