// The readings: each reply paired with the line that asked for it (the
// ledger), and the replies to a run's queries kept as numbers, shown on
// request in the Readings window. Send single, Force SRQ and Clear Error
// replies are paired too, but never become readings.

#include "readings/readingswindow.h"
#include "window/vexaeth.h"

void VexaEth::startRun() {
    runCycle = 1;
    // Replies still due to the run before come first; they are not this run's.
    staleQueryReplies = ledger.waiting(CommandOrigin::Kind::Query);
    readingsRun.start(ReadingsRun::Clock::now(), QDateTime::currentDateTimeUtc());
}

void VexaEth::takeReadings(const std::vector<ReplyLedger::Reply> &replies) {
    if (replies.empty())
        return;
    const auto now = ReadingsRun::Clock::now();
    for (const ReplyLedger::Reply &reply : replies) {
        if (!reply.answers || reply.answers->origin.kind != CommandOrigin::Kind::Query)
            continue;
        if (staleQueryReplies > 0) {
            --staleQueryReplies;
            continue;
        }
        const CommandOrigin &origin = reply.answers->origin;
        // As the Log window shows it: from the line's send completion to this arrival.
        std::optional<ReadingsRun::Clock::duration> roundTrip;
        if (reply.answers->completed)
            roundTrip = now - *reply.answers->completed;
        readingsRun.replied(origin.cycle, origin.query, reply.line, now, roundTrip);
    }
}

void VexaEth::showReadings() {
    makeChildWindows();
    readingsWindow->show();
    readingsWindow->raise();
    readingsWindow->activateWindow();
}
