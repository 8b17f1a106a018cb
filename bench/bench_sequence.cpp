// How closely a measurement run keeps to its timer: the real window,
// offscreen, runs the sequence with the Repeat box at 100 against the
// simulated instrument on loopback. Between cycles the only pause the run
// may take is one resend interval, so 101 cycles are bounded by 100
// intervals, timed where the instrument receives the first and the last query.
//
// Beside each run it measures the floor in the same process and event
// dispatcher: a bare 10 ms precise timer, started anew on each of 100
// timeouts. A run may take little more than that floor. The window's own
// stamps say where the rest goes: how late each tick came after its
// interval, how long a cycle took from its tick to the timer's restart, and
// how soon after the restart a reply woke the window in its wait.

#include "simulator.h"
#include "wakelog.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

constexpr int Repeats = 100;
constexpr int Cycles = Repeats + 1;
constexpr double IntervalMs = 10.0;
constexpr double BoundMs = Repeats * IntervalMs;
constexpr double Target = 1.03;
constexpr double FloorMargin = 0.015; // above the floor of the same run
constexpr int Runs = 5;
constexpr int Patience = 30000; // ms

constexpr const char *Queries[] = {"measure:voltage?", "measure:current?", "measure:power?"};

struct Arrival {
    QByteArray line;
    qint64 ns = 0;
};

// The instrument's side of the wire. Its thread stamps each line as it
// arrives; the window's thread reads the stamps once a run has ended.
struct Arrivals {
    QMutex mutex;
    QList<Arrival> list;
    QElapsedTimer clock;

    void clear() {
        const QMutexLocker lock(&mutex);
        list.clear();
        clock.start();
    }
    qsizetype add(const QByteArray &line) {
        const QMutexLocker lock(&mutex);
        list.append({line, clock.nsecsElapsed()});
        return list.size();
    }
    QList<Arrival> taken() {
        const QMutexLocker lock(&mutex);
        return list;
    }
};

// The window's side of a run, stamped on its thread: each tick, once its
// first query has been handed to the link, each restart of the timer at
// the end of a cycle, and the first reply that arrives in a wait.
struct Pacing {
    QList<qint64> ticks;
    QList<qint64> restarts;
    qint64 replyWaitNs = 0;
    int repliesInWait = 0;
    bool waiting = false;
    QElapsedTimer clock;

    void clear() {
        ticks.clear();
        restarts.clear();
        replyWaitNs = 0;
        repliesInWait = 0;
        waiting = false;
        clock.start();
    }
    void restart() {
        restarts.append(clock.nsecsElapsed());
        waiting = true;
    }
    void tick() {
        ticks.append(clock.nsecsElapsed());
        waiting = false;
    }
    // Each wake of the window in a wait makes its tick late by up to that
    // wake's distance from the restart (Qt rounds the wait to milliseconds).
    void replyArrived() {
        if (!waiting || restarts.isEmpty())
            return;
        waiting = false;
        replyWaitNs += clock.nsecsElapsed() - restarts.last();
        ++repliesInWait;
    }
    // Mean ms from a restart to the first reply that arrived in that wait.
    double meanReplyMs() const {
        return repliesInWait > 0 ? double(replyWaitNs) / 1e6 / repliesInWait : 0;
    }
    // Mean ms by which a tick came after its interval, counted from the
    // restart before it.
    double meanLateMs() const {
        double sum = 0;
        int count = 0;
        for (qsizetype i = 0; i < restarts.size() && i + 1 < ticks.size(); ++i) {
            sum += double(ticks.at(i + 1) - restarts.at(i)) / 1e6 - IntervalMs;
            ++count;
        }
        return count > 0 ? sum / count : 0;
    }
    // Mean ms from a tick to the restart that ends its cycle.
    double meanChainMs() const {
        double sum = 0;
        int count = 0;
        for (qsizetype i = 0; i < restarts.size() && i < ticks.size(); ++i) {
            sum += double(restarts.at(i) - ticks.at(i)) / 1e6;
            ++count;
        }
        return count > 0 ? sum / count : 0;
    }
};

struct Floor {
    double spanMs = 0;
    double meanLateMs = 0;
};

