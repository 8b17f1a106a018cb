// How closely a measurement run keeps to its timer: the window runs the
// sequence with the Repeat box at 100 against the simulated instrument on
// loopback. Between cycles the only pause the run may take is one resend
// interval, so 101 cycles are bounded by 100 intervals, timed where the
// instrument receives the first and the last query.
//
// Each run is made twice, one after the other: offscreen in this process,
// and as the operator has the window, in a second process that
// realwindow.py starts in a private desktop session (X11 under Xvfb and
// openbox, a session bus, AT-SPI with accessibility on, and a screen
// reader's listener for text and state changes). Where that session cannot
// be made, it says why and runs offscreen only. It exits 0 when both keep
// to their bounds: the offscreen worst of the runs at most 1.075, the real
// window's worst at most 0.01 above it. A run shows what one machine gave
// on one day, not what every machine gives.
//
// Beside each run it measures the floor in the same process and event
// dispatcher: a bare timer of the window's kind, of one resend interval,
// started anew on each of 100 timeouts. The window's own stamps say where
// the rest goes: how late each tick came after the restart before it, how
// long a cycle took from its tick to the restart, how soon after the restart
// a reply woke the window, and what woke it in its wait. The restart is
// stamped once the window's handler has returned, after it has updated the
// boxes.
//
// With --judging, the Readings window is open as with --readings, with limits on all three
// queries (the voltage's crossed now and then), each chart shown as its histogram and the
// readout shown.
//
// With --readings or --log-window, each side makes each run twice,
// interleaved: with that window closed and with it open (shown as the
// operator shows it, by its key, then the main window active again for Send
// Multiple). Done when the real window's worst with it open is at most 0.01
// above its worst with it closed (offscreen's, where there is no real window).
// With --recording, the same with both windows recording (Record Runs… and
// the log's Record…, their windows hidden) against neither recording.
//
// What it has shown and what was chosen from it, with the latest figures
// and their dates: docs/benchmarks.md.

#include "judgedwindow.h"
#include "log/logwindow.h"
#include "readings/readingswindow.h"
#include "simulator.h"
#include "wakelog.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

constexpr int Repeats = 100;
constexpr int Cycles = Repeats + 1;
constexpr double IntervalMs = VexaEth::ResendInterval;
constexpr double BoundMs = Repeats * IntervalMs;
constexpr double Target = 1.075;       // the offscreen window's worst of the runs
constexpr double RealMargin = 0.010;   // the real window's worst above that
constexpr double BesideMargin = 0.010; // with a window beside it open, above closed
constexpr int Skipped = 77;            // realwindow.py: no desktop session here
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

// A bare timer of the window's kind, of one resend interval, started anew
// on each timeout as the window starts its own at the end of a cycle, for
// Repeats intervals.
Floor timeFloor(QEventLoop &loop) {
    PreciseTimer timer;
    timer.setInterval(int(IntervalMs));
    QElapsedTimer clock;
    qint64 startedNs = 0;
    qint64 lateNs = 0;
    int left = Repeats;
    QObject::connect(&timer, &PreciseTimer::timeout, &loop, [&] {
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

// What one run measured, on either side.
struct Figures {
    double ratio = 0;
    double floorRatio = 0;
    double floorLateMs = 0;
    double lateMs = 0;
    double chainMs = 0;
    int repliesInWait = 0;
    double replyMs = 0;
    QString wakes;

    // One line, as the real window's side hands it over; fromLine() reads it.
    QString toLine() const {
        return QStringLiteral("figures %1 %2 %3 %4 %5 %6 %7 %8")
            .arg(ratio, 0, 'f', 6)
            .arg(floorRatio, 0, 'f', 6)
            .arg(floorLateMs, 0, 'f', 6)
            .arg(lateMs, 0, 'f', 6)
            .arg(chainMs, 0, 'f', 6)
            .arg(repliesInWait)
            .arg(replyMs, 0, 'f', 6)
            .arg(wakes);
    }
    static std::optional<Figures> fromLine(const QString &line) {
        const QStringList parts = line.trimmed().split(u' ');
        if (parts.size() < 9 || parts.first() != u"figures")
            return std::nullopt;
        Figures figures;
        figures.ratio = parts.at(1).toDouble();
        figures.floorRatio = parts.at(2).toDouble();
        figures.floorLateMs = parts.at(3).toDouble();
        figures.lateMs = parts.at(4).toDouble();
        figures.chainMs = parts.at(5).toDouble();
        figures.repliesInWait = parts.at(6).toInt();
        figures.replyMs = parts.at(7).toDouble();
        figures.wakes = parts.mid(8).join(u' ');
        return figures;
    }
    void print(const char *side) const {
        std::printf("  %-12s ticks %.3f ms late, tick to restart %.3f ms, a reply in %d waits "
                    "%.3f ms after the restart; floor ticks %.3f ms late\n",
                    side, lateMs, chainMs, repliesInWait, replyMs, floorLateMs);
        std::printf("  %-12s woken in the wait by: %s\n", "", qPrintable(wakes));
    }
};

// The windows of their own that a run may be measured beside, open, or both recording.
enum class Beside { Nothing, Readings, Log, Judging, Recording };

const char *nameOf(Beside window) {
    return window == Beside::Readings    ? "Readings"
           : window == Beside::Log       ? "Log"
           : window == Beside::Judging   ? "Readings (limits, histograms, readout)"
           : window == Beside::Recording ? "recording (both)"
                                         : "no";
}

template<typename Window> Window *topLevel() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget))
            return window;
    }
    return nullptr;
}

