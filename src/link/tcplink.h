#pragma once

#include "protocol.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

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
class TcpLink : public QObject {
    Q_OBJECT

public:
    explicit TcpLink(quint16 remotePort = Vexa::Port, QObject *parent = nullptr);
    ~TcpLink() override;

    QString remoteHost() const { return host; }
    void setRemoteHost(const QString &hostName) { host = hostName; }
    quint16 remotePort() const { return port; }

    // Starts connecting to remoteHost(); success comes as connected().
    // An attempt under way, or a connection, is dropped first.
    void connectToRemoteHost();

    // Closes the connection in any state. A close of our own raises no closed().
    void close();

    bool isConnected() const;

    // Hands one whole command line to the socket. Returns false, and
    // reports nothing, when there is no connection to send it on, or while
    // MaxUnfinishedSends sends have not gone out yet.
    bool sendData(const QByteArray &line);

    // A peer that stops reading must not make the program hold ever more
    // (the window's resend timer would offer a query every 10 ms); a few
    // unfinished sends are normal, dozens mean that nothing goes out.
    static constexpr std::size_t MaxUnfinishedSends = 32;

    // All bytes received and not yet taken.
    QByteArray getData();

signals:
    void connected();
    // The instrument closed the connection.
    void closed();
    void dataArrival(qint64 bytesTotal);
    // Progress of the oldest unfinished send: how much of it has gone out,
    // and how much of it is left.
    void sendProgress(qint64 bytesSent, qint64 bytesRemaining);

private:
    void reportConnected();
    void reportPeerClose();
    void reportDataArrival();
    void reportBytesWritten(qint64 bytes);
    void forgetSends();

    // A child, so that tools and tests can find it and see its state.
    QTcpSocket socket{this};
    QString host = QStringLiteral("0.0.0.0");
    quint16 port;

    // Stream offsets, counted from the connect, at which each unfinished
    // send ends, oldest first; and how much of the stream has gone out.
    std::deque<qint64> sendEnds;
    qint64 bytesQueued = 0;
    qint64 bytesWritten = 0;
    qint64 currentSendStart = 0;
};