// A bare precise timer of one resend interval, started anew on each timeout
// as the window starts its own at the end of a cycle, for Repeats intervals.
Floor timeFloor(QEventLoop &loop) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(int(IntervalMs));
    QElapsedTimer clock;
    qint64 startedNs = 0;
    qint64 lateNs = 0;
    int left = Repeats;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateNs += now - startedNs - qint64(IntervalMs * 1e6);
        if (--left == 0) {
            timer.stop();
            loop.quit();
            return;
        }
        startedNs = clock.nsecsElapsed();
        timer.start();
    });
    clock.start();
    timer.start();
    loop.exec();
    return {double(clock.nsecsElapsed()) / 1e6, double(lateNs) / 1e6 / Repeats};
}

// One run; returns its span in ms, or a negative value if the queries did
// not all arrive in order.
double timeRun(WindowFixture &ui, Arrivals &arrivals, Pacing &pacing, QEventLoop &loop) {
    arrivals.clear();
    pacing.clear();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(Patience);
    ui.edit("RepeatCounter")->setText(QString::number(Repeats));
    ui.click("SendTCPMultiple");
    // A real event loop, as the program runs: QTest's waits sleep 10 ms
    // between rounds of events and would set the pace themselves.
    loop.exec();
    const bool done = QTest::qWaitFor(
        [&] {
            return ui.button("SendTCPMultiple")->isEnabled();
        },
        Patience);

    const QList<Arrival> lines = arrivals.taken();
    if (!done || lines.size() != 3 * Cycles) {
        std::fprintf(stderr, "run incomplete: %lld of %d queries\n", qlonglong(lines.size()),
                     3 * Cycles);
        return -1;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).line != Queries[i % 3]) {
            std::fprintf(stderr, "query %lld out of order: %s\n", qlonglong(i),
                         lines.at(i).line.constData());
            return -1;
        }
    }
    return double(lines.last().ns - lines.first().ns) / 1e6;
}

// Keeps the instrument's thread off the CPUs the window's thread runs on.
// Woken on the window's CPU, the instrument would preempt the window in the
// middle of each send and add its own work to the window's timing, which a
// real instrument, a box of its own, never does. Elsewhere this is
// SetThreadAffinityMask (Windows) or thread_policy_set (macOS); there the
// threads stay where the system puts them.
bool placeApart(QObject *instrument) {
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return false;
    cpu_set_t window;
    cpu_set_t other;
    CPU_ZERO(&window);
    CPU_ZERO(&other);
    const int half = CPU_COUNT(&allowed) / 2;
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        if (seen++ < half)
            CPU_SET(cpu, &window);
        else
            CPU_SET(cpu, &other);
    }
    bool placed = sched_setaffinity(0, sizeof window, &window) == 0;
    QMetaObject::invokeMethod(
        instrument,
        [&] {
            placed = placed && sched_setaffinity(0, sizeof other, &other) == 0;
        },
        Qt::BlockingQueuedConnection);
    return placed;
#else
    Q_UNUSED(instrument)
    return false;
