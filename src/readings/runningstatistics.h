#pragma once

// Count, last, min, mean, max and the sample standard deviation of a stream of values, updated
// with each value by Welford's method, taken relative to the first value: no sum of squares
// that cancels, and no digits lost when the values share a large offset.

#include <cstddef>

class RunningStatistics {
public:
    void add(double value);

    std::size_t count() const { return n; }
    double last() const { return lastValue; }
    double min() const { return minimum; }
    double max() const { return maximum; }
    double mean() const { return shift + shiftedMean; }
    // The sample standard deviation (n - 1); meaningful only while count() > 1.
    double standardDeviation() const;
    double peakToPeak() const { return maximum - minimum; }

private:
    std::size_t n = 0;
    double lastValue = 0;
    double minimum = 0;
    double maximum = 0;
    double shift = 0;            // the first value
    double shiftedMean = 0;      // the mean of the values less the first
    double squaredDistances = 0; // the sum of squared distances from the mean
};
