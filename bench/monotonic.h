#pragma once

#include <QtGlobal>

#include <ctime>

// CLOCK_MONOTONIC in ns: one clock for both processes of a benchmark.
inline qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
