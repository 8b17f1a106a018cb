#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// One thing that happened on the wire, as the command link and the
// service-request receiver report it: a command line handed to the socket,
// bytes taken from it, the link coming up or ending, a datagram. The trace
// and the exchange log both read this one stream (TcpLink::happened,
// UdpLink::happened).
struct LinkEvent {
    enum class Kind : quint8 {
        Sent,     // a command line handed to the socket: bytes
        Received, // bytes taken from the socket
        Opening,  // the link coming up: what
        Ending,   // its end, and why: what
        Datagram, // a datagram from peer: bytes
    };

    Kind kind = Kind::Sent;
    // When, as local time shows it (ms since the epoch), and on a clock that
    // never jumps, for round trips.
    qint64 wallTime = 0;
    std::chrono::steady_clock::time_point at;
    // "127.0.0.1:8462", the sender for a datagram, "*:8462" for the receiver.
    QString peer;
    QByteArray bytes;
    QString what;

    // Stamped with the present time.
    static LinkEvent now(Kind kind, const QString &peer);
};
