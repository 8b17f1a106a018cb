/*
 * Serves a table with a row for each query and a column for each figure. New readings come in
 * through refresh(), which updates the limit results, works out the summaries again and then
 * announces the change; data() formats what is there at that moment. The count, extremes, mean and
 * deviation follow the span set by showBetween(), while unanswered queries, limit results and
 * round trips do not. Limit edits go the other way, from setData() to RunLimits, and come back
 * through its changed() signal.
 */
#include "readings/statisticsmodel.h"

#include "readings/readingsrun.h"
#include "readings/runlimits.h"

#include <QLocale>

StatisticsModel::StatisticsModel(const ReadingsRun *observed, QObject *parent)
    : QAbstractTableModel(parent)
    , run(observed) {
    // Gives the table its summaries before the first refresh().
    summarise();
}

void StatisticsModel::setLimits(RunLimits *tests) {
    // Until this is called the limit columns are blank and cannot be edited.
    limits = tests;
    connect(limits, &RunLimits::changed, this, &StatisticsModel::showLimits);
}

int StatisticsModel::rowCount(const QModelIndex &parent) const {
    // Cells have no children, so a valid parent has no rows; without this a table would look like
    // a tree.
    return parent.isValid() ? 0 : ReadingsRun::Queries;
}

int StatisticsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    // Rows count from 0, queries from 1.
    if (role == Qt::DisplayRole)
        return text(index.row() + 1, index.column());
    // An editor opens with the same text that the cell shows, so an edit starts from the present
    // limit.
    if (role == Qt::EditRole && (index.column() == LowLimit || index.column() == HighLimit))
        return text(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole && index.column() != Query && index.column() != Unit &&
        index.column() != PassFail)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QString StatisticsModel::text(int query, int column) const {
    const ReadingSeries &series = run->series(query);
    const SpanStatistics &stats = statistics(query);
    // The user's decimal point, but no group separators, which read like a list's commas.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto number = [&locale](double value) {
        // One digit more than the readout: 230.00123 becomes 230.0012.
        return locale.toString(value, 'g', 7);
    };
    // Without a number the figures are only initial zeros, so their cells stay blank instead of
    // showing 0.
    const bool values = stats.count() > 0;
    switch (column) {
    case Query:
        if (!series.sent())
            return {};
        return series.queryChanged() ? tr("%1 (text changed during the run)").arg(series.query())
                                     : series.query();
    case Unit:
        return QString::fromLatin1(series.unit());
    case Count:
        return locale.toString(qulonglong(stats.count()));
    case Last:
        return values ? number(stats.last()) : QString();
    case Min:
        return values ? number(stats.min()) : QString();
    case Mean:
        return values ? number(stats.mean()) : QString();
    case Max:
        return values ? number(stats.max()) : QString();
    case StandardDeviation:
        // The sample deviation divides by n - 1, so a single value has none.
        return stats.count() > 1 ? number(stats.standardDeviation()) : QString();
    case PeakToPeak:
        return values ? number(stats.peakToPeak()) : QString();
    case Overloads:
        return locale.toString(stats.overloads());
    case NotANumbers:
        return locale.toString(stats.notANumbers());
    case Unanswered:
        return locale.toString(series.unanswered());
    default:
        // The round trip and limit columns are handled there.
        return judgementText(query, column);
    }
}

QString StatisticsModel::judgementText(int query, int column) const {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // This test relies on the column order: RoundTrip99 has to stay between RoundTripMedian and
    // RoundTripMax.
    if (column >= RoundTripMedian && column <= RoundTripMax) {
        RoundTrips &trips = roundTrips[std::size_t(query - 1)];
        // The summary walks the whole series, so it is kept until the run's change counter moves
        // on. The three round trip cells of a row then share one calculation, however often they
        // are painted.
        if (trips.changes != run->changes()) {
            trips.changes = run->changes();
            trips.summary = RoundTripSummary::of(run->series(query));
        }
        if (trips.summary.count == 0)
            return {};
        const double ms = column == RoundTripMedian ? trips.summary.medianMs
                          : column == RoundTrip99   ? trips.summary.percentile99Ms
                                                    : trips.summary.maxMs;
        // Fixed at three decimals: 1.23456 ms reads 1.235.
        return locale.toString(ms, 'f', 3);
    }
    if (!limits)
        return {};
    const ReadingLimits &set = limits->limits(query);
    switch (column) {
    case LowLimit:
        return set.low ? set.low->text : QString();
    case HighLimit:
        return set.high ? set.high->text : QString();
    case OutOfLimits:
        // Blank without a limit, so a 0 appears only where one is set.
        return set.any() ? locale.toString(limits->result(query).outside()) : QString();
    case PassFail:
        return limits->verdict(query);
    default:
        return {};
    }
}

