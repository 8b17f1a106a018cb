#include "readings/stripchart.h"

#include "readings/readingseries.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <vector>

namespace {
// A step of 1, 2 or 5 times a power of ten, so that at most 'ticks' of them cover 'range'.
double roundStep(double range, int ticks) {
    const double raw = range / std::max(ticks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

QString tickText(double value, double step) {
    // A tick that should be 0 may come out as 1e-17.
    if (std::fabs(value) < step * 1e-6)
        value = 0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

constexpr int Gap = 4;
} // namespace

StripChart::StripChart(const ReadingSeries *shown, int queryNumber, QWidget *parent)
    : QWidget(parent)
    , series(shown)
    , query(queryNumber) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Chart of query %1").arg(query));
    setAccessibleDescription(summary());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void StripChart::setTimeSpan(double seconds) {
    span = seconds;
}

void StripChart::setLimits(const ReadingLimits &limits) {
    limitMarks.setLimits(limits);
    update();
}

void StripChart::setTimeLabelsShown(bool shown) {
    timeLabels = shown;
    update();
}

QSize StripChart::sizeHint() const {
    return {600, 120};
}

QSize StripChart::minimumSizeHint() const {
    return {200, 60};
}

QString StripChart::summary() const {
    const QLocale locale;
    const std::size_t count = series->size();
    QString text = tr("%1 readings").arg(locale.toString(qulonglong(count)));
    if (count > 0) {
        text += tr(" over %1 s").arg(locale.toString(span, 'f', 1));
        const RunningStatistics &stats = series->statistics();
        if (stats.count() > 0) {
            text += tr(", min %1, max %2")
                        .arg(locale.toString(stats.min(), 'g', 6),
                             locale.toString(stats.max(), 'g', 6));
        }
        if (series->overloads() > 0)
            text += tr(", %1 overloads").arg(series->overloads());
        if (series->notANumbers() > 0)
            text += tr(", %1 not a number").arg(series->notANumbers());
    }
    return text;
}

void StripChart::refresh() {
    const QString text = summary();
    if (text != accessibleDescription())
        setAccessibleDescription(text);
    update();
}

QRect StripChart::plotArea() const {
    const QFontMetrics metrics = fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("-8.88888e-88")) + 2 * Gap;
    const int top = metrics.height() + Gap;
    const int bottom = timeLabels ? metrics.height() + Gap : Gap;
    return rect().adjusted(left, top, -Gap, -bottom);
}

StripChart::Scale StripChart::valueScale() const {
    const RunningStatistics &stats = series->statistics();
    Scale scale;
    if (stats.count() == 0)
        return scale;
    double low = stats.min();
    double high = stats.max();
    if (high - low <= std::fabs(high) * 1e-12) {
        const double pad = low == 0 ? 1.0 : std::fabs(low) * 0.01;
        low -= pad;
        high += pad;
    }
    scale.step = roundStep(high - low, 4);
    scale.low = std::floor(low / scale.step) * scale.step;
    scale.high = std::ceil(high / scale.step) * scale.step;
    return scale;
}

void StripChart::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = plotArea();
    if (plot.width() < 2 || plot.height() < 2)
        return;
    const Scale scale = valueScale();
    drawAxes(painter, plot, scale);
    if (series->statistics().count() == 0)
        return;
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    if (series->size() <= std::size_t(plot.width()))
        drawPoints(painter, plot, scale);
    else
        drawColumns(painter, plot, scale);
    limitMarks.paint(painter, {plot, 0, span, scale.low, scale.high});
}

void StripChart::drawAxes(QPainter &painter, const QRect &plot, const Scale &scale) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);
    QColor grid = palette().color(QPalette::Mid);
    painter.setPen(text);
    QString title = tr("Query %1").arg(query);
    if (series->sent())
        title += QStringLiteral(": ") + series->query();
    if (!series->unit().isEmpty())
        title += QStringLiteral(" [%1]").arg(QString::fromLatin1(series->unit()));
    painter.drawText(QRect(plot.left(), 0, plot.width(), metrics.height()), Qt::AlignLeft,
                     metrics.elidedText(title, Qt::ElideRight, plot.width()));

    const double range = scale.high - scale.low;
    if (series->statistics().count() > 0) {
        for (double tick = scale.low; tick <= scale.high + scale.step / 2; tick += scale.step) {
            const int y =
                plot.bottom() - int(std::lround((tick - scale.low) / range * (plot.height() - 1)));
            painter.setPen(grid);
            painter.drawLine(plot.left(), y, plot.right(), y);
            painter.setPen(text);
            painter.drawText(
                QRect(0, y - metrics.height() / 2, plot.left() - Gap, metrics.height()),
                Qt::AlignRight | Qt::AlignVCenter, tickText(tick, scale.step));
        }
    }
    if (span > 0) {
        const double step = roundStep(span, std::max(1, plot.width() / 90));
        for (double t = 0; t <= span + step / 1000; t += step) {
            const int x = plot.left() + int(std::lround(t / span * (plot.width() - 1)));
            painter.setPen(grid);
            painter.drawLine(x, plot.top(), x, plot.bottom());
            if (timeLabels) {
                painter.setPen(text);
                const QString label = tr("%1 s").arg(tickText(t, step));
                const int width = metrics.horizontalAdvance(label);
                painter.drawText(std::min(x - width / 2, rect().right() - width),
                                 plot.bottom() + metrics.ascent() + Gap / 2, label);
            }
        }
    }
    painter.setPen(text);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