#endif
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Arrivals arrivals;
    QEventLoop loop;

    // The simulator works on a thread of its own, as the instrument works
    // apart from the program: the window's thread carries only the window.
    QThread instrumentThread;
    auto *simulator = new Simulator;
    simulator->moveToThread(&instrumentThread);
    QObject::connect(&instrumentThread, &QThread::finished, simulator, &QObject::deleteLater);
    // Stamped on the instrument's thread, which stops before these go.
    QObject::connect(simulator, &Simulator::lineReceived, simulator,
                     [stamps = &arrivals, run = &loop](const QByteArray &line) {
                         if (stamps->add(line) == 3 * Cycles)
                             QMetaObject::invokeMethod(run, &QEventLoop::quit,
                                                       Qt::QueuedConnection);
                     });
    instrumentThread.start();
    const auto stopInstrument = qScopeGuard([&] {
        instrumentThread.quit();
        instrumentThread.wait();
    });
    if (!app.arguments().contains(QStringLiteral("--shared-cpus")))
        std::printf("%s\n", placeApart(simulator) ? "instrument and window on separate CPUs"
                                                  : "instrument and window on any CPU");
    else
        std::printf("instrument and window on any CPU (--shared-cpus)\n");
    quint16 port = 0;
    QMetaObject::invokeMethod(
        simulator,
        [&] {
            if (simulator->listen(QHostAddress::LocalHost, 0))
                port = simulator->serverPort();
            else
                std::fprintf(stderr, "simulator: %s\n", qPrintable(simulator->errorString()));
        },
        Qt::BlockingQueuedConnection);
    if (port == 0)
        return 2;

    WindowFixture ui(port);
    const quint16 serviceRequestPort = ui.window.serviceRequestPort();
    QMetaObject::invokeMethod(
        simulator,
        [&] {
            simulator->setServiceRequestPort(serviceRequestPort);
        },
        Qt::BlockingQueuedConnection);
    if (!ui.connectToLoopback()) {
        std::fprintf(stderr, "could not connect to the simulator\n");
        return 2;
    }

    // Connected after the window's own handlers, so each stamp follows them.
    Pacing pacing;
    auto *resendTimer = ui.window.findChild<QTimer *>(QStringLiteral("ResendTimer"));
    auto *link = ui.window.findChild<TcpLink *>(QStringLiteral("vexa_eth_tcp"));
    if (!resendTimer || !link)
        return 2;
    const QObject stamping;
    WakeLog wakes;
    QObject::connect(resendTimer, &QTimer::timeout, &stamping, [stamps = &pacing, &wakes] {
        stamps->tick();
        wakes.tick();
    });
    QObject::connect(
        link, &TcpLink::sendProgress, &stamping,
        [stamps = &pacing, window = &ui, resendTimer, &wakes](qint64 /*sent*/, qint64 remaining) {
            if (remaining == 0 && window->sendMode() == 1 && resendTimer->isActive()) {
                stamps->restart();
                wakes.restart();
            }
        });
    QObject::connect(link, &TcpLink::dataArrival, &stamping, [stamps = &pacing](qint64) {
        stamps->replyArrived();
    });

    std::printf("sequence of %d cycles (%d queries), bound %d intervals of %.0f ms = %.0f ms\n",
                Cycles, 3 * Cycles, Repeats, IntervalMs, BoundMs);
    std::printf("floor: a bare %.0f ms precise timer started anew on each of %d timeouts\n",
                IntervalMs, Repeats);
    double worst = 0;
    double worstFloor = 0;
    double widestMargin = -1;
    for (int run = 1; run <= Runs; ++run) {
        const Floor floor = timeFloor(loop);
        wakes.clear();
        const double spanMs = timeRun(ui, arrivals, pacing, loop);
        if (spanMs < 0)
            return 1;
        const double ratio = spanMs / BoundMs;
        const double floorRatio = floor.spanMs / BoundMs;
        worst = qMax(worst, ratio);
        worstFloor = qMax(worstFloor, floorRatio);
        widestMargin = qMax(widestMargin, ratio - floorRatio);
        std::printf("run %d: sequence %.1f ms, ratio %.3f (ticks %.3f ms late, tick to restart "
                    "%.3f ms, a reply in %d waits %.3f ms after the restart); floor ratio %.3f "
                    "(ticks %.3f ms late); above the floor %+.3f\n",
                    run, spanMs, ratio, pacing.meanLateMs(), pacing.meanChainMs(),
                    pacing.repliesInWait, pacing.meanReplyMs(), floorRatio, floor.meanLateMs,
                    ratio - floorRatio);
        std::printf("  woken in %d waits:", wakes.waits());
        for (auto kind = wakes.kinds().cbegin(); kind != wakes.kinds().cend(); ++kind)
            std::printf(" %s %d (last in %d, %.3f ms past a whole ms);", qPrintable(kind.key()),
                        kind->wakes, kind->last,
                        kind->last > 0 ? kind->lastSumMs / kind->last : 0.0);
        std::printf("\n");
    }
    const bool met = worst <= Target && widestMargin <= FloorMargin;
    std::printf("worst sequence ratio %.3f, target <= %.2f; worst floor ratio %.3f\n", worst,
                Target, worstFloor);
    std::printf("widest margin above the floor of the same run %.3f, target <= %.3f: %s\n",
                widestMargin, FloorMargin, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
