#include "link/udplink.h"
#include "link/trace.h"

#include <QNetworkDatagram>

UdpLink::UdpLink(quint16 localPort, QObject *parent)
    : QObject(parent)
    , port(localPort) {
    connect(&socket, &QUdpSocket::readyRead, this, &UdpLink::receiveDatagrams);
}

bool UdpLink::bind() {
    const bool bound = socket.bind(QHostAddress::Any, port);
    // "*": on every local address.
    const QString where = Trace::endpoint(QStringLiteral("*"), localPort());
    if (bound)
        Trace::event(Trace::Mark::Opening, where, QStringLiteral("listening for service requests"));
    else
        Trace::event(Trace::Mark::Ending, where, QLatin1String("not bound: ") + errorString());
    return bound;
}

void UdpLink::receiveDatagrams() {
    // Qt signals the next datagram only once the pending ones are read.
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        current = datagram.data();
        Trace::datagram(datagram.senderAddress(), quint16(datagram.senderPort()), current);
        emit dataArrival(current.size());
    }
    current.clear();
}
