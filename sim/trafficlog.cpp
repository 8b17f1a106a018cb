/*
 * Turns a simulator's signals into lines of text on a device. Each signal has its own slot, which
 * picks a marker and a text and leaves the joining to write(). Command lines and replies go
 * through escaped() first; peer names do not. The device is borrowed, so it must outlive the log.
 */
#include "trafficlog.h"

#include "session.h"
#include "simulator.h"

#include <QIODevice>

TrafficLog::TrafficLog(Simulator *simulator, QIODevice *output, QObject *parent)
    : QObject(parent)
    , device(output) {
    // Within one thread the slots run during the emit, so entries keep the order of events: a
    // command appears before its reply.
    connect(simulator, &Simulator::sessionOpened, this, &TrafficLog::logOpened);
    connect(simulator, &Simulator::sessionClosed, this, &TrafficLog::logClosed);
    connect(simulator, &Simulator::sessionRefused, this, &TrafficLog::logRefused);
    connect(simulator, &Simulator::lineReceived, this, &TrafficLog::logReceived);
    connect(simulator, &Simulator::lineDiscarded, this, &TrafficLog::logDiscarded);
    connect(simulator, &Simulator::replySent, this, &TrafficLog::logSent);
    connect(simulator, &Simulator::serviceRequestSent, this, &TrafficLog::logServiceRequest);
    connect(simulator, &Simulator::serviceRequestWithheld, this, &TrafficLog::logWithheldRequest);
    connect(simulator, &Simulator::readingPaused, this, &TrafficLog::logPaused);
    connect(simulator, &Simulator::readingResumed, this, &TrafficLog::logResumed);
}

QByteArray TrafficLog::escaped(const QByteArray &bytes) {
    QByteArray text;
    for (const char c : bytes) {
        // As uchar, 0xe9 is 233 and gives \xe9; a signed char would hold -23 and give other
        // digits. Short values are padded: 7 becomes \x07.
        const auto byte = uchar(c);
        // Doubled, so that a received backslash followed by n differs from an escaped line feed.
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (byte < 0x20 || byte > 0x7e)
            text += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            text += c;
    }
    return text;
}

void TrafficLog::write(char marker, const QByteArray &text) {
    // The parentheses make a QByteArray first; marker + ' ' alone would add two integers, 43 + 32
    // for '+'.
    device->write(marker + (' ' + text) + '\n');
}

void TrafficLog::logOpened(const QString &peerName) {
    write('+', peerName.toLatin1());
}

void TrafficLog::logClosed(const QString &peerName) {
    write('-', peerName.toLatin1());
}

void TrafficLog::logRefused(const QString &peerName) {
    write('#', "refused " + peerName.toLatin1() + ": too many sessions");
}

void TrafficLog::logReceived(const QByteArray &line) {
    write('<', escaped(line));
}

void TrafficLog::logDiscarded() {
    // The limit prints as 65536; nothing of the dropped line is shown.
    write('#', "discarded a line over " + QByteArray::number(Session::MaxLineLength) + " bytes");
}

void TrafficLog::logSent(const QByteArray &reply) {
    write('>', escaped(reply));
}

void TrafficLog::logServiceRequest(quint8 statusByte, const QString &destination) {
    // The status byte is printed in decimal: 0x50 appears as 80.
    write('!', QByteArray::number(statusByte) + ' ' + destination.toLatin1());
}

void TrafficLog::logWithheldRequest(quint8 statusByte, const QString &destination) {
    write('#', "withheld a service request with status byte " + QByteArray::number(statusByte) +
                   " for " + destination.toLatin1());
}

// A session pauses above 262144 pending bytes and resumes at 131072 or fewer, which keeps these
// two entries from alternating with every reply.
void TrafficLog::logPaused() {
    write('#', "paused reading: replies are not read");
}

void TrafficLog::logResumed() {
    write('#', "resumed reading");
}
