#pragma once

#include <QObject>

// Times a widget's paints: it runs each paint event itself, so that the
// time it notes is when the paint is done, not when it was asked for.
class PaintWatch : public QObject {
    Q_OBJECT

public:
    explicit PaintWatch(QWidget *widget);

    int paints() const { return count; }
    // CLOCK_MONOTONIC ns at the end of the last paint, and at its start.
    qint64 lastPaintEndNs() const { return lastEnd; }
    qint64 lastPaintStartNs() const { return lastStart; }
    // The longest paint so far, and all of them together, in ns.
    qint64 longestPaintNs() const { return longest; }
    qint64 totalPaintNs() const { return total; }

signals:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int count = 0;
    qint64 lastStart = 0;
    qint64 lastEnd = 0;
    qint64 longest = 0;
    qint64 total = 0;
};
