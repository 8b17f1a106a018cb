#pragma once

// The min and max of any index range of a growing sequence of values, and its count, mean and
// squared distances from the mean, in time that grows with the logarithm of the range rather
// than its length: what a chart's pixel column needs when a run is far longer than the chart is
// wide, and what the statistics of any span of the run need. A value that is not finite is a
// gap; a range tells whether it holds one, and how many overloads (infinite) and not-a-numbers
// (NaN) it holds.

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

        static Extremes of(double value, double shift);
        void merge(const Extremes &from);
    };
    // Merged by Chan's pairwise rule, relative to the first finite value: as exact as
    // RunningStatistics, in any order.
    struct Moments {
        std::size_t values = 0; // finite values
        double mean = 0;        // of the finite values less shift()
        double squares = 0;     // the sum of squared distances from the mean
        std::size_t overloads = 0;
        std::size_t notANumbers = 0;

        static Moments of(double value, double shift);
        void merge(const Moments &from);
    };

    void append(double value);
    void clear();
    std::size_t size() const { return count; }
    // Over the indexes [from, to).
    Extremes over(std::size_t from, std::size_t to) const;
    Moments momentsOver(std::size_t from, std::size_t to) const;
    // What Moments::mean is relative to: the first finite value.
    double shift() const { return shiftBy; }
    double value(std::size_t i) const { return values[i]; }

private:
    // Each level sums up blocks of Fanout entries of the level below; level 0 the values.
    static constexpr std::size_t Fanout = 16;
    template<class Summary>
    static void appendTo(std::vector<std::vector<Summary>> &levels, std::size_t count,
                         const Summary &single);
    template<class Summary>
    Summary walk(const std::vector<std::vector<Summary>> &summaries, std::size_t from,
                 std::size_t to) const;
    template<class Summary>
    void overLevel(const std::vector<std::vector<Summary>> &summaries, std::size_t level,
                   std::size_t from, std::size_t to, Summary &into) const;

    std::vector<std::vector<Extremes>> levels; // levels[0][i] sums up values [16 i, 16 i + 16)
    std::vector<std::vector<Moments>> momentLevels;
    std::deque<double> values; // a deque: no copy of the whole run as it grows
    std::size_t count = 0;
    double shiftBy = 0;
    bool shifted = false;
};
