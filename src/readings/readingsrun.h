#pragma once

// The readings of one measurement run: a series per query box, from the Send Multiple that
// started the run until the next one. Held in memory only; the operator may save them.

#include "readings/readingseries.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <chrono>
#include <optional>

class ReadingsRun : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    static constexpr int Queries = 3;

    using QObject::QObject;

    // Clears the readings of the run before.
    void start(Clock::time_point at, const QDateTime &wallClockAt);
    // The run sends no more queries; replies to those sent may still come.
    void finish();
    // A query line of box 'query' (1 to 3) in 'cycle' (from 1) handed to the link.
    void handed(int cycle, int query, const QString &text);
    // roundTrip: from the asking line's send completion to the reply's arrival, where known.
    void replied(int cycle, int query, QByteArrayView reply, Clock::time_point at,
                 std::optional<Clock::duration> roundTrip = std::nullopt);

    bool hasStarted() const { return started_; }
    bool isRunning() const { return running; }
    int cycles() const { return lastCycle; }
    // Queries are counted from 1, as the boxes are.
    const ReadingSeries &series(int query) const { return seriesOf[std::size_t(query - 1)]; }
    std::size_t readings() const;
    int unanswered() const;
    // The time span of the readings, in seconds since the start.
    double lastSeconds() const { return latest; }
    QDateTime wallClockAt(double seconds) const;
    // Grows with every change of the run, so that a view can tell it has nothing new to show.
    quint64 changes() const { return changeCount; }

signals:
    void runStarted();
    void runningChanged(bool running);
    // Cheap to emit: each reply of a run sends it.
    void readingAdded(int query);
    void queryHanded(int query);

private:
    std::array<ReadingSeries, Queries> seriesOf;
    Clock::time_point startedAt;
    QDateTime wallClockStart;
    bool started_ = false;
    bool running = false;
    int lastCycle = 0;
    double latest = 0;
    quint64 changeCount = 0;
};
