/*
 * Sorts a range of readings into equal bins and gathers their statistics in two passes over the
 * series. The first pass separates finite values from overloads and not-a-numbers and finds the
 * bounds; the second counts into bins, whose width is known only then. A range without finite
 * values gives no bins and no mean, but its other counts stand.
 */
#include "readings/histogram.h"

#include "readings/readingseries.h"
#include "readings/runningstatistics.h"

#include <algorithm>
#include <cmath>

// Takes its own copy because finding the quartiles reorders the values. For 0, 1, ... 999 the
// quartiles are 249 and 749, so the width is 2 * 500 / 10 = 100 and the count is 999 / 100 rounded
// up, 10.
int Histogram::automaticBins(std::vector<double> values) {
    const std::size_t n = values.size();
    if (n < 2)
        return MinBins;
    const auto [min, max] = std::minmax_element(values.begin(), values.end());
    // Read before the quartiles are found: min and max are positions, and the reordering puts
    // other values there.
    const double range = *max - *min;
    if (!(range > 0))
        return MinBins;
    const auto quartile = [&values, n](std::size_t numerator) {
        const auto at = values.begin() + std::ptrdiff_t((n - 1) * numerator / 4);
        std::nth_element(values.begin(), at, values.end());
        return *at;
    };
    const double upper = quartile(3);
    const double lower = quartile(1);
    const double binWidth = 2 * (upper - lower) / std::cbrt(double(n));
    // No spread between the quartiles (few readings, or most of them alike): Sturges' count,
    // which needs no spread.
    const double count =
        binWidth > 0 ? std::ceil(range / binWidth) : std::ceil(std::log2(double(n))) + 1;
    // Clamped while still a double, since one far outlier can make the count too large for an int.
    return int(std::clamp(count, double(MinBins), double(MaxBins)));
}

Histogram Histogram::of(const ReadingSeries &series, std::size_t from, std::size_t to, int bins,
                        const ReadingLimits &limits) {
    Histogram histogram;
    to = std::min(to, series.size());
    std::vector<double> finite;
    finite.reserve(to > from ? to - from : 0);
    RunningStatistics stats;
    for (std::size_t i = from; i < to; ++i) {
        const double value = series.at(i).value;
        // Judged before the sorting below, so an overload past a limit counts both as an overload
        // and as outside the limit.
        switch (limits.judge(value)) {
        case ReadingLimits::Judgement::Below:
            ++histogram.belowLimit;
            break;
        case ReadingLimits::Judgement::Above:
            ++histogram.aboveLimit;
            break;
        default:
            break;
        }
        if (std::isnan(value)) {
            ++histogram.noNumbers;
        } else if (std::isinf(value)) {
            ++(value > 0 ? histogram.overloadsHigh : histogram.overloadsLow);
        } else {
            finite.push_back(value);
            stats.add(value);
        }
    }
    histogram.values = int(finite.size());
    if (finite.empty())
        return histogram;
    histogram.average = stats.mean();
    histogram.deviation = stats.standardDeviation();
    histogram.lowest = stats.min();
    histogram.highest = stats.max();
    if (!(histogram.highest - histogram.lowest > std::fabs(histogram.highest) * 1e-12)) {
        // All alike: the value in the middle bin of a span around it.
        const double value = histogram.lowest;
        // A share of the value, so the span suits its size; zero has no size and gets a fixed one.
        // For 5 the span is 4.95 to 5.05, and five bins of 0.02 put it in bin 2.
        const double pad = value == 0 ? 0.5 : std::fabs(value) * 0.01;
        histogram.lowest = value - pad;
        histogram.highest = value + pad;
    }
    const int binCount =
        bins == Automatic ? automaticBins(std::move(finite)) : std::clamp(bins, 1, MaxBins);
    histogram.width = (histogram.highest - histogram.lowest) / binCount;
    histogram.counts.assign(std::size_t(binCount), 0);
    // Reads the series again, as 'finite' may have been moved away above.
    for (std::size_t i = from; i < to; ++i) {
        const double value = series.at(i).value;
        if (!std::isfinite(value))
            continue;
        const int bin = int((value - histogram.lowest) / histogram.width);
        // The highest value comes out one past the end: over 0 to 10 in five bins, 10 / 2 is 5,
        // and the clamp puts it in bin 4.
        ++histogram.counts[std::size_t(std::clamp(bin, 0, binCount - 1))];
    }
    return histogram;
}

int Histogram::fullest() const {
    if (counts.empty())
        return -1;
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}
