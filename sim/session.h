#pragma once

// One client connection: frames its command lines, feeds them to its own
// instrument and writes the replies back.

#include "instrument.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>

class QTcpSocket;

class Session : public QObject {
    Q_OBJECT

public:
    // The longest line accepted, not counting its LF and an optional CR.
    static constexpr qsizetype MaxLineLength = 64 * 1024;
    // Reading stops while more replies than this wait for the client.
    static constexpr qint64 MaxPendingOutput = 256 * 1024;

    // Every reply is held for replyDelay before it is written, as a slow
    // instrument does; its TCP stack still acknowledges the command at once.
    // With crLf, each reply ends with CR LF, as many instruments' do.
    Session(QTcpSocket *socket, quint32 seed, std::chrono::milliseconds replyDelay = {},
            bool crLf = false, QObject *parent = nullptr);

    // "address:port", with brackets around an IPv6 address.
    static QString nameOf(const QHostAddress &address, quint16 port);

    QString peerName() const;

signals:
    // The line as received, without its LF.
    void lineReceived(const QByteArray &line);
    void lineDiscarded();
    // The reply as written, without its LF (a CR before it stays).
    void replySent(const QByteArray &reply);
    void serviceRequested(quint8 statusByte, const QHostAddress &peer);
    void readingPaused();
    void readingResumed();
    // The client has gone; the session can be deleted.
    void finished(const QString &peerName);

private:
    void readLines();
    bool endsLine(qint64 length) const;
    void pauseReading();
    void resumeReading();
    void takeLine(const QByteArray &line);
    void holdReply(const QByteArray &reply);
    void writeDueReplies();
    void writeReply(QByteArray reply);
    qint64 pendingOutput() const;
    void rejectOverlongLine();
    void requestService();
    void finish();

    QTcpSocket *connection = nullptr;
    Instrument instrument;
    QString clientName;
    QByteArray partialLine;
    // What readLines() reads into, made once: a buffer of a line's capacity
    // per read would be allocated and trimmed by the system for each command.
    QByteArray readBuffer = QByteArray(MaxLineLength + 3, Qt::Uninitialized);
    bool discarding = false;
    bool paused = false;

    struct HeldReply {
        QDeadlineTimer due;
        QByteArray reply;
    };
    std::chrono::milliseconds delay{0};
    bool crLfReplies = false;
    // Replies in the order they were made, each due delay after its command.
    std::deque<HeldReply> heldReplies;
    qint64 heldBytes = 0;
    QTimer replyTimer{this};
};
