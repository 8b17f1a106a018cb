#pragma once

// The min and max of any index range of a growing sequence of values, in time that grows with
// the logarithm of the range rather than its length: what a chart's pixel column needs when a
// run is far longer than the chart is wide. A value that is not finite is a gap; a range tells
// whether it holds one.

#include <cstddef>
#include <deque>
#include <vector>

class RangeExtremes {
public:
    struct Extremes {
        double min = 0;
        double max = 0;
        std::size_t values = 0; // finite values in the range
        bool gap = false;       // the range holds a value that is not finite
    };

    void append(double value);
    void clear();
    std::size_t size() const { return count; }
    // Over the indexes [from, to).
    Extremes over(std::size_t from, std::size_t to) const;

private:
    // Each level sums up blocks of Fanout entries of the level below; level 0 the values.
    static constexpr std::size_t Fanout = 16;
    static void merge(Extremes &into, const Extremes &from);
    void overLevel(std::size_t level, std::size_t from, std::size_t to, Extremes &into) const;

    std::vector<std::vector<Extremes>> levels; // levels[0][i] sums up values [16 i, 16 i + 16)
    std::deque<double> values;                 // a deque: no copy of the whole run as it grows
    std::size_t count = 0;
};
