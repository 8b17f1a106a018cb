#pragma once

// The round trips of one query's readings summed up: median, 99th percentile and max, exact.
// Worked out from a copy of the round trips when asked (a partial sort: linear time, about a
// millisecond at 32,768 readings), so that a run pays nothing for it at each reading. Readings
// whose round trip is unknown are left out.

#include <cstddef>

class ReadingSeries;

struct RoundTripSummary {
    std::size_t count = 0;     // readings with a round trip
    double medianMs = 0;       // the mean of the two middle ones for an even count
    double percentile99Ms = 0; // nearest rank: the smallest that 99 % of them do not exceed
    double maxMs = 0;

    static RoundTripSummary of(const ReadingSeries &series);
};
