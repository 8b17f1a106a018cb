#include "readings/roundtripsummary.h"

#include "readings/readingseries.h"

#include <algorithm>
#include <cmath>
#include <vector>

RoundTripSummary RoundTripSummary::of(const ReadingSeries &series) {
    std::vector<float> trips;
    trips.reserve(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        const float trip = series.at(i).roundTripMs;
        if (!std::isnan(trip))
            trips.push_back(trip);
    }
    RoundTripSummary summary;
    summary.count = trips.size();
    if (trips.empty())
        return summary;
    const auto nth = [&trips](std::size_t rank) {
        std::nth_element(trips.begin(), trips.begin() + std::ptrdiff_t(rank), trips.end());
        return double(trips[rank]);
    };
    const std::size_t n = trips.size();
    // Each nth_element leaves the larger ones after its rank: take the ranks from the top down.
    summary.maxMs = double(*std::max_element(trips.begin(), trips.end()));
    // ceil(0.99 n) in whole numbers: 0.99 has no exact double.
    const std::size_t rank99 = (99 * n + 99) / 100 - 1;
    summary.percentile99Ms = nth(rank99);
    const double upper = nth(n / 2);
    summary.medianMs =
        n % 2 == 1
            ? upper
            : (double(*std::max_element(trips.begin(), trips.begin() + std::ptrdiff_t(n / 2))) +
               upper) /
                  2;
    return summary;
}
