#pragma once

#include "link/linkevent.h"
#include "link/linktiming.h"
#include "link/namelookup.h"
#include "protocol/protocol.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

// The command connection to the instrument, as an event-driven socket
// control: operations return at once and their outcome comes later as
// signals on the owner's thread.
//
// Send completion is counted per send, not per Qt signal: Qt may write
// several queued sends in one go and report them with one bytesWritten().
// Every sendData() that returns true is therefore followed, only after the
// caller has returned to the event loop, by one or more sendProgress()
// reports, the last of them with nothing remaining.
//
// The link also tells why it is not connected, in words for the operator:
// an attempt that fails or gets no answer within the connect limit ends
// with connectFailed(reason), and a connection that ends without our asking
// with closed(cause), a dead one included (see LinkTiming).
//
// A host name is looked up on a thread that the program's end does not wait
// for (see NameLookup): a close, or the program's exit, never waits for a
// name server.
//
// Each line handed to the socket, each arrival taken from it, and the
// link's start and end with their reasons come out as happened(), the
// stream that the trace reads.
class TcpLink : public QObject {
    Q_OBJECT

public:
    explicit TcpLink(quint16 remotePort = Vexa::Port, const Vexa::LinkTiming &timing = {},
                     QObject *parent = nullptr);
    ~TcpLink() override;

    void setRemoteHost(const QString &hostName) { host = hostName; }

    // Starts connecting to the host set last, on the port given at
    // construction; success comes as connected().
    // An attempt under way, or a connection, is dropped first.
    void connectToRemoteHost();

    // Closes the connection in any state. A close of our own raises no closed().
    void close();

    bool isConnected() const;

    // "127.0.0.1 port 8462": the host as given and the port, for the
    // operator; once connected, the peer's address instead of its name.
    QString target() const;

    // Hands one whole command line to the socket. Returns false, and
    // reports nothing, when there is no connection to send it on, or while
    // MaxUnfinishedSends sends have not gone out yet.
    bool sendData(const QByteArray &line);

    // A peer that stops reading must not make the program hold ever more
    // (the window's resend timer would offer a query every 10 ms); a few
    // unfinished sends are normal, dozens mean that nothing goes out.
    static constexpr std::size_t MaxUnfinishedSends = 32;
    // Sends handed to the socket whose last sendProgress() has not come yet:
    // how many completions are still due, whoever sent them.
    std::size_t unfinishedSends() const { return sendEnds.size(); }

    // All bytes received and not yet taken.
    QByteArray getData();

signals:
    void connected();
    // An attempt ended without a connection; no closed() follows.
    void connectFailed(const QString &reason);
    // The connection ended without our asking: the instrument closed or
    // reset it, or stopped answering.
    void closed(const QString &cause);
    void dataArrival(qint64 bytesTotal);
    // Progress of the oldest unfinished send: how much of it has gone out,
    // and how much of it is left.
    void sendProgress(qint64 bytesSent, qint64 bytesRemaining);
    // One event of the stream, as it happens: Sent from within sendData(),
    // Received from within getData().
    void happened(const LinkEvent &event);

private:
    void reportConnected();
    void connectToAddresses(const QList<QHostAddress> &addresses);
    void connectToNextAddress();
    void noteError(QAbstractSocket::SocketError error);
    void giveUpAttempt();
    void reportConnectFailure();
    void reportPeerClose();
    void reportDataArrival();
    void reportBytesWritten(qint64 bytes);
    void forgetSends();
    void report(LinkEvent::Kind kind, const QString &what);
    void reportBytes(LinkEvent::Kind kind, const QByteArray &bytes);
    // close() without an event, for an attempt that is given up.
    void drop();

    // A child, so that tools and tests can find it and see its state.
    QTcpSocket socket{this};
    QString host = QStringLiteral("0.0.0.0");
    quint16 port;
    // "127.0.0.1:8462" in the events: the host as given, once connected the peer.
    QString tracedPeer;
    Vexa::LinkTiming timing;
    // Runs from the start of an attempt until it connects or fails.
    QTimer connectLimit{this};
    // Qt reports a failed attempt from within connectToHost() where the
    // system refuses it at once (Winsock under Wine does on loopback); the
    // report still comes from the event loop, after the caller's return.
    QTimer failureReport{this};
    QString failureReason;
    // Finds a host name's addresses; an IP address needs no lookup.
    NameLookup lookup{this};
    // The name's addresses not tried yet in this attempt, best first; the
    // next is tried from the event loop when one fails.
    QList<QHostAddress> untriedAddresses;
    QTimer nextAddress{this};
    // What ended the connection, known from the error Qt reports before
    // it reports the close.
    QAbstractSocket::SocketError lossError = QAbstractSocket::RemoteHostClosedError;

    // Stream offsets, counted from the connect, at which each unfinished
    // send ends, oldest first; and how much of the stream has gone out.
    std::deque<qint64> sendEnds;
    qint64 bytesQueued = 0;
    qint64 bytesWritten = 0;
    qint64 currentSendStart = 0;
};
