// How soon the real window, with the link's real limits, tells a dead link
// and an unanswered attempt: the instrument's packets are dropped by an
// nftables rule inside the private namespace, and the time is taken from
// the rule (or the Connect click) to the window's closed state (or the
// reason in the state label's tooltip). Prints each time beside its bound.

#include "packetfilter.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

namespace {

constexpr double DeadLinkBoundMs = 15000;
constexpr double ConnectLimitMs = 10000;
constexpr int Patience = 60000; // ms

void report(const char *what, double ms, double boundMs) {
    std::printf("%-58s %6.2f s   bound %5.1f s   ratio %.2f\n", what, ms / 1000, boundMs / 1000,
                ms / boundMs);
}

// Milliseconds from the drop to the closed state, or -1. With a pause, the
// link first lies dead and idle that long, then Send single is pressed.
double deadLink(bool sending, int idleFirstMs = 0) {
    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    WindowFixture fixture(peer.port());
    if (!fixture.connectToLoopback() || !filter.dropAll())
        return -1;
    QElapsedTimer sinceDeath;
    sinceDeath.start();
    if (idleFirstMs > 0)
        QTest::qWait(idleFirstMs);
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

    report("dead link, idle, to closed state", deadLink(false), DeadLinkBoundMs);
    report("dead link, Send single at once, to closed state", deadLink(true), DeadLinkBoundMs);
    // The worst case: keep-alive is about to give up when a send restarts the count.
    report("dead link, idle 6.5 s, then Send single, to closed state", deadLink(true, 6500),
           DeadLinkBoundMs);
    report("unanswered attempt, Connect click to reason", unansweredAttempt(), ConnectLimitMs);
    return 0;
}
