#include "readings/statisticsmodel.h"

#include "readings/readingsrun.h"

#include <QLocale>

StatisticsModel::StatisticsModel(const ReadingsRun *observed, QObject *parent)
    : QAbstractTableModel(parent)
    , run(observed) {
    summarise();
}

int StatisticsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ReadingsRun::Queries;
}

int StatisticsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole && index.column() >= Count)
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
        return locale.toString(value, 'g', 7);
    };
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
        return {};
    }
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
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
    default:
        return {};
    }
}

void StatisticsModel::summarise() {
    for (int query = 1; query <= int(summaries.size()); ++query) {
        const ReadingSeries &series = run->series(query);
        const auto at = std::size_t(query - 1);
        spans[at] = between ? ReadingSpan::between(series, between->first, between->second)
                            : ReadingSpan::whole(series);
        summaries[at] =
            between ? SpanStatistics::over(series, spans[at]) : SpanStatistics::ofRun(series);
    }
}

void StatisticsModel::showBetween(double a, double b) {
    between = std::make_pair(a, b);
    refresh();
}

void StatisticsModel::showWholeRun() {
    between.reset();
    refresh();
}

void StatisticsModel::refresh() {
    summarise();
    emit dataChanged(index(0, 0), index(rowCount() - 1, Columns - 1), {Qt::DisplayRole});
}
