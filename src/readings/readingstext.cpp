/*
 * Turns a run into a table of text, one row per cycle. The public functions differ just in
 * separator, line end, field function and time range; table() does the work for them. It first has
 * rowsOf() sort the readings of the series by cycle, then writes header, rows and closing note
 * through one helper, so that each cell passes the field function.
 */
#include "readings/readingstext.h"

#include "csv/csvfield.h"
#include "readings/readingsrun.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// One cycle's row: its cells, or nothing for a cycle without any reply.
struct Rows {
    std::vector<double> firstSeconds; // per cycle, -1 without a reading
    std::vector<std::vector<qsizetype>>
        last; // per query, per cycle: the index of the later reading
};

Rows rowsOf(const ReadingsRun &run) {
    // Cycles count from 1 and serve as the index directly, so the vectors have one element more
    // and element 0 stays unused: 3 cycles give 4 elements.
    const std::size_t cycles = std::size_t(run.cycles()) + 1;
    Rows rows{std::vector<double>(cycles, -1.0), {}};
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const ReadingSeries &series = run.series(query);
        std::vector<qsizetype> last(cycles, -1);
        for (std::size_t i = 0; i < series.size(); ++i) {
            const ReadingSeries::Reading &reading = series.at(i);
            // replied() stores a reading's cycle without raising cycles(), so a reading may lie
            // beyond the vectors; it gets no row.
            if (reading.cycle < 1 || std::size_t(reading.cycle) >= cycles)
                continue;
            // Readings are visited in the order they were added, so a second one of the same cycle
            // overwrites the index of the first.
            last[std::size_t(reading.cycle)] = qsizetype(i);
            double &first = rows.firstSeconds[std::size_t(reading.cycle)];
            if (first < 0 || reading.seconds < first)
                first = reading.seconds;
        }
        rows.last.push_back(std::move(last));
    }
    return rows;
}

QString header(const ReadingSeries &series, int query) {
    QString text = series.sent() ? series.query() : QStringLiteral("query %1").arg(query);
    if (!series.unit().isEmpty())
        text += QStringLiteral(" [%1]").arg(QString::fromLatin1(series.unit()));
    return text;
}

// The tab-separated text has no quoting, so a tab or line break inside a query would split its
// cell or row. Each becomes a space.
QString plainForTsv(QString field) {
    field.replace(u'\t', u' ');
    field.replace(u'\n', u' ');
    field.replace(u'\r', u' ');
    return field;
}

// Seconds from 'first' to 'last' inclusive: the cycles whose rows are written.
struct Within {
    double first = -std::numeric_limits<double>::infinity();
    double last = std::numeric_limits<double>::infinity();
    bool everything = true;
    // A cycle without a reading has -1 seconds. A range such as 0 to 10 therefore leaves it out,
    // while the whole table keeps its row with empty cells.
    bool holds(double seconds) const { return everything || (seconds >= first && seconds <= last); }
};

Within between(double a, double b) {
    return {std::min(a, b), std::max(a, b), false};
}

QString table(const ReadingsRun &run, QChar separator, const QString &lineEnd,
              QString (*field)(const QString &), Within within = {}) {
    const Rows rows = rowsOf(run);
    QString text;
    auto addRow = [&](const QStringList &cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += separator;
            text += field(cells[i]);
        }
        text += lineEnd;
    };
    QStringList cells{QStringLiteral("cycle"), QStringLiteral("seconds"), QStringLiteral("time")};
    for (int query = 1; query <= ReadingsRun::Queries; ++query)
        cells << header(run.series(query), query);
    addRow(cells);
    for (int cycle = 1; cycle <= run.cycles(); ++cycle) {
        const double seconds = rows.firstSeconds[std::size_t(cycle)];
        // The cycle's earliest reading decides for the whole row, so its other cells may hold
        // readings taken after the range ends.
        if (!within.holds(seconds))
            continue;
        cells.clear();
        cells << QString::number(cycle);
        if (seconds >= 0) {
            cells << QString::number(seconds, 'f', 3)
                  << run.wallClockAt(seconds).toString(Qt::ISODateWithMs);
        } else {
            cells << QString() << QString();
        }
        for (int query = 1; query <= ReadingsRun::Queries; ++query) {
            const qsizetype index = rows.last[std::size_t(query - 1)][std::size_t(cycle)];
            const ReadingSeries &series = run.series(query);
            // The index is tested first, as -1 turned into std::size_t would be a huge position. A
            // later reply without a number empties the cell even if an earlier one in the cycle
            // had a number.
            if (index < 0 || series.at(std::size_t(index)).kind == ReplyNumber::Kind::NoNumber)
                cells << QString();
            else
                cells << QString::fromLatin1(series.text(std::size_t(index)));
        }
        addRow(cells);
    }
    const QString note = ReadingsText::unansweredNote(run.unanswered());
    if (!note.isEmpty()) {
        // The note stands in the first of 6 cells, so that its row is as wide as the others. It
        // counts the whole run, even when the rows are limited to a range.
        cells = QStringList(3 + ReadingsRun::Queries, QString());
        cells[0] = note;
        addRow(cells);
    }
    return text;
}

// table() takes a function of a const reference; plainForTsv() takes a copy to change, so it needs
// this wrapper.
QString tsvField(const QString &field) {
    return plainForTsv(field);
}

} // namespace

namespace ReadingsText {

QString tabSeparated(const ReadingsRun &run) {
    return table(run, u'\t', QStringLiteral("\n"), tsvField);
}

QString commaSeparated(const ReadingsRun &run) {
    return table(run, u',', QStringLiteral("\r\n"), csvField);
}

QString tabSeparated(const ReadingsRun &run, double a, double b) {
    return table(run, u'\t', QStringLiteral("\n"), tsvField, between(a, b));
}

QString commaSeparated(const ReadingsRun &run, double a, double b) {
    return table(run, u',', QStringLiteral("\r\n"), csvField, between(a, b));
}

QString unansweredNote(int unanswered) {
    if (unanswered <= 0)
        return {};
    return QCoreApplication::translate("ReadingsText",
                                       "Query lines of the run still unanswered: %1. A query "
                                       "that fails gets no reply, so later readings may belong "
                                       "to the wrong query.")
        .arg(unanswered);
}

} // namespace ReadingsText
