#pragma once

#include "link/linkevent.h"
#include "session/replyledger.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <vector>

// One row of the exchange log. Held compactly: a ring full of rows must
// stay small (bench_answerbox measures it), so texts are bytes and the rest
// small numbers.
struct LogRow {
    enum class Kind : quint8 { Command, Reply, Link, ServiceRequest };
    static constexpr qint32 NoRoundTrip = -1;

    qint64 wallTime = 0; // ms since the epoch
    // A command or reply line as on the wire (Latin-1, without its LF); for
    // the link and service requests, UTF-8 text.
    QByteArray text;
    // For a reply, the command line it answers.
    QByteArray answers;
    qint32 roundTrip = NoRoundTrip; // µs, from the answered line's send completion
    quint16 cycle = 0;
    Kind kind = Kind::Link;
    CommandOrigin::Kind origin = CommandOrigin::Kind::Single;
    quint8 query = 0;
    bool unasked = false;   // a reply that nothing asked for
    bool truncated = false; // text longer than MaxTextBytes, cut there
};

// The exchange log: every command and reply of this run, each reply beside
// the line that asked for it, and the link's events, in a ring of the
// newest Capacity rows held in memory only.
//
// Link rows and service requests come from the links' event stream
// (record()); command and reply rows from the window, which knows where a
// command came from and, through its reply ledger, which line a reply
// answers. A partial reply line waits in the ledger for its LF.
//
// Rows have serial numbers counted from the start, so that a reader can
// follow the ring as its oldest rows go.
class ExchangeLog : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t Capacity = 100000;
    // A reply line may be long (the ledger keeps 256 KiB of it); the log
    // keeps its start, so that a full ring stays bounded.
    static constexpr qsizetype MaxTextBytes = 4096;

    using Clock = ReplyLedger::Clock;

    explicit ExchangeLog(std::size_t capacity = Capacity, QObject *parent = nullptr);

    // The links' events: the start and end of a link, and datagrams. Lines
    // out and arrivals become rows through command() and replies().
    void record(const LinkEvent &event);
    // A line the link accepted, with or without its LF, and who sent it.
    void command(const QByteArray &line, CommandOrigin origin, qint64 wallTime);
    // The complete reply lines of one arrival, as the ledger paired them.
    void replies(const std::vector<ReplyLedger::Reply> &replies, qint64 wallTime,
                 Clock::time_point arrival);

    // Empties the ring and resets the dropped count.
    void clear();

    std::size_t size() const { return rows.size(); }
    std::size_t capacity() const { return limit; }
    // Rows that the ring let go since the start or the last clear().
    quint64 dropped() const { return droppedRows; }
    // The serial number of the oldest row held, and one past the newest.
    quint64 firstSerial() const { return endSerial() - rows.size(); }
    quint64 endSerial() const { return nextSerial; }
    const LogRow &row(quint64 serial) const { return rows[std::size_t(serial - firstSerial())]; }

    // The row's cells as the view, the copy and the file show them.
    enum Column { Time, Kind, Source, Text, Answers, RoundTrip, ColumnCount };
    static QString cell(const LogRow &row, int column);
    // "14:02:11.123", local time.
    static QString shortTime(qint64 wallTime);
    // "2027-01-02T14:02:11.123+01:00": ISO 8601 with the local offset.
    static QString isoTime(qint64 wallTime);
    static QString kindName(LogRow::Kind kind);
    // Bytes as Copy Answer gives them: each byte its Latin-1 character, a C0
    // control or DEL its Unicode control picture.
    static QString readable(QByteArrayView bytes);

signals:
    // Rows were added (and the oldest perhaps dropped).
    void grew();
    void cleared();

private:
    void append(LogRow row);
    // Wire bytes, and text of the program's own (UTF-8), each bounded.
    static void setText(LogRow &row, QByteArrayView text);
    static void setOwnText(LogRow &row, const QString &text);

    std::deque<LogRow> rows;
    std::size_t limit;
    quint64 nextSerial = 0;
    quint64 droppedRows = 0;
};
