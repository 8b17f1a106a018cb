// Connection control: the Connect and Disconnect buttons and the state they
// switch the window between.

#include "ui_vexaeth.h"
#include "vexaeth.h"

void VexaEth::connectToInstrument() {
    // The address goes out exactly as typed; a second click while an attempt
    // is under way, or after one has failed, starts afresh.
    vexa_eth_tcp.setRemoteHost(ui->ipaddress->text());
    vexa_eth_tcp.connectToRemoteHost();
    ui->Disconnect->setEnabled(true);
}

void VexaEth::showConnected() {
    ui->CurrentState->setText(tr("Connected"));
    ui->Connect->setEnabled(false);
    ui->SendTCPSingle->setEnabled(true);
    ui->SendTCPMultiple->setEnabled(true);
    ui->ForceInt->setEnabled(true);
    ui->ClearError->setEnabled(true);
}

void VexaEth::disconnectFromInstrument() {
    vexa_eth_tcp.close();
    showDisconnected();
}

// Also the instrument's close. The Answer box, the status byte, the
// sequence state and the resend timer stay as they are.
void VexaEth::showDisconnected() {
    ui->CurrentState->setText(tr("Disconnected"));
    ui->Connect->setEnabled(true);
    ui->Disconnect->setEnabled(false);
    ui->SendTCPSingle->setEnabled(false);
    ui->SendTCPMultiple->setEnabled(false);
    ui->ForceInt->setEnabled(false);
    ui->ClearError->setEnabled(false);
}
