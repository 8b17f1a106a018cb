#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// An instrument in continuous output mode, for the Answer box benchmark.
// It runs in a child process, so that its work is not counted as the
// window's, listens on 127.0.0.1 at a free port and prints "port N". Each
// command line from the window starts one run:
//   "stream R N"  N readings of 10 bytes at R per second, then "END\n";
//   "burst B"     B bytes of 100-byte lines in one write, ending "BURST END\n",
//                 then prints "written T", T the CLOCK_MONOTONIC ns at which
//                 its last byte was handed to the kernel.
// It quits when the window closes the connection.
class StreamPeer : public QObject {
    Q_OBJECT

public:
    explicit StreamPeer(QObject *parent = nullptr);

    quint16 port() const { return server.serverPort(); }

private:
    void acceptClient();
    void readCommands();
    void startStream(int perSecond, int count);
    void sendDueReadings();
    void sendBurst(qsizetype size);
    void reportBurstWritten();

    QTcpServer server;
    QPointer<QTcpSocket> client;
    QByteArray pending;

    QTimer pace;
    QElapsedTimer streamClock;
    int readingsPerSecond = 0;
    int readingsToSend = 0;
    int readingsSent = 0;
    bool burstInFlight = false;
};
