#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>

// What woke the window's thread while its resend timer waited: each pass of
// the event loop that begins inside a wait is stamped with its distance
// from the timer's restart and named by the first thing it delivers (a
// socket's readiness, an X11 event, a queued call such as a D-Bus message,
// a timer), or as bare if it delivers nothing.
class WakeLog : public QObject, public QAbstractNativeEventFilter {
public:
    WakeLog();
    ~WakeLog() override;

    void clear();
    void restart();
    void tick();

    int waits() const { return waitCount; }
    // By kind, over all waits since clear(): how many passes, and in how
    // many waits one came last and how far past a whole millisecond.
    QString summary() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Wake {
        double ms = 0; // after the restart
        QString what;
    };
    struct Kind {
        int wakes = 0;        // passes of this kind in all waits
        int last = 0;         // waits this kind woke last, which sets the tick's lateness
        double lastSumMs = 0; // sum of those last wakes' fraction of a millisecond
    };

    void passBegins();
    void delivered(const QString &what);
    void endWait();

    QElapsedTimer clock;
    qint64 restartedNs = 0;
    bool waiting = false;
    bool passOpen = false; // a pass began and has delivered nothing yet
    qint64 passNs = 0;
    QList<Wake> wait;
    QMap<QString, Kind> byKind;
    int waitCount = 0;
};
