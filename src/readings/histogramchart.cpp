/*
 * Shows a Histogram of one series and keeps it current without working while hidden. The setters
 * store a setting, mark the bins stale and call refresh(), which bins again if needed, renews the
 * accessible description and asks for a repaint. Painting and summary() use the stored bins and
 * don't count readings themselves. The series is read through a pointer, so it has to outlive the
 * chart.
 */
#include "readings/histogramchart.h"

#include "readings/limitmarks.h"
#include "readings/readingseries.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {
constexpr int Gap = 4;

QString valueText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}
} // namespace

HistogramChart::HistogramChart(const ReadingSeries *shown, int queryNumber, QWidget *parent)
    : QWidget(parent)
    , series(shown)
    , query(queryNumber) {
    // Qt no longer clears the background, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Histogram of query %1").arg(query));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize HistogramChart::sizeHint() const {
    return {600, 120};
}

QSize HistogramChart::minimumSizeHint() const {
    return {200, 60};
}

// Limits go into the counts as well as the drawing, so a repaint alone would leave the old numbers
// beside the new lines.
void HistogramChart::setLimits(const ReadingLimits &shown) {
    limits = shown;
    stale = true;
    refresh();
}

void HistogramChart::setRange(std::size_t from, std::size_t to) {
    const auto wanted = std::make_pair(from, to);
    // With no range set this compares unequal to whatever is asked for, so the first range is
    // taken even if it spans the whole run.
    if (range == wanted)
        return;
    range = wanted;
    stale = true;
    refresh();
}

void HistogramChart::setWholeRun() {
    if (!range)
        return;
    range.reset();
    stale = true;
    refresh();
}

void HistogramChart::setBins(int count) {
    // Kept as given; Histogram::of() brings a count into its bounds.
    binChoice = count;
    stale = true;
    refresh();
}

void HistogramChart::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Catches up on what refresh() skipped while the chart was hidden.
    refresh();
}

// May be called as often as readings come. Without a change in the series' size or a setting it
// leaves the bins alone and only repaints.
void HistogramChart::refresh() {
    if (!isVisible())
        return;
    if (stale || series->size() != binnedSize)
        recompute();
    const QString text = summary();
    // Set only when the wording differs, so that assistive tools are not told of a change at each
    // repaint.
    if (text != accessibleDescription())
        setAccessibleDescription(text);
    update();
}

void HistogramChart::recompute() {
    const std::size_t from = range ? range->first : 0;
    const std::size_t to = range ? range->second : series->size();
    bins = Histogram::of(*series, from, to, binChoice, limits);
    // The size of the whole series, even with a range set, because refresh() compares it with
    // that.
    binnedSize = series->size();
    stale = false;
}

// Each reading falls into one of the four counts added here, so their sum is the number of
// readings covered. The counts outside the limits overlap with them and are not added. The counted
// word stands right after %n where it has a plural, as EnglishPlurals drops the 's' only there.
QString HistogramChart::summary() const {
    const int readings =
        bins.binned() + bins.overloadsAbove() + bins.overloadsBelow() + bins.notANumbers();
    QString text = tr("%n readings", nullptr, readings);
    // Without bins fullest() is -1, which is no bin to ask about.
    if (bins.bins() > 0) {
        text += tr(" in %n bins", nullptr, bins.bins());
        const int fullest = bins.fullest();
        text += tr(", the fullest from %1 to %2 with %n", nullptr, bins.count(fullest))
                    .arg(valueText(bins.binLow(fullest)), valueText(bins.binHigh(fullest)));
    }
    if (limits.high)
        text += tr(", %n above the high limit", nullptr, bins.above());
    if (limits.low)
        text += tr(", %n below the low limit", nullptr, bins.below());
    const int overloads = bins.overloadsAbove() + bins.overloadsBelow();
    if (overloads > 0)
        text += tr(", %n overloads", nullptr, overloads);
    if (bins.notANumbers() > 0)
        text += tr(", %n not a number", nullptr, bins.notANumbers());
    return text;
}

// Leaves a line of text above for the title, one below for the values, and room on the left for
// about six digits of count. In a very small widget the result can be empty or negative, which
// paintEvent() checks for.
QRect HistogramChart::plotArea() const {
    const QFontMetrics metrics = fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("888888")) + 2 * Gap;
    const int top = metrics.height() + Gap;
    const int bottom = metrics.height() + Gap;
    return rect().adjusted(left, top, -Gap, -bottom);
}

