/*
 * Collects the readings of one run into one series per query and tells observers by signals.
 * start() has to come first: before it, handed() and replied() drop what they are given, while
 * after finish() they still take late replies. The change count goes up before a signal is
 * emitted, so a slot that compares changes() already sees the new value.
 */
#include "readings/readingsrun.h"

#include <cmath>
#include <limits>

void ReadingsRun::start(Clock::time_point at, const QDateTime &wallClockAt) {
    seriesOf = {};
    startedAt = at;
    wallClockStart = wallClockAt.toUTC();
    started_ = true;
    lastCycle = 0;
    latest = 0;
    ++changeCount;
    emit runStarted();
    // A start while a run is going emits no runningChanged, as the value stays true. Slots of
    // runStarted still see the former isRunning().
    if (!running) {
        running = true;
        emit runningChanged(true);
    }
}

void ReadingsRun::finish() {
    if (!running)
        return;
    running = false;
    ++changeCount;
    emit runningChanged(false);
}

void ReadingsRun::handed(int cycle, int query, const QString &text) {
    if (!started_ || query < 1 || query > Queries)
        return;
    lastCycle = std::max(lastCycle, cycle);
    seriesOf[std::size_t(query - 1)].handed(text);
    ++changeCount;
    emit queryHanded(query);
}

void ReadingsRun::replied(int cycle, int query, QByteArrayView reply, Clock::time_point at,
                          std::optional<Clock::duration> roundTrip) {
    if (!started_ || query < 1 || query > Queries)
        return;
    const double seconds = std::chrono::duration<double>(at - startedAt).count();
    latest = std::max(latest, seconds);
    // NaN marks an unknown round trip, so it cannot pass for a measured 0 ms.
    const float roundTripMs = roundTrip
                                  ? std::chrono::duration<float, std::milli>(*roundTrip).count()
                                  : std::numeric_limits<float>::quiet_NaN();
    seriesOf[std::size_t(query - 1)].add(cycle, seconds, reply, roundTripMs);
    ++changeCount;
    emit readingAdded(query);
}

std::size_t ReadingsRun::readings() const {
    std::size_t total = 0;
    for (const ReadingSeries &series : seriesOf)
        total += series.size();
    return total;
}

int ReadingsRun::unanswered() const {
    int total = 0;
    for (const ReadingSeries &series : seriesOf)
        total += series.unanswered();
    return total;
}

QDateTime ReadingsRun::wallClockAt(double seconds) const {
    // Rounds to the nearest millisecond: 1.2346 s adds 1235 ms, where a plain cast would add 1234.
    return wallClockStart.addMSecs(qint64(std::llround(seconds * 1000.0)));
}
