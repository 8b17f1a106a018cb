#pragma once

// The limit test of each query box: its limits, and how the run's readings fared against them.
//
// The limits belong to the box (query 1 to 3), not to its text, and live in memory for the
// program's life: a new run keeps them. A failure stays until the next run or a clear() of that
// box, as a meter's limit test stays red until cleared. An edit of a limit judges again all the
// readings since the run began or the box was last cleared, as if the limit had been set then.
//
// Judging costs nothing a reading: each box keeps its counts and how far it has judged, and
// update() judges the readings that came since, when a view is about to show them.

#include "readings/readinglimits.h"

#include <QObject>

#include <array>
#include <cstddef>

class ReadingsRun;

class RunLimits : public QObject {
    Q_OBJECT

public:
    struct Result {
        int judged = 0; // numbers and overloads judged
        int below = 0;
        int above = 0;
        int firstFailCycle = 0; // the cycle of the first reading outside; 0 for none
        int outside() const { return below + above; }
        bool failed() const { return firstFailCycle > 0; }
    };

    explicit RunLimits(const ReadingsRun *observed, QObject *parent = nullptr);

    // Queries are counted from 1, as the boxes are.
    const ReadingLimits &limits(int query) const { return box(query).limits; }
    void setLimits(int query, const ReadingLimits &limits);
    // One side of a box's limits from its text (empty: none); on refusal, why, and the limits
    // stay as they were.
    QString setLimitText(int query, ReadingLimits::Side side, const QString &text);
    // Forgets the box's failure: from now on only later readings count.
    void clear(int query);

    // Judges the readings that came since the last update.
    void update();
    const Result &result(int query) const { return box(query).result; }
    // "Pass", "Fail from cycle 17", or nothing while no limit is set or nothing was judged.
    QString verdict(int query) const;

signals:
    // A box's limits, or its result beyond what update() finds, changed.
    void changed(int query);

private:
    struct Box {
        ReadingLimits limits;
        Result result;
        std::size_t judgedFrom = 0; // the first reading that counts: after a clear()
        std::size_t judgedTo = 0;   // readings before this one are judged
    };
    Box &box(int query) { return boxes[std::size_t(query - 1)]; }
    const Box &box(int query) const { return boxes[std::size_t(query - 1)]; }
    void restart();
    void judge(int query);
    void judgeAgain(int query);

    const ReadingsRun *run = nullptr;
    std::array<Box, 3> boxes;
};
