#pragma once

// The statistics of one query's readings over a span of the run: the whole run, or the readings
// whose time lies between two cursors. What the statistics table shows, by the same rules for
// both: overloads and not-a-numbers counted and kept out, no standard deviation while n <= 1.
// A span costs the logarithm of the run's length, never a pass over its readings.

#include <QtGlobal>

#include <cstddef>

class ReadingSeries;

// The readings [from, to) of one series: the ones whose time lies in a span of seconds.
struct ReadingSpan {
    std::size_t from = 0;
    std::size_t to = 0;

    std::size_t size() const { return to > from ? to - from : 0; }
    // From 'a' to 'b' inclusive, in either order.
    static ReadingSpan between(const ReadingSeries &series, double a, double b);
    static ReadingSpan whole(const ReadingSeries &series);
};

class SpanStatistics {
public:
    static SpanStatistics ofRun(const ReadingSeries &series);
    static SpanStatistics over(const ReadingSeries &series, ReadingSpan span);

    std::size_t count() const { return n; }
    double last() const { return lastValue; }
    double min() const { return minimum; }
    double max() const { return maximum; }
    double mean() const { return meanValue; }
    // The sample standard deviation (n - 1); meaningful only while count() > 1.
    double standardDeviation() const { return deviation; }
    double peakToPeak() const { return maximum - minimum; }
    int overloads() const { return overloadCount; }
    int notANumbers() const { return notANumberCount; }

private:
    std::size_t n = 0;
    double lastValue = 0;
    double minimum = 0;
    double maximum = 0;
    double meanValue = 0;
    double deviation = 0;
    int overloadCount = 0;
    int notANumberCount = 0;
};
