/*
 * Serves one client from the event loop: incoming bytes are cut into command lines, and each
 * recognised line starts a timed stream or writes one large block. For a stream, a timer
 * repeatedly works out from elapsed time how many readings are owed. A burst is written at once,
 * but its completion is reported later, when the socket's buffer has drained.
 */
#include "streampeer.h"
#include "monotonic.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// "+01234E-3\n": ten bytes, as a meter's reading.
QByteArray reading(int n) {
    // The modulo keeps the number to five digits and so the length fixed: 123456 gives
    // "+23456E-3\n".
    return '+' + QByteArray::number(n % 100000).rightJustified(5, '0') + "E-3\n";
}
} // namespace

StreamPeer::StreamPeer(QObject *parent)
    : QObject(parent) {
    connect(&server, &QTcpServer::newConnection, this, &StreamPeer::acceptClient);
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("StreamPeer: cannot listen on 127.0.0.1: %s", qPrintable(server.errorString()));
    // Readings leave once a millisecond, each batch in one segment.
    pace.setInterval(1);
    pace.setTimerType(Qt::PreciseTimer);
    connect(&pace, &QTimer::timeout, this, &StreamPeer::sendDueReadings);
}

void StreamPeer::acceptClient() {
    client = server.nextPendingConnection();
    // Ends listening only; the accepted socket stays open. From here port() returns 0.
    server.close();
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(client, &QTcpSocket::readyRead, this, &StreamPeer::readCommands);
    connect(client, &QTcpSocket::bytesWritten, this, &StreamPeer::reportBurstWritten);
    connect(client, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
}

void StreamPeer::readCommands() {
    pending += client->readAll();
    // A command split across reads waits in pending until its LF arrives.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QList<QByteArray> words = pending.left(end).simplified().split(' ');
        pending.remove(0, end + 1);
        if (words.size() == 3 && words.at(0) == "stream")
            startStream(words.at(1).toInt(), words.at(2).toInt());
        else if (words.size() == 2 && words.at(0) == "burst")
            sendBurst(words.at(1).toLongLong());
    }
}

void StreamPeer::startStream(int perSecond, int count) {
    readingsPerSecond = perSecond;
    readingsToSend = count;
    readingsSent = 0;
    streamClock.start();
    pace.start();
}

// Paced by the clock rather than by ticks, so that late ticks catch up.
void StreamPeer::sendDueReadings() {
    // At 20000 per second, 2.5 ms after the start, 50 readings are due in total.
    const qint64 due =
        qMin<qint64>(readingsToSend, streamClock.nsecsElapsed() * readingsPerSecond / 1000000000);
    QByteArray batch;
    for (; readingsSent < due; ++readingsSent)
        batch += reading(readingsSent);
    if (readingsSent == readingsToSend) {
        batch += "END\n";
        pace.stop();
    }
    if (!batch.isEmpty())
        client->write(batch);
}

void StreamPeer::sendBurst(qsizetype size) {
    const QByteArray end = "BURST END\n";
    QByteArray burst;
    burst.reserve(size);
    // Leaves room for the ending: 1048576 bytes take 10485 lines, then 66 filler bytes and the 10
    // of end.
    for (int line = 0; burst.size() + 100 + end.size() <= size; ++line)
        burst += QByteArray::number(line).rightJustified(8, '0') + ' ' + QByteArray(90, 'x') + '\n';
    burst += QByteArray(size - burst.size() - end.size(), 'y') + end;
    burstInFlight = true;
    client->write(burst);
}

void StreamPeer::reportBurstWritten() {
    // bytesWritten also fires for streams and for parts of a burst.
    if (!burstInFlight || client->bytesToWrite() > 0)
        return;
    burstInFlight = false;
    std::printf("written %lld\n", qlonglong(monotonicNs()));
    std::fflush(stdout);
}
