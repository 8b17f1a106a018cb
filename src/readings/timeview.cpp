/*
 * The span has two states: following, where the ends read as 0 and the run's length, and held,
 * where start and end count. zoom(), pan() and zoomTo() compute two ends and leave the rest to
 * hold(), which orders, widens and clamps them, or goes to fit() when they would cover the run.
 * changed() goes with either kind of change, while moved() comes from hold() and fit() alone.
 */
#include "readings/timeview.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

// A span of 0.05 s gets ceil(1.3) + 1 = 3 decimals; 20 s would get 0 and is raised to 1.
QString TimeView::spanNumbers() const {
    // Enough decimals that the two ends of a short span differ.
    const int decimals =
        length() > 0 ? std::clamp(int(std::ceil(-std::log10(length()))) + 1, 1, 6) : 1;
    const QLocale locale;
    return tr("%1–%2 s").arg(locale.toString(from(), 'f', decimals),
                             locale.toString(to(), 'f', decimals));
}

QString TimeView::holdingNote() const {
    if (following)
        return {};
    return tr("Holding %1; Home follows the run").arg(spanNumbers());
}

QString TimeView::spanText() const {
    return following ? tr("%1, following the run").arg(spanNumbers())
                     : tr("%1, held").arg(spanNumbers());
}

void TimeView::setRunEnd(double seconds) {
    if (seconds == runLength)
        return;
    runLength = std::max(0.0, seconds);
    if (following)
        emit changed();
}

void TimeView::restart() {
    // Taken before the reset, which would make it false.
    const bool wasShowing = !following || runLength > 0;
    following = true;
    runLength = 0;
    start = end = 0;
    if (wasShowing)
        emit changed();
}

void TimeView::zoom(double factor, double about) {
    // Written as a negation so that a NaN factor is refused too.
    if (runLength <= 0 || !(factor > 0))
        return;
    // With 10 to 20 s in view, a factor of 0.5 about 12 gives 11 to 16: 12 stays a fifth of the
    // way along.
    hold(about + (from() - about) * factor, about + (to() - about) * factor);
}

void TimeView::pan(double seconds) {
    if (runLength <= 0)
        return;
    hold(from() + seconds, to() + seconds);
}

void TimeView::zoomTo(double a, double b) {
    if (runLength <= 0)
        return;
    hold(a, b);
}

void TimeView::fit() {
    if (following)
        return;
    following = true;
    emit changed();
    emit moved();
}

void TimeView::hold(double a, double b) {
    if (b < a)
        std::swap(a, b);
    double width = std::max(b - a, ShortestSpan);
    // Past this check the width is below the run's length, so the clamp's upper bound stays above
    // 0.
    if (width >= runLength) {
        fit();
        return;
    }
    // A span that would leave the run keeps its width and stops at the run's ends.
    a = std::clamp(a, 0.0, runLength - width);
    b = a + width;
    if (!following && a == start && b == end)
        return;
    following = false;
    start = a;
    end = b;
    emit changed();
    emit moved();
}
