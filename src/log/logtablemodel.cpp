/*
 * Keeps the serial numbers of the log rows that pass the filter and reads the rows themselves from
 * the log when a view asks. Growth of the log starts the batch timer, whose timeout runs update()
 * to drop lost rows and append new ones. A changed filter or a cleared log goes through
 * refilter(), which rebuilds the list. Both leave seen at the log's end, where the next update()
 * starts.
 */
#include "log/logtablemodel.h"

LogTableModel::LogTableModel(const ExchangeLog *exchangeLog, QObject *parent)
    : QAbstractTableModel(parent)
    , log(exchangeLog) {
    batch.setSingleShot(true);
    batch.setInterval(BatchInterval);
    connect(&batch, &QTimer::timeout, this, &LogTableModel::update);
    connect(log, &ExchangeLog::grew, this, &LogTableModel::scheduleUpdate);
    connect(log, &ExchangeLog::cleared, this, &LogTableModel::reset);
    refilter();
}

int LogTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(shown.size());
}

int LogTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ExchangeLog::ColumnCount;
}

QVariant LogTableModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return ExchangeLog::cell(logRow(index.row()), index.column());
    if (role == Qt::TextAlignmentRole && index.column() == ExchangeLog::RoundTrip)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ExchangeLog::Time:
        return tr("Time");
    case ExchangeLog::Kind:
        return tr("Kind");
    case ExchangeLog::Source:
        return tr("Source");
    case ExchangeLog::Text:
        return tr("Text");
    case ExchangeLog::Answers:
        return tr("Answers");
    case ExchangeLog::RoundTrip:
        return tr("Round trip (ms)");
    default:
        return {};
    }
}

void LogTableModel::setFilterText(const QString &text) {
    if (text == contained)
        return;
    contained = text;
    refilter();
}

void LogTableModel::setKindShown(LogRow::Kind kind, bool show) {
    // One bit per kind, set while the kind is hidden, so kind values must stay below 8. Hiding
    // value 2 turns hiddenKinds from 0 into 4; showing it again gives 0.
    const auto bit = quint8(1u << quint8(kind));
    const quint8 hidden = show ? quint8(hiddenKinds & ~bit) : quint8(hiddenKinds | bit);
    if (hidden == hiddenKinds)
        return;
    hiddenKinds = hidden;
    refilter();
}

bool LogTableModel::isKindShown(LogRow::Kind kind) const {
    return (hiddenKinds & (1u << quint8(kind))) == 0;
}

bool LogTableModel::accepts(const LogRow &row) const {
    if (!isKindShown(row.kind))
        return false;
    if (contained.isEmpty())
        return true;
    // Time and round trip are not searched, so a filter of 12 does not match a row for its time
    // alone.
    for (const int column :
         {ExchangeLog::Kind, ExchangeLog::Source, ExchangeLog::Text, ExchangeLog::Answers}) {
        if (ExchangeLog::cell(row, column).contains(contained, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void LogTableModel::update() {
    batch.stop();
    const quint64 first = log->firstSerial();
    std::size_t gone = 0;
    // Serial numbers ascend in shown, so the lost ones sit at the front: with 3, 5, 8 shown and
    // first at 6, rows 0 and 1 go.
    while (gone < shown.size() && shown[gone] < first)
        ++gone;
    if (gone > 0) {
        beginRemoveRows({}, 0, int(gone) - 1);
        shown.erase(shown.begin(), shown.begin() + qsizetype(gone));
        endRemoveRows();
    }
    std::vector<quint64> added;
    for (quint64 serial = qMax(seen, first); serial < log->endSerial(); ++serial) {
        if (accepts(log->row(serial)))
            added.push_back(serial);
    }
    seen = log->endSerial();
    // An empty insertion has no valid row range to announce.
    if (added.empty())
        return;
    const int at = int(shown.size());
    beginInsertRows({}, at, at + int(added.size()) - 1);
    shown.insert(shown.end(), added.begin(), added.end());
    endInsertRows();
}

void LogTableModel::refilter() {
    batch.stop();
    beginResetModel();
    shown.clear();
    for (quint64 serial = log->firstSerial(); serial < log->endSerial(); ++serial) {
        if (accepts(log->row(serial)))
            shown.push_back(serial);
    }
    seen = log->endSerial();
    endResetModel();
}

void LogTableModel::setPaused(bool pause) {
    paused = pause;
    // A stopped batch loses nothing, as seen stays put and update() resumes from there.
    if (paused)
        batch.stop();
    else
        update();
}

void LogTableModel::scheduleUpdate() {
    // A running timer is not restarted, or a steady stream of rows would put the update off for as
    // long as it lasted.
    if (!paused && !batch.isActive())
        batch.start();
}

void LogTableModel::reset() {
    refilter();
}
