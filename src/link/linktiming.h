#pragma once

#include <chrono>

// How long the command link waits before it calls an instrument gone.
//
// A pulled cable or a powered-off instrument sends nothing, so only the
// TCP stack can notice: keep-alive probes while the link is idle, and a
// bound on how long sent data may stay unacknowledged. Both concern the
// instrument's TCP stack only; an instrument that is slow to reply still
// acknowledges at once and stays connected however long it takes.
//
// The defaults close a dead link within about 7 s of the last sign of life,
// and within 14 s in the worst case (a send just before keep-alive gives
// up restarts the count), so the window shows it within 15 s.
struct LinkTiming {
    // Silence before the first keep-alive probe, the time between probes,
    // and how many unanswered probes end the link.
    std::chrono::seconds keepAliveIdle{5};
    std::chrono::seconds keepAliveInterval{1};
    int keepAliveCount = 2;
    // How long sent data, or a probe, may go unacknowledged.
    std::chrono::milliseconds userTimeout{7000};
    // An attempt that has not connected this long after it was started,
    // name lookup included, is given up.
    std::chrono::milliseconds connectLimit{10000};
};
