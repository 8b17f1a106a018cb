/*
 * Draws one query's readings against time and lets the user move through them by key, mouse and
 * wheel. The time span and the cursors live in a TimeView and a CursorPair that charts can share;
 * input changes those objects, and their changed signals lead to viewChanged(), which refits the y
 * axis, renews the accessible description and repaints. The y axis is the chart's own, so the
 * handlers that change it call viewChanged() themselves. Painting and mouse handling both take
 * their geometry from plotArea(), xOf() and secondsAt(), which must stay in agreement.
 */
#include "readings/stripchart.h"

#include "readings/axisboundseditor.h"
#include "readings/readingseries.h"

#include <QAction>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <vector>

namespace {
// Six significant digits, without group separators: 12345.678 reads 12345.7. The step sets what
// counts as zero: with a step of 0.1, a value nearer to 0 than 1e-7 is written as 0.
QString tickText(double value, double step) {
    // A tick that should be 0 may come out as 1e-17.
    if (std::fabs(value) < step * 1e-6)
        value = 0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

constexpr int Gap = 4;
// How near a cursor a press takes it, and how far a press moves before it is a drag.
constexpr int Grip = 4;
// Zoom by key and by a wheel's step; pan by key a tenth of the span, a cursor a hundredth.
constexpr double KeyZoom = 0.5;
// One notch forward multiplies by 0.8, one back by 1 / 0.8 = 1.25, so the two cancel out.
constexpr double WheelZoom = 0.8;
constexpr double KeyPan = 0.1;
constexpr double CursorStep = 0.01;
} // namespace

// The chart starts on a view and cursors of its own, so it works alone until share() gives it
// others.
StripChart::StripChart(const ReadingSeries *shown, int queryNumber, QWidget *parent)
    : QWidget(parent)
    , series(shown)
    , query(queryNumber) {
    // Without tracking, moves would arrive only while a button is held, and the hover text would
    // not follow the pointer.
    setMouseTracking(true);
    // Qt then leaves the background alone, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setAccessibleName(tr("Chart of query %1").arg(query));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    boundsEditor = new AxisBoundsEditor(this);
    connect(boundsEditor, &AxisBoundsEditor::boundsChosen, this, [this](double low, double high) {
        axis.setBounds(low, high);
        viewChanged();
    });
    addActions();
    // Comes after addActions(): share() runs viewChanged(), and fitAxis() there reads lockAction,
    // which addActions() creates.
    share(&ownView, &ownCursors);
}

// Moves the chart to another view and pair of cursors. It keeps bare pointers, so both objects
// must live as long as the chart uses them. The old ones are disconnected first, or their changes
// would go on refreshing this chart.
void StripChart::share(TimeView *sharedView, CursorPair *sharedCursors) {
    disconnect(view, nullptr, this, nullptr);
    disconnect(cursors, nullptr, this, nullptr);
    view = sharedView;
    cursors = sharedCursors;
    connect(view, &TimeView::changed, this, &StripChart::viewChanged);
    connect(cursors, &CursorPair::changed, this, &StripChart::viewChanged);
    // Switching objects emits no changed signal, so the chart is brought up to date by hand.
    viewChanged();
}

// Creates an action owned by the chart and adds it to the widget's actions, from which the context
// menu and keysText() are made. The shortcut works only while this very widget has the focus, so
// several charts in one window can carry the same keys without clashing.
QAction *StripChart::addKeyAction(const QString &text, const QList<QKeySequence> &keys) {
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    addAction(action);
    return action;
}

// Each key is an action of the chart: its context menu lists them with their keys.
void StripChart::addActions() {
    // The equals key is taken too, since on many keyboards plus is Shift with that key. The middle
    // of the view is passed as the point to zoom about.
    connect(addKeyAction(tr("Zoom in"), {Qt::Key_Plus, Qt::Key_Equal}), &QAction::triggered, this,
            [this] {
                view->zoom(KeyZoom, view->from() + view->length() / 2);
            });
    // The factor is 1 / 0.5 = 2, the inverse of zooming in.
    connect(addKeyAction(tr("Zoom out"), {Qt::Key_Minus}), &QAction::triggered, this, [this] {
        view->zoom(1 / KeyZoom, view->from() + view->length() / 2);
    });
    connect(addKeyAction(tr("Earlier (or the selected cursor)"), {Qt::Key_Left}),
            &QAction::triggered, this, [this] {
                stepLeftOrRight(-1);
            });
    connect(addKeyAction(tr("Later (or the selected cursor)"), {Qt::Key_Right}),
            &QAction::triggered, this, [this] {
                stepLeftOrRight(1);
            });
    connect(addKeyAction(tr("Fit the whole run and follow it"), {Qt::Key_Home}),
            &QAction::triggered, this, [this] {
                view->fit();
            });
    connect(addKeyAction(tr("Zoom the y axis in"),
                         {Qt::ShiftModifier | Qt::Key_Up, Qt::ShiftModifier | Qt::Key_Plus}),
            &QAction::triggered, this, [this] {
                axis.zoom(KeyZoom);
                viewChanged();
            });
    // With Shift held, the minus key of many keyboards gives an underscore, hence that key here.
    connect(addKeyAction(tr("Zoom the y axis out"), {Qt::ShiftModifier | Qt::Key_Down,
                                                     Qt::ShiftModifier | Qt::Key_Underscore}),
            &QAction::triggered, this, [this] {
                axis.zoom(1 / KeyZoom);
                viewChanged();
            });
    connect(addKeyAction(tr("Move the y axis down"), {Qt::ShiftModifier | Qt::Key_Left}),
            &QAction::triggered, this, [this] {
                axis.pan(-KeyPan);
                viewChanged();
            });
    connect(addKeyAction(tr("Move the y axis up"), {Qt::ShiftModifier | Qt::Key_Right}),
            &QAction::triggered, this, [this] {
                axis.pan(KeyPan);
                viewChanged();
            });
    connect(addKeyAction(tr("Autoscale the y axis"), {Qt::ShiftModifier | Qt::Key_Home}),
            &QAction::triggered, this, [this] {
                axis.autoscale();
                viewChanged();
            });
    // Kept in a member because the axis can change its lock otherwise than through this action;
    // fitAxis() then corrects the check mark.
    lockAction = addKeyAction(tr("Lock the y axis"), {Qt::Key_L});
    lockAction->setCheckable(true);
    connect(lockAction, &QAction::toggled, this, [this](bool locked) {
        axis.setLocked(locked);
        viewChanged();
    });
    connect(addKeyAction(tr("Type the y axis bounds…"), {Qt::Key_Y}), &QAction::triggered, this,
            &StripChart::editBounds);
    connect(addKeyAction(tr("Place cursor A here"), {Qt::Key_A}), &QAction::triggered, this,
            [this] {
                placeCursor(CursorPair::Cursor::A);
            });
    connect(addKeyAction(tr("Place cursor B here"), {Qt::Key_B}), &QAction::triggered, this,
            [this] {
                placeCursor(CursorPair::Cursor::B);
            });
    connect(addKeyAction(tr("Select the other cursor"), {Qt::Key_S}), &QAction::triggered, this,
            [this] {
                // With no cursor selected the test fails as well, so the first press selects A,
                // and further ones alternate between B and A.
                cursors->select(cursors->selected() == CursorPair::Cursor::A
                                    ? CursorPair::Cursor::B
                                    : CursorPair::Cursor::A);
            });
    connect(addKeyAction(tr("Select no cursor"), {Qt::Key_Escape}), &QAction::triggered, this,
            [this] {
                cursors->select(CursorPair::Cursor::None);
            });
    connect(addKeyAction(tr("Remove the cursors"), {Qt::Key_Delete}), &QAction::triggered, this,
            [this] {
                cursors->clear();
            });
    // Built once from the actions added so far, so an action added after this line would be absent
    // from the tooltip.
    setToolTip(keysText());
}

// One line per action that has a shortcut, as in "+ or =: Zoom in". The ellipsis of a menu text is
// dropped, as it means nothing in a list of keys.
QString StripChart::keysText() const {
    QStringList lines;
    for (const QAction *action : actions()) {
        if (action->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence &key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        QString text = action->text();
        text.remove(u'…');
        lines << tr("%1: %2").arg(keys.join(tr(" or ")), text);
    }
    return lines.join(u'\n');
}

// Places the cursor in the middle of the view: with 10 s to 30 s shown, at 20 s. While the run has
// no length yet there is no time to mark, and nothing happens.
void StripChart::placeCursor(CursorPair::Cursor cursor) {
    if (view->runEnd() <= 0)
        return;
    cursors->place(cursor, view->from() + view->length() / 2);
}

// The arrow keys serve the selected cursor if there is one, otherwise the view. Both steps scale
// with the span shown: in a view of 60 s a cursor moves 0.6 s and the view 6 s.
void StripChart::stepLeftOrRight(int direction) {
    if (cursors->selected() != CursorPair::Cursor::None)
        cursors->step(direction * CursorStep * view->length());
    else
        view->pan(direction * KeyPan * view->length());
}

void StripChart::editBounds() {
    boundsEditor->open(axis.low(), axis.high());
}

// A repaint is enough, since the limits take no part in fitting the axis.
void StripChart::setLimits(const ReadingLimits &limits) {
    limitMarks.setLimits(limits);
    update();
}

// Pixels at the right end of the title row that drawTitle() leaves free.
void StripChart::setTitleReserve(int pixels) {
    titleReserve = pixels;
    update();
}

// The labels change the height of the plot, but plotArea() is worked out anew at each call, so
// nothing besides the repaint is needed.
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

// The chart in words, for the accessible description. Minimum and maximum are those of the whole
// series, not of the part in view, and are left out while the statistics hold no value, as when
// each reading so far is an overload.
QString StripChart::summary() const {
    const QLocale locale;
    const std::size_t count = series->size();
    QString text = tr("%Ln readings", nullptr, int(count));
    if (count > 0) {
        text += tr(" over %1 s").arg(locale.toString(view->runEnd(), 'f', 1));
        const RunningStatistics &stats = series->statistics();
        if (stats.count() > 0) {
            text += tr(", min %1, max %2")
                        .arg(locale.toString(stats.min(), 'g', 6),
                             locale.toString(stats.max(), 'g', 6));
        }
        if (series->overloads() > 0)
            text += tr(", %Ln overloads", nullptr, series->overloads());
        if (series->notANumbers() > 0)
            text += tr(", %Ln not a number", nullptr, series->notANumbers());
        text += tr("; in view %1").arg(view->spanText());
    }
    const QString placed = cursors->readout();
    if (!placed.isEmpty())
        text += tr("; cursors %1").arg(placed);
    return text;
}

// Fits the axis, then renews the description and asks for a repaint; call it after the series has
// changed.
void StripChart::refresh() {
    fitAxis();
    const QString text = summary();
    // Setting a description notifies assistive technology even if the text is the same, so an
    // unchanged one is not set again.
    if (text != accessibleDescription())
        setAccessibleDescription(text);
    update();
}

void StripChart::viewChanged() {
    refresh();
}

// Offers the axis the extremes of the readings in view, from index 'from' up to but not including
// 'to'. If none of them is a value, the axis keeps its present range.
void StripChart::fitAxis() {
    const std::size_t from = series->firstFrom(view->from());
    const std::size_t to = series->firstAfter(view->to());
    const RangeExtremes::Extremes extremes = series->extremes().over(from, to);
    if (extremes.values > 0)
        axis.fit(extremes.min, extremes.max);
    // The axis decides whether it is locked and the action only mirrors it. Signals are blocked
    // meanwhile, or toggled() would lead back through viewChanged() into this method.
    if (lockAction->isChecked() != axis.isLocked()) {
        const QSignalBlocker quiet(lockAction);
        lockAction->setChecked(axis.isLocked());
    }
}

// The plot without its margins. Title row, value labels and time labels lie outside it, and so
// does the strip below that onRuler() tests.
QRect StripChart::plotArea() const {
    const QFontMetrics metrics = fontMetrics();
    // Room for the widest label tickText() can be expected to give: sign, six digits and exponent.
    // A fixed sample rather than the present labels keeps the plot from shifting as the axis
    // changes, and lines up charts that use the same font.
    const int left = metrics.horizontalAdvance(QStringLiteral("-8.88888e-88")) + 2 * Gap;
    const int top = metrics.height() + Gap;
    const int bottom = timeLabels ? metrics.height() + Gap : Gap;
    return rect().adjusted(left, top, -Gap, -bottom);
}

StripChart::Scale StripChart::valueScale() const {
    if (!axis.isSet())
        return {};
    return {axis.low(), axis.high(), axis.step()};
}

// Maps the view's start to the plot's left pixel and its end to the right one: in a plot 101
// pixels wide showing 10 s to 20 s, 15 s lies 50 pixels from the left. Times out of view give
// positions outside the plot, which callers clip or skip; an empty view gives the left edge.
double StripChart::xOf(double seconds, const QRect &plot) const {
    const double length = view->length();
    return plot.left() + (length > 0 ? (seconds - view->from()) / length * (plot.width() - 1) : 0);
}

// The inverse of xOf(): 50 pixels into that same plot gives 15 s again. The result is not clamped,
// so a point left of the plot can give a time before 0. The max() avoids a division by zero in a
// plot one pixel wide.
double StripChart::secondsAt(double x, const QRect &plot) const {
    return view->from() + (x - plot.left()) / std::max(1, plot.width() - 1) * view->length();
}

// Below the plot: the time axis's labels on the lowest chart, a thin strip on the others.
bool StripChart::onRuler(const QPoint &point, const QRect &plot) const {
    return point.y() > plot.bottom() && point.x() >= plot.left() && point.x() <= plot.right();
}

// Paints from back to front: grid, readings, limits, cursors, then the band being dragged and the
// focus frame. The scale is read once, so the axes, readings and limits share it.
void StripChart::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = plotArea();
    if (plot.width() < 2 || plot.height() < 2)
        return;
    const Scale scale = valueScale();
    drawTitle(painter, plot);
    drawAxes(painter, plot, scale);
    if (series->statistics().count() > 0) {
        // The clip, and the brush and antialiasing that drawPoints() sets, must not reach what is
        // painted later. The clip is a pixel wider than the plot so that lines on its edge keep
        // their full width.
        painter.save();
        painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // In a plot 600 pixels wide, 600 readings are drawn singly and 601 by column. hoverText()
        // makes the same choice, so that the text matches what is drawn; change both together.
        const std::size_t shown = series->firstAfter(view->to()) - series->firstFrom(view->from());
        if (shown <= std::size_t(plot.width()))
            drawPoints(painter, plot, scale);
        else
            drawColumns(painter, plot, scale);
        painter.restore();
    }
    limitMarks.paint(painter, {plot, view->from(), view->to(), scale.low, scale.high});
    drawCursors(painter, plot);
    drawRubberBand(painter, plot);
    drawFocusFrame(painter);
}

// The title stands at the left and the cursors' readout at the right of one row. The readout has
// priority: in a row of 400 pixels, a readout 150 wide takes 158 with its gaps, and the title is
// elided to 242.
void StripChart::drawTitle(QPainter &painter, const QRect &plot) const {
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::Text));
    QString title = tr("Query %1").arg(query);
    if (series->sent())
        title += QStringLiteral(": ") + series->query();
    if (!series->unit().isEmpty())
        title += QStringLiteral(" [%1]").arg(QString::fromLatin1(series->unit()));
    const QString placed = cursors->readout();
    const int placedWidth = placed.isEmpty() ? 0 : metrics.horizontalAdvance(placed) + 2 * Gap;
    const QRect row(plot.left(), 0, plot.width() - titleReserve, metrics.height());
    painter.drawText(row.adjusted(0, 0, -placedWidth, 0), Qt::AlignLeft,
                     metrics.elidedText(title, Qt::ElideRight, row.width() - placedWidth));
    if (!placed.isEmpty())
        painter.drawText(row, Qt::AlignRight, placed);
}

