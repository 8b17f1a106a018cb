/*
 * Splits each wait into event loop passes and tallies what they delivered. restart() opens a wait
 * and tick() closes it; in between, aboutToBlock opens a pass, and the first event that either
 * filter sees closes it under a name. endWait() then folds the wait's wakes into byKind, which
 * summary() prints. The flags waiting and passOpen carry this order, so events outside a wait
 * leave no trace.
 */
#include "wakelog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QSocketNotifier>

#include <cmath>

namespace {

// The nearest object up the tree with a name, else the receiver's class.
QString nameOf(const QObject *object) {
    for (const QObject *at = object; at; at = at->parent()) {
        if (!at->objectName().isEmpty())
            return at->objectName();
    }
    return QString::fromLatin1(object->metaObject()->className());
}

QString describe(const QObject *receiver, const QEvent *event) {
    switch (event->type()) {
    case QEvent::SockAct:
        return QStringLiteral("socket of ") + nameOf(receiver);
    case QEvent::Timer:
        return QStringLiteral("timer of ") + nameOf(receiver);
    case QEvent::MetaCall:
        return QStringLiteral("queued call to ") +
               QString::fromLatin1(receiver->metaObject()->className());
    // valueToKey() gives null for a type without a key in the enum, and the text then starts with
    // " to ".
    default:
        return QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())) +
               QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
    }
}

} // namespace

// Needs the application object and this thread's event dispatcher to exist already, since it hooks
// into both.
WakeLog::WakeLog() {
    clock.start();
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &WakeLog::passBegins, Qt::DirectConnection);
}

WakeLog::~WakeLog() {
    qApp->removeNativeEventFilter(this);
}

void WakeLog::clear() {
    byKind.clear();
    waitCount = 0;
    waiting = false;
    passOpen = false;
}

// Drops a wait that is still open without counting it, so tick() has to come first for its wakes
// to reach the totals.
void WakeLog::restart() {
    restartedNs = clock.nsecsElapsed();
    wait.clear();
    waiting = true;
    passOpen = false;
}

void WakeLog::tick() {
    if (waiting)
        endWait();
}

void WakeLog::passBegins() {
    if (!waiting)
        return;
    // The previous pass is still open, so nothing was delivered in it; it is logged at the time it
    // began.
    if (passOpen)
        wait.append({double(passNs - restartedNs) / 1e6, QStringLiteral("bare")});
    passOpen = true;
    passNs = clock.nsecsElapsed();
}

void WakeLog::delivered(const QString &what) {
    if (!passOpen)
        return;
    // Later events of the same pass are ignored, so one pass adds at most one wake.
    passOpen = false;
    wait.append({double(clock.nsecsElapsed() - restartedNs) / 1e6, what});
}

// The tick's own pass is not a wake in the wait.
void WakeLog::endWait() {
    waiting = false;
    passOpen = false;
    ++waitCount;
    for (const Wake &wake : std::as_const(wait))
        ++byKind[wake.what].wakes;
    if (!wait.isEmpty()) {
        Kind &last = byKind[wait.last().what];
        ++last.last;
        // Only the part past a whole millisecond is summed: a last wake at 12.25 ms adds 0.25, and
        // with another of its kind at 7.75 ms summary() shows 0.500.
        last.lastSumMs += wait.last().ms - std::floor(wait.last().ms);
    }
}

QString WakeLog::summary() const {
    QStringList kinds;
    for (auto kind = byKind.cbegin(); kind != byKind.cend(); ++kind) {
        kinds.append(QStringLiteral("%1 %2 (last in %3, %4 ms past a whole ms)")
                         .arg(kind.key())
                         .arg(kind->wakes)
                         .arg(kind->last)
                         .arg(kind->last > 0 ? kind->lastSumMs / kind->last : 0.0, 0, 'f', 3));
    }
    return kinds.isEmpty() ? QStringLiteral("nothing") : kinds.join(QStringLiteral("; "));
}

bool WakeLog::eventFilter(QObject *watched, QEvent *event) {
    if (passOpen) {
        if (nameOf(watched) == u"ResendTimer")
            passOpen = false; // the tick itself
        else
            delivered(describe(watched, event));
    }
    return false;
}

bool WakeLog::nativeEventFilter(const QByteArray &eventType, void *message, qintptr * /*result*/) {
    // An xcb event opens with its type; the top bit marks one sent by a client.
    if (passOpen && eventType == "xcb_generic_event_t")
        delivered(QStringLiteral("X11 event ") +
                  QString::number(*static_cast<const quint8 *>(message) & 0x7f));
    return false;
}
