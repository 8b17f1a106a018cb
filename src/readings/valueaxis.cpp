/*
 * Turns a range of readings into an axis with round bounds and a round step. fit() does this
 * through roundBounds() while the axis is unlocked, whereas zoom() and pan() go through
 * setBounds(), which keeps the ends it is given and locks. After that fit() changes nothing until
 * the axis is unlocked.
 */
#include "readings/valueaxis.h"

#include <algorithm>
#include <cmath>

// For a range of 7.3 and 4 ticks, raw is 1.825 and magnitude 1, so the step is 2. The range must
// be above 0, or the logarithm has no finite value.
double ValueAxis::roundStep(double range, int ticks) {
    const double raw = range / std::max(ticks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

ValueAxis::Bounds ValueAxis::roundBounds(double min, double max) {
    // Readings all equal, or nearly so, would leave no range to divide: 5 to 5 becomes 4.95 to
    // 5.05. Zero has no size to take a hundredth of, so it gets 1 either way.
    if (max - min <= std::fabs(max) * 1e-12) {
        const double pad = min == 0 ? 1.0 : std::fabs(min) * 0.01;
        min -= pad;
        max += pad;
    }
    Bounds round;
    round.step = roundStep(max - min, Ticks);
    // A reading on a tick keeps that tick as the bound, whatever the division's last bit.
    round.low = std::floor(min / round.step + 1e-9) * round.step;
    round.high = std::ceil(max / round.step - 1e-9) * round.step;
    return round;
}

bool ValueAxis::fit(double min, double max) {
    if (locked)
        return false;
    const Bounds before = bounds;
    const bool outside = min < bounds.low || max > bounds.high;
    const bool loose = (max - min) < (bounds.high - bounds.low) / 2;
    // On an axis from 0 to 8, readings from 1 to 4 span 3, less than half, and the axis narrows; 1
    // to 6 leaves it alone.
    if (!set || outside || loose) {
        bounds = roundBounds(min, max);
        set = true;
    }
    // True when the bounds or the step came out different.
    return !(bounds == before);
}

void ValueAxis::setBounds(double low, double high) {
    if (high < low)
        std::swap(low, high);
    if (high - low <= std::fabs(high) * 1e-12) {
        const Bounds padded = roundBounds(low, high);
        low = padded.low;
        high = padded.high;
    }
    bounds.low = low;
    bounds.high = high;
    // Just the step is rounded here, so the ends need not fall on ticks.
    bounds.step = roundStep(high - low, Ticks);
    set = true;
    locked = true;
}

void ValueAxis::zoom(double factor) {
    const double middle = (bounds.low + bounds.high) / 2;
    const double half = (bounds.high - bounds.low) / 2 * factor;
    setBounds(middle - half, middle + half);
}

void ValueAxis::pan(double fraction) {
    const double by = (bounds.high - bounds.low) * fraction;
    setBounds(bounds.low + by, bounds.high + by);
}

void ValueAxis::setLocked(bool lock) {
    locked = lock;
}

void ValueAxis::autoscale() {
    locked = false;
    // The old bounds stay readable until the next fit(), which then replaces them whatever their
    // size.
    set = false;
}

std::vector<double> ValueAxis::ticks() const {
    std::vector<double> values;
    // From 0.3 to 1.9 with a step of 0.5, the first tick is ceil(0.6) * 0.5 = 0.5, then 1 and 1.5.
    const double first = std::ceil(bounds.low / bounds.step - 1e-9) * bounds.step;
    for (int i = 0;; ++i) {
        // Multiplied out from the first tick, so that rounding errors do not add up along the
        // axis.
        const double tick = first + i * bounds.step;
        if (tick > bounds.high + bounds.step * 1e-9 || i > 100)
            break;
        values.push_back(tick);
    }
    return values;
}
