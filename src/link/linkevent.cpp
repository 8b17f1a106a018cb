/*
 * Stamps an event from both clocks in one place; its bytes and what stay empty.
 */
#include "link/linkevent.h"

#include <QDateTime>

LinkEvent LinkEvent::now(Kind kind, const QString &peer) {
    LinkEvent event;
    event.kind = kind;
    event.wallTime = QDateTime::currentMSecsSinceEpoch();
    event.at = std::chrono::steady_clock::now();
    event.peer = peer;
    return event;
}
