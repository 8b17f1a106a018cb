/*
 * Draws a series' limit lines and out-of-limit triangles into the plot that a View describes.
 * paint() draws the lines itself and takes the triangles' places from marks(), which walks the
 * readings in view and judges them against the limits. Neither keeps anything between calls, so
 * both show the limits last set and the series as it stands then.
 */
#include "readings/limitmarks.h"

#include "readings/readingseries.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

// The series is pointed to, not owned, so it has to outlive this object.
LimitMarks::LimitMarks(const ReadingSeries *marked)
    : series(marked) {}

std::vector<LimitMarks::Mark> LimitMarks::marks(const View &view) const {
    std::vector<Mark> found;
    const QRect &plot = view.plot;
    const double span = view.lastSeconds - view.firstSeconds;
    const double range = view.highValue - view.lowValue;
    // Written as !(range > 0) so that a NaN range is turned away along with zero and negative
    // ones.
    if (!shownLimits.any() || plot.width() < 2 || plot.height() < 2 || !(range > 0))
        return found;
    // The last second falls on the last pixel column: a plot 101 wide over 50 seconds gives 2
    // pixels a second. Without a span all marks share the left edge.
    const double xScale = span > 0 ? (plot.width() - 1) / span : 0;
    int lastColumn[2] = {-1, -1}; // below, above
    const std::size_t from = view.firstSeconds > 0 ? series->firstAfter(view.firstSeconds) : 0;
    for (std::size_t i = from; i < series->size(); ++i) {
        const ReadingSeries::Reading &reading = series->at(i);
        if (reading.seconds > view.lastSeconds)
            break;
        const ReadingLimits::Judgement judgement = shownLimits.judge(reading.value);
        if (judgement != ReadingLimits::Judgement::Below &&
            judgement != ReadingLimits::Judgement::Above)
            continue;
        const bool above = judgement == ReadingLimits::Judgement::Above;
        const double x = plot.left() + (reading.seconds - view.firstSeconds) * xScale;
        const int column = int(x);
        // The first reading past a limit claims the column for its side; comparing with the last
        // column is enough because readings come in time order.
        if (column == lastColumn[above])
            continue;
        lastColumn[above] = column;
        const double y =
            std::isinf(reading.value)
                ? (above ? plot.top() : plot.bottom())
                : std::clamp(view.yOf(reading.value), double(plot.top()), double(plot.bottom()));
        found.push_back({QPointF(x, y), above});
    }
    return found;
}

void LimitMarks::paint(QPainter &painter, const View &view) const {
    if (!shownLimits.any())
        return;
    const QRect &plot = view.plot;
    const double range = view.highValue - view.lowValue;
    if (!(range > 0))
        return;
    painter.save();
    // A triangle reaches 3.5 pixels from its point, so one at the plot's edge needs the wider clip
    // to show whole.
    painter.setClipRect(plot.adjusted(-4, -4, 4, 4));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(failColour(), 1, Qt::DashLine));
    for (const auto &limit : {shownLimits.low, shownLimits.high}) {
        if (!limit || limit->value < view.lowValue || limit->value > view.highValue)
            continue;
        const double y = view.yOf(limit->value);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(QPen(failColour(), 1));
    painter.setBrush(failColour());
    constexpr double Size = 3.5;
    for (const Mark &mark : marks(view)) {
        // y grows downwards, so an above mark at y 100 has its tip at 96.5 and its base at 103.5.
        const double tip = mark.above ? -Size : Size;
        const QPolygonF triangle{QPointF(mark.at.x(), mark.at.y() + tip),
                                 QPointF(mark.at.x() - Size, mark.at.y() - tip),
                                 QPointF(mark.at.x() + Size, mark.at.y() - tip)};
        painter.drawPolygon(triangle);
    }
    painter.restore();
}
