// What the readings cost in a long run: the real window, offscreen, with the
// Readings window open, runs Repeat 32767 (32,768 cycles, 98,304 readings)
// against the simulator over loopback. It takes about six minutes: the run
// is paced by the window's resend timer. Prints each figure beside its
// target; exits 1 if one is missed.
//
//   (a) a paint of the three charts at 1000 px wide: its median at the end,
//       at most 5 ms and at most 1.5 times the median after 1,000 readings
//   (b) while readings stream, each chart paints at most once a frame
//   (c) resident memory grows by at most 96 bytes a reading
//   (d) a paint of the three charts at most 5 ms median at each zoom: the whole run, 1 % of
//       it, 100 readings, one cycle, and 1 % at the run's end held while the run streams
//   (e) the statistics between two cursors at most 1 ms at any span
//   (f) a wheel step over a chart, and the three charts' paints it causes, within a frame
//
// The exchange log keeps the newest 100,000 rows of every run, readings or
// not, so it is filled first with queries and their replies, rows like the
// run's: its bounded memory is then in place, and what the run adds is the
// readings'.
//
// The paints of (a) are timed by rendering each chart into an image, as its
// paint event draws it, 25 times; the paint after 1,000 readings is timed in
// the middle of the run, which holds the run for that long.
//
// With --judging, limits are set on all three queries (the voltage's crossed now and then), each
// chart shows its histogram and the readout is shown during the run; at its end it also times
//
//   (g) a histogram's paint, its median over the three, at most 5 ms
//   (h) a histogram's bins worked out anew for the longest series, at most 5 ms
//   (i) the readout's update of all three queries, at most 1 ms
//   (j) the round trips' median, 99 % and max of the three queries, at most 20 ms
//
// and (c)'s growth, against a run without, is what the limits cost a reading (target: at most
// 8 bytes more).
//
// With --record, the run is recorded as Record Runs… records it, into a
// folder that goes with the bench, by a recorder of the bench's own whose
// handlers on the window's thread are timed from just before to just after
// them (the run's signals, and the flush timer of its file):
//
//   (k) the run's file holds its 32,768 rows and equals what Save writes
//   (l) the longest the recording held the event loop, at most 5 ms
//
// Beside it, recording or not, the longest gap between the ticks of a 1 ms
// timer during the run, and how many were longer than 5 ms: the loop's
// stalls of every cause (the timed paints after 1,000 readings, which hold
// the run, left out).
//
// usage: bench_readings [--judging] [--record] [REPEATS]   (a shorter run for a try; the
// targets hold for 32767)

#include "judgedwindow.h"
#include "log/exchangelog.h"
#include "readings/histogramchart.h"
#include "readings/readingsrecorder.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/readingswindow.h"
#include "readings/readout.h"
#include "readings/roundtripsummary.h"
#include "readings/spanstatistics.h"
#include "readings/stripchart.h"
#include "readings/timeview.h"
#include "residentmemory.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int FullRepeats = 32767;
constexpr int ChartWidth = 1000;
constexpr int EarlyReadings = 1000;
constexpr int PaintSamples = 25;
constexpr double PaintTargetMs = 5.0;
constexpr double PaintGrowthTarget = 1.5;
constexpr double FrameMs = 1000.0 / 60;
constexpr double BytesPerReadingTarget = 96.0;
constexpr double SpanTargetMs = 1.0;
constexpr int Patience = 20 * 60 * 1000; // ms
constexpr double HistogramPaintTargetMs = 5.0;
constexpr double BinsTargetMs = 5.0;
constexpr double ReadoutTargetMs = 1.0;
constexpr double PercentilesTargetMs = 20.0;
constexpr double StallTargetMs = 5.0;

bool report(const char *figure, double value, const char *unit, const char *relation,
            double target) {
    const bool met = relation[0] == '<' ? value <= target : value >= target;
    std::printf("  %-52s %10.2f %-8s target %s %.2f %s  %s\n", figure, value, unit, relation,
                target, unit, met ? "met" : "MISSED");
    return met;
}

double residentBytes() {
    return ResidentMemory::current(QCoreApplication::applicationPid()) * 1024 * 1024;
}

ReadingsWindow *readingsWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ReadingsWindow *>(widget))
            return window;
    }
    return nullptr;
}

// Each paint event of the charts, stamped, while it counts.
class PaintLog : public QObject {
public:
    bool counting = true;
    QElapsedTimer clock;
    std::vector<std::vector<qint64>> paints = std::vector<std::vector<qint64>>(3);
    std::vector<QObject *> charts;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (counting && event->type() == QEvent::Paint) {
            const auto at = std::find(charts.begin(), charts.end(), watched);
            if (at != charts.end())
                paints[std::size_t(at - charts.begin())].push_back(clock.nsecsElapsed());
        }
        return false;
    }
};