Qt::ItemFlags StatisticsModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The view offers an editor only for cells with this flag; setData() checks the same two
    // columns again.
    if (limits && (index.column() == LowLimit || index.column() == HighLimit))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool StatisticsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!limits || role != Qt::EditRole || !index.isValid() ||
        (index.column() != LowLimit && index.column() != HighLimit))
        return false;
    const auto side =
        index.column() == LowLimit ? ReadingLimits::Side::Low : ReadingLimits::Side::High;
    // An accepted text needs no dataChanged here: setLimitText() makes RunLimits emit changed(),
    // and showLimits() passes that on before this call returns. An empty text is accepted too and
    // removes the limit.
    const QString refusal = limits->setLimitText(index.row() + 1, side, value.toString());
    if (!refusal.isEmpty()) {
        // setData() can only return a bool, so the reason for a refusal travels by signal.
        emit limitRefused(refusal);
        return false;
    }
    return true;
}

void StatisticsModel::showLimits(int query) {
    // One signal covers the columns from LowLimit to PassFail, so a column that depends on the
    // limits has to lie in that range to be repainted after an edit or a clear().
    emit dataChanged(index(query - 1, LowLimit), index(query - 1, PassFail), {Qt::DisplayRole});
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section >= RoundTripMedian &&
        section <= RoundTripMax) {
        return tr("In ms, from the query line's send completion to its reply's arrival: the "
                  "network's latency and the instrument's own time");
    }
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal &&
        (section == LowLimit || section == HighLimit)) {
        return tr("A number such as 230 or 2.3E+2; empty for none. F2 edits it.");
    }
    if (role != Qt::DisplayRole)
        return {};
    // Only the horizontal header names columns; the vertical one numbers the queries from 1.
    if (orientation == Qt::Vertical)
        return tr("Query %1").arg(section + 1);
    switch (section) {
    case Query:
        return tr("Query");
    case Unit:
        return tr("Unit");
    case Count:
        return tr("Count");
    case Last:
        return tr("Last");
    case Min:
        return tr("Min");
    case Mean:
        return tr("Mean");
    case Max:
        return tr("Max");
    case StandardDeviation:
        return tr("Std dev");
    case PeakToPeak:
        return tr("Peak to peak");
    case Overloads:
        return tr("Overloads");
    case NotANumbers:
        return tr("Not a number");
    case Unanswered:
        return tr("Unanswered");
    case LowLimit:
        return tr("Low limit");
    case HighLimit:
        return tr("High limit");
    case OutOfLimits:
        return tr("Out of limits");
    case PassFail:
        return tr("Pass/Fail");
    case RoundTripMedian:
        return tr("Round trip median");
    case RoundTrip99:
        return tr("Round trip 99 %");
    case RoundTripMax:
        return tr("Round trip max");
    default:
        return {};
    }
}

void StatisticsModel::summarise() {
    for (int query = 1; query <= int(summaries.size()); ++query) {
        const ReadingSeries &series = run->series(query);
        const auto at = std::size_t(query - 1);
        // The cursors are kept as times, so the positions are looked up anew each time: readings
        // that have arrived since may lie between them.
        spans[at] = between ? ReadingSpan::between(series, between->first, between->second)
                            : ReadingSpan::whole(series);
        summaries[at] =
            between ? SpanStatistics::over(series, spans[at]) : SpanStatistics::ofRun(series);
    }
}

void StatisticsModel::showBetween(double a, double b) {
    // The choice stays in force for each later refresh() until showWholeRun(), and the two times
    // may come in either order.
    between = std::make_pair(a, b);
    refresh();
}

void StatisticsModel::showWholeRun() {
    between.reset();
    refresh();
}

void StatisticsModel::refresh() {
    // This comes before the signal, because views answer dataChanged by reading the limit results,
    // which would otherwise lack the newest readings.
    if (limits)
        limits->update();
    summarise();
    // Every cell is announced, since one new reading can alter nearly all the columns of its row.
    emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1), {Qt::DisplayRole});
}
