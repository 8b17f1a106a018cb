#include "link/tcplink.h"
#include "link/deadlinkdetection.h"
#include "link/trace.h"

#include <QHostAddress>
#include <QLoggingCategory>

namespace {

// Its own category, so that a runner on a system known to refuse the
// timing can switch this warning off with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcDeadLink, "vexa.link.deadlink")

// "10 s", or "0.5 s" for the short limits of tests.
QString seconds(std::chrono::milliseconds duration) {
    return QString::number(double(duration.count()) / 1000) + QLatin1String(" s");
}

} // namespace

TcpLink::TcpLink(quint16 remotePort, const Vexa::LinkTiming &linkTiming, QObject *parent)
    : QObject(parent)
    , port(remotePort)
    , timing(linkTiming) {
    connectLimit.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is a promise to the operator.
    connectLimit.setTimerType(Qt::PreciseTimer);
    connectLimit.setInterval(timing.connectLimit);
    connect(&connectLimit, &QTimer::timeout, this, &TcpLink::giveUpAttempt);
    failureReport.setSingleShot(true);
    failureReport.setInterval(0);
    connect(&failureReport, &QTimer::timeout, this, &TcpLink::reportConnectFailure);
    nextAddress.setSingleShot(true);
    nextAddress.setInterval(0);
    connect(&nextAddress, &QTimer::timeout, this, &TcpLink::connectToNextAddress);
    connect(&lookup, &NameLookup::found, this, &TcpLink::connectToAddresses);
    connect(&socket, &QTcpSocket::connected, this, &TcpLink::reportConnected);
    connect(&socket, &QAbstractSocket::errorOccurred, this, &TcpLink::noteError);
    connect(&socket, &QTcpSocket::disconnected, this, &TcpLink::reportPeerClose);
    connect(&socket, &QTcpSocket::readyRead, this, &TcpLink::reportDataArrival);
    connect(&socket, &QTcpSocket::bytesWritten, this, &TcpLink::reportBytesWritten);
    // The trace is the stream's first reader; the window's log may be another.
    connect(this, &TcpLink::happened, this, &Trace::record);
}

// Going away is a close of our own: the socket's destructor would otherwise
// report it as the peer's, into an owner that is being destroyed.
TcpLink::~TcpLink() {
    close();
}

void TcpLink::connectToRemoteHost() {
    close();
    lossError = QAbstractSocket::RemoteHostClosedError;
    tracedPeer = Trace::endpoint(host, port);
    report(LinkEvent::Kind::Opening, QStringLiteral("connecting"));
    // Qt would look the empty name up and fail with "Host not found". The
    // attempt still fails as any other does, from the event loop.
    if (host.isEmpty()) {
        failureReason = tr("No address given");
        failureReport.start();
        return;
    }
    connectLimit.start();
    // An address needs no lookup; a name is looked up without Qt's lookup
    // manager, which the application object waits for at exit.
    if (const QHostAddress address(host); !address.isNull())
        socket.connectToHost(address, port);
    else
        lookup.start(host);
}

void TcpLink::connectToAddresses(const QList<QHostAddress> &addresses) {
    if (addresses.isEmpty()) {
        connectLimit.stop();
        failureReason = tr("Host not found: %1").arg(host);
        reportConnectFailure();
        return;
    }
    untriedAddresses = addresses;
    connectToNextAddress();
}

void TcpLink::connectToNextAddress() {
    if (!untriedAddresses.isEmpty())
        socket.connectToHost(untriedAddresses.takeFirst(), port);
}

void TcpLink::close() {
    if (socket.state() != QAbstractSocket::UnconnectedState || lookup.isRunning())
        report(LinkEvent::Kind::Ending, QStringLiteral("closed"));
    drop();
}

void TcpLink::drop() {
    connectLimit.stop();
    failureReport.stop();
    nextAddress.stop();
    // Its answer, should one still come, is dropped.
    lookup.abandon();
    untriedAddresses.clear();
    // abort() emits disconnected() at once; that is our own close, not the peer's.
    const QSignalBlocker ownClose(socket);
    socket.abort();
    forgetSends();
}

bool TcpLink::isConnected() const {
    return socket.state() == QAbstractSocket::ConnectedState;
}

QString TcpLink::target() const {
    const QString name = isConnected() ? socket.peerAddress().toString() : host;
    return tr("%1 port %2").arg(name).arg(isConnected() ? socket.peerPort() : port);
}

