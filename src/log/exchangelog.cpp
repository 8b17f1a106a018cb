/*
 * Builds log rows from link events, commands and paired replies, and keeps the newest in a bounded
 * ring. record(), command() and replies() each fill a row, cut its text to size and pass it to
 * append(), which alone adds to the ring and moves the serial numbers. The static functions work
 * the other way and turn a stored row into text, one cell at a time.
 */
#include "log/exchangelog.h"

#include "link/controlnames.h"
#include "link/statusbyte.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

// At least one row is kept: with a limit of 0, append() would call pop_front() on an empty deque.
ExchangeLog::ExchangeLog(std::size_t capacity, QObject *parent)
    : QObject(parent)
    , limit(qMax<std::size_t>(capacity, 1)) {}

void ExchangeLog::record(const LinkEvent &event) {
    LogRow row;
    row.wallTime = event.wallTime;
    switch (event.kind) {
    // These lines come in through command() and replies(); a row here would log them twice.
    case LinkEvent::Kind::Sent:
    case LinkEvent::Kind::Received:
        return;
    case LinkEvent::Kind::Opening:
    case LinkEvent::Kind::Ending:
        row.kind = LogRow::Kind::Link;
        setOwnText(row, event.peer + u' ' + event.what);
        break;
    case LinkEvent::Kind::Datagram: {
        row.kind = LogRow::Kind::ServiceRequest;
        const std::optional<quint8> status = Vexa::statusByte(event.bytes);
        // Anyone may send anything to the port: of other datagrams only their size.
        const QString text =
            status ? tr("%1 from %2").arg(*status).arg(event.peer)
                   : tr("not a service request: %n bytes from %1", nullptr, int(event.bytes.size()))
                         .arg(event.peer);
        setOwnText(row, text);
        break;
    }
    }
    append(std::move(row));
}

void ExchangeLog::command(const QByteArray &line, CommandOrigin origin, qint64 wallTime) {
    LogRow row;
    row.wallTime = wallTime;
    row.kind = LogRow::Kind::Command;
    row.origin = origin.kind;
    // Bounded before the cast, which would wrap: cycle 70000 is kept as 65535, not 4464.
    row.cycle = quint16(qBound(0, origin.cycle, int(std::numeric_limits<quint16>::max())));
    row.query = quint8(qBound(0, origin.query, 255));
    // Takes off one LF at most; a CR before it stays in the row.
    setText(row, line.endsWith('\n') ? QByteArrayView(line).chopped(1) : QByteArrayView(line));
    append(std::move(row));
}

// All lines of one arrival share its wall time and its arrival time; their round trips differ only
// by when each answered command was completed.
void ExchangeLog::replies(const std::vector<ReplyLedger::Reply> &replies, qint64 wallTime,
                          Clock::time_point arrival) {
    for (const ReplyLedger::Reply &reply : replies) {
        LogRow row;
        row.wallTime = wallTime;
        row.kind = LogRow::Kind::Reply;
        setText(row, reply.line);
        if (const std::optional<ReplyLedger::Command> &asked = reply.answers) {
            row.origin = asked->origin.kind;
            row.cycle = quint16(qBound(0, asked->origin.cycle, 65535));
            row.query = quint8(qBound(0, asked->origin.query, 255));
            row.answers = asked->line.endsWith('\n') ? asked->line.chopped(1) : asked->line;
            if (row.answers.size() > MaxTextBytes)
                row.answers.truncate(MaxTextBytes);
            // Without a completion time the row keeps NoRoundTrip, and its cell stays empty.
            if (asked->completed) {
                using std::chrono::microseconds;
                const auto took =
                    std::chrono::duration_cast<microseconds>(arrival - *asked->completed).count();
                // A negative time becomes 0, so it can't be mistaken for NoRoundTrip, which is -1.
                // The upper bound of qint32 is about 35 minutes in microseconds.
                row.roundTrip =
                    qint32(std::clamp<qint64>(took, 0, std::numeric_limits<qint32>::max()));
            }
        } else {
            row.unasked = true;
        }
        append(std::move(row));
    }
}

// nextSerial is left alone, so serials are not reused: after a clear at endSerial() 500,
// firstSerial() is 500 too, and the next row gets 500.
void ExchangeLog::clear() {
    rows.clear();
    droppedRows = 0;
    emit cleared();
}

void ExchangeLog::append(LogRow row) {
    // The oldest row goes before the new one comes, so the ring never exceeds the limit. With
    // limit 3 and serials 2 to 4 held, an append leaves 3 to 5.
    if (rows.size() == limit) {
        rows.pop_front();
        ++droppedRows;
    }
    rows.push_back(std::move(row));
    ++nextSerial;
    // Emitted last, when rows and nextSerial agree again; firstSerial() is worked out from both.
    emit grew();
}

