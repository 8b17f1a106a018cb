/*
 * Turns each link event into one line on the vexa.trace category. record() chooses the mark and
 * the text by the event's kind, write() adds the local time, and line() joins the parts. The
 * helpers that render bytes and endpoints keep no state.
 */
#include "link/trace.h"

#include "link/controlnames.h"
#include "link/statusbyte.h"
#include "protocol/protocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QTime>

// Off unless asked for: below warnings, as the lines are information.
Q_LOGGING_CATEGORY(lcTrace, "vexa.trace", QtWarningMsg)

namespace Trace {

namespace {
void write(const LinkEvent &event, Mark mark, const QString &what) {
    const QTime time = QDateTime::fromMSecsSinceEpoch(event.wallTime).time();
    // The line goes through "%s" because wire bytes may hold a percent sign, which would otherwise
    // be read as a format.
    qCInfo(lcTrace, "%s", qUtf8Printable(line(time, mark, event.peer, what)));
}

QString datagramText(const QByteArray &datagram) {
    const std::optional<quint8> status = Vexa::statusByte(datagram);
    const QString kind =
        status ? QLatin1String("SRQ ") + QString::number(*status) : QStringLiteral("ignored");
    return kind + u' ' + counted(datagram);
}
} // namespace

void switchOn() {
    QLoggingCategory::setFilterRules(QStringLiteral("vexa.trace.info=true"));
}

QString bytesAsText(const QByteArray &bytes) {
    QString text;
    // A lower bound only: names, hex forms and a doubled "<" make the text longer than the bytes.
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, 0xB5 would be negative and miss the test against 0x80; as uchar it
        // comes out as "<xB5>".
        const auto code = uchar(c);
        // Doubled so that a literal "<LF>" on the wire reads "<<LF>" and a real line feed "<LF>".
        if (c == '<') {
            text += QLatin1String("<<");
        } else if (const QLatin1StringView name = Vexa::controlName(code); !name.isEmpty()) {
            text += u'<' + name + u'>';
        } else if (code >= 0x80) {
            text += QLatin1String("<x") + QString::number(code, 16).toUpper() + u'>';
        } else {
            text += QLatin1Char(c);
        }
    }
    return text;
}

QString counted(const QByteArray &bytes) {
    const QString count = QString::number(bytes.size());
    return bytes.isEmpty() ? count : count + u' ' + bytesAsText(bytes);
}

QString endpoint(const QHostAddress &address, quint16 port) {
    // A socket bound to both protocols sees IPv4 senders as ::ffff:a.b.c.d.
    bool isIPv4 = false;
    // The flag decides, not the number: 0 is also the value of the valid address 0.0.0.0.
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    const QString name = isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
    return endpoint(name, port);
}

QString endpoint(const QString &host, quint16 port) {
    const QString name = host.contains(u':') ? u'[' + host + u']' : host;
    return name + u':' + QString::number(port);
}

QString line(const QTime &time, Mark mark, const QString &peer, const QString &what) {
    // The mark's enumerator value is itself the character printed.
    return time.toString(u"HH:mm:ss.zzz") + u' ' + QLatin1Char(char(mark)) + u' ' + peer + u' ' +
           what;
}

void record(const LinkEvent &event) {
    if (!isOn())
        return;
    switch (event.kind) {
    case LinkEvent::Kind::Sent:
        write(event, Mark::Sent, counted(event.bytes));
        break;
    case LinkEvent::Kind::Received:
        write(event, Mark::Received, counted(event.bytes));
        break;
    case LinkEvent::Kind::Opening:
        write(event, Mark::Opening, event.what);
        break;
    case LinkEvent::Kind::Ending:
        write(event, Mark::Ending, event.what);
        break;
    case LinkEvent::Kind::Datagram:
        write(event, Mark::Received, datagramText(event.bytes));
        break;
    }
}

} // namespace Trace