// Paints from back to front: title and frame, bars, marker lines, then the texts around the plot.
// The view's ends are settled before the first bar, as bars, lines and labels share one scale.
void HistogramChart::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);
    const QRect plot = plotArea();
    QString title = tr("Query %1").arg(query);
    if (series->sent())
        title += QStringLiteral(": ") + series->query();
    title += tr(" (histogram, %n bins)", nullptr, bins.bins());
    painter.setPen(text);
    painter.drawText(QRect(plot.left(), 0, plot.width(), metrics.height()), Qt::AlignLeft,
                     metrics.elidedText(title, Qt::ElideRight, plot.width()));
    // Below two pixels there is no distance left to scale over; the title is already drawn by
    // then.
    if (plot.width() < 2 || plot.height() < 2)
        return;
    painter.setPen(text);
    // The outline is drawn one pixel beyond the rectangle's size, so it is made smaller to stay
    // inside the plot.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    // From here on there is at least one binned reading, so the mean exists and the view has a
    // width above zero.
    if (bins.bins() == 0)
        return;

    int most = 0;
    for (int bin = 0; bin < bins.bins(); ++bin)
        most = std::max(most, bins.count(bin));
    // The bins cover the readings; the view the limits too, so that both are seen together.
    double low = bins.low();
    // A limit beyond the bins moves the view's end out to it and 2% further, so its line stays off
    // the frame. For readings from 10 to 20 and a low limit of 0, the view starts at 0 - 20 * 0.02
    // = -0.4. The high end is worked out after the low one and uses the widened value.
    double high = bins.high();
    if (limits.low && limits.low->value < low)
        low = limits.low->value - (high - limits.low->value) * 0.02;
    if (limits.high && limits.high->value > high)
        high = limits.high->value + (limits.high->value - low) * 0.02;
    const double span = high - low;
    // Puts 'low' on the plot's first pixel column and 'high' on its last.
    const auto xOf = [&](double value) {
        return plot.left() + (value - low) / span * (plot.width() - 1);
    };
    const double yScale = most > 0 ? (plot.height() - 2) / double(most) : 0;
    const QColor bar = palette().color(QPalette::Highlight);
    painter.setPen(QPen(bar.darker(130), 0));
    painter.setBrush(bar);
    for (int bin = 0; bin < bins.bins(); ++bin) {
        // An empty bin would still leave its outline as a line along the bottom.
        if (bins.count(bin) == 0)
            continue;
        const double left = xOf(bins.binLow(bin));
        const double right = xOf(bins.binHigh(bin));
        const double height = bins.count(bin) * yScale;
        // At least a pixel wide, so that many bins in a narrow plot, or a view stretched by a far
        // limit, don't make bars vanish.
        painter.drawRect(QRectF(left, plot.bottom() - height, std::max(1.0, right - left), height));
    }

    // Switched on only after the bars, whose edges stay sharp without it.
    painter.setRenderHint(QPainter::Antialiasing);
    const auto vertical = [&](double value, const QPen &pen, const QString &label) {
        // A line outside the view is left out, not drawn at the edge: the mean less one sigma can
        // lie below the lowest reading.
        if (value < low || value > high)
            return;
        const double x = xOf(value);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const int labelWidth = metrics.horizontalAdvance(label);
        // The label goes to the right of its line, or to the left where it would run past the
        // plot.
        const double labelX = x + 2 + labelWidth > plot.right() ? x - 2 - labelWidth : x + 2;
        painter.drawText(QPointF(labelX, plot.top() + metrics.ascent()), label);
    };
    const QColor mark = palette().color(QPalette::Text);
    vertical(bins.mean(), QPen(mark, 1.5), tr("mean"));
    // A single reading has a deviation of 0, and both lines would fall on the mean.
    if (bins.binned() > 1) {
        vertical(bins.mean() - bins.standardDeviation(), QPen(mark, 1, Qt::DashLine), tr("-1σ"));
        vertical(bins.mean() + bins.standardDeviation(), QPen(mark, 1, Qt::DashLine), tr("+1σ"));
    }
    const QPen limitPen(LimitMarks::failColour(), 1.5, Qt::DashLine);
    if (limits.low)
        vertical(limits.low->value, limitPen, tr("low limit"));
    if (limits.high)
        vertical(limits.high->value, limitPen, tr("high limit"));

    painter.setPen(text);
    const int baseline = plot.bottom() + metrics.ascent() + Gap / 2;
    // These are the ends of the view, so with a limit outside the bins they are not the lowest and
    // highest reading.
    const QString lowText = valueText(low);
    const QString highText = valueText(high);
    painter.drawText(plot.left(), baseline, lowText);
    painter.drawText(plot.right() - metrics.horizontalAdvance(highText), baseline, highText);
    // What is never binned, counted beside the bins.
    QStringList beside;
    if (bins.overloadsAbove() + bins.overloadsBelow() > 0)
        beside << tr("overloads: %1").arg(bins.overloadsAbove() + bins.overloadsBelow());
    if (bins.notANumbers() > 0)
        beside << tr("not a number: %1").arg(bins.notANumbers());
    painter.drawText(QRect(plot.left(), plot.bottom() + Gap / 2, plot.width(), metrics.height()),
                     Qt::AlignHCenter, beside.join(QStringLiteral(", ")));
    // The count scale is linear from 0 at the bottom to the fullest bin at the top, so two labels
    // are enough.
    const QString mostText = QLocale().toString(most);
    painter.drawText(QRect(0, plot.top(), plot.left() - Gap, metrics.height()), Qt::AlignRight,
                     mostText);
    painter.drawText(
        QRect(0, plot.bottom() - metrics.height(), plot.left() - Gap, metrics.height()),
        Qt::AlignRight, QStringLiteral("0"));
}

void HistogramChart::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    // The group makes the choices exclusive. A count set from elsewhere that is not in the list
    // leaves none of them checked.
    QActionGroup group(&menu);
    const auto add = [&](const QString &text, int count) {
        QAction *action = menu.addAction(text);
        action->setCheckable(true);
        action->setChecked(binChoice == count);
        action->setData(count);
        group.addAction(action);
    };
    add(tr("Automatic bins"), Histogram::Automatic);
    for (const int count : {10, 20, 50, 100})
        add(tr("%n bins", nullptr, count), count);
    // exec() waits for the choice and gives null when the menu is dismissed, which leaves the bins
    // as they were.
    if (const QAction *chosen = menu.exec(event->globalPos()))
        setBins(chosen->data().toInt());
}
