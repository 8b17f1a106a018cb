// Connection control: the Connect and Disconnect buttons and the state they
// switch the window between.
//
// The state label's tooltip says more, quietly: what the link is doing, or
// why it is not connected. Qt gives a tooltip to screen readers as the
// label's description, and a failure or a loss also goes to stderr.
// Screen readers are also told each change at once, wherever the focus is,
// and a failure or a loss shows for a while as a balloon at the label.

#include "ui_vexaeth.h"
#include "window/balloon.h"
#include "window/vexaeth.h"

#include <QDebug>

void VexaEth::connectToInstrument() {
    // The address goes out exactly as typed; a second click while an attempt
    // is under way, or after one has failed, starts afresh.
    // Nothing of an earlier connection waits for a reply on this one.
    session.connecting();
    vexa_eth_tcp.setRemoteHost(ui->ipaddress->text());
    vexa_eth_tcp.connectToRemoteHost();
    ui->Disconnect->setEnabled(true);
    ui->CurrentState->setToolTip(tr("Connecting to %1").arg(vexa_eth_tcp.target()));
}

void VexaEth::showConnected() {
    ui->CurrentState->setText(tr("Connected"));
    ui->CurrentState->setToolTip(tr("Connected to %1").arg(vexa_eth_tcp.target()));
    focusKeeper.disable(ui->Connect);
    ui->SendTCPSingle->setEnabled(true);
    ui->SendTCPMultiple->setEnabled(true);
    ui->ForceInt->setEnabled(true);
    ui->ClearError->setEnabled(true);
    announcer.announce(tr("Connected"));
}

void VexaEth::disconnectFromInstrument() {
    vexa_eth_tcp.close();
    session.connectionEnded();
    showDisconnected();
    ui->CurrentState->setToolTip(QString());
    announcer.announce(tr("Disconnected"));
}

// Also the instrument's close and a dead link, which end the session's run
// themselves. The Answer box and the status byte stay as they are.
void VexaEth::showDisconnected() {
    ui->CurrentState->setText(tr("Disconnected"));
    ui->Connect->setEnabled(true);
    focusKeeper.disable(ui->Disconnect);
    focusKeeper.disable(ui->SendTCPSingle);
    focusKeeper.disable(ui->SendTCPMultiple);
    focusKeeper.disable(ui->ForceInt);
    focusKeeper.disable(ui->ClearError);
}

// The window stays as the attempt left it: Disconnected, with Connect and
// Disconnect enabled, until the operator acts.
void VexaEth::showFailedAttempt(const QString &reason) {
    tellLinkState(reason);
    Balloon::show(ui->CurrentState, reason);
}

void VexaEth::showLoss(const QString &cause) {
    showDisconnected();
    tellLinkState(cause);
    Balloon::show(ui->CurrentState, cause);
}

void VexaEth::tellLinkState(const QString &text) {
    ui->CurrentState->setToolTip(text);
    qWarning().noquote() << text;
    announcer.announce(text);
}
