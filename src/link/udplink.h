#pragma once

#include "link/linkevent.h"
#include "protocol/protocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUdpSocket>

// The receiver of the instrument's service-request datagrams, as an
// event-driven socket control: after bind(), each datagram to the local
// port raises one dataArrival(), and getData() yields that datagram.
// The port's binding and each datagram, before its dataArrival(), also come
// out as happened(), the stream that the trace reads.
class UdpLink : public QObject {
    Q_OBJECT

public:
    explicit UdpLink(quint16 localPort = Vexa::Port, QObject *parent = nullptr);

    // Binds the local port on all local addresses. On failure returns false
    // and errorString() says why.
    bool bind();
    // Releases the port, so that another program can bind it at once.
    void close() { socket.close(); }
    bool isBound() const { return socket.state() == QAbstractSocket::BoundState; }
    // The port asked for, or once bound the port in use (the system's
    // choice when 0 was asked for).
    quint16 localPort() const { return isBound() ? socket.localPort() : port; }
    QString errorString() const { return socket.errorString(); }

    // The datagram that raised the current dataArrival().
    QByteArray getData() const { return current; }

signals:
    void dataArrival(qint64 bytesTotal);
    void happened(const LinkEvent &event);

private:
    void receiveDatagrams();

    QUdpSocket socket{this};
    quint16 port;
    QByteArray current;
};
