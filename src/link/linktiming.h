#pragma once

#include <chrono>

namespace Vexa {

// How long the command link waits before it calls an instrument gone.
//
// A pulled cable or a powered-off instrument sends nothing, so only the
// TCP stack can notice: keep-alive probes while the link is idle, and a
// bound on how long sent data, or a probe, may go unanswered. Both concern
// the instrument's TCP stack only; an instrument that is slow to reply
// still acknowledges at once and stays connected however long it takes.
//
// A busy or wireless lab LAN loses packets, and a live link must not be
// called dead for it. An idle link ends only once every probe in the bound
// has gone unanswered: after 5 s of silence one probe a second, so 11 fit
// in the 16 s bound. A probe's exchange fails when the probe or its answer
// is lost, with a chance of about 0.19 at 10 % packet loss and 0.51 at 30 %.
// Eleven fail in a row about once in 10^8 quiet spells at 10 %, and once in
// 1600 at 30 %, where a spell lasts about 6 s: of twenty idle links at 30 %
// loss, two or more are lost within a minute less than once in a hundred.
// Sent data is retransmitted under the same bound.
//
// A dead link is closed 16 s after its last sign of life, so the window
// shows it within 16 s of its death while idle. A send just before the
// bound runs out starts the count afresh (Linux counts from the oldest
// unacknowledged send), which makes 32 s the longest.
struct LinkTiming {
    // Silence before the first keep-alive probe, and the time between probes.
    std::chrono::seconds keepAliveIdle{5};
    std::chrono::seconds keepAliveInterval{1};
    // How long sent data, or a probe, may go unanswered.
    std::chrono::milliseconds userTimeout{16000};
    // An attempt that has not connected this long after it was started,
    // name lookup included, is given up.
    std::chrono::milliseconds connectLimit{10000};

    // The probes sent within the bound once the link has gone quiet: the
    // count for systems that end an idle link after so many unanswered
    // probes rather than after a time, so that they give up when the bound
    // runs out too.
    int keepAliveProbes() const {
        const auto probing = userTimeout - keepAliveIdle;
        if (probing <= probing.zero())
            return 1;
        return int((probing + keepAliveInterval - std::chrono::milliseconds(1)) /
                   keepAliveInterval);
    }
};

} // namespace Vexa