bool TcpLink::sendData(const QByteArray &line) {
    if (!isConnected() || line.isEmpty() || sendEnds.size() >= MaxUnfinishedSends)
        return false;
    if (socket.write(line) != line.size())
        return false;
    bytesQueued += line.size();
    sendEnds.push_back(bytesQueued);
    reportBytes(LinkEvent::Kind::Sent, line);
    return true;
}

QByteArray TcpLink::getData() {
    QByteArray data = socket.readAll();
    if (!data.isEmpty())
        reportBytes(LinkEvent::Kind::Received, data);
    return data;
}

void TcpLink::reportConnected() {
    // Without it Nagle's algorithm holds back a query sent while the previous
    // one is still unacknowledged, and the window's pacing stalls.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connectLimit.stop();
    // A dead link would otherwise read as connected for a quarter of an
    // hour, until the system's retransmissions give up.
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (!DeadLinkDetection::apply(socket.socketDescriptor(), timing))
        qCWarning(lcDeadLink, "TcpLink: a dead link will not be noticed soon on this system");
    tracedPeer = Trace::endpoint(socket.peerAddress(), socket.peerPort());
    report(LinkEvent::Kind::Opening,
           QLatin1String("connected from ") +
               Trace::endpoint(socket.localAddress(), socket.localPort()));
    emit connected();
}

// Before a connection, an error ends the attempt, and Qt reports no close.
// On a connection, it says what the close that follows means.
void TcpLink::noteError(QAbstractSocket::SocketError error) {
    if (!connectLimit.isActive()) {
        lossError = error;
        return;
    }
    // A name may have other addresses; the last one's failure is the one told.
    if (!untriedAddresses.isEmpty()) {
        nextAddress.start();
        return;
    }
    connectLimit.stop();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        failureReason = tr("Connection refused by %1").arg(target());
        break;
    case QAbstractSocket::HostNotFoundError:
        failureReason = tr("Host not found: %1").arg(host);
        break;
    case QAbstractSocket::SocketTimeoutError:
        failureReason = tr("No answer from %1").arg(target());
        break;
    default:
        failureReason = tr("Cannot connect to %1: %2").arg(target(), socket.errorString());
        break;
    }
    failureReport.start();
}

void TcpLink::reportConnectFailure() {
    report(LinkEvent::Kind::Ending, QLatin1String("failed: ") + failureReason);
    emit connectFailed(failureReason);
}

void TcpLink::giveUpAttempt() {
    const QString reason =
        tr("No answer from %1 within %2").arg(target(), seconds(timing.connectLimit));
    drop();
    report(LinkEvent::Kind::Ending, QLatin1String("failed: ") + reason);
    emit connectFailed(reason);
}

void TcpLink::reportPeerClose() {
    forgetSends();
    QString cause;
    switch (lossError) {
    // Qt on Unix reports a reset as an orderly close.
    case QAbstractSocket::RemoteHostClosedError:
        cause = tr("Closed by the instrument");
        break;
    case QAbstractSocket::SocketTimeoutError:
        cause = tr("Connection lost: the instrument stopped answering");
        break;
    default:
        cause = tr("Connection lost: %1").arg(socket.errorString());
        break;
    }
    report(LinkEvent::Kind::Ending, QLatin1String("lost: ") + cause);
    emit closed(cause);
}

void TcpLink::reportDataArrival() {
    emit dataArrival(socket.bytesAvailable());
}

void TcpLink::reportBytesWritten(qint64 bytes) {
    bytesWritten += bytes;
    // A send is reported once some of it has gone out. A handler may send
    // again from within a report; that send is not written yet, so its
    // reports come with a later bytesWritten(), after the handler's return.
    while (!sendEnds.empty() && bytesWritten > currentSendStart) {
        const qint64 end = sendEnds.front();
        const qint64 remaining = qMax<qint64>(0, end - bytesWritten);
        const qint64 sent = qMin(end, bytesWritten) - currentSendStart;
        if (remaining == 0) {
            sendEnds.pop_front();
            currentSendStart = end;
        }
        emit sendProgress(sent, remaining);
        if (remaining > 0)
            break;
    }
}

void TcpLink::report(LinkEvent::Kind kind, const QString &what) {
    LinkEvent event = LinkEvent::now(kind, tracedPeer);
    event.what = what;
    emit happened(event);
}

void TcpLink::reportBytes(LinkEvent::Kind kind, const QByteArray &bytes) {
    LinkEvent event = LinkEvent::now(kind, tracedPeer);
    event.bytes = bytes;
    emit happened(event);
}

void TcpLink::forgetSends() {
    sendEnds.clear();
    bytesQueued = 0;
    bytesWritten = 0;
    currentSendStart = 0;
}
