// The measurement sequence: three queries sent back to back, the cycle
// repeated as many more times as the Repeat box says. The first query of
// each cycle waits for a tick of the resend timer; each later step follows
// the completion of the previous send.

#include "ui_vexaeth.h"
#include "vexaeth.h"

void VexaEth::startSequence() {
    bool ok = false;
    const short repeats = ui->RepeatCounter->text().toShort(&ok);
    if (!ok || repeats < 0) {
        // Not a count from 0 to 32767: start nothing, and show where the fault is.
        ui->RepeatCounter->setFocus();
        ui->RepeatCounter->selectAll();
        return;
    }
    vars.RepeatsLeft = repeats;
    startRun();
    ui->ReceiveData->clear();
    vars.SendMode = Vexa::FirstQueryMode;
    focusKeeper.disable(ui->SendTCPMultiple);
    replyAnnouncer->sequenceStarted();
    ResendTimer.start();
}

// Keeps sending until the completion of a first query stops the timer. A
// tick with no connection sends nothing.
void VexaEth::sendFirstQuery() {
    sendLine(ui->SendMultiple1->text(), {CommandOrigin::Kind::Query, runCycle, 1});
}

// One step per send completion; each box is read when its query is sent.
void VexaEth::stepSequence() {
    switch (vars.SendMode) {
    case Vexa::FirstQueryMode:
        sendLine(ui->SendMultiple2->text(), {CommandOrigin::Kind::Query, runCycle, 2});
        ResendTimer.stop();
        vars.SendMode = Vexa::SecondQueryMode;
        break;
    case Vexa::SecondQueryMode:
        sendLine(ui->SendMultiple3->text(), {CommandOrigin::Kind::Query, runCycle, 3});
        vars.SendMode = Vexa::ThirdQueryMode;
        break;
    case Vexa::ThirdQueryMode:
        if (vars.RepeatsLeft != 0) {
            vars.SendMode = Vexa::FirstQueryMode;
            --vars.RepeatsLeft;
            ++runCycle;
            // Started before the boxes are touched: their paint and screen-reader
            // updates then fall into its wait instead of lengthening the cycle.
            ResendTimer.start();
            ui->ReceiveData->clear();
        } else {
            ResendTimer.stop();
            vars.SendMode = Vexa::SingleMode;
            readingsRun.finish();
            ui->SendTCPMultiple->setEnabled(true);
        }
        ui->RepeatCounter->setText(QString::number(vars.RepeatsLeft));
        break;
    }
}

// A run ends with its connection, whoever ended that: its queries, which may
// be any command the operator typed, must not go out unasked on the next
// connection, nor a completion there count as one of its steps. The Repeat
// box still shows the cycles that were left.
void VexaEth::endSequence() {
    ResendTimer.stop();
    vars.SendMode = Vexa::SingleMode;
    readingsRun.finish();
}
