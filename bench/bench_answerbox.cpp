// What the Answer box and the reply display cost under load: the real
// window, offscreen in this process, against an instrument stand-in in a
// child process, so that this process's CPU time is the window's own.
// Prints each figure beside its target; exits 1 if one is missed. The
// latest figures, with their dates: docs/benchmarks.md.
//
//   (a) 1000 readings a second of 10 bytes for 10 s: CPU and resident memory
//   (b) a 1 MiB reply in one burst: time until painted, longest stall
//   (c) a stream twice as long costs at most twice as much
//   (d) the stream of (a) with the Log window open and following, against
//       the same run without it: CPU, and the longest stall
//   (e) the exchange log's memory per row, its ring full of 40-character replies
//   (f) with --log-recording: the stream of (a) with the log recorded to a
//       file (Record…, the Log window closed), against the same run without

#include "log/exchangelog.h"
#include "log/logtablemodel.h"
#include "log/logwindow.h"
#include "monotonic.h"
#include "paintwatch.h"
#include "residentmemory.h"
#include "streampeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int Patience = 60000; // ms
constexpr int ReadingBytes = 10;
constexpr int EndBytes = 4; // "END\n"

constexpr int SteadyRate = 1000; // readings per second
constexpr int SteadySeconds = 10;
constexpr double SteadyCpuTarget = 10.0; // % of one core
// Flat: no more than a few pages of allocator noise.
constexpr double SteadyGrowthTarget = 64.0; // KiB

constexpr qsizetype BurstBytes = 1 << 20;
constexpr double BurstShownTarget = 200.0; // ms
constexpr double StallTarget = 50.0;       // ms

// The Log window open and following, above the same stream without it.
constexpr int LogPairs = 3;
constexpr double LogCpuTarget = 2.0; // points of one core
constexpr int LogReplyBytes = 40;
constexpr double LogRowTarget = 256.0; // bytes
// The log recorded, above the same stream not recorded.
constexpr double RecordingCpuTarget = 1.0; // points of one core

constexpr int ScalingRate = 20000; // readings per second
constexpr int ScalingReadings = 40000;
constexpr int ScalingRuns = 3;
constexpr double ScalingTarget = 2.2;

double processCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

qint64 residentKiB() {
    const double mebibytes = ResidentMemory::current(QCoreApplication::applicationPid());
    return mebibytes < 0 ? -1 : qint64(mebibytes * 1024);
}

