// The resend timer's class on its own: what the sequence cannot show of it.
// An expiry that the event loop has not yet taken must not outlive a
// restart or a stop, and no timeout may come before its time.

#include "patience.h"
#include "timing/precisetimer.h"

#include <QElapsedTimer>
#include <QList>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int Interval = 20; // ms
// Windows may report a waitable timer a little before Qt's clock says.
constexpr qint64 ClockSlackNs = 1000000;
} // namespace

class TestPreciseTimer : public QObject {
    Q_OBJECT

private slots:
    void repeatsOnTimeUntilStopped();
    void startAnewDropsAnExpiryNotYetTaken();
    void stopDropsAnExpiryNotYetTaken();
};

// Each timeout comes no earlier than its place on the interval's grid from
// the start, and the timer goes on until it is stopped.
void TestPreciseTimer::repeatsOnTimeUntilStopped() {
    PreciseTimer timer;
    timer.setInterval(Interval);
    QCOMPARE(timer.interval(), Interval);
    QVERIFY(!timer.isActive());

    QElapsedTimer clock;
    QList<qint64> timeouts;
    connect(&timer, &PreciseTimer::timeout, this, [&] {
        timeouts.append(clock.nsecsElapsed());
    });
    clock.start();
    timer.start();
    QVERIFY(timer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(timeouts.size() >= 3, Patience);
    timer.stop();
    QVERIFY(!timer.isActive());
    for (qsizetype i = 0; i < timeouts.size(); ++i)
        QVERIFY(timeouts.at(i) >= (i + 1) * Interval * 1000000LL - ClockSlackNs);

    const qsizetype stoppedAt = timeouts.size();
    QSignalSpy more(&timer, &PreciseTimer::timeout);
    QVERIFY(!more.wait(3 * Interval));
    QCOMPARE(timeouts.size(), stoppedAt);
}

// The window busy past an expiry, then the timer started anew (as at a
// cycle's end): the next timeout is a whole interval away, not at once.
void TestPreciseTimer::startAnewDropsAnExpiryNotYetTaken() {
    PreciseTimer timer;
    timer.setInterval(Interval);
    QSignalSpy timeouts(&timer, &PreciseTimer::timeout);
    timer.start();
    QTest::qSleep(2 * Interval); // busy, taking no events
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    timer.start();
    QVERIFY(timeouts.wait(Patience));
    QCOMPARE(timeouts.size(), 1);
    QVERIFY(sinceRestart.nsecsElapsed() >= Interval * 1000000LL - ClockSlackNs);
}

// The window busy past an expiry, then the timer stopped (as at a run's
// end): no timeout follows.
void TestPreciseTimer::stopDropsAnExpiryNotYetTaken() {
    PreciseTimer timer;
    timer.setInterval(Interval);
    QSignalSpy timeouts(&timer, &PreciseTimer::timeout);
    timer.start();
    QTest::qSleep(2 * Interval); // busy, taking no events
    timer.stop();
    QVERIFY(!timeouts.wait(3 * Interval));
    QCOMPARE(timeouts.size(), 0);
}

QTEST_GUILESS_MAIN(TestPreciseTimer)
#include "tst_precisetimer.moc"
