#pragma once

// The run's statistics as a table, one row per query box, for a QTableView: screen readers
// then read it cell by cell, with its headers.

#include "readings/spanstatistics.h"

#include <QAbstractTableModel>

#include <array>
#include <optional>

class ReadingsRun;

class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Query,
        Unit,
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
        Columns
    };

    explicit StatisticsModel(const ReadingsRun *observed, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The run has changed: every cell may read otherwise.
    void refresh();
    // From here on the readings whose time lies from 'a' to 'b' (the cursors), or the whole run.
    void showBetween(double a, double b);
    void showWholeRun();
    bool showsWholeRun() const { return !between; }
    const SpanStatistics &statistics(int query) const { return summaries[std::size_t(query - 1)]; }
    // The readings of each query that the table sums up, for whatever else shows them.
    ReadingSpan readingsSummed(int query) const { return spans[std::size_t(query - 1)]; }

private:
    QString text(int query, int column) const;
    void summarise();

    const ReadingsRun *run = nullptr;
    std::optional<std::pair<double, double>> between;
    std::array<SpanStatistics, 3> summaries{};
    std::array<ReadingSpan, 3> spans{};
};
