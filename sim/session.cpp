#include "session.h"

#include <QTcpSocket>

#include <utility>

namespace {

// Bounds what Qt buffers from the client while the session is paused.
constexpr qint64 ReadBufferSize = 64 * 1024;

// Room for a line of the longest length, its CR and its LF.
constexpr qsizetype LineCapacity = Session::MaxLineLength + 2;

} // namespace

Session::Session(QTcpSocket *socket, quint32 seed, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_instrument(seed)
    , m_peerName(nameOf(socket->peerAddress(), socket->peerPort())) {
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setReadBufferSize(ReadBufferSize);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::readLines);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &Session::resumeReading);
    connect(m_socket, &QTcpSocket::disconnected, this, &Session::finish);
}

QString Session::nameOf(const QHostAddress &address, quint16 port) {
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

QString Session::peerName() const {
    return m_peerName;
}

// Stops while the client leaves replies unread; resumeReading() goes on.
void Session::readLines() {
    while (m_socket->bytesAvailable() > 0) {
        if (m_socket->bytesToWrite() > MaxPendingOutput) {
            pauseReading();
            return;
        }
        if (m_discarding) {
            m_discarding = !m_socket->readLine(ReadBufferSize).endsWith('\n');
            continue;
        }
        // readLine() may return one byte less than asked for.
        const QByteArray piece = m_socket->readLine(LineCapacity + 1 - m_line.size());
        m_line += piece;
        if (piece.endsWith('\n')) {
            m_line.chop(1);
            takeLine(std::exchange(m_line, {}));
        } else if (m_line.size() >= LineCapacity) {
            m_line.clear();
            m_discarding = true;
            rejectOverlongLine();
        }
    }
    // Qt drops unwritten replies once it sees the client's end of stream, so
    // a client that half-closes after its commands would get no answers.
    m_socket->flush();
}

void Session::pauseReading() {
    if (m_paused)
        return;
    m_paused = true;
    emit readingPaused();
}

void Session::resumeReading() {
    if (!m_paused || m_socket->bytesToWrite() > MaxPendingOutput / 2)
        return;
    m_paused = false;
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
    QByteArray reply = m_instrument.execute(line);
    if (!reply.isEmpty()) {
        m_socket->write(reply);
        reply.chop(1);
        emit replySent(reply);
    }
    requestService();
}

void Session::rejectOverlongLine() {
    emit lineDiscarded();
    m_instrument.discardOverlongLine();
    requestService();
}

void Session::requestService() {
    while (const auto statusByte = m_instrument.takeServiceRequest())
        emit serviceRequested(*statusByte, m_socket->peerAddress());
}

void Session::finish() {
    emit finished(m_peerName);
}