// The median, in ms, of rendering the three charts once, into images made before the run:
// made in its middle, they would stay in the allocator's heap and count as the run's memory.
double paintMedianMs(const std::vector<StripChart *> &charts, std::vector<QImage> &images,
                     PaintLog &log) {
    log.counting = false;
    std::vector<double> samples;
    for (int sample = 0; sample < PaintSamples; ++sample) {
        QElapsedTimer timer;
        timer.start();
        for (std::size_t i = 0; i < charts.size(); ++i)
            charts[i]->render(&images[i]);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    log.counting = true;
    std::nth_element(samples.begin(), samples.begin() + PaintSamples / 2, samples.end());
    return samples[PaintSamples / 2];
}

// The median, in ms, of PaintSamples calls of what.
template<typename What> double medianMs(What what) {
    std::vector<double> samples;
    for (int sample = 0; sample < PaintSamples; ++sample) {
        QElapsedTimer timer;
        timer.start();
        what();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(samples.begin(), samples.begin() + PaintSamples / 2, samples.end());
    return samples[PaintSamples / 2];
}

// (g) to (j), at the run's end.
bool reportJudging(ReadingsWindow *readings, const ReadingsRun &run) {
    bool met = true;
    std::vector<HistogramChart *> histograms;
    std::vector<QImage> images;
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        histograms.push_back(
            readings->findChild<HistogramChart *>(QStringLiteral("histogram%1").arg(query)));
        images.emplace_back(histograms.back()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    std::printf("(g) a histogram's paint\n");
    const double paintMs = medianMs([&] {
                               for (std::size_t i = 0; i < histograms.size(); ++i)
                                   histograms[i]->render(&images[i]);
                           }) /
                           double(histograms.size());
    met &= report("median", paintMs, "ms", "<=", HistogramPaintTargetMs);
    std::printf("(h) a histogram's bins, %zu readings\n", run.series(1).size());
    const double binsMs = medianMs([&] {
        Histogram::of(run.series(1), 0, run.series(1).size(), Histogram::Automatic,
                      readings->limitTests().limits(1));
    });
    met &= report("median", binsMs, "ms", "<=", BinsTargetMs);
    std::printf("(i) the readout's update, three queries\n");
    auto *readout = readings->findChild<Readout *>();
    const double readoutMs = medianMs([&] {
        for (int query = 1; query <= ReadingsRun::Queries; ++query)
            readout->value(query)->clear();
        readout->refresh();
    });
    met &= report("median", readoutMs, "ms", "<=", ReadoutTargetMs);
    std::printf("(j) the round trips' median, 99 %% and max, three queries\n");
    RoundTripSummary summary;
    const double percentilesMs = medianMs([&] {
        for (int query = 1; query <= ReadingsRun::Queries; ++query)
            summary = RoundTripSummary::of(run.series(query));
    });
    std::printf("  query 3: %zu round trips, median %.3f ms, 99 %% %.3f ms, max %.3f ms\n",
                summary.count, summary.medianMs, summary.percentile99Ms, summary.maxMs);
    met &= report("median", percentilesMs, "ms", "<=", PercentilesTargetMs);
    return met;
}
// The flush timer of a recording's file, timed around its handler: the timer
// event begins, a slot connected after the file's own ends.
class FlushStamps : public QObject {
public:
    FlushStamps(std::function<void()> onBegin, std::function<void()> onEnd)
        : begin(std::move(onBegin))
        , end(std::move(onEnd)) {}

    void watch(const RecordFile *file) {
        if (!file)
            return;
        for (QTimer *timer : file->findChildren<QTimer *>()) {
            timer->installEventFilter(this);
            connect(timer, &QTimer::timeout, this, end);
        }
    }

    bool eventFilter(QObject * /*watched*/, QEvent *event) override {
        if (event->type() == QEvent::Timer)
            begin();
        return false;
    }

private:
    std::function<void()> begin;
    std::function<void()> end;
};

// A real event loop, as the program runs: QTest's waits sleep 10 ms between rounds of
// events and would set the pace themselves.
bool runTo(WindowFixture &ui, int repeats) {
    const ReadingsRun &run = ui.window.readings();
    QEventLoop loop;
    bool done = false;
    const auto check = [&] {
        if (!run.isRunning() && run.unanswered() == 0) {
            done = true;
            loop.quit();
        }
    };
    QObject::connect(&run, &ReadingsRun::readingAdded, &loop, check);
    QObject::connect(&run, &ReadingsRun::runningChanged, &loop, check);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(Patience);
    ui.edit("RepeatCounter")->setText(QString::number(repeats));
    ui.click("SendTCPMultiple");
    loop.exec();
    return done && QTest::qWaitFor(
                       [&] {
                           return ui.button("SendTCPMultiple")->isEnabled();
                       },
                       Patience);
}

// A Send single of a query for each row the exchange log holds: twice as many rows as it
// keeps, with their replies.
bool fillExchangeLog(WindowFixture &ui) {
    ui.edit("Senddata")->setText(QStringLiteral("measure:voltage?"));
    QPushButton *send = ui.button("SendTCPSingle");
    for (std::size_t row = 0; row < ExchangeLog::Capacity; ++row) {
        send->click();
        if (!QTest::qWaitFor(
                [send] {
                    return send->isEnabled();
                },
                Patience))
            return false;
    }
    return true;
}

// The median of rendering the three charts at each zoom of the shared view, its worst.
bool zoomPaints(TimeView &view, const ReadingsRun &run, const std::vector<StripChart *> &charts,
                std::vector<QImage> &images, PaintLog &log) {
    const ReadingSeries &series = run.series(2);
    const double end = run.lastSeconds();
    const std::size_t middle = series.size() / 2;
    const double cycle = end / std::max(1, run.cycles());
    struct Zoom {
        const char *name;
        double from;
        double to;
    };
    const Zoom zooms[] = {
        {"the whole run", -1, -1},
        {"1 % of it", end * 0.495, end * 0.505},
        {"100 readings", series.at(middle).seconds, series.at(middle + 99).seconds},
        {"one cycle", series.at(middle).seconds - cycle / 2, series.at(middle).seconds + cycle / 2},
        {"1 % at the run's end", end * 0.99, end},
    };
    bool met = true;
    for (const Zoom &zoom : zooms) {
        if (zoom.from < 0)
            view.fit();
        else
            view.zoomTo(zoom.from, zoom.to);
        const double ms = paintMedianMs(charts, images, log);
        char figure[64];
        std::snprintf(figure, sizeof figure, "median, %s", zoom.name);
        met &= report(figure, ms, "ms", "<=", PaintTargetMs);
    }
    view.fit();
    return met;
}

// The statistics of the three series between two cursors, at spans from one reading to the
// whole run: the slowest of many.
bool spanStatistics(const ReadingsRun &run) {
    const double end = run.lastSeconds();
    const double spans[] = {end, end / 2, end / 100, end / 10000, 0};
    double worstMs = 0;
    double sink = 0;
    for (const double span : spans) {
        for (int i = 0; i < 200; ++i) {
            const double a = (end - span) * i / 200;
            QElapsedTimer timer;
            timer.start();
            for (int query = 1; query <= ReadingsRun::Queries; ++query) {
                const ReadingSeries &series = run.series(query);
                sink +=
                    SpanStatistics::over(series, ReadingSpan::between(series, a, a + span)).mean();
            }
            worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("  (the means' sum %.3g)\n", sink);
    return report("slowest, three series, any span", worstMs, "ms", "<=", SpanTargetMs);
}

// A wheel step over the middle chart, and the three charts drawn as it leaves them: the
// slowest of a few, zooming in and out again.
bool wheelStep(const std::vector<StripChart *> &charts, std::vector<QImage> &images,
               PaintLog &log) {
    log.counting = false;
    double worstMs = 0;
    StripChart *middle = charts[1];
    const QPointF at(middle->width() * 0.7, middle->height() / 2.0);
    for (int step = 0; step < 20; ++step) {
        QElapsedTimer timer;
        timer.start();
        QWheelEvent wheel(at, middle->mapToGlobal(at), {}, {0, step < 10 ? 120 : -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(middle, &wheel);
        for (std::size_t i = 0; i < charts.size(); ++i)
            charts[i]->render(&images[i]);
        worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
    }
    log.counting = true;
    return report("slowest wheel step, drawn", worstMs, "ms", "<=", FrameMs);
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments = QApplication::arguments();
    const bool judging = arguments.removeAll(QStringLiteral("--judging")) > 0;
    const bool record = arguments.removeAll(QStringLiteral("--record")) > 0;
    const int repeats = arguments.size() > 1 ? arguments.at(1).toInt() : FullRepeats;

    Simulator simulator;
    if (!simulator.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(simulator.errorString()));
        return 2;
    }
    WindowFixture ui(simulator.serverPort(), std::nullopt);
    if (!ui.connectToLoopback() || !ui.activate()) {
        std::fprintf(stderr, "no connection to the simulator\n");
        return 2;
    }
    QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ReadingsWindow *readings = readingsWindow();
    if (!readings || !QTest::qWaitForWindowExposed(readings))
        return 2;
    std::vector<StripChart *> charts;
    for (int query = 1; query <= ReadingsRun::Queries; ++query)
        charts.push_back(readings->findChild<StripChart *>(QStringLiteral("chart%1").arg(query)));
    readings->resize(readings->width() + ChartWidth - charts.front()->width(), 760);
    if (!QTest::qWaitFor(
            [&] {
                return charts.front()->width() == ChartWidth;
            },
            10000)) {
        std::fprintf(stderr, "the charts did not become %d px wide\n", ChartWidth);
        return 2;
    }
    if (judging)
        judgeRun(readings);
    // The main window active again, as after the operator's click on Send Multiple.
    if (!ui.activate())
        return 2;

    std::vector<QImage> images;
    for (const StripChart *chart : charts)
        images.emplace_back(chart->size(), QImage::Format_ARGB32_Premultiplied);
    // A short run first, so that what any run allocates once is in place.
    if (!runTo(ui, 100) || !fillExchangeLog(ui))
        return 2;
    PaintLog log;
    // And the timed paints once, for what the paint engine keeps of them.
    paintMedianMs(charts, images, log);
    const QTemporaryDir recordFolder;
    // The recording's handlers, timed from a stamp connected before them to one after.
    QElapsedTimer handling;
    qint64 longestRecordingNs = 0;
    QObject stamping;
    const auto begin = [&handling] {
        handling.start();
    };
    const auto end = [&handling, &longestRecordingNs] {
        if (handling.isValid())
            longestRecordingNs = std::max(longestRecordingNs, handling.nsecsElapsed());
        handling.invalidate();
    };
    FlushStamps flushStamps(begin, end);
    std::unique_ptr<ReadingsRecorder> recorder;
    if (record) {
        const ReadingsRun *observed = &ui.window.readings();
        QObject::connect(observed, &ReadingsRun::runStarted, &stamping, begin);
        QObject::connect(observed, &ReadingsRun::queryHanded, &stamping, begin);
        QObject::connect(observed, &ReadingsRun::readingAdded, &stamping, begin);
        QObject::connect(observed, &ReadingsRun::runningChanged, &stamping, begin);
        recorder = std::make_unique<ReadingsRecorder>(observed);
        QObject::connect(observed, &ReadingsRun::runStarted, &stamping,
                         [end, flush = &flushStamps, own = recorder.get()] {
                             end();
                             flush->watch(own->file());
                         });
        QObject::connect(observed, &ReadingsRun::queryHanded, &stamping, end);
        QObject::connect(observed, &ReadingsRun::readingAdded, &stamping, end);
        QObject::connect(observed, &ReadingsRun::runningChanged, &stamping, end);
        recorder->start(recordFolder.path());
    }
    // The event loop's stalls: gaps between the ticks of a 1 ms timer.
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    int longGaps = 0;
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        if (sinceTick.isValid()) {
            const qint64 gap = sinceTick.nsecsElapsed();
            longestGapNs = std::max(longestGapNs, gap);
            longGaps += double(gap) / 1e6 > StallTargetMs ? 1 : 0;
        }
        sinceTick.start();
    });
    ticks.start();
    const double residentBefore = residentBytes();

    log.charts.assign(charts.begin(), charts.end());
    for (StripChart *chart : charts)
        chart->installEventFilter(&log);
    const ReadingsRun &run = ui.window.readings();
    double earlyMs = -1;
    auto *view = readings->findChild<TimeView *>();
    if (!view)
        return 2;
    // Halfway, the view held on the last 1 % while the run streams on.
    const std::size_t halfway = std::size_t(repeats + 1) * 3 / 2;
    double streamingEndMs = -1;
    // The operator's zoom repaints at once, out of (b)'s count, which is the run's.
    const auto operatorMoves = [&](const std::function<void()> &move) {
        log.counting = false;
        move();
        for (StripChart *chart : charts)
            chart->repaint();
        log.counting = true;
    };
    QObject::connect(&run, &ReadingsRun::readingAdded, &log, [&] {
        if (earlyMs < 0 && run.readings() >= EarlyReadings) {
            earlyMs = paintMedianMs(charts, images, log);
            // That hold of the run is the bench's own, not a stall.
            sinceTick.invalidate();
        }
        if (streamingEndMs < 0 && run.readings() >= halfway) {
            operatorMoves([&] {
                view->zoomTo(run.lastSeconds() * 0.99, run.lastSeconds());
            });
            streamingEndMs = 0;
            sinceTick.invalidate();
        }
        if (streamingEndMs == 0 && run.readings() >= halfway + 300) {
            streamingEndMs = paintMedianMs(charts, images, log);
            operatorMoves([&] {
                view->fit();
            });
            sinceTick.invalidate();
        }
    });
    log.clock.start();
    QElapsedTimer runClock;
    runClock.start();
    if (!runTo(ui, repeats)) {
        std::fprintf(stderr, "the run did not end\n");
        return 1;
    }
    const double runSeconds = double(runClock.elapsed()) / 1000;
    const double streamEndNs = double(log.clock.nsecsElapsed());
    ticks.stop();
    const double residentAfter = residentBytes();
    const double endMs = paintMedianMs(charts, images, log);

    const std::size_t count = run.readings();
    std::printf("Repeat %d: %d cycles, %zu readings in %.1f s, the Readings window open, "
                "charts %d px wide%s\n",
                repeats, run.cycles(), count, runSeconds, ChartWidth,
                judging ? "; limits set, histograms and readout shown" : "");
    bool met = true;
    std::printf("(a) paint of the three charts\n");
    std::printf("  after %d readings: median %.3f ms\n", EarlyReadings, earlyMs);
    met &= report("median at the end", endMs, "ms", "<=", PaintTargetMs);
    met &=
        report("at the end / after 1,000 readings", endMs / earlyMs, "x", "<=", PaintGrowthTarget);

    std::printf("(b) repaints while readings stream\n");
    double shortestMs = 1e9;
    std::size_t paints = 0;
    for (const std::vector<qint64> &stamps : log.paints) {
        paints += stamps.size();
        for (std::size_t i = 1; i < stamps.size(); ++i)
            shortestMs = std::min(shortestMs, double(stamps[i] - stamps[i - 1]) / 1e6);
    }
    const double perSecond = double(paints) / 3 / (streamEndNs / 1e9);
    std::printf("  %zu paints of the three charts, %.1f a second each\n", paints, perSecond);
    met &= report("paints of a chart a second", perSecond, "/s", "<=", 1000.0 / FrameMs);
    met &= report("shortest time between two paints of a chart", shortestMs, "ms", ">=", FrameMs);

    std::printf("(d) paint of the three charts at each zoom\n");
    met &= report("median, 1 % at the end, held while streaming", streamingEndMs, "ms",
                  "<=", PaintTargetMs);
    met &= zoomPaints(*view, run, charts, images, log);
    std::printf("(e) statistics between cursors\n");
    met &= spanStatistics(run);
    std::printf("(f) a wheel step\n");
    met &= wheelStep(charts, images, log);

    std::printf("(c) memory\n");
    const double perReading = (residentAfter - residentBefore) / double(count);
    std::printf("  resident %.1f MiB before the run, %.1f MiB after it\n",
                residentBefore / (1024 * 1024), residentAfter / (1024 * 1024));
    if (ResidentMemory::isMeaningful)
        met &= report("growth a reading", perReading, "bytes", "<=", BytesPerReadingTarget);
    else
        std::printf("  growth a reading %.1f bytes%s\n", perReading, ResidentMemory::unchecked());
    if (judging)
        met &= reportJudging(readings, run);
    if (record) {
        std::printf("(k) the run recorded as it came\n");
        const RecordFile *file = recorder->file();
        QByteArray recorded;
        if (file && file->waitFinished(std::chrono::seconds(10))) {
            QFile written(file->path());
            if (written.open(QIODevice::ReadOnly))
                recorded = written.readAll();
        }
        const bool same = recorded == ReadingsText::commaSeparated(run).toUtf8();
        std::printf("  %s: %lld rows, %lld bytes, %s Save's  %s\n",
                    file ? qPrintable(file->path()) : "no file",
                    file ? qlonglong(file->rowsWritten()) : 0LL, qlonglong(recorded.size()),
                    same ? "equal to" : "NOT equal to", same ? "met" : "MISSED");
        met &= same;
        met &= report("rows in the file", double(file ? file->rowsWritten() : 0), "rows",
                      ">=", double(repeats + 1));
    }
    std::printf("(l) the event loop %s\n", record ? "while recording" : "(not recording)");
    std::printf("  %d gaps between 1 ms ticks longer than %.0f ms\n", longGaps, StallTargetMs);
    std::printf("  longest stall of any cause (1 ms tick gap) %.2f ms\n",
                double(longestGapNs) / 1e6);
    if (record)
        met &= report("longest hold of the loop by the recording", double(longestRecordingNs) / 1e6,
                      "ms", "<=", StallTargetMs);
    return met ? 0 : 1;
}
