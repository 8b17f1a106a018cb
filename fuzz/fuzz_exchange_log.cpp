// The exchange log takes whatever the instrument, or anything posing as it,
// sends, and whatever the links report. Its ring must keep at most its size
// and count every row it lets go; each reply row must hold one line without
// its LF; every cell must render, a wire byte as one character; and the
// filtered table must show exactly the held rows that pass its filter.
//
// Input: one byte for the ring's size, one for the filter, then operations:
// a tag byte, a length byte and that many bytes of payload.

#include "log/exchangelog.h"
#include "log/logtablemodel.h"
#include "property.h"

#include <QCoreApplication>

namespace {

enum Operation : uint8_t {
    Command,
    Arrival,
    Completion,
    LinkUp,
    LinkDown,
    Datagram,
    Clear,
    Update
};

CommandOrigin originOf(uint8_t byte) {
    return {CommandOrigin::Kind(byte % 4), byte, byte % 4};
}

void checkRows(const ExchangeLog &log) {
    for (quint64 serial = log.firstSerial(); serial < log.endSerial(); ++serial) {
        const LogRow &row = log.row(serial);
        require(row.text.size() <= ExchangeLog::MaxTextBytes, "a row's text is bounded");
        if (row.kind == LogRow::Kind::Reply)
            require(!row.text.contains('\n'), "a reply row holds one line, without its LF");
        const bool wire = row.kind == LogRow::Kind::Command || row.kind == LogRow::Kind::Reply;
        const QString text = ExchangeLog::cell(row, ExchangeLog::Text);
        if (wire)
            require(text.size() == row.text.size() + (row.truncated ? 1 : 0),
                    "each wire byte is one character");
        for (int column = 0; column < ExchangeLog::ColumnCount; ++column)
            ExchangeLog::cell(row, column);
        if (row.unasked)
            require(row.answers.isEmpty() && row.roundTrip == LogRow::NoRoundTrip,
                    "an unasked reply answers nothing");
    }
}

void checkTable(const ExchangeLog &log, LogTableModel &model) {
    model.update();
    int passing = 0;
    for (quint64 serial = log.firstSerial(); serial < log.endSerial(); ++serial) {
        const LogRow &row = log.row(serial);
        const QString filter = model.filterText();
        bool contains = filter.isEmpty();
        for (const int column :
             {ExchangeLog::Kind, ExchangeLog::Source, ExchangeLog::Text, ExchangeLog::Answers})
            contains =
                contains || ExchangeLog::cell(row, column).contains(filter, Qt::CaseInsensitive);
        if (contains && model.isKindShown(row.kind))
            ++passing;
    }
    require(model.rowCount() == passing, "the table shows exactly the rows that pass");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // The table's batch timer needs an application's thread data.
    static auto *application = new QCoreApplication(*argc, *argv);
    Q_UNUSED(application)
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    ExchangeLog log{std::size_t(data[0] % 16) + 1};
    LogTableModel model(&log);
    const uint8_t filterByte = data[1];
    model.setKindShown(LogRow::Kind(filterByte % 4), (filterByte & 0x10) == 0);
    if (filterByte & 0x20)
        model.setFilterText(QString(QChar(u'0' + filterByte % 10)));
    ReplyLedger ledger;
    const auto start = ReplyLedger::Clock::now();
    quint64 added = 0;
    for (size_t at = 2; at + 2 <= size;) {
        const uint8_t tag = data[at];
        const size_t length = qMin<size_t>(data[at + 1], size - at - 2);
        const QByteArray payload(reinterpret_cast<const char *>(data) + at + 2, qsizetype(length));
        at += 2 + length;
        const auto when = start + std::chrono::microseconds(at);
        const quint64 before = log.endSerial();
        switch (tag % 8) {
        case Command:
            if (payload.isEmpty() || payload.contains('\n'))
                break;
            ledger.handed(payload, originOf(tag), when);
            log.command(payload, originOf(tag), qint64(at));
            break;
        case Arrival:
            log.replies(ledger.arrived(payload), qint64(at), when);
            break;
        case Completion:
            ledger.completed(when);
            break;
        case LinkUp:
        case LinkDown: {
            LinkEvent event = LinkEvent::now(tag % 8 == LinkUp ? LinkEvent::Kind::Opening
                                                               : LinkEvent::Kind::Ending,
                                             QStringLiteral("127.0.0.1:8462"));
            event.what = QString::fromLatin1(payload);
            log.record(event);
            break;
        }
        case Datagram: {
            LinkEvent event =
                LinkEvent::now(LinkEvent::Kind::Datagram, QStringLiteral("127.0.0.1:40123"));
            event.bytes = payload;
            log.record(event);
            break;
        }
        case Clear:
            log.clear();
            ledger.clear();
            added = 0;
            break;
        case Update:
            checkTable(log, model);
            break;
        }
        added += log.endSerial() - before;
        require(log.size() <= log.capacity(), "the ring keeps at most its size");
        require(log.size() + log.dropped() == added, "every row is held or counted as dropped");
    }
    checkRows(log);
    checkTable(log, model);
    return 0;
}
