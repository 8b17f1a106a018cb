#pragma once

// The run's statistics as a table, one row per query box, for a QTableView: screen readers
// then read it cell by cell, with its headers.

#include <QAbstractTableModel>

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

private:
    QString text(int query, int column) const;

    const ReadingsRun *run = nullptr;
};
