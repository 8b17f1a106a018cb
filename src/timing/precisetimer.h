#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class QSocketNotifier;
class QWinEventNotifier;

// A repeating timer that keeps its interval to the system timer's own
// resolution. Qt rounds the wait for a timer up to a whole millisecond each
// time the event loop wakes, so anything that wakes the window while such a
// timer waits makes its timeout late by up to a millisecond. This one waits
// on the system's high-resolution timer instead, as a descriptor the event
// loop watches: it expires when its interval is over, however often the
// loop woke before. Its timeouts come on the thread it lives in, and nothing
// spins between them.
//
// The part of QTimer's interface that a repeating timer needs: start()
// starts it anew from now, stop() stops it, and each expiry gives one
// timeout().
class PreciseTimer : public QObject {
    Q_OBJECT

public:
    explicit PreciseTimer(QObject *parent = nullptr);
    ~PreciseTimer() override;

    void setInterval(int msec);
    int interval() const { return intervalMs; }
    bool isActive() const { return active; }

    void start();
    void stop();

signals:
    void timeout();

private:
    void arm(int msec);
    void expire();

    int intervalMs = 0;
    bool active = false;
#if defined(Q_OS_LINUX)
    int timerFd = -1;
    QSocketNotifier *expiry = nullptr; // a child, as the timer's own
    // The timerfd read through Qt: a fixed-size read() of the program's own
    // is one that fortification never checks, which lintian reports.
    QFile expiries;
#elif defined(Q_OS_WIN)
    void *timerHandle = nullptr;
    QWinEventNotifier *expiry = nullptr; // a child, as the timer's own
    qint64 dueNs = 0;                    // when the next expiry is due, on startedAt's clock
    QElapsedTimer startedAt;
#endif
    // Where the system has no such timer, or refuses one: Qt's precise timer.
    QTimer fallback;
};
