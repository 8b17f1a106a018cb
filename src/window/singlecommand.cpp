// Send single, the Answer box, and what a finished send means.

#include "ui_vexaeth.h"
#include "window/notice.h"
#include "window/vexaeth.h"

void VexaEth::sendSingleCommand() {
    replyAnnouncer->commandSent();
    session.leaveRun();
    ui->ReceiveData->clear();

    const QString command = ui->Senddata->text();
    if (command.isEmpty()) {
        openNotice(this, tr("No data to send, fill datafield!"));
        return;
    }
    // Disabled until the command has gone out: the guard against a second send.
    if (session.sendLine(command, {CommandOrigin::Kind::Single})) {
        focusKeeper.disable(ui->SendTCPSingle);
        sentCommands.add(command);
    }
}

// The last send of a single command has gone out.
void VexaEth::enableSendSingle() {
    ui->SendTCPSingle->setEnabled(true);
}

// The Answer box does not match replies to commands: whatever arrives is
// appended as it comes, however the stream splits or joins the lines. The
// session's ledger matches them, for the readings and the log.
void VexaEth::showReply(const QByteArray &arrival) {
    ui->ReceiveData->appendReply(arrival);
    replyAnnouncer->repliesArrived(arrival.count('\n'));
}