void StripChart::drawAxes(QPainter &painter, const QRect &plot, const Scale &scale) const {
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().color(QPalette::Text);
    QColor grid = palette().color(QPalette::Mid);
    const double range = scale.high - scale.low;
    if (axis.isSet()) {
        for (const double tick : axis.ticks()) {
            // Pixel rows count downwards, so values are measured up from the bottom: on a scale of
            // 0 to 10 in a plot 101 pixels high, 5 lies 50 pixels above the bottom row.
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
    const double length = view->length();
    if (length > 0) {
        // The number passed is how many stretches of 90 pixels fit in the plot, at least one,
        // which leaves room for the labels.
        const double step = ValueAxis::roundStep(length, std::max(1, plot.width() / 90));
        // The first multiple of the step in view: from 12 s with a step of 5 s, 12 / 5 = 2.4
        // rounds up to 3, giving 15 s. The small subtraction keeps a tick on the left edge when
        // rounding has put the quotient just above a whole number.
        const double first = std::ceil(view->from() / step - 1e-9) * step;
        // Each tick is computed from the first, so rounding errors do not add up. The bound ends
        // the loop whatever the step turns out to be.
        for (int i = 0; i < 1000; ++i) {
            const double t = first + i * step;
            // The thousandth of a step keeps a tick that rounding has put just past the right
            // edge.
            if (t > view->to() + step / 1000)
                break;
            const int x = int(std::lround(xOf(t, plot)));
            painter.setPen(grid);
            painter.drawLine(x, plot.top(), x, plot.bottom());
            if (timeLabels) {
                painter.setPen(text);
                const QString label = tr("%1 s").arg(tickText(t, step));
                const int width = metrics.horizontalAdvance(label);
                // Centred under its line, but moved left where it would run out of the widget.
                painter.drawText(std::min(x - width / 2, rect().right() - width),
                                 plot.bottom() + metrics.ascent() + Gap / 2, label);
            }
        }
    }
    painter.setPen(text);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so this frame
    // ends exactly on the plot's last column and row.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

// Fewer readings in view than columns: each one a dot, joined where no gap lies between, and
// joined to the readings just outside the view.
void StripChart::drawPoints(QPainter &painter, const QRect &plot, const Scale &scale) const {
    const double yScale = (plot.height() - 1) / (scale.high - scale.low);
    const std::size_t first = series->firstFrom(view->from());
    // Takes one reading more on each side, so that the lines run on to the edges, where the clip
    // cuts them. With readings 5 to 9 in view, 4 to 10 are drawn; the limits keep to the series at
    // its ends.
    const std::size_t from = first > 0 ? first - 1 : 0;
    const std::size_t to = std::min(series->size(), series->firstAfter(view->to()) + 1);
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    bool joined = false;
    QPointF previous;
    for (std::size_t i = from; i < to; ++i) {
        const ReadingSeries::Reading &reading = series->at(i);
        // A reading without a finite value gets no dot and breaks the line: of 1, NaN, 3 two
        // separate dots remain.
        if (!std::isfinite(reading.value)) {
            joined = false;
            continue;
        }
        const QPointF point(xOf(reading.seconds, plot),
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
    // A column adds at most two lines: its own range and the link to the reading before it.
    lines.reserve(std::size_t(width) * 2);
    const double from = view->from();
    const double length = view->length();
    const std::size_t end = series->firstAfter(view->to());
    std::size_t at = series->firstFrom(from);
    for (int column = 0; column < width && at < end; ++column) {
        // The index where the next column's readings begin. With 60 s over 600 pixels, the first
        // column ends at 0.1 s. The last column takes all that is left, so that rounding, or a
        // reading exactly at the end of the view, loses nothing.
        const std::size_t next =
            column == width - 1
                ? end
                : std::min(end, series->firstFrom(from + length * (column + 1) / width));
        if (next <= at)
            continue;
        const RangeExtremes::Extremes extremes = series->extremes().over(at, next);
        const double x = plot.left() + column;
        if (extremes.values > 0) {
            // Half a pixel is added at the top, so a column whose minimum equals its maximum still
            // gives a line with some length.
            lines.emplace_back(x, yOf(extremes.min), x, yOf(extremes.max) - 0.5);
            const ReadingSeries::Reading &first = series->at(at);
            // The link starts from the reading just before this column, even one left of the view,
            // and at most one pixel to the left. If either reading is not finite there is a gap
            // and no link.
            if (at > 0) {
                const ReadingSeries::Reading &before = series->at(at - 1);
                if (std::isfinite(before.value) && std::isfinite(first.value))
                    lines.emplace_back(std::max(xOf(before.seconds, plot), x - 1),
                                       yOf(before.value), x, yOf(first.value));
            }
        }
        at = next;
    }
    painter.drawLines(lines.data(), int(lines.size()));
}

void StripChart::drawCursors(QPainter &painter, const QRect &plot) const {
    const QFontMetrics metrics = fontMetrics();
    const std::pair<CursorPair::Cursor, QString> both[] = {{CursorPair::Cursor::A, tr("A")},
                                                           {CursorPair::Cursor::B, tr("B")}};
    // The span between the cursors is shaded first, so that their lines lie on top. Its ends are
    // held to the plot, as the clip no longer applies; a span wholly out of view leaves right at
    // or below left and is skipped.
    if (cursors->bothPlaced()) {
        const double left = std::max<double>(plot.left(), xOf(cursors->low(), plot));
        const double right = std::min<double>(plot.right(), xOf(cursors->high(), plot));
        if (right > left) {
            QColor shade = palette().color(QPalette::Highlight);
            shade.setAlpha(28);
            painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()), shade);
        }
    }
    for (const auto &[cursor, name] : both) {
        if (!cursors->isPlaced(cursor))
            continue;
        const double x = xOf(cursors->at(cursor), plot);
        // Half a pixel of tolerance keeps a cursor that sits on the edge of the view from
        // vanishing by rounding.
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
            continue;
        const bool selected = cursors->selected() == cursor;
        // The selected cursor is solid and two pixels wide, the other dashed and thin, so the
        // selection does not depend on telling colours apart.
        QPen pen(cursor == CursorPair::Cursor::A ? QColor(200, 40, 40) : QColor(40, 90, 200),
                 selected ? 2 : 1);
        if (!selected)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.drawText(QPointF(x + 2, plot.top() + metrics.ascent()), name);
    }
}

// The band has no end until the pointer first moves, so a mere press draws nothing. Both ends are
// held to the plot, as a drag may leave it.
void StripChart::drawRubberBand(QPainter &painter, const QRect &plot) const {
    if (drag != Drag::Band || !bandEnd)
        return;
    const int left = std::clamp(std::min(pressedAt.x(), bandEnd->x()), plot.left(), plot.right());
    const int right = std::clamp(std::max(pressedAt.x(), bandEnd->x()), plot.left(), plot.right());
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(60);
    // Both edge columns belong to the band, hence the 1: from pixel 100 to 100 it is one pixel
    // wide.
    painter.fillRect(QRect(left, plot.top(), right - left + 1, plot.height()), fill);
}

void StripChart::drawFocusFrame(QPainter &painter) const {
    if (!hasFocus())
        return;
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is two pixels wide and centred on the outline, so the rectangle is drawn in by one
    // pixel to keep the frame within the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

// Words for one reading by its kind. The number stands as the series' text has it, not rounded or
// put in the locale's form; only the time is formatted here.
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
    // Time and value go in with a single arg() call, so a percent sign and digit within the
    // reply's text is not taken for a place to fill.
    return tr("Cycle %1, %2 s: %3")
        .arg(reading.cycle)
        .arg(QLocale().toString(reading.seconds, 'f', 3), value);
}

// The nearest reading; where the readings in view outnumber the columns, the column's.
QString StripChart::hoverText(const QPoint &point) const {
    const QRect plot = plotArea();
    const std::size_t count = series->size();
    if (count == 0 || !plot.contains(point))
        return {};
    const std::size_t shown = series->firstAfter(view->to()) - series->firstFrom(view->from());
    if (shown > std::size_t(plot.width()) && view->length() > 0) {
        const int column = point.x() - plot.left();
        // The same division into columns as in drawColumns(), so the text sums up the line under
        // the pointer.
        const double start = view->from() + view->length() * column / plot.width();
        const double end = view->from() + view->length() * (column + 1) / plot.width();
        const std::size_t from = series->firstFrom(start);
        const std::size_t to = series->firstFrom(end);
        // A column without readings falls through to the nearest reading below.
        if (to > from) {
            const RangeExtremes::Extremes extremes = series->extremes().over(from, to);
            const QLocale locale;
            QString text = tr("Cycles %1–%2, %3–%4 s: %Ln readings", nullptr, int(to - from))
                               .arg(series->at(from).cycle)
                               .arg(series->at(to - 1).cycle)
                               .arg(locale.toString(series->at(from).seconds, 'f', 3),
                                    locale.toString(series->at(to - 1).seconds, 'f', 3));
            if (extremes.values > 0)
                text += tr(", min %1, max %2")
                            .arg(locale.toString(extremes.min, 'g', 7),
                                 locale.toString(extremes.max, 'g', 7));
            return text;
        }
    }
    const double seconds = secondsAt(point.x(), plot);
    // Starts at the first reading after the pointer, or the last one of the series, and steps back
    // if the one before is closer. With readings at 1 s and 2 s, a pointer at 1.4 s finds the
    // second, then takes the first, as 0.4 is less than 0.6. A tie keeps the later one.
    std::size_t nearest = std::min(series->firstAfter(seconds), count - 1);
    if (nearest > 0 && seconds - series->at(nearest - 1).seconds <
                           std::fabs(series->at(nearest).seconds - seconds))
        --nearest;
    return readingText(nearest);
}

bool StripChart::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The focus frame appears or goes.
        update();
        break;
    case QEvent::ToolTip: {
        // Over a reading its text; elsewhere the keys.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = hoverText(help->pos());
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
        // Leaving the switch hands the event to QWidget, which shows the tooltip set in
        // addActions().
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// Decides what a drag from here will do: a band from the ruler or with Shift, a cursor if one is
// near, otherwise a pan. The moves and the release act on that choice.
void StripChart::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRect plot = plotArea();
    pressedAt = event->position().toPoint();
    // Time and view are noted at the press, because the view can change during the drag and the
    // same pixel would then mean another time.
    pressedSeconds = secondsAt(pressedAt.x(), plot);
    pressedFrom = view->from();
    pressedTo = view->to();
    moved = false;
    bandEnd.reset();
    drag = Drag::None;
    if (onRuler(pressedAt, plot) ||
        (plot.contains(pressedAt) && event->modifiers().testFlag(Qt::ShiftModifier))) {
        drag = Drag::Band;
    } else if (plot.contains(pressedAt)) {
        drag = Drag::Pan;
        // A is tried first, so it is the one taken when both are within reach.
        for (const CursorPair::Cursor cursor : {CursorPair::Cursor::A, CursorPair::Cursor::B}) {
            if (cursors->isPlaced(cursor) &&
                std::fabs(xOf(cursors->at(cursor), plot) - pressedAt.x()) <= Grip) {
                drag = Drag::Cursor;
                // The drag moves whichever cursor is selected, so the one gripped has to be
                // selected now.
                cursors->select(cursor);
                break;
            }
        }
    }
}

void StripChart::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    const QRect plot = plotArea();
    // Once set, this stays set until the next press, even if the pointer returns. The distance is
    // the sum of both directions: 3 across and 2 down make 5, which is beyond the grip of 4.
    if (drag != Drag::None && (point - pressedAt).manhattanLength() > Grip)
        moved = true;
    if (drag == Drag::Pan && moved) {
        const double length = pressedTo - pressedFrom;
        // Reckoned from the view at the press, not the present one, so the moves do not add up. In
        // a plot 501 pixels wide showing 50 s, a drag of 100 pixels to the right gives 10 s, and
        // the view moves that much earlier.
        const double by =
            (point.x() - pressedAt.x()) / double(std::max(1, plot.width() - 1)) * length;
        view->zoomTo(pressedFrom - by, pressedTo - by);
        return;
    }
    if (drag == Drag::Cursor && moved) {
        // A run has no time before 0, so a cursor dragged beyond that stays there.
        cursors->place(cursors->selected(), std::max(0.0, secondsAt(point.x(), plot)));
        return;
    }
    if (drag == Drag::Band) {
        bandEnd = point;
        update();
        return;
    }
    const QString text = hoverText(point);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void StripChart::mouseReleaseEvent(QMouseEvent *event) {
    // The drag ends before anything else, whichever way the method returns. Pans and cursors have
    // already taken effect during the moves; only a band still has something to do.
    const Drag ended = std::exchange(drag, Drag::None);
    if (event->button() != Qt::LeftButton || ended != Drag::Band) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QRect plot = plotArea();
    const QPoint point = event->position().toPoint();
    bandEnd.reset();
    if (moved) {
        // The ends are passed as dragged, so a band drawn leftwards gives the later time first.
        view->zoomTo(pressedSeconds, secondsAt(point.x(), plot));
    } else if (onRuler(point, plot) && view->runEnd() > 0) {
        // A click on the ruler: A first, then B, then whichever is nearer.
        CursorPair::Cursor cursor = CursorPair::Cursor::A;
        // With A at 2 s and B at 10 s, a click at 5 s moves A, being 3 s away against 5 s; at
        // equal distance B moves. If only B is placed, the click places A.
        if (cursors->isPlaced(CursorPair::Cursor::A)) {
            cursor = CursorPair::Cursor::B;
            if (cursors->bothPlaced() &&
                std::fabs(cursors->at(CursorPair::Cursor::A) - pressedSeconds) <
                    std::fabs(cursors->at(CursorPair::Cursor::B) - pressedSeconds))
                cursor = CursorPair::Cursor::A;
        }
        cursors->place(cursor, std::max(0.0, pressedSeconds));
    }
    update();
}

// Left of the plot, where the value labels stand, a double click opens the bounds for typing;
// elsewhere it fits the view to the run.
void StripChart::mouseDoubleClickEvent(QMouseEvent *event) {
    const QRect plot = plotArea();
    if (event->position().x() < plot.left())
        editBounds();
    else
        view->fit();
}

void StripChart::wheelEvent(QWheelEvent *event) {
    const QRect plot = plotArea();
    // Qt reports 120 for a usual wheel notch; finer devices give fractions, which zoom by less.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        // A purely horizontal scroll is left to the parent widget.
        event->ignore();
        return;
    }
    // Two notches forward give 0.8 * 0.8 = 0.64. The time under the pointer is passed as the point
    // to zoom about.
    view->zoom(std::pow(WheelZoom, steps), secondsAt(event->position().x(), plot));
    event->accept();
}