// Opens the window by its key, as the operator does, or closes it.
template<typename Window> bool show(WindowFixture &ui, bool open, Qt::Key key) {
    Window *window = topLevel<Window>();
    if (open && !(window && window->isVisible())) {
        if (!ui.activate())
            return false;
        QTest::keyClick(ui.edit("Senddata"), key, Qt::ControlModifier | Qt::ShiftModifier);
        window = topLevel<Window>();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return false;
    } else if (!open && window) {
        window->close();
    }
    return true;
}

// Both windows recording into a folder that goes with the bench, or neither.
bool record(bool on) {
    static const QTemporaryDir folder;
    auto *readings = topLevel<ReadingsWindow>();
    auto *log = topLevel<LogWindow>();
    if (!readings || !log)
        return false;
    if (!on) {
        readings->recorder()->stop();
        log->recorder()->stop();
        return true;
    }
    if (!readings->recorder()->isOn())
        readings->recorder()->start(folder.path());
    return readings->recorder()->isOn() &&
           (log->recorder()->isOn() || log->recorder()->start(folder.path()));
}

bool showBeside(WindowFixture &ui, Beside beside) {
    const bool readings = beside == Beside::Readings || beside == Beside::Judging;
    if (!show<ReadingsWindow>(ui, readings, Qt::Key_R))
        return false;
    if (beside == Beside::Judging)
        judgeRun(topLevel<ReadingsWindow>());
    return show<LogWindow>(ui, beside == Beside::Log, Qt::Key_L) &&
           record(beside == Beside::Recording) && ui.activate();
}

// The window against the simulated instrument on its own thread, with the
// stamps of both sides; measure() times one floor and one run.
class Bench {
public:
    explicit Bench(bool shareCpus);
    ~Bench();
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;
    bool isReady() const { return ready; }
    std::optional<Figures> measure(Beside beside = Beside::Nothing);

private:
    Arrivals arrivals;
    QEventLoop loop;
    QThread instrumentThread;
    Simulator *simulator = new Simulator;
    std::unique_ptr<WindowFixture> ui;
    Pacing pacing;
    WakeLog wakes;
    QObject stamping;
    bool ready = false;
};

Bench::Bench(bool shareCpus) {
    // The simulator works on a thread of its own, as the instrument works
    // apart from the program: the window's thread carries only the window.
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
    if (!shareCpus && !placeApart(simulator))
        std::fprintf(stderr, "note: instrument and window on any CPU\n");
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
        return;

    ui = std::make_unique<WindowFixture>(port);
    const quint16 serviceRequestPort = ui->window.serviceRequestPort();
    QMetaObject::invokeMethod(
        simulator,
        [&] {
            simulator->setServiceRequestPort(serviceRequestPort);
        },
        Qt::BlockingQueuedConnection);
    if (!ui->connectToLoopback()) {
        std::fprintf(stderr, "could not connect to the simulator\n");
        return;
    }

    // Connected after the window's own handlers, so each stamp follows them.
    auto *resendTimer = ui->window.findChild<PreciseTimer *>(QStringLiteral("ResendTimer"));
    auto *link = ui->window.findChild<TcpLink *>(QStringLiteral("vexa_eth_tcp"));
    if (!resendTimer || !link)
        return;
    QObject::connect(resendTimer, &PreciseTimer::timeout, &stamping, [this] {
        pacing.tick();
        wakes.tick();
    });
    QObject::connect(link, &TcpLink::sendProgress, &stamping,
                     [this, resendTimer](qint64 /*sent*/, qint64 remaining) {
                         if (remaining == 0 && ui->sendMode() == Vexa::FirstQueryMode &&
                             resendTimer->isActive()) {
                             pacing.restart();
                             wakes.restart();
                         }
                     });
    QObject::connect(link, &TcpLink::dataArrival, &stamping, [this](qint64) {
        pacing.replyArrived();
    });
    ready = true;
}

