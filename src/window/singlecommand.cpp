// Send single, the Answer box, and what a finished send means.

#include "link/lineframing.h"
#include "ui_vexaeth.h"
#include "window/notice.h"
#include "window/vexaeth.h"

#include <QDateTime>

void VexaEth::sendSingleCommand() {
    vars.SendMode = Vexa::SingleMode;
    replyAnnouncer->commandSent();
    // A sequence that is ended here must not go on sending its first query.
    ResendTimer.stop();
    readingsRun.finish();
    ui->ReceiveData->clear();

    const QString command = ui->Senddata->text();
    if (command.isEmpty()) {
        openNotice(this, tr("No data to send, fill datafield!"));
        return;
    }
    // Disabled until the command has gone out: the guard against a second send.
    if (sendLine(command, {CommandOrigin::Kind::Single})) {
        focusKeeper.disable(ui->SendTCPSingle);
        sentCommands.add(command);
    }
}

// A send has finished once nothing of it remains; the report does not say
// which send it was, so it goes to whoever is sending now.
void VexaEth::dispatchSendCompletion(qint64 /*bytesSent*/, qint64 bytesRemaining) {
    if (bytesRemaining != 0)
        return;
    ledger.completed(ReplyLedger::Clock::now());
    // Sends complete in order, so a stopped run's come first; whatever was
    // sent after the stop waits for its own.
    if (stoppedRunSends != 0) {
        if (--stoppedRunSends == 0)
            ui->SendTCPMultiple->setEnabled(true);
        return;
    }
    if (vars.SendMode == Vexa::SingleMode)
        ui->SendTCPSingle->setEnabled(true);
    else
        stepSequence();
}

// The Answer box does not match replies to commands: whatever arrives is
// appended as it comes, however the stream splits or joins the lines. The
// ledger matches them, for the readings (readings.cpp).
void VexaEth::showReply() {
    const QByteArray arrival = vexa_eth_tcp.getData();
    ui->ReceiveData->appendReply(arrival);
    replyAnnouncer->repliesArrived(arrival.count('\n'));
    const std::vector<ReplyLedger::Reply> replies = ledger.arrived(arrival);
    exchangeLog.replies(replies, QDateTime::currentMSecsSinceEpoch(), ReplyLedger::Clock::now());
    takeReadings(replies);
}
