#include "readings/rangeextremes.h"

#include <algorithm>
#include <cmath>

void RangeExtremes::merge(Extremes &into, const Extremes &from) {
    if (from.values != 0) {
        if (into.values == 0) {
            into.min = from.min;
            into.max = from.max;
        } else {
            into.min = std::min(into.min, from.min);
            into.max = std::max(into.max, from.max);
        }
        into.values += from.values;
    }
    into.gap = into.gap || from.gap;
}

void RangeExtremes::append(double value) {
    Extremes single;
    if (std::isfinite(value)) {
        single.min = single.max = value;
        single.values = 1;
    } else {
        single.gap = true;
    }
    values.push_back(value);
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
        std::vector<Extremes> &blocks = levels[level];
        if (index == blocks.size())
            blocks.emplace_back();
        merge(blocks[index], single);
        if (blocks.size() == 1)
            break;
    }
    ++count;
}

void RangeExtremes::clear() {
    levels.clear();
    values.clear();
    count = 0;
}

// Adds the entries [from, to) of one level; levels.size() stands for the values themselves.
void RangeExtremes::overLevel(std::size_t level, std::size_t from, std::size_t to,
                              Extremes &into) const {
    if (from >= to)
        return;
    if (level == levels.size()) {
        for (std::size_t i = from; i < to; ++i) {
            Extremes single;
            if (std::isfinite(values[i])) {
                single.min = single.max = values[i];
                single.values = 1;
            } else {
                single.gap = true;
            }
            merge(into, single);
        }
        return;
    }
    const std::vector<Extremes> &blocks = levels[level];
    for (std::size_t i = from; i < to; ++i)
        merge(into, blocks[i]);
}

RangeExtremes::Extremes RangeExtremes::over(std::size_t from, std::size_t to) const {
    Extremes result;
    to = std::min(to, count);
    if (from >= to)
        return result;
    // Walk up while whole blocks fit; the ends at each level are at most Fanout entries.
    std::size_t level = levels.size(); // the values
    std::size_t unit = 1;              // values per entry at this level
    std::size_t a = from;
    std::size_t b = to;
    std::size_t nextLevel = 0;
    for (;;) {
        const std::size_t coarse = unit * Fanout;
        const std::size_t aUp = (a + coarse - 1) / coarse * coarse;
        const std::size_t bDown = b / coarse * coarse;
        if (nextLevel >= levels.size() || aUp >= bDown) {
            overLevel(level, a / unit, b / unit, result);
            break;
        }
        overLevel(level, a / unit, aUp / unit, result);
        overLevel(level, bDown / unit, b / unit, result);
        a = aUp;
        b = bDown;
        level = nextLevel++;
        unit = coarse;
    }
    return result;
}