// The cut is at 1024 UTF-16 units. Each takes at most three bytes in UTF-8, so the stored text
// stays within MaxTextBytes.
void ExchangeLog::setOwnText(LogRow &row, const QString &text) {
    // Cut between characters, so that the bytes stay UTF-8.
    const QString kept = text.left(MaxTextBytes / 4);
    row.truncated = kept.size() < text.size();
    row.text = kept.toUtf8();
}

// In Latin-1 a byte is a character, so the cut may fall anywhere. Exactly 4096 bytes fit and don't
// count as truncated.
void ExchangeLog::setText(LogRow &row, QByteArrayView text) {
    row.truncated = text.size() > MaxTextBytes;
    row.text = text.first(qMin(text.size(), MaxTextBytes)).toByteArray();
}

QString ExchangeLog::cell(const LogRow &row, int column) {
    switch (column) {
    case Time:
        return shortTime(row.wallTime);
    case Kind:
        return kindName(row.kind);
    case Source:
        // Link and service request rows carry the default origin, Single, and would otherwise read
        // "Send single".
        if (row.kind != LogRow::Kind::Command && row.kind != LogRow::Kind::Reply)
            return {};
        // Tested before the origin, which an unasked reply leaves at its default.
        if (row.unasked)
            return tr("nothing asked for it");
        switch (row.origin) {
        case CommandOrigin::Kind::Single:
            return tr("Send single");
        case CommandOrigin::Kind::Query:
            return tr("cycle %1 query %2").arg(row.cycle).arg(row.query);
        case CommandOrigin::Kind::ForceSrq:
            return tr("Force SRQ");
        case CommandOrigin::Kind::ClearError:
            return tr("Clear Error");
        }
        return {};
    case Text: {
        // The row's kind decides the decoding: wire lines are Latin-1, the program's own texts
        // UTF-8.
        const bool wire = row.kind == LogRow::Kind::Command || row.kind == LogRow::Kind::Reply;
        const QString text = wire ? readable(row.text) : QString::fromUtf8(row.text);
        return row.truncated ? text + u'\u2026' : text;
    }
    case Answers:
        return readable(row.answers);
    case RoundTrip:
        if (row.roundTrip == LogRow::NoRoundTrip)
            return {};
        // Microseconds shown as milliseconds: 12345 gives "12.345".
        return QString::number(double(row.roundTrip) / 1000, 'f', 3);
    default:
        return {};
    }
}

QString ExchangeLog::shortTime(qint64 wallTime) {
    return QDateTime::fromMSecsSinceEpoch(wallTime).toString(u"HH:mm:ss.zzz");
}

QString ExchangeLog::isoTime(qint64 wallTime) {
    // A stream's rows come many to a second: the second's text and its offset are
    // worked out once (the zone's lookup is most of the cost), as the offset
    // changes only at a whole second.
    thread_local qint64 knownSecond = std::numeric_limits<qint64>::min();
    thread_local QString secondText;
    thread_local QString offsetText;
    // Rounds down for times before 1970 too, so that the milliseconds left over stay within 0 to
    // 999: -1 gives second -1 and 999 ms.
    const qint64 second = wallTime >= 0 ? wallTime / 1000 : -((-wallTime + 999) / 1000);
    if (second != knownSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000);
        const int offset = local.offsetFromUtc() / 60;
        // Hours and minutes are taken from the absolute value and the sign is added apart: an
        // offset of -210 minutes gives "-03:30".
        const int hours = qAbs(offset) / 60;
        const int minutes = qAbs(offset) % 60;
        secondText = local.toString(u"yyyy-MM-ddTHH:mm:ss.");
        offsetText =
            (offset < 0 ? u'-' : u'+') +
            QStringLiteral("%1:%2").arg(hours, 2, 10, QChar(u'0')).arg(minutes, 2, 10, QChar(u'0'));
        knownSecond = second;
    }
    return secondText + QStringLiteral("%1").arg(wallTime - second * 1000, 3, 10, QChar(u'0')) +
           offsetText;
}

QString ExchangeLog::kindName(LogRow::Kind kind) {
    switch (kind) {
    case LogRow::Kind::Command:
        return tr("command");
    case LogRow::Kind::Reply:
        return tr("reply");
    case LogRow::Kind::Link:
        return tr("link");
    case LogRow::Kind::ServiceRequest:
        return tr("service request");
    }
    return {};
}

QString ExchangeLog::readable(QByteArrayView bytes) {
    return Vexa::readableText(QString::fromLatin1(bytes));
}
