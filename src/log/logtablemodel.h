#pragma once

#include "log/exchangelog.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <deque>

// The exchange log as a table, filtered: the rows whose cells contain a text
// (case does not matter) and whose kind is shown. New rows come in batches,
// at most one a BatchInterval, so that a stream of replies costs a view
// one update per batch, not one per row; dropped rows leave from the top.
//
// Its own filter rather than a QSortFilterProxyModel: the proxy maps every
// row again when the ring drops its oldest, which at 100,000 rows and a
// thousand replies a second is most of a core.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int BatchInterval = 200; // ms

    explicit LogTableModel(const ExchangeLog *log, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setFilterText(const QString &text);
    QString filterText() const { return contained; }
    void setKindShown(LogRow::Kind kind, bool show);
    bool isKindShown(LogRow::Kind kind) const;

    // The log's row behind a row of the table.
    const LogRow &logRow(int row) const { return log->row(shown[std::size_t(row)]); }

    // Takes in what the log gained and lost since; the batch timer calls it.
    void update();
    // While paused (its view is hidden) it takes in nothing, and costs the
    // log's stream nothing; resumed, it catches up at once.
    void setPaused(bool paused);

private:
    bool accepts(const LogRow &row) const;
    void refilter();
    void scheduleUpdate();
    void reset();

    const ExchangeLog *log;
    // Serial numbers of the rows shown, oldest first.
    std::deque<quint64> shown;
    // The log's rows up to here have been looked at.
    quint64 seen = 0;
    QString contained;
    quint8 hiddenKinds = 0;
    bool paused = false;
    QTimer batch{this};
};
