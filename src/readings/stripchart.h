#pragma once

// One query's readings over the run's time, drawn with QPainter. Its y axis is its own,
// autoscaled with round ticks; the time axis is shared with the other charts through
// setTimeSpan(). Past one reading per pixel column, each column draws the min-max of its
// readings, so a paint costs the chart's width, not the run's length. Readings that are no
// number or an overload are gaps. Hovering shows the nearest reading.

#include "readings/limitmarks.h"

#include <QWidget>

class ReadingSeries;

class StripChart : public QWidget {
    Q_OBJECT

public:
    StripChart(const ReadingSeries *shown, int queryNumber, QWidget *parent = nullptr);

    // Seconds since the run started at the right edge.
    void setTimeSpan(double seconds);
    // Only the lowest chart labels the shared time axis.
    void setTimeLabelsShown(bool shown);
    // New readings: the summary for screen readers anew, and a repaint.
    void refresh();
    // The limits drawn over the readings, and the readings past them marked.
    void setLimits(const ReadingLimits &limits);
    // The summary that screen readers get as the chart's description.
    QString summary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Scale {
        double low = 0;
        double high = 1;
        double step = 1;
    };
    QRect plotArea() const;
    Scale valueScale() const;
    void drawAxes(QPainter &painter, const QRect &plot, const Scale &scale) const;
    void drawPoints(QPainter &painter, const QRect &plot, const Scale &scale) const;
    void drawColumns(QPainter &painter, const QRect &plot, const Scale &scale) const;
    QString readingText(std::size_t index) const;

    const ReadingSeries *series = nullptr;
    int query = 0;
    double span = 0;
    bool timeLabels = false;
    LimitMarks limitMarks{series};
};
