// The measurement sequence: three queries sent back to back, the cycle
// repeated as many more times as the Repeat box says. The first query of
// each cycle waits for a tick of the resend timer; each later step follows
// the completion of the previous send.

#include "ui_vexaeth.h"
#include "window/balloon.h"
#include "window/vexaeth.h"

#include <QStringList>

void VexaEth::startSequence() {
    bool ok = false;
    const short repeats = ui->RepeatCounter->text().toShort(&ok);
    if (!ok || repeats < 0) {
        // Not a count from 0 to 32767: start nothing, and show where the
        // fault is and why. The focus first, which would take the balloon away.
        ui->RepeatCounter->setFocus();
        ui->RepeatCounter->selectAll();
        const QString reason = repeatRefusal(ui->RepeatCounter->text());
        Balloon::show(ui->RepeatCounter, reason);
        announcer.announce(reason);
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

// Why a Repeat text starts no run, in the words the command line uses for
// its numbers.
QString VexaEth::repeatRefusal(const QString &text) {
    const QString range = tr("Repeat takes a whole number from 0 to 32767");
    if (text.trimmed().isEmpty())
        return tr("%1, but none was given").arg(range);
    return tr("%1, not '%2'").arg(range, text);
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
    stoppedRunSends = 0;
    readingsRun.finish();
}

// The operator's stop ends the run as a lost connection would, but the
// connection stays: replies to the queries already sent still come and are
// shown. The completions of its sends do not say whose they are, so Send
// Multiple waits for the last of them, which must not step a new run.
void VexaEth::stopSequence() {
    if (vars.SendMode == Vexa::SingleMode)
        return;
    endSequence();
    stoppedRunSends = vexa_eth_tcp.unfinishedSends();
    if (stoppedRunSends == 0)
        ui->SendTCPMultiple->setEnabled(true);
}

// Send Multiple's tooltip, and so its description for screen readers: the
// keys that work on runs, one line each.
void VexaEth::explainSendMultiple() {
    const QStringList keys = {
        tr("Escape stops a run"),
        tr("Ctrl+Shift+R shows the readings of the run"),
    };
    ui->SendTCPMultiple->setToolTip(keys.join(u'\n'));
    ui->SendTCPMultiple->setAccessibleDescription(keys.join(u'\n'));
}
