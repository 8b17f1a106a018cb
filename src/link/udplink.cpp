/*
 * Receives datagrams on one local port and announces each twice: first as a stream event, then as
 * dataArrival(). Both signals share the bytes in current, which getData() returns.
 */
#include "link/udplink.h"
#include "link/trace.h"

#include <QNetworkDatagram>

UdpLink::UdpLink(quint16 localPort, QObject *parent)
    : QObject(parent)
    , port(localPort) {
    connect(&socket, &QUdpSocket::readyRead, this, &UdpLink::receiveDatagrams);
    connect(this, &UdpLink::happened, this, &Trace::record);
}

bool UdpLink::bind() {
    const bool bound = socket.bind(QHostAddress::Any, port);
    // "*": on every local address.
    const QString where = Trace::endpoint(QStringLiteral("*"), localPort());
    // A failed bind is told as an Ending with the socket's error; localPort() then still names the
    // port asked for.
    LinkEvent event =
        LinkEvent::now(bound ? LinkEvent::Kind::Opening : LinkEvent::Kind::Ending, where);
    event.what = bound ? QStringLiteral("listening for service requests")
                       : QLatin1String("not bound: ") + errorString();
    emit happened(event);
    return bound;
}

void UdpLink::receiveDatagrams() {
    // Qt signals the next datagram only once the pending ones are read.
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        // Set before either signal, so that a handler finds this datagram through getData().
        current = datagram.data();
        LinkEvent event = LinkEvent::now(
            LinkEvent::Kind::Datagram,
            Trace::endpoint(datagram.senderAddress(), quint16(datagram.senderPort())));
        event.bytes = current;
        emit happened(event);
        emit dataArrival(current.size());
    }
    // Once the loop is done getData() yields nothing, so a handler must take its bytes during the
    // signal.
    current.clear();
}
