#pragma once

#include "link/linktiming.h"

// The link's limits scaled down for tests: quick, and in whole seconds
// where the system counts so. A dead link is closed 4 s after its last sign
// of life, which is long enough to lift a drop 2 s before that and see the
// link live on; an attempt is given up after 1 s.
inline Vexa::LinkTiming shortLimits() {
    Vexa::LinkTiming timing;
    timing.keepAliveIdle = std::chrono::seconds(1);
    timing.keepAliveInterval = std::chrono::seconds(1);
    timing.userTimeout = std::chrono::milliseconds(4000);
    timing.connectLimit = std::chrono::milliseconds(1000);
    return timing;
}
