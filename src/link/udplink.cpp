#include "udplink.h"

#include <QNetworkDatagram>

UdpLink::UdpLink(quint16 localPort, QObject *parent)
    : QObject(parent)
    , port(localPort) {
    connect(&socket, &QUdpSocket::readyRead, this, &UdpLink::receiveDatagrams);
}

bool UdpLink::bind() {
    return socket.bind(QHostAddress::Any, port);
}

void UdpLink::receiveDatagrams() {
    // Qt signals the next datagram only once the pending ones are read.
    while (socket.hasPendingDatagrams()) {
        current = socket.receiveDatagram().data();
        emit dataArrival(current.size());
    }
    current.clear();
}
