#pragma once

// The run's statistics as a table, one row per query box, for a QTableView: screen readers
// then read it cell by cell, with its headers.

#include "readings/roundtripsummary.h"
#include "readings/spanstatistics.h"

#include <QAbstractTableModel>

#include <array>
#include <optional>

class ReadingsRun;
class RunLimits;

class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Query,
        Unit,
        // The limit test first, where it is seen without scrolling.
        LowLimit,
        HighLimit,
        OutOfLimits,
        PassFail,
        Count,
        Last,
        Min,
        Mean,
        Max,
        StandardDeviation,
        PeakToPeak,
        Overloads,
        NotANumbers,
        Unanswered,
        RoundTripMedian,
        RoundTrip99,
        RoundTripMax,
        Columns
    };

    explicit StatisticsModel(const ReadingsRun *observed, QObject *parent = nullptr);
    // The limit tests that the limit columns show and edit.
    void setLimits(RunLimits *tests);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A limit typed into its cell; a text that is no limit is refused, with limitRefused().
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The run has changed: every cell may read otherwise.
    void refresh();
    // From here on the readings whose time lies from 'a' to 'b' (the cursors), or the whole run.
    void showBetween(double a, double b);
    void showWholeRun();
    bool showsWholeRun() const { return !between; }
    const SpanStatistics &statistics(int query) const { return summaries[std::size_t(query - 1)]; }
    // The readings of each query that the table sums up, for whatever else shows them.
    ReadingSpan readingsSummed(int query) const { return spans[std::size_t(query - 1)]; }

signals:
    void limitRefused(const QString &reason);

private:
    QString text(int query, int column) const;
    QString judgementText(int query, int column) const;
    void showLimits(int query);
    void summarise();

    const ReadingsRun *run = nullptr;
    RunLimits *limits = nullptr;
    // The round trips summed up when a cell first shows them after a change of the run.
    struct RoundTrips {
        quint64 changes = ~quint64(0);
        RoundTripSummary summary;
    };
    mutable std::array<RoundTrips, 3> roundTrips;
    std::optional<std::pair<double, double>> between;
    std::array<SpanStatistics, 3> summaries{};
    std::array<ReadingSpan, 3> spans{};
};
