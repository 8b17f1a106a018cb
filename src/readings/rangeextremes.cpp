/*
 * Answers range queries from two pyramids of block summaries, one for extremes and one for
 * moments, whose blocks cover 16, 256, 4096 and so on values. append() merges a new value into the
 * last block of the levels through appendTo(); over() and momentsOver() share walk(), which has
 * overLevel() add up the entries it picks. The templates need a summary type with of(value, shift)
 * and merge(), whose default-built state changes nothing when merged.
 */
#include "readings/rangeextremes.h"

#include <algorithm>
#include <cmath>

// The shift is unused here but keeps the signature that overLevel() calls for both summaries.
RangeExtremes::Extremes RangeExtremes::Extremes::of(double value, double /*shift*/) {
    Extremes single;
    if (std::isfinite(value)) {
        single.min = single.max = value;
        single.values = 1;
    } else {
        single.gap = true;
    }
    return single;
}

// A side without finite values still has min and max at 0, so it must not be compared: merging it
// into 5 to 7 would give 0 to 7. Its gap counts all the same.
void RangeExtremes::Extremes::merge(const Extremes &from) {
    if (from.values != 0) {
        if (values == 0) {
            min = from.min;
            max = from.max;
        } else {
            min = std::min(min, from.min);
            max = std::max(max, from.max);
        }
        values += from.values;
    }
    gap = gap || from.gap;
}

// Taking the shift off keeps the mean small for readings close together: after a first value of
// 230, a reading of 230.5 is held as 0.5, which leaves more digits for the differences.
RangeExtremes::Moments RangeExtremes::Moments::of(double value, double shift) {
    Moments single;
    if (std::isfinite(value)) {
        single.values = 1;
        single.mean = value - shift;
    } else if (std::isinf(value)) {
        single.overloads = 1;
    } else {
        single.notANumbers = 1;
    }
    return single;
}

// The two counters are added before the early return, since a block of nothing but overloads has
// no finite values.
void RangeExtremes::Moments::merge(const Moments &from) {
    overloads += from.overloads;
    notANumbers += from.notANumbers;
    if (from.values == 0)
        return;
    if (values == 0) {
        values = from.values;
        mean = from.mean;
        squares = from.squares;
        return;
    }
    // Merging 2 and 4, one value each: n is 2, delta is 2, the mean becomes 3 and squares 4 * (1 *
    // 1 / 2) = 2. The old count is needed for squares, so values is raised last.
    const double n = double(values + from.values);
    const double delta = from.mean - mean;
    mean += delta * (double(from.values) / n);
    squares += from.squares + delta * delta * (double(values) * double(from.values) / n);
    values += from.values;
}

// count is the index of the new value, that is, the size before it is added. For index 16 level 0
// opens block 1, so level 1 is created from block 0 and then takes the value in too.
template<class Summary>
void RangeExtremes::appendTo(std::vector<std::vector<Summary>> &levels, std::size_t count,
                             const Summary &single) {
    // Each level's last block takes the new value in.
    std::size_t index = count;
    for (std::size_t level = 0;; ++level) {
        index /= Fanout;
        if (level == levels.size()) {
            // Needed once the level below has a second block; it then sums that one's first.
            levels.emplace_back();
            if (level > 0)
                levels[level].push_back(levels[level - 1][0]);
        }
        std::vector<Summary> &blocks = levels[level];
        if (index == blocks.size())
            blocks.emplace_back();
        blocks[index].merge(single);
        // A level with a single block already sums up the whole sequence, so it is the top.
        if (blocks.size() == 1)
            break;
    }
}

void RangeExtremes::append(double value) {
    // Values before the first finite one are gaps, which don't use the shift, so fixing it late
    // leaves their summaries right. It must then stay until clear(), as stored means depend on it.
    if (!shifted && std::isfinite(value)) {
        shiftBy = value;
        shifted = true;
    }
    values.push_back(value);
    appendTo(levels, count, Extremes::of(value, shiftBy));
    appendTo(momentLevels, count, Moments::of(value, shiftBy));
    ++count;
}

void RangeExtremes::clear() {
    levels.clear();
    momentLevels.clear();
    values.clear();
    count = 0;
    shiftBy = 0;
    shifted = false;
}

// Adds the entries [from, to) of one level; levels.size() stands for the values themselves.
template<class Summary>
void RangeExtremes::overLevel(const std::vector<std::vector<Summary>> &summaries, std::size_t level,
                              std::size_t from, std::size_t to, Summary &into) const {
    if (from >= to)
        return;
    if (level == summaries.size()) {
        for (std::size_t i = from; i < to; ++i)
            into.merge(Summary::of(values[i], shiftBy));
        return;
    }
    const std::vector<Summary> &blocks = summaries[level];
    for (std::size_t i = from; i < to; ++i)
        into.merge(blocks[i]);
}

// For [5, 40) the values 5 to 15 and 32 to 39 are merged singly, then block 1 of level 0 covers 16
// to 31. Parts are merged out of sequence, so merge() must not depend on order.
template<class Summary>
Summary RangeExtremes::walk(const std::vector<std::vector<Summary>> &summaries, std::size_t from,
                            std::size_t to) const {
    Summary result;
    to = std::min(to, count);
    if (from >= to)
        return result;
    // Walk up while whole blocks fit; the ends at each level are at most Fanout entries.
    std::size_t level = summaries.size(); // the values
    std::size_t unit = 1;                 // values per entry at this level
    std::size_t a = from;
    std::size_t b = to;
    std::size_t nextLevel = 0;
    for (;;) {
        const std::size_t coarse = unit * Fanout;
        const std::size_t aUp = (a + coarse - 1) / coarse * coarse;
        const std::size_t bDown = b / coarse * coarse;
        // Stops where no higher level exists or no whole coarser block lies between the ends; what
        // is left is then added at the present level.
        if (nextLevel >= summaries.size() || aUp >= bDown) {
            overLevel(summaries, level, a / unit, b / unit, result);
            break;
        }
        overLevel(summaries, level, a / unit, aUp / unit, result);
        overLevel(summaries, level, bDown / unit, b / unit, result);
        a = aUp;
        b = bDown;
        level = nextLevel++;
        unit = coarse;
    }
    return result;
}

RangeExtremes::Extremes RangeExtremes::over(std::size_t from, std::size_t to) const {
    return walk(levels, from, to);
}

RangeExtremes::Moments RangeExtremes::momentsOver(std::size_t from, std::size_t to) const {
    return walk(momentLevels, from, to);
}
