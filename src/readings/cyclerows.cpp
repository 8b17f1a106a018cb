/*
 * Turns a run into table rows, one cycle per call of next(), and formats rows as CSV or TSV lines.
 * next() keeps a position per query and moves it forward only, so a whole run costs one walk over
 * each series. A row can't be asked for again, and a reading added later for a cycle already given
 * is passed over. Header, cycle rows and note have the same number of cells.
 */
#include "readings/cyclerows.h"

#include "csv/csvfield.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"

namespace {

// The query's text serves as the heading once it was sent, its number until then; a unit follows
// in brackets.
QString queryHeader(const ReadingSeries &series, int query) {
    QString text = series.sent() ? series.query() : QStringLiteral("query %1").arg(query);
    if (!series.unit().isEmpty())
        text += QStringLiteral(" [%1]").arg(QString::fromLatin1(series.unit()));
    return text;
}

// TSV has no quoting here, so a character that would split the cell becomes a space; a CR LF pair
// becomes two.
QString plainForTsv(const QString &text) {
    QString field = text;
    field.replace(u'\t', u' ');
    field.replace(u'\n', u' ');
    field.replace(u'\r', u' ');
    return field;
}

} // namespace

CycleRows::CycleRows(const ReadingsRun &observed)
    : run(observed) {}

QStringList CycleRows::header(const ReadingsRun &run) {
    QStringList cells{QStringLiteral("cycle"), QStringLiteral("seconds"), QStringLiteral("time")};
    for (int query = 1; query <= ReadingsRun::Queries; ++query)
        cells << queryHeader(run.series(query), query);
    return cells;
}

// First finds each query's reading for this cycle and the earliest time among them, then builds
// the cells. Both have to be done for all queries first, as the time cells come before the
// readings.
QStringList CycleRows::next() {
    firstSeconds = -1;
    std::array<qsizetype, ReadingsRun::Queries> last{};
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const ReadingSeries &series = run.series(query);
        std::size_t &i = walked[std::size_t(query - 1)];
        qsizetype &later = last[std::size_t(query - 1)];
        later = -1;
        // Stops at the first reading of a later cycle and leaves it for a later call. With
        // readings of cycles 1, 1 and 3, cycle 1 takes the second reading, cycle 2 finds none and
        // cycle 3 takes the third.
        for (; i < series.size() && series.at(i).cycle <= cycle; ++i) {
            const ReadingSeries::Reading &reading = series.at(i);
            if (reading.cycle != cycle)
                continue;
            // Overwritten by each further reading of the cycle, so the last one gives the cell,
            // while the row's time is that of the earliest.
            later = qsizetype(i);
            if (firstSeconds < 0 || reading.seconds < firstSeconds)
                firstSeconds = reading.seconds;
        }
    }
    QStringList cells{QString::number(cycle)};
    if (firstSeconds >= 0) {
        cells << QString::number(firstSeconds, 'f', 3)
              << run.wallClockAt(firstSeconds).toString(Qt::ISODateWithMs);
    } else {
        cells << QString() << QString();
    }
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const qsizetype index = last[std::size_t(query - 1)];
        const ReadingSeries &series = run.series(query);
        // A reply that was no number leaves its cell empty, just like a missing reading, though
        // its time still counts for the row.
        if (index < 0 || series.at(std::size_t(index)).kind == ReplyNumber::Kind::NoNumber)
            cells << QString();
        else
            cells << QString::fromLatin1(series.text(std::size_t(index)));
    }
    ++cycle;
    return cells;
}

QStringList CycleRows::note(int unanswered) {
    const QString text = ReadingsText::unansweredNote(unanswered);
    if (text.isEmpty())
        return {};
    QStringList cells(3 + ReadingsRun::Queries, QString());
    cells[0] = text;
    return cells;
}

namespace {
QString joined(const QStringList &cells, QChar separator, QString (*field)(const QString &)) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(cells[i]);
    }
    return line;
}
} // namespace

QString CycleRows::csvLine(const QStringList &cells) {
    return joined(cells, u',', csvField) + QLatin1String("\r\n");
}

QString CycleRows::tsvLine(const QStringList &cells) {
    return joined(cells, u'\t', plainForTsv) + u'\n';
}
