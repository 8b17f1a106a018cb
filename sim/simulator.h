#pragma once

// The simulated VEXA-ETH interface: accepts command connections and sends
// service requests. Each connection gets an instrument of its own, so
// clients never see each other's status or errors.

#include "protocol/protocol.h"

#include <QHostAddress>
#include <QObject>

#include <chrono>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

class Simulator : public QObject {
    Q_OBJECT

public:
    // Connections beyond this are closed at once.
    static constexpr int MaxSessions = 16;

    explicit Simulator(QObject *parent = nullptr);

    // Port 0 picks a free port; serverPort() tells which.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = Vexa::Port);
    QString errorString() const;
    QHostAddress serverAddress() const;
    quint16 serverPort() const;

    // Service requests go to this UDP port of the client that caused them.
    void setServiceRequestPort(quint16 port);
    quint16 serviceRequestPort() const;
    // Off, none is sent, as behind a firewall that drops them; each one
    // withheld is still told by serviceRequestWithheld().
    void setServiceRequestsSent(bool sent);

    // Replies end with CR LF rather than LF, as many instruments' do; for
    // connections that start afterwards.
    void setCrLfReplies(bool crLf);

    // Every reply is held this long before it is written; for connections
    // that start afterwards.
    void setReplyDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replyDelay() const;

    int sessionCount() const;

signals:
    void sessionOpened(const QString &peerName);
    void sessionClosed(const QString &peerName);
    void sessionRefused(const QString &peerName);
    // A command line, without its LF.
    void lineReceived(const QByteArray &line);
    // A line over Session::MaxLineLength bytes was dropped.
    void lineDiscarded();
    // A reply, without its LF.
    void replySent(const QByteArray &reply);
    void serviceRequestSent(quint8 statusByte, const QString &destination);
    void serviceRequestWithheld(quint8 statusByte, const QString &destination);
    // A client left so many replies unread that its commands wait.
    void readingPaused();
    void readingResumed();

private:
    void acceptConnections();
    void startSession(QTcpSocket *socket);
    void refuseSession(QTcpSocket *socket);
    void endSession();
    void sendServiceRequest(quint8 statusByte, const QHostAddress &peer);

    QTcpServer *server = nullptr;
    QUdpSocket *serviceRequestSocket = nullptr;
    quint16 srqPort = Vexa::Port;
    bool serviceRequestsSent = true;
    bool crLfReplies = false;
    std::chrono::milliseconds delay{0};
    int openSessions = 0;
    quint32 sessionsStarted = 0;
};
