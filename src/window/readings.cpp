// The readings: each reply paired with the line that asked for it (the
// ledger), and the replies to a run's queries kept as numbers, shown on
// request in the Readings window. Send single, Force SRQ and Clear Error
// replies are paired too, but never become readings.

#include "readingswindow.h"
#include "vexaeth.h"

#include <QCloseEvent>

void VexaEth::startRun() {
    runCycle = 1;
    // Replies still due to the run before come first; they are not this run's.
    staleQueryReplies = ledger.waiting(CommandOrigin::Kind::Query);
    readingsRun.start(ReadingsRun::Clock::now(), QDateTime::currentDateTimeUtc());
}

void VexaEth::takeReplies(const QByteArray &arrival) {
    const std::vector<ReplyLedger::Reply> replies = ledger.arrived(arrival);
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
        readingsRun.replied(origin.cycle, origin.query, reply.line, now);
    }
}

void VexaEth::showReadings() {
    readingsWindow->show();
    readingsWindow->raise();
    readingsWindow->activateWindow();
}

// A window of its own, not a child: it must not count among the main window's
// controls, nor show in its grab. So it is closed here, with the main window.
void VexaEth::closeEvent(QCloseEvent *event) {
    readingsWindow->close();
    QDialog::closeEvent(event);
}
