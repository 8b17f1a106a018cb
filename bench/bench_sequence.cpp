// How closely a measurement run keeps to its timer: the real window,
// offscreen, runs the sequence with the Repeat box at 100 against the
// simulated instrument on loopback. Between cycles the only pause the run
// may take is one resend interval, so 101 cycles are bounded by 100
// intervals, timed where the instrument receives the first and the last query.

#include "simulator.h"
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

namespace {

constexpr int Repeats = 100;
constexpr int Cycles = Repeats + 1;
constexpr double IntervalMs = 10.0;
constexpr double BoundMs = Repeats * IntervalMs;
constexpr double Target = 1.10;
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

// One run; returns its span in ms, or a negative value if the queries did
// not all arrive in order.
double timeRun(WindowFixture &ui, Arrivals &arrivals, QEventLoop &loop) {
    arrivals.clear();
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

    std::printf("sequence of %d cycles (%d queries), bound %d intervals of %.0f ms = %.0f ms\n",
                Cycles, 3 * Cycles, Repeats, IntervalMs, BoundMs);
    double worst = 0;
    for (int run = 1; run <= Runs; ++run) {
        const double spanMs = timeRun(ui, arrivals, loop);
        if (spanMs < 0)
            return 1;
        const double ratio = spanMs / BoundMs;
        worst = qMax(worst, ratio);
        std::printf("run %d: first to last query %.1f ms, ratio %.3f\n", run, spanMs, ratio);
    }
    const bool met = worst <= Target;
    std::printf("worst ratio %.3f, target <= %.2f: %s\n", worst, Target, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
