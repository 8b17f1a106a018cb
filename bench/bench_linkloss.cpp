// How the real window, with the link's real limits, fares on a bad network,
// made with nftables rules inside the private namespace:
//  - a lossy LAN: each packet to or from the instrument is dropped at random
//    (numgen), both ways. Twenty idle windows, each connected to a live
//    instrument of its own, at 30 % loss for 60 s and at 10 % for 120 s (the
//    two sets side by side), and twenty Repeat 100 runs at 10 % loss, each
//    until its instrument has every query. Prints how many of the live links
//    the window called lost, beside how many may be;
//  - a dead link: every packet is dropped, and the time is taken from the
//    rule to the window's closed state, idle, with Send single at once, and
//    in the worst case, a send just before the bound would end the idle
//    link, which starts the count afresh;
//  - an unanswered attempt: only SYNs are dropped, timed from the Connect
//    click to the reason in the state label's tooltip.
// Each time is printed beside its bound. The latest figures, with their
// dates: docs/benchmarks.md.

#include "packetfilter.h"
#include "scriptedpeer.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double IdleDeadBoundMs = 20000;
constexpr double SendingDeadBoundMs = 35000;
constexpr double ConnectLimitMs = 10000;
constexpr int Patience = 60000; // ms
constexpr int Links = 20;
constexpr int Repeats = 100;
constexpr int QueriesPerRun = 3 * (Repeats + 1);

void report(const char *what, double ms, double boundMs) {
    std::printf("%-58s %6.2f s   bound %5.1f s   ratio %.2f\n", what, ms / 1000, boundMs / 1000,
                ms / boundMs);
    std::fflush(stdout);
}

void reportLost(const char *what, int lost, int allowed) {
    std::printf("%-58s %3d of %d   may be %d\n", what, lost, Links, allowed);
    std::fflush(stdout);
}

std::unique_ptr<Simulator> listeningInstrument() {
    auto instrument = std::make_unique<Simulator>();
    if (!instrument->listen(QHostAddress::LocalHost, 0))
        qFatal("bench_linkloss: the instrument cannot listen: %s",
               qPrintable(instrument->errorString()));
    return instrument;
}

// A live instrument on a port of its own, and a window for it.
struct InstrumentLink {
    std::unique_ptr<Simulator> instrument = listeningInstrument();
    PacketFilter filter{instrument->serverPort()};
    WindowFixture fixture{instrument->serverPort()};
    QSignalSpy received{instrument.get(), &Simulator::lineReceived};

    bool lost() const { return fixture.state() == QLatin1String("Disconnected"); }
};

// Links windows, all connected before any loss starts.
class LinkSet {
public:
    bool connect() {
        for (int i = 0; i < Links; ++i) {
            links.push_back(std::make_unique<InstrumentLink>());
            if (!links.back()->fixture.connectToLoopback())
                return false;
        }
        return true;
    }

    bool loseAtRandom(int percent) {
        for (const auto &link : links) {
            if (!link->filter.dropAtRandom(percent))
                return false;
        }
        return true;
    }

    int lost() const {
        int count = 0;
        for (const auto &link : links)
            count += link->lost() ? 1 : 0;
        return count;
    }

    const std::vector<std::unique_ptr<InstrumentLink>> &all() const { return links; }

private:
    std::vector<std::unique_ptr<InstrumentLink>> links;
};

// Repeat 100 on every link at once; returns how many links were lost before
// their instrument had every query, or -1 if a run neither ended nor was lost.
int lossyRuns(int percent) {
    LinkSet set;
    if (!set.connect() || !set.loseAtRandom(percent))
        return -1;
    for (const auto &link : set.all()) {
        link->fixture.edit("RepeatCounter")->setText(QString::number(Repeats));
        link->fixture.click("SendTCPMultiple");
    }
    const bool settled = QTest::qWaitFor(
        [&set] {
            for (const auto &link : set.all()) {
                const bool done = link->received.count() >= QueriesPerRun &&
                                  link->fixture.button("SendTCPMultiple")->isEnabled();
                if (!done && !link->lost())
                    return false;
            }
            return true;
        },
        2 * Patience);
    return settled ? set.lost() : -1;
}

// Milliseconds from the drop to the closed state, or -1. With a pause, the
// link first lies dead and idle that long, then Send single is pressed.
double deadLink(bool sending, std::chrono::milliseconds idleFirst = 0ms) {
    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    WindowFixture fixture(peer.port());
    if (!fixture.connectToLoopback() || !filter.dropAll())
        return -1;
    QElapsedTimer sinceDeath;
    sinceDeath.start();
    if (idleFirst > 0ms)
        QTest::qWait(int(idleFirst.count()));
    if (sending)
        fixture.click("SendTCPSingle");
    if (!QTest::qWaitFor(
            [&fixture] {
                return fixture.state() == QLatin1String("Disconnected");
            },
            Patience))
        return -1;
    return double(sinceDeath.elapsed());
}

// Milliseconds from the Connect click to the reason in the tooltip, or -1.
double unansweredAttempt() {
    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    WindowFixture fixture(peer.port());
    if (!filter.dropAttempts())
        return -1;
    QElapsedTimer sinceClick;
    sinceClick.start();
    if (!fixture.pressConnectOnLoopback())
        return -1;
    QLabel *state = fixture.label("CurrentState");
    if (!QTest::qWaitFor(
            [state] {
                return state->toolTip().startsWith(QLatin1String("No answer"));
            },
            Patience))
        return -1;
    return double(sinceClick.elapsed());
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString why = PacketFilter::unavailable(); !why.isEmpty()) {
        std::fprintf(stderr, "bench_linkloss: %s\n", qPrintable(why));
        return 1;
    }
    // The window's line on stderr for each loss would be all the output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    {
        LinkSet tenPercent;
        LinkSet thirtyPercent;
        if (!tenPercent.connect() || !thirtyPercent.connect() || !tenPercent.loseAtRandom(10) ||
            !thirtyPercent.loseAtRandom(30)) {
            std::fprintf(stderr, "bench_linkloss: the idle links could not be set up\n");
            return 1;
        }
        QTest::qWait(60000);
        reportLost("idle links lost at 30 % loss within 60 s", thirtyPercent.lost(), 1);
        QTest::qWait(60000);
        reportLost("idle links lost at 10 % loss within 120 s", tenPercent.lost(), 0);
    }
    reportLost("Repeat 100 runs at 10 % loss, link lost", lossyRuns(10), 0);

    const Vexa::LinkTiming timing;
    report("dead link, idle, to closed state", deadLink(false), IdleDeadBoundMs);
    report("dead link, Send single at once, to closed state", deadLink(true), SendingDeadBoundMs);
    // The worst case: the idle link is about to be given up when a send
    // restarts the count.
    const auto justBefore = timing.userTimeout - 500ms;
    const QByteArray worst =
        QStringLiteral("dead link, idle %1 s, then Send single, to closed state")
            .arg(double(justBefore.count()) / 1000)
            .toLatin1();
    report(worst.constData(), deadLink(true, justBefore), SendingDeadBoundMs);
    report("unanswered attempt, Connect click to reason", unansweredAttempt(), ConnectLimitMs);
    return 0;
}
