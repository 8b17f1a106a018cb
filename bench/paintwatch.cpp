#include "paintwatch.h"
#include "monotonic.h"

#include <QEvent>
#include <QWidget>

PaintWatch::PaintWatch(QWidget *widget)
    : QObject(widget) {
    widget->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Paint)
        return false;
    lastStart = monotonicNs();
    // The widget paints now, inside the filter, and the event goes no further.
    watched->event(event);
    lastEnd = monotonicNs();
    longest = qMax(longest, lastEnd - lastStart);
    total += lastEnd - lastStart;
    ++count;
    emit painted();
    return true;
}
