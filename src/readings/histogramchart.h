#pragma once

// One query's readings as a histogram, drawn with QPainter: a bar a bin, the mean as a line and
// the mean +-1 sigma as dashed lines, the limits in the failing colour where set, and the
// overloads and not-a-numbers counted beside the bins. It covers the whole run unless given a
// range of the readings. The bins are worked out when it is shown and the readings changed,
// never while hidden. The context menu chooses the bin count. Its accessible description gives
// the count, the fullest bin and the counts outside the limits.

#include "readings/histogram.h"

#include <QWidget>

#include <optional>
#include <utility>

class ReadingSeries;

class HistogramChart : public QWidget {
    Q_OBJECT

public:
    HistogramChart(const ReadingSeries *shown, int queryNumber, QWidget *parent = nullptr);

    void setLimits(const ReadingLimits &shown);
    // The readings [from, to) only, or all of them again.
    void setRange(std::size_t from, std::size_t to);
    void setWholeRun();
    // Histogram::Automatic, or a count of bins.
    void setBins(int count);
    int chosenBins() const { return binChoice; }
    // New readings: the bins anew while shown, and a repaint.
    void refresh();

    const Histogram &histogram() const { return bins; }
    QString summary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void recompute();
    QRect plotArea() const;

    const ReadingSeries *series = nullptr;
    int query = 0;
    ReadingLimits limits;
    std::optional<std::pair<std::size_t, std::size_t>> range;
    int binChoice = Histogram::Automatic;
    Histogram bins;
    // What the bins were worked out from: stale once the series or a setting changes.
    std::size_t binnedSize = 0;
    bool stale = true;
};