// The heap's bytes in use, where the C library tells them; -1 elsewhere.
qint64 heapBytes() {
#ifdef __GLIBC__
    return qint64(mallinfo2().uordblks);
#else
    return -1;
#endif
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

bool report(const char *figure, double value, const char *unit, const char *relation,
            double target) {
    const bool met = relation[0] == '<' ? value <= target : value >= target;
    std::printf("  %-44s %10.2f %-4s target %s %.2f %s  %s\n", figure, value, unit, relation,
                target, unit, met ? "met" : "MISSED");
    return met;
}

int runPeer(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const StreamPeer peer;
    std::printf("port %u\n", unsigned(peer.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The next line the child prints, without its LF.
QByteArray peerLine(QProcess &peer) {
    while (!peer.canReadLine()) {
        if (!peer.waitForReadyRead(Patience))
            return {};
    }
    return peer.readLine().trimmed();
}

quint16 startPeer(QProcess &peer) {
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")});
    const QList<QByteArray> words = peerLine(peer).split(' ');
    return words.size() == 2 && words.at(0) == "port" ? quint16(words.at(1).toUInt()) : 0;
}

struct Run {
    bool complete = false;
    double cpuSeconds = 0;
    qint64 startNs = 0;
    qint64 lastByteNs = 0; // when the window took in the last byte
    qint64 shownNs = 0;    // when the first paint after it was done
    qint64 longestGapNs = 0;
    QList<qint64> residentKiB; // once a second
    int paints = 0;
    qint64 paintNs = 0;
};

struct Window {
    WindowFixture &ui;
    TcpLink &link;
    PaintWatch &watch;
};

// Sends one command with Send single and runs the event loop until the
// expected bytes have come and a paint has followed them.
Run runCommand(const Window &window, const QString &command, qint64 expectedBytes,
               bool meterStalls = false) {
    Run run;
    qint64 received = 0;
    QEventLoop loop;
    QObject::connect(&window.link, &TcpLink::dataArrival, &loop, [&](qint64 bytes) {
        received += bytes;
        if (received >= expectedBytes && run.lastByteNs == 0)
            run.lastByteNs = monotonicNs();
    });
    QObject::connect(&window.watch, &PaintWatch::painted, &loop, [&] {
        if (run.lastByteNs == 0 || window.watch.lastPaintStartNs() < run.lastByteNs)
            return;
        run.shownNs = window.watch.lastPaintEndNs();
        run.cpuSeconds += processCpuSeconds();
        run.complete = true;
        loop.quit();
    });

    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, &loop, [&run] {
        run.residentKiB.append(residentKiB());
    });
    memory.start(1000);
    // A 1 ms tick that comes late shows how long the event loop was held up.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 lastTickNs = monotonicNs();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = monotonicNs();
        run.longestGapNs = qMax(run.longestGapNs, now - lastTickNs);
        lastTickNs = now;
    });
    if (meterStalls)
        tick.start(1);
    QTimer::singleShot(Patience, &loop, &QEventLoop::quit);

    window.ui.edit("Senddata")->setText(command);
    const int paintsBefore = window.watch.paints();
    const qint64 paintNsBefore = window.watch.totalPaintNs();
    run.cpuSeconds = -processCpuSeconds();
    run.startNs = monotonicNs();
    window.ui.click("SendTCPSingle");
    loop.exec();
    run.paints = window.watch.paints() - paintsBefore;
    run.paintNs = window.watch.totalPaintNs() - paintNsBefore;
    return run;
}

bool endsWith(const Window &window, const char *tail) {
    return window.ui.answer()->text().endsWith(QLatin1StringView(tail));
}

bool steadyStream(const Window &window) {
    std::printf("(a) %d readings/s of %d bytes for %d s\n", SteadyRate, ReadingBytes,
                SteadySeconds);
    const int readings = SteadyRate * SteadySeconds;
    const Run run = runCommand(window, QStringLiteral("stream %1 %2").arg(SteadyRate).arg(readings),
                               qint64(readings) * ReadingBytes + EndBytes);
    if (!run.complete || !endsWith(window, "END<LF>") || run.residentKiB.size() < 2) {
        std::printf("  stream incomplete\n");
        return false;
    }
    const double seconds = double(run.shownNs - run.startNs) / 1e9;
    std::printf("  %d paints of the box, %.3f ms each on average, %.1f %% of the CPU used\n",
                run.paints, ms(run.paintNs) / qMax(1, run.paints),
                100.0 * double(run.paintNs) / 1e9 / run.cpuSeconds);
    const qint64 afterFirstSecond = run.residentKiB.first();
    const qint64 highest = *std::max_element(run.residentKiB.cbegin(), run.residentKiB.cend());
    std::printf("  resident memory at 1 s %lld KiB, highest later %lld KiB, at the end %lld KiB\n",
                afterFirstSecond, highest, run.residentKiB.last());
    bool met =
        report("CPU of one core", 100.0 * run.cpuSeconds / seconds, "%", "<=", SteadyCpuTarget);
    met &= report("resident memory growth after the first second",
                  double(highest - afterFirstSecond), "KiB", "<=", SteadyGrowthTarget);
    return met;
}

bool burst(const Window &window, QProcess &peer) {
    std::printf("(b) a reply of %lld bytes in one burst\n", qlonglong(BurstBytes));
    const Run run =
        runCommand(window, QStringLiteral("burst %1").arg(BurstBytes), BurstBytes, true);
    const QList<QByteArray> written = peerLine(peer).split(' ');
    if (!run.complete || !endsWith(window, "BURST END<LF>") || written.size() != 2 ||
        written.at(0) != "written") {
        std::printf("  burst incomplete\n");
        return false;
    }
    const qint64 peerLastByteNs = written.at(1).toLongLong();
    std::printf("  window took in the last byte %.2f ms after the peer wrote it; longest paint "
                "%.2f ms\n",
                ms(run.lastByteNs - peerLastByteNs), ms(window.watch.longestPaintNs()));
    bool met = report("painted after the last byte was written", ms(run.shownNs - peerLastByteNs),
                      "ms", "<=", BurstShownTarget);
    met &= report("longest event-loop stall (1 ms tick gap)", ms(run.longestGapNs), "ms",
                  "<=", StallTarget);
    return met;
}

// The least CPU time of a few runs: the one least disturbed by the rest of the machine.
double streamCost(const Window &window, int readings) {
    double least = -1;
    for (int i = 0; i < ScalingRuns; ++i) {
        const Run run =
            runCommand(window, QStringLiteral("stream %1 %2").arg(ScalingRate).arg(readings),
                       qint64(readings) * ReadingBytes + EndBytes);
        if (!run.complete || !endsWith(window, "END<LF>"))
            return -1;
        least = least < 0 ? run.cpuSeconds : qMin(least, run.cpuSeconds);
    }
    return least;
}

bool scaling(const Window &window) {
    std::printf("(c) streams of %d and %d readings at %d/s\n", ScalingReadings, 2 * ScalingReadings,
                ScalingRate);
    const double single = streamCost(window, ScalingReadings);
    const double twice = streamCost(window, 2 * ScalingReadings);
    if (single <= 0 || twice <= 0) {
        std::printf("  stream incomplete\n");
        return false;
    }
    std::printf("  CPU %.3f s for %d readings (%.2f us each), %.3f s for %d\n", single,
                ScalingReadings, 1e6 * single / ScalingReadings, twice, 2 * ScalingReadings);
    return report("cost ratio 2N/N", twice / single, "", "<=", ScalingTarget);
}

// The Log window, a window of its own beside the main one, once opened.
LogWindow *findLogWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *log = qobject_cast<LogWindow *>(widget))
            return log;
    }
    return nullptr;
}

