#include "readings/runningstatistics.h"

#include <cmath>

void RunningStatistics::add(double value) {
    ++n;
    lastValue = value;
    if (n == 1) {
        minimum = maximum = shift = value;
        return;
    }
    if (value < minimum)
        minimum = value;
    if (value > maximum)
        maximum = value;
    // Readings near the first one differ from it exactly, so a large offset costs no digits.
    const double shifted = value - shift;
    const double delta = shifted - shiftedMean;
    shiftedMean += delta / double(n);
    squaredDistances += delta * (shifted - shiftedMean);
}

double RunningStatistics::standardDeviation() const {
    return n > 1 ? std::sqrt(squaredDistances / double(n - 1)) : 0.0;
}
