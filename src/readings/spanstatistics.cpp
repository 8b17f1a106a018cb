/*
 * Gathers the statistics of a series in two ways: ofRun() copies the totals that the series keeps,
 * and over() asks its range index about a part of it. ReadingSpan first turns times into a
 * half-open range of positions, which over() then takes.
 */
#include "readings/spanstatistics.h"

#include "readings/readingseries.h"

#include <algorithm>
#include <cmath>

ReadingSpan ReadingSpan::between(const ReadingSeries &series, double a, double b) {
    if (b < a)
        std::swap(a, b);
    return {series.firstFrom(a), series.firstAfter(b)};
}

ReadingSpan ReadingSpan::whole(const ReadingSeries &series) {
    return {0, series.size()};
}

SpanStatistics SpanStatistics::ofRun(const ReadingSeries &series) {
    const RunningStatistics &stats = series.statistics();
    SpanStatistics result;
    result.n = stats.count();
    result.lastValue = stats.last();
    result.minimum = stats.min();
    result.maximum = stats.max();
    result.meanValue = stats.mean();
    result.deviation = stats.standardDeviation();
    result.overloadCount = series.overloads();
    result.notANumberCount = series.notANumbers();
    return result;
}

SpanStatistics SpanStatistics::over(const ReadingSeries &series, ReadingSpan span) {
    SpanStatistics result;
    const RangeExtremes &index = series.extremes();
    if (span.size() == 0)
        return result;
    const RangeExtremes::Moments moments = index.momentsOver(span.from, span.to);
    result.overloadCount = int(moments.overloads);
    result.notANumberCount = int(moments.notANumbers);
    result.n = moments.values;
    // A span can hold only overloads and not-a-numbers; their counts are kept and the rest stays
    // 0.
    if (result.n == 0)
        return result;
    const RangeExtremes::Extremes extremes = index.over(span.from, span.to);
    result.minimum = extremes.min;
    result.maximum = extremes.max;
    // The index keeps its mean relative to a shift, which is added back here. The squared
    // distances do not depend on it.
    result.meanValue = index.shift() + moments.mean;
    result.deviation = result.n > 1 ? std::sqrt(moments.squares / double(result.n - 1)) : 0.0;
    // The last number: the largest start whose range to the end still holds one.
    std::size_t low = span.from;
    // At least one number lies in the span, so the search keeps this true: [low, span.to) holds a
    // number. With numbers at 0, 1 and 3 in [0, 6), it tries 3 (found, low = 3), then 4 (none,
    // high = 3) and stops at 3.
    std::size_t high = span.to - 1;
    while (low < high) {
        // Rounded up, so that low = middle moves on: with low 4 and high 5 rounding down would try
        // 4 for ever.
        const std::size_t middle = low + (high - low + 1) / 2;
        if (index.over(middle, span.to).values > 0)
            low = middle;
        else
            high = middle - 1;
    }
    result.lastValue = index.value(low);
    return result;
}
