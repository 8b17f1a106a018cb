// Send Multiple: the Repeat box read and the session started, and what the
// session's run shows in the window.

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
    session.start(repeats);
    ui->ReceiveData->clear();
    focusKeeper.disable(ui->SendTCPMultiple);
    replyAnnouncer->sequenceStarted();
}

// Why a Repeat text starts no run, in the words the command line uses for
// its numbers.
QString VexaEth::repeatRefusal(const QString &text) {
    const QString range = tr("Repeat takes a whole number from 0 to 32767");
    if (text.trimmed().isEmpty())
        return tr("%1, but none was given").arg(range);
    return tr("%1, not '%2'").arg(range, text);
}

// Each box is read when its query is sent.
QString VexaEth::queryText(int query) const {
    const QLineEdit *boxes[] = {ui->SendMultiple1, ui->SendMultiple2, ui->SendMultiple3};
    return boxes[query - 1]->text();
}

// A new cycle shows its replies alone.
void VexaEth::startCycle() {
    ui->ReceiveData->clear();
}

// After each cycle the Repeat box shows the cycles still left; a stopped or
// lost run leaves the count it had.
void VexaEth::showRepeatsLeft(qint16 repeatsLeft) {
    ui->RepeatCounter->setText(QString::number(repeatsLeft));
}

void VexaEth::enableSendMultiple() {
    ui->SendTCPMultiple->setEnabled(true);
}

// Escape in the window, or any Stop run control: the session's stop; Send
// Multiple waits for the stopped run's last send.
void VexaEth::stopSequence() {
    session.stop();
}

// Send Multiple's tooltip, and so its description for screen readers: the
// keys that work on runs, one line each.
void VexaEth::explainSendMultiple() {
    const QStringList keys = {
        tr("Escape stops a run"),
        tr("%1 shows the readings of the run")
            .arg(showReadingsAction.shortcut().toString(QKeySequence::NativeText)),
    };
    ui->SendTCPMultiple->setToolTip(keys.join(u'\n'));
    ui->SendTCPMultiple->setAccessibleDescription(keys.join(u'\n'));
}