// The Log window, opened as its key opens it, or closed.
LogWindow *showLog(const Window &window, bool shown) {
    const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    for (QAction *action : window.ui.window.actions()) {
        if (action->shortcut() == key)
            action->trigger();
    }
    auto *log = findLogWindow();
    if (log && !shown)
        log->close();
    return log;
}

bool logWindowStream(const Window &window) {
    std::printf("(d) the stream of (a) with the Log window open and following, %d runs each, "
                "interleaved\n",
                LogPairs);
    const int readings = SteadyRate * SteadySeconds;
    const QString command = QStringLiteral("stream %1 %2").arg(SteadyRate).arg(readings);
    const qint64 bytes = qint64(readings) * ReadingBytes + EndBytes;
    double without = -1;
    double with = -1;
    qint64 stallWithout = 0;
    qint64 stallWith = 0;
    bool followed = true;
    for (int pair = 0; pair < LogPairs; ++pair) {
        for (const bool open : {false, true}) {
            LogWindow *log = showLog(window, open);
            if (!log) {
                std::printf("  no Log window\n");
                return false;
            }
            const Run run = runCommand(window, command, bytes, true);
            if (!run.complete || !endsWith(window, "END<LF>")) {
                std::printf("  stream incomplete\n");
                return false;
            }
            const double cpu = 100.0 * run.cpuSeconds / (double(run.shownNs - run.startNs) / 1e9);
            std::printf("  %s: CPU %.2f %% of one core, longest stall %.2f ms\n",
                        open ? "log open" : "log closed", cpu, ms(run.longestGapNs));
            if (open) {
                log->model()->update();
                QCoreApplication::processEvents();
                const QScrollBar *scroll = log->view()->verticalScrollBar();
                followed = followed && log->isFollowing() && scroll->value() == scroll->maximum();
                with = with < 0 ? cpu : qMin(with, cpu);
                stallWith = qMax(stallWith, run.longestGapNs);
            } else {
                without = without < 0 ? cpu : qMin(without, cpu);
                stallWithout = qMax(stallWithout, run.longestGapNs);
            }
        }
    }
    showLog(window, false);
    std::printf("  least CPU: %.2f %% closed, %.2f %% open; longest stall closed %.2f ms; the "
                "view %s the newest row\n",
                without, with, ms(stallWithout), followed ? "followed" : "did NOT follow");
    bool met = report("CPU above the run without the Log window", with - without, "pt",
                      "<=", LogCpuTarget);
    met &= report("longest stall with the Log window open", ms(stallWith), "ms", "<=", StallTarget);
    return met && followed;
}