// Fewer readings than columns: each one a dot, joined where no gap lies between.
void StripChart::drawPoints(QPainter &painter, const QRect &plot, const Scale &scale) const {
    const double xScale = span > 0 ? (plot.width() - 1) / span : 0;
    const double yScale = (plot.height() - 1) / (scale.high - scale.low);
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    bool joined = false;
    QPointF previous;
    for (std::size_t i = 0; i < series->size(); ++i) {
        const ReadingSeries::Reading &reading = series->at(i);
        if (!std::isfinite(reading.value)) {
            joined = false;
            continue;
        }
        const QPointF point(plot.left() + reading.seconds * xScale,
                            plot.bottom() - (reading.value - scale.low) * yScale);
        if (joined)
            lines.emplace_back(previous, point);
        dots.push_back(point);
        previous = point;
        joined = true;
    }
    painter.drawLines(lines.data(), int(lines.size()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(palette().color(QPalette::Highlight));
    for (const QPointF &dot : dots)
        painter.drawEllipse(dot, 1.5, 1.5);
}

// Each column the min-max of its readings, and a line from the last reading of one column to
// the first of the next unless a gap lies between.
void StripChart::drawColumns(QPainter &painter, const QRect &plot, const Scale &scale) const {
    const int width = plot.width();
    const double yScale = (plot.height() - 1) / (scale.high - scale.low);
    const auto yOf = [&](double value) {
        return plot.bottom() - (value - scale.low) * yScale;
    };
    std::vector<QLineF> lines;
    lines.reserve(std::size_t(width) * 2);
    const std::size_t count = series->size();
    std::size_t from = 0;
    double previousX = -1;
    for (int column = 0; column < width && from < count; ++column) {
        const std::size_t to =
            column == width - 1 ? count : series->firstAfter(span * (column + 1) / width);
        if (to <= from)
            continue;
        const RangeExtremes::Extremes extremes = series->extremes().over(from, to);
        const double x = plot.left() + column;
        if (extremes.values > 0) {
            lines.emplace_back(x, yOf(extremes.min), x, yOf(extremes.max) - 0.5);
            const double first = series->at(from).value;
            if (from > 0 && previousX >= 0) {
                const double before = series->at(from - 1).value;
                if (std::isfinite(before) && std::isfinite(first))
                    lines.emplace_back(previousX, yOf(before), x, yOf(first));
            }
        }
        previousX = x;
        from = to;
    }
    painter.drawLines(lines.data(), int(lines.size()));
}

QString StripChart::readingText(std::size_t index) const {
    const ReadingSeries::Reading &reading = series->at(index);
    const QString written = QString::fromLatin1(series->text(index));
    QString value;
    switch (reading.kind) {
    case ReplyNumber::Kind::Value:
        value = written + QString::fromLatin1(series->unit());
        break;
    case ReplyNumber::Kind::Overload:
        value = tr("overload (%1)").arg(written);
        break;
    case ReplyNumber::Kind::NotANumber:
        value = tr("not a number (%1)").arg(written);
        break;
    case ReplyNumber::Kind::NoNumber:
        value = tr("no number: %1").arg(written);
        break;
    }
    return tr("Cycle %1, %2 s: %3")
        .arg(reading.cycle)
        .arg(QLocale().toString(reading.seconds, 'f', 3), value);
}

void StripChart::mouseMoveEvent(QMouseEvent *event) {
    const QRect plot = plotArea();
    const std::size_t count = series->size();
    if (count == 0 || span <= 0 || !plot.contains(event->position().toPoint())) {
        QToolTip::hideText();
        return;
    }
    const double seconds = (event->position().x() - plot.left()) / (plot.width() - 1) * span;
    std::size_t nearest = std::min(series->firstAfter(seconds), count - 1);
    if (nearest > 0 && seconds - series->at(nearest - 1).seconds <
                           std::fabs(series->at(nearest).seconds - seconds))
        --nearest;
    QToolTip::showText(event->globalPosition().toPoint(), readingText(nearest), this);
}
