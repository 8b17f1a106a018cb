// Service requests from the instrument, Force SRQ and Clear Error.

#include "notice.h"
#include "ui_vexaeth.h"
#include "vexaeth.h"

#include <QMessageBox>

// Runs once, before the window is first shown, so that requests are
// received for the whole run whatever the state of the command connection.
void VexaEth::listenForServiceRequests() {
    if (vexa_eth_udp.bind())
        return;
    // The program stays useful without service requests; say so where they would show.
    const QString reason = tr("Service requests are not received: UDP port %1: %2")
                               .arg(vexa_eth_udp.localPort())
                               .arg(vexa_eth_udp.errorString());
    ui->STBRegBox->setPlaceholderText(tr("not listening"));
    ui->STBRegBox->setToolTip(reason);
    qWarning("%s", qUtf8Printable(reason));
}

// The operator asked for no port (only the command line can); the box
// looks as always, and its tooltip says why it stays empty.
void VexaEth::declineServiceRequests() {
    ui->STBRegBox->setToolTip(tr("Service requests are not received: --srq-port 0"));
}

void VexaEth::showServiceRequest() {
    const std::optional<quint8> status = Vexa::statusByte(vexa_eth_udp.getData());
    if (!status)
        return;
    ui->STBRegBox->setText(QString::number(*status));
    // While a notice is open, further requests only update the box and are
    // folded into one more notice.
    if (serviceRequestNotice)
        serviceRequestNoticePending = true;
    else
        openServiceRequestNotice();
}

void VexaEth::openServiceRequestNotice() {
    serviceRequestNotice = openNotice(this, tr("SRQ received!"));
    connect(serviceRequestNotice, &QMessageBox::finished, this,
            &VexaEth::showPendingServiceRequest);
}

void VexaEth::showPendingServiceRequest() {
    // The dismissed box deletes itself only later; until then it must not
    // count as open, or a request arriving meanwhile would get no notice.
    serviceRequestNotice = nullptr;
    if (!serviceRequestNoticePending)
        return;
    serviceRequestNoticePending = false;
    openServiceRequestNotice();
}

void VexaEth::forceServiceRequest() {
    sendLine(QString::fromLatin1(Vexa::ForceSrqCommand));
    focusKeeper.disable(ui->ForceInt);
    tellRepliesOfCommand();
}

void VexaEth::clearError() {
    sendLine(QString::fromLatin1(Vexa::ClearErrorCommand));
    ui->STBRegBox->clear();
    ui->ReceiveData->clear();
    ui->ForceInt->setEnabled(true);
    tellRepliesOfCommand();
}

// During a measurement run the command's reply is one more of the run's.
void VexaEth::tellRepliesOfCommand() {
    if (vars.SendMode == 0)
        replyAnnouncer->commandSent();
}