// Each run twice, interleaved, with the log recorded into a folder that goes
// with the bench and without; the least CPU of each compared.
bool logRecordingStream(const Window &window) {
    std::printf("(f) the stream of (a) with the log recorded, %d runs each, interleaved\n",
                LogPairs);
    const int readings = SteadyRate * SteadySeconds;
    const QString command = QStringLiteral("stream %1 %2").arg(SteadyRate).arg(readings);
    const qint64 bytes = qint64(readings) * ReadingBytes + EndBytes;
    const QTemporaryDir folder;
    LogWindow *log = showLog(window, false);
    if (!log || !folder.isValid())
        return false;
    double least[2] = {-1, -1};
    qint64 stall[2] = {0, 0};
    for (int pair = 0; pair < LogPairs; ++pair) {
        for (const bool recording : {false, true}) {
            if (recording && !log->recorder()->start(folder.path()))
                return false;
            // The rows the log held go out first, before the stream is timed.
            if (recording && !QTest::qWaitFor(
                                 [log] {
                                     const RecordFile *file = log->recorder()->file();
                                     return file->rowsWritten() == file->rowsAppended();
                                 },
                                 Patience))
                return false;
            const Run run = runCommand(window, command, bytes, true);
            log->recorder()->stop();
            if (!run.complete || !endsWith(window, "END<LF>")) {
                std::printf("  stream incomplete\n");
                return false;
            }
            const double cpu = 100.0 * run.cpuSeconds / (double(run.shownNs - run.startNs) / 1e9);
            std::printf("  %s: CPU %.2f %% of one core, longest stall %.2f ms, %lld rows\n",
                        recording ? "recorded" : "not recorded", cpu, ms(run.longestGapNs),
                        recording ? qlonglong(log->recorder()->file()->rowsAppended()) : 0LL);
            least[recording] = least[recording] < 0 ? cpu : qMin(least[recording], cpu);
            stall[recording] = qMax(stall[recording], run.longestGapNs);
        }
    }
    std::printf("  least CPU: %.2f %% not recorded, %.2f %% recorded; longest stall %.2f ms "
                "not recorded\n",
                least[0], least[1], ms(stall[0]));
    bool met = report("CPU above the run not recorded", least[1] - least[0], "pt",
                      "<=", RecordingCpuTarget);
    met &= report("longest stall with the log recorded", ms(stall[1]), "ms", "<=", StallTarget);
    return met;
}

// A ring full of 40-character replies, each answering its own query line
// as the window hands them, read by the table the window shows.
bool logMemory() {
    std::printf("(e) the exchange log full: %zu replies of %d characters\n", ExchangeLog::Capacity,
                LogReplyBytes);
    const qint64 before = residentKiB();
    const qint64 heapBefore = heapBytes();
    auto log = std::make_unique<ExchangeLog>();
    auto table = std::make_unique<LogTableModel>(log.get());
    ReplyLedger ledger;
    const QByteArray reply = QByteArray(LogReplyBytes - 4, '7').prepend("+1.2") + '\n';
    const auto start = ReplyLedger::Clock::now();
    for (std::size_t n = 0; n < ExchangeLog::Capacity; ++n) {
        // A buffer of its own for each line, as Vexa::commandLine makes it.
        const QByteArray line = QByteArrayLiteral("measure:voltage?\n").chopped(1);
        ledger.handed(line, {CommandOrigin::Kind::Query, int(n / 3) + 1, int(n % 3) + 1}, start);
        ledger.completed(start);
        log->replies(ledger.arrived(reply), 0, start);
    }
    table->update();
    const qint64 after = residentKiB();
    const qint64 heapAfter = heapBytes();
    if (before < 0 || after < 0 || heapBefore < 0 || log->size() != ExchangeLog::Capacity ||
        table->rowCount() != int(ExchangeLog::Capacity)) {
        std::printf("  not measured\n");
        return false;
    }
    const auto rows = double(ExchangeLog::Capacity);
    std::printf("  resident memory %lld KiB before, %lld KiB full (%.1f B a row); a row's struct "
                "%zu B\n",
                before, after, double(after - before) * 1024 / rows, sizeof(LogRow));
    return report("heap per row (ring and table)", double(heapAfter - heapBefore) / rows, "B",
                  "<=", LogRowTarget);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0)
        return runPeer(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // First, in a heap that nothing has used and freed yet.
    bool met = logMemory();

    QProcess peer;
    const quint16 port = startPeer(peer);
    if (port == 0) {
        std::fprintf(stderr, "the peer did not start\n");
        return 2;
    }
    {
        WindowFixture ui(port);
        if (!ui.connectToLoopback()) {
            std::fprintf(stderr, "no connection to the peer\n");
            return 2;
        }
        auto *link = ui.window.findChild<TcpLink *>(QStringLiteral("vexa_eth_tcp"));
        PaintWatch watch(ui.answer());
        const Window window{ui, *link, watch};
        std::printf("Answer box capacity %lld characters\n", qlonglong(AnswerBox::Capacity));
        met &= steadyStream(window);
        met &= burst(window, peer);
        met &= scaling(window);
        met &= logWindowStream(window);
        if (app.arguments().contains(QStringLiteral("--log-recording")))
            met &= logRecordingStream(window);
    }
    // Closing the window ends the connection, and with it the peer.
    if (!peer.waitForFinished(5000))
        peer.kill();
    return met ? 0 : 1;
}
