#pragma once

// What goes over the wire, byte for byte and as it happens, one line per
// event on the logging category vexa.trace (vexa-eth --trace, or
// QT_LOGGING_RULES=vexa.trace.info=true):
//
//   14:27:12.306 + 127.0.0.1:8462 connecting
//   14:27:12.306 + 127.0.0.1:8462 connected from 127.0.0.1:53936
//   14:27:12.410 > 127.0.0.1:8462 6 *idn?<LF>
//   14:27:12.410 < 127.0.0.1:8462 42 Morvane,VEXA-ETH Simulator,SIM-0001,1.0.0<LF>
//   14:27:12.513 > 127.0.0.1:8462 21 *SRE 4 ; typingerror<LF>
//   14:27:12.514 < 127.0.0.1:48366 SRQ 68 2 <SOH>D
//   14:27:13.090 - 127.0.0.1:8462 closed
//
// The local time; the mark: > handed to the socket, < taken from it,
// + the link coming up, - its end; the peer (a service request's sender);
// then the bytes' count and the bytes as text, or what happened and why.
// A datagram says first whether it is a service request and its status
// byte, or that it is ignored.
//
// The lines are one reader of the links' event stream (linkevent.h).

#include "link/linkevent.h"

#include <QLoggingCategory>
#include <QString>

class QByteArray;
class QHostAddress;
class QTime;

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

namespace Trace {

enum class Mark : char { Sent = '>', Received = '<', Opening = '+', Ending = '-' };

// From now on lines are written, unless QT_LOGGING_RULES says otherwise.
void switchOn();
// While it is off, nothing of a line is built.
inline bool isOn() {
    return lcTrace().isInfoEnabled();
}

// The bytes as one line of text that reads back unambiguously: printable
// ASCII as itself but "<" as "<<", control codes by name (<NUL> ... <CR>
// ... <US>, <DEL>), and 0x80 to 0xFF as <xNN> in upper-case hex.
QString bytesAsText(const QByteArray &bytes);
// "6 *idn?<LF>": the count, then the bytes as text.
QString counted(const QByteArray &bytes);
// "127.0.0.1:8462", or "[::1]:8462" where the address has colons itself.
QString endpoint(const QHostAddress &address, quint16 port);
QString endpoint(const QString &host, quint16 port);
// One whole line: "10:15:02.120 > 127.0.0.1:8462 6 *idn?<LF>".
QString line(const QTime &time, Mark mark, const QString &peer, const QString &what);

// Writes the event's line if the trace is on.
void record(const LinkEvent &event);

} // namespace Trace
