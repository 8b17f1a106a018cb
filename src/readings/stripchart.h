#pragma once

// One query's readings over the span of time in view, drawn with QPainter. The span is a
// TimeView shared with the other charts, as are the cursors; the y axis is the chart's own
// ValueAxis, autoscaled to the readings in view with round ticks. Past one reading per pixel
// column, each column draws the min-max of its readings, so a paint costs the chart's width,
// not the run's length or the span's. Readings that are no number or an overload are gaps.
//
// The mouse: the wheel zooms time about the pointer, a drag pans, Shift+drag or a drag on the
// time ruler zooms to a rubber band, a click on the ruler places a cursor, a drag moves one, a
// double-click fits the whole run (on the y axis: types its bounds). Keys, while focused, are
// the chart's actions, listed in its context menu and its tooltip. Hovering shows the nearest
// reading, or over a min-max column its count, min and max.

#include "readings/cursorpair.h"
#include "readings/timeview.h"
#include "readings/valueaxis.h"

#include "readings/limitmarks.h"

#include <QWidget>

#include <optional>

class QAction;
class ReadingSeries;
class AxisBoundsEditor;

class StripChart : public QWidget {
    Q_OBJECT

public:
    StripChart(const ReadingSeries *shown, int queryNumber, QWidget *parent = nullptr);

    // The span in view and the cursors, shared with the other charts; the chart's own until then.
    void share(TimeView *sharedView, CursorPair *sharedCursors);
    // Only the lowest chart labels the shared time axis.
    void setTimeLabelsShown(bool shown);
    // The width at the title row's right end that a control laid over the chart takes.
    void setTitleReserve(int pixels);
    // New readings: the y axis and the summary for screen readers anew, and a repaint.
    void refresh();
    // The limits drawn over the readings, and the readings past them marked.
    void setLimits(const ReadingLimits &limits);
    // The summary that screen readers get as the chart's description.
    QString summary() const;
    const ValueAxis &valueAxis() const { return axis; }
    // The keys the chart takes, one line each, as its tooltip lists them.
    QString keysText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Scale {
        double low = 0;
        double high = 1;
        double step = 1;
    };
    enum class Drag { None, Pan, Band, Cursor };

    QRect plotArea() const;
    Scale valueScale() const;
    double xOf(double seconds, const QRect &plot) const;
    double secondsAt(double x, const QRect &plot) const;
    bool onRuler(const QPoint &point, const QRect &plot) const;
    void drawTitle(QPainter &painter, const QRect &plot) const;
    void drawAxes(QPainter &painter, const QRect &plot, const Scale &scale) const;
    void drawPoints(QPainter &painter, const QRect &plot, const Scale &scale) const;
    void drawColumns(QPainter &painter, const QRect &plot, const Scale &scale) const;
    void drawCursors(QPainter &painter, const QRect &plot) const;
    void drawRubberBand(QPainter &painter, const QRect &plot) const;
    void drawFocusFrame(QPainter &painter) const;
    QString readingText(std::size_t index) const;
    QString hoverText(const QPoint &point) const;

    void addActions();
    QAction *addKeyAction(const QString &text, const QList<QKeySequence> &keys);
    void viewChanged();
    void fitAxis();
    void placeCursor(CursorPair::Cursor cursor);
    void stepLeftOrRight(int direction);
    void editBounds();

    const ReadingSeries *series = nullptr;
    int query = 0;
    bool timeLabels = false;
    int titleReserve = 0;
    LimitMarks limitMarks{series};
    TimeView ownView;
    CursorPair ownCursors;
    TimeView *view = &ownView;
    CursorPair *cursors = &ownCursors;
    ValueAxis axis;
    AxisBoundsEditor *boundsEditor = nullptr;
    QAction *lockAction = nullptr;

    Drag drag = Drag::None;
    QPoint pressedAt;
    double pressedSeconds = 0;
    double pressedFrom = 0;
    double pressedTo = 0;
    bool moved = false;
    std::optional<QPoint> bandEnd;
};