Bench::~Bench() {
    ui.reset();
    instrumentThread.quit();
    instrumentThread.wait();
}

std::optional<Figures> Bench::measure(Beside beside) {
    if (!showBeside(*ui, beside))
        return std::nullopt;
    Figures figures;
    const Floor floor = timeFloor(loop);
    wakes.clear();
    const double spanMs = timeRun(*ui, arrivals, pacing, loop);
    if (spanMs < 0)
        return std::nullopt;
    figures.ratio = spanMs / BoundMs;
    figures.floorRatio = floor.spanMs / BoundMs;
    figures.floorLateMs = floor.meanLateMs;
    figures.lateMs = pacing.meanLateMs();
    figures.chainMs = pacing.meanChainMs();
    figures.repliesInWait = pacing.repliesInWait;
    figures.replyMs = pacing.meanReplyMs();
    figures.wakes = wakes.summary();
    return figures;
}

// The real window's side, in a process of its own under a desktop session:
// one run for each "run" line on its input, its figures as one line.
int serveRuns(bool shareCpus) {
    Bench bench(shareCpus);
    if (!bench.isReady())
        return 2;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    QSocketNotifier asked(0, QSocketNotifier::Read);
    QObject::connect(&asked, &QSocketNotifier::activated, &asked, [&] {
        const QByteArray line = input.readLine().trimmed();
        const Beside beside = line == "run readings"    ? Beside::Readings
                              : line == "run log"       ? Beside::Log
                              : line == "run judging"   ? Beside::Judging
                              : line == "run recording" ? Beside::Recording
                                                        : Beside::Nothing;
        if (line != "run" && beside == Beside::Nothing) {
            QCoreApplication::quit();
            return;
        }
        const std::optional<Figures> figures = bench.measure(beside);
        std::printf("%s\n", figures ? qPrintable(figures->toLine()) : "incomplete");
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The other side: this program again, in a private desktop session with a
// screen reader's listener (realwindow.py), driven through its input.
class RealWindow {
public:
    RealWindow() = default;
    ~RealWindow();
    RealWindow(const RealWindow &) = delete;
    RealWindow &operator=(const RealWindow &) = delete;
    // False, with the reason, where the session cannot be made here.
    bool start(bool shareCpus, QString *reason);
    std::optional<Figures> measure(Beside beside = Beside::Nothing);

private:
    QString readLine();
    QProcess side;
};

bool RealWindow::start(bool shareCpus, QString *reason) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *reason = QStringLiteral("python3 not found");
        return false;
    }
    QStringList arguments{QStringLiteral(VEXA_BENCH_DIR "/realwindow.py"),
                          QCoreApplication::applicationFilePath(), QStringLiteral("--serve-runs")};
    if (shareCpus)
        arguments.append(QStringLiteral("--shared-cpus"));
    side.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    side.start(python, arguments);
    const QString first = readLine();
    if (first == u"ready")
        return true;
    side.waitForFinished(Patience);
    *reason = side.exitCode() == Skipped ? QStringLiteral("no desktop session here (said above)")
                                         : QStringLiteral("its side did not start");
    return false;
}

// Its input's end ends it, and with it the session.
RealWindow::~RealWindow() {
    if (side.state() == QProcess::NotRunning)
        return;
    side.closeWriteChannel();
    side.waitForFinished(Patience);
}

QString RealWindow::readLine() {
    while (!side.canReadLine()) {
        if (!side.waitForReadyRead(2 * Patience))
            return {};
    }
    return QString::fromUtf8(side.readLine()).trimmed();
}

std::optional<Figures> RealWindow::measure(Beside beside) {
    side.write(beside == Beside::Readings    ? "run readings\n"
               : beside == Beside::Log       ? "run log\n"
               : beside == Beside::Judging   ? "run judging\n"
               : beside == Beside::Recording ? "run recording\n"
                                             : "run\n");
    return Figures::fromLine(readLine());
}

// Each run with the window beside closed, then open, on each side.
int compareBeside(Bench &offscreen, RealWindow *real, Beside window) {
    double worst[2][2] = {{0, 0}, {0, 0}}; // [real][open]
    for (int run = 1; run <= Runs; ++run) {
        std::printf("run %d:", run);
        for (const bool open : {false, true}) {
            const std::optional<Figures> own = offscreen.measure(open ? window : Beside::Nothing);
            if (!own) {
                std::printf("\n");
                std::fprintf(stderr, "the offscreen run did not complete\n");
                return 1;
            }
            worst[0][open] = qMax(worst[0][open], own->ratio);
            std::printf(" offscreen %s %.3f |", open ? "open" : "closed", own->ratio);
            if (real) {
                const std::optional<Figures> shown = real->measure(open ? window : Beside::Nothing);
                if (!shown) {
                    std::printf("\n");
                    std::fprintf(stderr, "the real window's run did not complete\n");
                    return 1;
                }
                worst[1][open] = qMax(worst[1][open], shown->ratio);
                std::printf(" real %s %.3f |", open ? "open" : "closed", shown->ratio);
            }
        }
        std::printf("\n");
    }
    std::printf("worst of %d offscreen: %s window closed %.3f, open %.3f (%+.3f)\n", Runs,
                nameOf(window), worst[0][0], worst[0][1], worst[0][1] - worst[0][0]);
    const int side = real ? 1 : 0;
    if (real)
        std::printf("worst of %d real window: %s window closed %.3f, open %.3f (%+.3f)\n", Runs,
                    nameOf(window), worst[1][0], worst[1][1], worst[1][1] - worst[1][0]);
    const bool met = worst[side][1] <= worst[side][0] + BesideMargin;
    std::printf("%s with the %s window open: %+.3f above closed, target <= %+.3f  %s\n",
                real ? "real window" : "offscreen", nameOf(window), worst[side][1] - worst[side][0],
                BesideMargin, met ? "met" : "MISSED");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each line as it is made, in order with the other side's.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool shareCpus = app.arguments().contains(QStringLiteral("--shared-cpus"));
    if (app.arguments().contains(QStringLiteral("--serve-runs")))
        return serveRuns(shareCpus);

    // The real window's side first: its session's programs take all CPUs,
    // before this process keeps its window to half of them.
    RealWindow real;
    QString whyNot;
    const bool withReal = !app.arguments().contains(QStringLiteral("--offscreen-only")) &&
                          real.start(shareCpus, &whyNot);
    Bench offscreen(shareCpus);
    if (!offscreen.isReady())
        return 2;

    std::printf("sequence of %d cycles (%d queries), bound %d intervals of %.0f ms = %.0f ms\n",
                Cycles, 3 * Cycles, Repeats, IntervalMs, BoundMs);
    std::printf("floor: a bare %.0f ms precise timer started anew on each of %d timeouts\n",
                IntervalMs, Repeats);
    std::printf("instrument and window %s\n",
                shareCpus ? "on any CPU (--shared-cpus)" : "on separate CPUs");
    if (withReal)
        std::printf("real window: xcb under Xvfb and openbox, accessibility on, a screen "
                    "reader's listener\n");
    else
        std::printf("real window: not measured (%s); offscreen only\n", qPrintable(whyNot));

    if (app.arguments().contains(QStringLiteral("--readings")))
        return compareBeside(offscreen, withReal ? &real : nullptr, Beside::Readings);
    if (app.arguments().contains(QStringLiteral("--log-window")))
        return compareBeside(offscreen, withReal ? &real : nullptr, Beside::Log);
    if (app.arguments().contains(QStringLiteral("--judging")))
        return compareBeside(offscreen, withReal ? &real : nullptr, Beside::Judging);
    if (app.arguments().contains(QStringLiteral("--recording")))
        return compareBeside(offscreen, withReal ? &real : nullptr, Beside::Recording);

    double worst = 0;
    double worstReal = 0;
    for (int run = 1; run <= Runs; ++run) {
        const std::optional<Figures> own = offscreen.measure();
        if (!own)
            return 1;
        worst = qMax(worst, own->ratio);
        std::printf("run %d: offscreen %.3f (floor %.3f, %+.3f)", run, own->ratio, own->floorRatio,
                    own->ratio - own->floorRatio);
        std::optional<Figures> window;
        if (withReal) {
            window = real.measure();
            if (!window) {
                std::printf("\n");
                std::fprintf(stderr, "the real window's run did not complete\n");
                return 1;
            }
            worstReal = qMax(worstReal, window->ratio);
            std::printf(" | real window %.3f (floor %.3f, %+.3f) | real above offscreen %+.3f",
                        window->ratio, window->floorRatio, window->ratio - window->floorRatio,
                        window->ratio - own->ratio);
        }
        std::printf("\n");
        own->print("offscreen");
        if (window)
            window->print("real window");
    }
    bool met = worst <= Target;
    std::printf("worst of %d: offscreen %.3f, target <= %.3f\n", Runs, worst, Target);
    if (withReal) {
        met = met && worstReal <= worst + RealMargin;
        std::printf("worst of %d: real window %.3f, %+.3f above offscreen, target <= %+.3f\n", Runs,
                    worstReal, worstReal - worst, RealMargin);
    }
    std::printf("%s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
