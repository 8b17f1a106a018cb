// Service requests from the instrument, Force SRQ and Clear Error.

#include "link/statusbyte.h"
#include "ui_vexaeth.h"
#include "window/notice.h"
#include "window/vexaeth.h"

#include <QLoggingCategory>
#include <QMessageBox>

namespace {
// Its own category, so that tests, which fail on any other warning, can
// expect this one or switch it off with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcSilentServiceRequest, "vexa.window.silentsrq")
} // namespace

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
    serviceRequestsRefused = reason;
    describeStatusByte();
    qWarning("%s", qUtf8Printable(reason));
}

// The operator asked for no port (only the command line can); the box
// looks as always, and its tooltip says why it stays empty.
void VexaEth::declineServiceRequests() {
    serviceRequestsRefused = tr("Service requests are not received: --srq-port 0");
    describeStatusByte();
}

void VexaEth::showServiceRequest() {
    const std::optional<quint8> status = Vexa::statusByte(vexa_eth_udp.getData());
    if (!status)
        return;
    serviceRequestWatch.stop();
    silence.clear();
    shownStatus = status;
    ui->STBRegBox->setText(QString::number(*status));
    describeStatusByte();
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
    // Only a command that went out can bring a request, and only to a bound port.
    if (session.sendLine(QString::fromLatin1(Vexa::ForceSrqCommand),
                         {CommandOrigin::Kind::ForceSrq}) &&
        vexa_eth_udp.isBound())
        serviceRequestWatch.start();
    focusKeeper.disable(ui->ForceInt);
    tellRepliesOfCommand();
}

// Most often a firewall drops the datagrams, and nothing else would tell.
// The hint goes where the status byte would have shown, and Qt gives a
// tooltip to screen readers as the box's description.
void VexaEth::explainSilence() {
    const QString hint = tr("No service request arrived within %1 s of Force SRQ. "
                            "Is UDP port %2 blocked, for instance by a firewall?")
                             .arg(double(serviceRequestWatch.interval()) / 1000)
                             .arg(vexa_eth_udp.localPort());
    silence = hint;
    describeStatusByte();
    qCWarning(lcSilentServiceRequest, "%s", qUtf8Printable(hint));
}

void VexaEth::clearError() {
    session.sendLine(QString::fromLatin1(Vexa::ClearErrorCommand),
                     {CommandOrigin::Kind::ClearError});
    ui->STBRegBox->clear();
    shownStatus.reset();
    describeStatusByte();
    ui->ReceiveData->clear();
    ui->ForceInt->setEnabled(true);
    tellRepliesOfCommand();
}

// The STB Register box's tooltip, and so its description for screen readers:
// the bits of the byte it shows, then why no request may have come.
void VexaEth::describeStatusByte() {
    QStringList lines;
    if (shownStatus)
        lines << Vexa::statusByteDescription(*shownStatus);
    if (!serviceRequestsRefused.isEmpty())
        lines << serviceRequestsRefused;
    if (!silence.isEmpty())
        lines << silence;
    ui->STBRegBox->setToolTip(lines.join(u'\n'));
}

// During a measurement run the command's reply is one more of the run's.
void VexaEth::tellRepliesOfCommand() {
    if (!session.isRunning())
        replyAnnouncer->commandSent();
}
