#include "session.h"

#include <QTcpSocket>

#include <utility>

namespace {

// Bounds what Qt buffers from the client while the session is paused.
constexpr qint64 ReadBufferSize = 64 * 1024;

// Room for a line of the longest length, its CR and its LF.
constexpr qsizetype LineCapacity = Session::MaxLineLength + 2;

} // namespace

Session::Session(QTcpSocket *socket, quint32 seed, std::chrono::milliseconds replyDelay, bool crLf,
                 QObject *parent)
    : QObject(parent)
    , connection(socket)
    , instrument(seed)
    , clientName(nameOf(socket->peerAddress(), socket->peerPort()))
    , delay(replyDelay)
    , crLfReplies(crLf) {
    replyTimer.setSingleShot(true);
    replyTimer.setTimerType(Qt::PreciseTimer);
    connect(&replyTimer, &QTimer::timeout, this, &Session::writeDueReplies);
    connection->setParent(this);
    connection->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connection->setReadBufferSize(ReadBufferSize);
    connect(connection, &QTcpSocket::readyRead, this, &Session::readLines);
    connect(connection, &QTcpSocket::bytesWritten, this, &Session::resumeReading);
    connect(connection, &QTcpSocket::disconnected, this, &Session::finish);
}

QString Session::nameOf(const QHostAddress &address, quint16 port) {
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

QString Session::peerName() const {
    return clientName;
}

// Whether the last read into readBuffer, of length bytes, ended its line.
bool Session::endsLine(qint64 length) const {
    return length > 0 && readBuffer.at(length - 1) == '\n';
}

// Stops while the client leaves replies unread; resumeReading() goes on.
void Session::readLines() {
    while (connection->bytesAvailable() > 0) {
        if (pendingOutput() > MaxPendingOutput) {
            pauseReading();
            return;
        }
        if (discarding) {
            discarding = !endsLine(connection->readLine(readBuffer.data(), readBuffer.size()));
            continue;
        }
        // readLine() reads one byte less than its size, for a terminating NUL.
        const qint64 length =
            connection->readLine(readBuffer.data(), LineCapacity + 1 - partialLine.size());
        if (length > 0)
            partialLine.append(readBuffer.constData(), length);
        if (endsLine(length)) {
            partialLine.chop(1);
            takeLine(std::exchange(partialLine, {}));
        } else if (partialLine.size() >= LineCapacity) {
            partialLine.clear();
            discarding = true;
            rejectOverlongLine();
        }
    }
    // Qt drops unwritten replies once it sees the client's end of stream, so
    // a client that half-closes after its commands would get no answers.
    connection->flush();
}

void Session::pauseReading() {
    if (paused)
        return;
    paused = true;
    emit readingPaused();
}

void Session::resumeReading() {
    if (!paused || pendingOutput() > MaxPendingOutput / 2)
        return;
    paused = false;
    emit readingResumed();
    readLines();
}

void Session::takeLine(const QByteArray &line) {
    const qsizetype length = line.endsWith('\r') ? line.size() - 1 : line.size();
    if (length > MaxLineLength) {
        rejectOverlongLine();
        return;
    }
    emit lineReceived(line);
    QByteArray reply = instrument.execute(line);
    if (!reply.isEmpty()) {
        if (delay.count() > 0)
            holdReply(reply);
        else
            writeReply(std::move(reply));
    }
    requestService();
}

void Session::holdReply(const QByteArray &reply) {
    heldReplies.push_back({QDeadlineTimer(delay, Qt::PreciseTimer), reply});
    heldBytes += reply.size();
    if (!replyTimer.isActive())
        replyTimer.start(int(heldReplies.front().due.remainingTime()));
}

void Session::writeDueReplies() {
    while (!heldReplies.empty() && heldReplies.front().due.hasExpired()) {
        QByteArray reply = std::move(heldReplies.front().reply);
        heldReplies.pop_front();
        heldBytes -= reply.size();
        writeReply(std::move(reply));
    }
    if (!heldReplies.empty())
        replyTimer.start(int(heldReplies.front().due.remainingTime()));
    // Held replies count towards the client's backlog until they are written.
    resumeReading();
}

void Session::writeReply(QByteArray reply) {
    if (crLfReplies)
        reply.insert(reply.size() - 1, '\r');
    connection->write(reply);
    reply.chop(1);
    emit replySent(reply);
}

// Written but not yet sent, and held back.
qint64 Session::pendingOutput() const {
    return connection->bytesToWrite() + heldBytes;
}

void Session::rejectOverlongLine() {
    emit lineDiscarded();
    instrument.discardOverlongLine();
    requestService();
}

void Session::requestService() {
    while (const auto statusByte = instrument.takeServiceRequest())
        emit serviceRequested(*statusByte, connection->peerAddress());
}

void Session::finish() {
    emit finished(clientName);
}
