#pragma once

// Writes one line per event of a simulator, marked by its first character:
//   + peer     a session opened        - peer     it closed
//   < line     a line received         > reply    a reply sent
//   ! sb dest  a service request with status byte sb sent to dest
//   # text     anything else (refused connections, dropped lines, pauses,
//              service requests withheld)
// Control bytes, bytes above 0x7e and the backslash appear as \n, \r, \t,
// \\ or \xhh, so every entry stays on one line.

#include <QObject>

class QIODevice;
class Simulator;

class TrafficLog : public QObject {
    Q_OBJECT

public:
    TrafficLog(Simulator *simulator, QIODevice *output, QObject *parent = nullptr);

    static QByteArray escaped(const QByteArray &bytes);

private:
    void write(char marker, const QByteArray &text);
    void logOpened(const QString &peerName);
    void logClosed(const QString &peerName);
    void logRefused(const QString &peerName);
    void logReceived(const QByteArray &line);
    void logDiscarded();
    void logSent(const QByteArray &reply);
    void logServiceRequest(quint8 statusByte, const QString &destination);
    void logWithheldRequest(quint8 statusByte, const QString &destination);
    void logPaused();
    void logResumed();

    QIODevice *device = nullptr;
};
