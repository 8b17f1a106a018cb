#include "simulator.h"

#include "instrument.h"
#include "session.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

Simulator::Simulator(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_serviceRequestSocket(new QUdpSocket(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &Simulator::acceptConnections);
}

bool Simulator::listen(const QHostAddress &address, quint16 port) {
    return m_server->listen(address, port);
}

QString Simulator::errorString() const {
    return m_server->errorString();
}

QHostAddress Simulator::serverAddress() const {
    return m_server->serverAddress();
}

quint16 Simulator::serverPort() const {
    return m_server->serverPort();
}

void Simulator::setServiceRequestPort(quint16 port) {
    m_serviceRequestPort = port;
}

quint16 Simulator::serviceRequestPort() const {
    return m_serviceRequestPort;
}

int Simulator::sessionCount() const {
    return m_sessionCount;
}

void Simulator::acceptConnections() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_sessionCount < MaxSessions)
            startSession(socket);
        else
            refuseSession(socket);
    }
}

// Seeds follow the order of connections, so runs repeat their readings.
void Simulator::startSession(QTcpSocket *socket) {
    auto session = new Session(socket, Instrument::DefaultSeed + m_sessionsStarted++, this);
    ++m_sessionCount;
    connect(session, &Session::lineReceived, this, &Simulator::lineReceived);
    connect(session, &Session::lineDiscarded, this, &Simulator::lineDiscarded);
    connect(session, &Session::replySent, this, &Simulator::replySent);
    connect(session, &Session::serviceRequested, this, &Simulator::sendServiceRequest);
    connect(session, &Session::readingPaused, this, &Simulator::readingPaused);
    connect(session, &Session::readingResumed, this, &Simulator::readingResumed);
    connect(session, &Session::finished, this, &Simulator::endSession);
    connect(session, &Session::finished, this, &Simulator::sessionClosed);
    connect(session, &Session::finished, session, &QObject::deleteLater);
    emit sessionOpened(session->peerName());
}

void Simulator::refuseSession(QTcpSocket *socket) {
    emit sessionRefused(Session::nameOf(socket->peerAddress(), socket->peerPort()));
    socket->close();
    socket->deleteLater();
}

void Simulator::endSession() {
    --m_sessionCount;
}

// Only ever to the client whose commands raised the request.
void Simulator::sendServiceRequest(quint8 statusByte, const QHostAddress &peer) {
    QByteArray datagram;
    datagram += Vexa::ServiceRequestMarker;
    datagram += char(statusByte);
    if (m_serviceRequestSocket->writeDatagram(
            QNetworkDatagram(datagram, peer, m_serviceRequestPort)) == datagram.size())
        emit serviceRequestSent(statusByte, Session::nameOf(peer, m_serviceRequestPort));
}
