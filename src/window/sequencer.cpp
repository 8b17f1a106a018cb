// The measurement sequence: three queries sent back to back, the cycle
// repeated as many more times as the Repeat box says. The first query of
// each cycle waits for a tick of the resend timer; each later step follows
// the completion of the previous send.
//
// Pacing. Qt rounds the wait for a timer up to a whole millisecond each
// time the event loop wakes, so whatever wakes the window between a cycle's
// end and the next tick makes that tick late by up to a millisecond: by as
// much as the wake came after a whole millisecond from the restart. So the
// wait is kept quiet:
//  - at a cycle's end the timer is started first; the boxes are updated
//    after that, and painted while the instrument answers the last query;
//  - the Answer box shows its replies when the next clear comes, if a frame
//    has passed, and each clear starts its frame afresh: a run paints at
//    its cycles' ends, and the box's frame timer never fires in the wait
//    (answerbox.cpp); it draws its panel from a picture, which makes that
//    paint a tenth of what it was.
// What is left, as bench_sequence shows: the instrument's time to answer
// the last query (0.1-0.2 ms on loopback, most of it the instrument's thread
// waking), which wakes the window once in the wait, and from a tick to the
// restart the three loopback writes and the instrument they wake. Neither
// is the window's own work. Reporting completions from a queued call
// instead of the socket's write notification, with or without writing the
// bytes at once from within the send, was tried and measured no faster.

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
    ui->ReceiveData->clear();
    vars.SendMode = 1;
    focusKeeper.disable(ui->SendTCPMultiple);
    replyAnnouncer->sequenceStarted();
    ResendTimer.start();
}

// Keeps sending until the completion of a first query stops the timer. A
// tick with no connection sends nothing.
void VexaEth::sendFirstQuery() {
    sendLine(ui->SendMultiple1->text());
}

// One step per send completion; each box is read when its query is sent.
void VexaEth::stepSequence() {
    switch (vars.SendMode) {
    case 1:
        sendLine(ui->SendMultiple2->text());
        ResendTimer.stop();
        vars.SendMode = 2;
        break;
    case 2:
        sendLine(ui->SendMultiple3->text());
        vars.SendMode = 3;
        break;
    case 3:
        if (vars.RepeatsLeft != 0) {
            vars.SendMode = 1;
            --vars.RepeatsLeft;
            ResendTimer.start();
            ui->ReceiveData->clear();
        } else {
            ResendTimer.stop();
            vars.SendMode = 0;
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
    vars.SendMode = 0;
}
