// The command link's contract, over real loopback connections: what each
// send reports and when, which closes raise closed(), and what the link says
// about attempts that fail and links that die.

#include "closedport.h"
#include "link/tcplink.h"
#include "packetfilter.h"
#include "scriptedpeer.h"
#include "shortlimits.h"
#include "simulator.h"
#include "wine.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

constexpr int Patience = 20000; // ms
constexpr qsizetype LargeSend = 16 * 1024 * 1024;
// How far short of the link's bound a drop ends and still leaves a live
// link, and how far past it a dead one is closed: a keep-alive interval
// and more, since the system counts keep-alive in whole seconds.
constexpr int PastTheBound = 2000; // ms

QByteArray largeLine() {
    QByteArray line(LargeSend - 1, 'x');
    line.append('\n');
    return line;
}

// Counts the events the application delivers, so that a report can be told
// to have come through the event loop rather than straight from the call
// that caused it.
class EventCounter : public QObject {
public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count() const { return events; }

protected:
    bool eventFilter(QObject * /*watched*/, QEvent * /*event*/) override {
        ++events;
        return false;
    }

private:
    int events = 0;
};

// Everything handed to a link's sendData() and every report that came back.
class SendLog : public QObject {
public:
    explicit SendLog(TcpLink &watched)
        : link(watched) {
        connect(&link, &TcpLink::sendProgress, this, &SendLog::record);
    }

    bool send(const QByteArray &line) {
        const bool accepted = link.sendData(line);
        if (accepted)
            sends.push_back({line.size(), events.count()});
        return accepted;
    }

    qsizetype reportCount() const { return reports.size(); }
    const QList<qint64> &remainingReported() const { return remaining; }
    qsizetype finalReports() const { return remaining.count(0); }

    // What is wrong with the reports, or nothing: they must fall into one
    // run per send, in the order of the sends, each report coming through
    // the event loop after its send, saying how much of that send has gone
    // out and how much is left, 'left' falling to 0 in the run's last report.
    QString fault() const {
        qsizetype next = 0;
        for (qsizetype s = 0; s < sends.size(); ++s) {
            const Send &send = sends.at(s);
            qint64 left = send.size + 1;
            while (left > 0) {
                if (next == reports.size())
                    return QStringLiteral("send %1 (%2 bytes): no final report")
                        .arg(s)
                        .arg(send.size);
                const Report &report = reports.at(next++);
                const QString seen = QStringLiteral("send %1 (%2 bytes), report (%3, %4): ")
                                         .arg(s)
                                         .arg(send.size)
                                         .arg(report.sent)
                                         .arg(report.remaining);
                if (report.event <= send.event)
                    return seen + QStringLiteral("before the event loop ran");
                if (report.sent <= 0 || report.sent + report.remaining != send.size)
                    return seen + QStringLiteral("does not add up");
                if (report.remaining >= left)
                    return seen + QStringLiteral("'remaining' did not fall");
                left = report.remaining;
            }
        }
        if (next != reports.size())
            return QStringLiteral("%1 reports after the last send's final one")
                .arg(reports.size() - next);
        return {};
    }

private:
    struct Send {
        qint64 size = 0;
        int event = 0;
    };
    struct Report {
        qint64 sent = 0;
        qint64 remaining = 0;
        int event = 0;
    };

    void record(qint64 sent, qint64 left) {
        reports.push_back({sent, left, events.count()});
        remaining.push_back(left);
    }

    TcpLink &link;
    EventCounter events;
    QList<Send> sends;
    QList<Report> reports;
    QList<qint64> remaining;
};

} // namespace

class TestTcpLink : public QObject {
    Q_OBJECT

private slots:
    void init();

    void sendCompletion_data();
    void sendCompletion();
    void sendFromReport_data();
    void sendFromReport();
    void sendWithoutConnection_data();
    void sendWithoutConnection();

    void ownClose_data();
    void ownClose();
    void destroyingRaisesNothing();
    void peerClose_data();
    void peerClose();
    void refusedConnect();
    void connectAgainWhileConnecting();

    void lowDelayOnceConnected();
    void getDataTakesAllWaiting();

    void failedAttempt_data();
    void failedAttempt();
    void droppedLink_data();
    void droppedLink();
    void peerCloseCause_data();
    void peerCloseCause();
    void slowReplyIsNotDeath();

private:
    static bool connectTo(TcpLink &link, ScriptedPeer &peer);
};

// The link prints nothing in any of these cases, not even a Qt warning.
void TestTcpLink::init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

bool TestTcpLink::connectTo(TcpLink &link, ScriptedPeer &peer) {
    QSignalSpy connected(&link, &TcpLink::connected);
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    link.connectToRemoteHost();
    return connected.wait(Patience) && QTest::qWaitFor([&peer] {
               return peer.hasClient();
           });
}

void TestTcpLink::sendCompletion_data() {
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("peerStalls");

    QTest::newRow("one line") << QList<QByteArray>{"*idn?\n"} << false;
    // Qt writes these in one go and reports them with one bytesWritten().
    QTest::newRow("two lines in one handler") << QList<QByteArray>{"abc\n", "defgh\n"} << false;
    QTest::newRow("three lines in one handler")
        << QList<QByteArray>{"measure:voltage?\n", "measure:current?\n", "measure:power?\n"}
        << false;
    // The peer reads nothing at first, so the first reports still have bytes to go.
    QTest::newRow("large line, then a small one, to a stalled peer")
        << QList<QByteArray>{largeLine(), "*opc?\n"} << true;
}

void TestTcpLink::sendCompletion() {
    QFETCH(const QList<QByteArray>, lines);
    QFETCH(const bool, peerStalls);

    ScriptedPeer peer;
    peer.setReading(!peerStalls);
    TcpLink link(peer.port());
    QVERIFY(connectTo(link, peer));
    SendLog log(link);

    for (const QByteArray &line : lines)
        QVERIFY(log.send(line));
    QCOMPARE(log.reportCount(), 0);

    if (peerStalls) {
        QTRY_VERIFY_WITH_TIMEOUT(log.reportCount() > 0, Patience);
        QVERIFY(log.remainingReported().first() > 0);
        QCOMPARE(log.finalReports(), 0);
        peer.setReading(true);
    }
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), lines.size(), Patience);

    // A late extra report would fall among this last send's.
    QVERIFY(log.send("marker\n"));
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), lines.size() + 1, Patience);
    QCOMPARE(log.fault(), QString());
    if (peerStalls)
        QVERIFY2(log.reportCount() > lines.size() + 2, "the large send reported only once");

    QTRY_COMPARE_WITH_TIMEOUT(peer.received(), lines.join() + "marker\n", Patience);
}

void TestTcpLink::sendFromReport_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<bool>("fromFinalReport");

    QTest::newRow("from the final report of a line") << QByteArray("*sre 4\n") << true;
    QTest::newRow("from a progress report of a large line") << largeLine() << false;
}

// The window's sequence sends its next query from within the report of the
// previous one; that send's reports must come later, on their own.
void TestTcpLink::sendFromReport() {
    QFETCH(const QByteArray, first);
    QFETCH(const bool, fromFinalReport);

    ScriptedPeer peer;
    peer.setReading(fromFinalReport);
    TcpLink link(peer.port());
    QVERIFY(connectTo(link, peer));
    SendLog log(link);

    const QByteArray second = "*stb?\n";
    bool sentSecond = false;
    connect(&link, &TcpLink::sendProgress, &log, [&](qint64 /*sent*/, qint64 remaining) {
        if (sentSecond || (remaining == 0) != fromFinalReport)
            return;
        sentSecond = true;
        QVERIFY(log.send(second));
        peer.setReading(true);
    });

    QVERIFY(log.send(first));
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), 2, Patience);
    QVERIFY(log.send("marker\n"));
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), 3, Patience);
    QCOMPARE(log.fault(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(), first + second + "marker\n", Patience);
}

void TestTcpLink::sendWithoutConnection_data() {
    QTest::addColumn<QString>("state");

    QTest::newRow("never connected") << QStringLiteral("never connected");
    QTest::newRow("connecting") << QStringLiteral("connecting");
    QTest::newRow("after our close") << QStringLiteral("closed by us");
    QTest::newRow("after the peer's close") << QStringLiteral("closed by the peer");
    QTest::newRow("after the peer's reset") << QStringLiteral("reset by the peer");
}

// Refused, reported nothing, and never goes out on a later connection.
void TestTcpLink::sendWithoutConnection() {
    QFETCH(const QString, state);

    ScriptedPeer peer;
    TcpLink link(peer.port());
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    SendLog log(link);
    QSignalSpy closed(&link, &TcpLink::closed);

    if (state == QLatin1String("connecting")) {
        link.connectToRemoteHost();
    } else if (state != QLatin1String("never connected")) {
        QVERIFY(connectTo(link, peer));
        if (state == QLatin1String("closed by us"))
            link.close();
        else if (state == QLatin1String("closed by the peer"))
            peer.closeClient();
        else if (Wine::isRunning())
            QSKIP(Wine::ResetWhileDeselected);
        else
            peer.resetClient();
        if (state != QLatin1String("closed by us"))
            QVERIFY(closed.wait(Patience));
        QTRY_VERIFY_WITH_TIMEOUT(!peer.hasClient(), Patience);
    }
    QVERIFY(!link.isConnected());
    QVERIFY(!log.send("lost\n"));

    if (state == QLatin1String("connecting"))
        QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), Patience);
    else
        QVERIFY(connectTo(link, peer));
    QVERIFY(log.send("marker\n"));
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), 1, Patience);
    QCOMPARE(log.fault(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("marker\n"), Patience);
}

void TestTcpLink::ownClose_data() {
    QTest::addColumn<bool>("connectedFirst");

    QTest::newRow("connected") << true;
    QTest::newRow("connecting") << false;
}

void TestTcpLink::ownClose() {
    QFETCH(const bool, connectedFirst);

    // A plain listener takes every connection, the abandoned one included.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TcpLink link(server.serverPort());
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    QSignalSpy connected(&link, &TcpLink::connected);
    QSignalSpy closed(&link, &TcpLink::closed);

    link.connectToRemoteHost();
    if (connectedFirst)
        QVERIFY(connected.wait(Patience));
    link.close();
    QVERIFY(!link.isConnected());

    // Connecting afresh gives the first connection time to report anything late.
    link.connectToRemoteHost();
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), connectedFirst ? 2 : 1, Patience);
    SendLog log(link);
    QVERIFY(log.send("marker\n"));
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), 1, Patience);
    QCOMPARE(connected.count(), connectedFirst ? 2 : 1);
    QCOMPARE(closed.count(), 0);
}

// Going away is a close of our own too: the owner's handler must not run
// while it is being destroyed.
void TestTcpLink::destroyingRaisesNothing() {
    ScriptedPeer peer;
    auto link = std::make_unique<TcpLink>(peer.port());
    QVERIFY(connectTo(*link, peer));
    QSignalSpy closed(link.get(), &TcpLink::closed);

    link.reset();
    QCOMPARE(closed.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!peer.hasClient(), Patience);
}

void TestTcpLink::peerClose_data() {
    QTest::addColumn<bool>("reset");

    QTest::newRow("close") << false;
    QTest::newRow("reset") << true;
}

void TestTcpLink::peerClose() {
    QFETCH(const bool, reset);

    ScriptedPeer peer;
    TcpLink link(peer.port());
    QVERIFY(connectTo(link, peer));
    QSignalSpy closed(&link, &TcpLink::closed);

    if (reset && Wine::isRunning())
        QSKIP(Wine::ResetWhileDeselected);
    if (reset)
        peer.resetClient();
    else
        peer.closeClient();
    QVERIFY(closed.wait(Patience));
    QVERIFY(!link.isConnected());

    // A second report would come before the new connection is up.
    link.close();
    QVERIFY(connectTo(link, peer));
    QCOMPARE(closed.count(), 1);
}

// A refused attempt raises neither event; connecting again starts afresh.
void TestTcpLink::refusedConnect() {
    const quint16 port = closedLoopbackPort();
    QVERIFY(port != 0);
    TcpLink link(port);
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    QSignalSpy connected(&link, &TcpLink::connected);
    QSignalSpy closed(&link, &TcpLink::closed);
    auto *socket = link.findChild<QTcpSocket *>();
    QVERIFY(socket);
    QSignalSpy failed(socket, &QAbstractSocket::errorOccurred);

    link.connectToRemoteHost();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, Patience);
    QCOMPARE(failed.first().first().value<QAbstractSocket::SocketError>(),
             QAbstractSocket::ConnectionRefusedError);
    QVERIFY(!link.isConnected());
    QVERIFY(!link.sendData("lost\n"));

    QTcpServer server;
    QVERIFY2(server.listen(QHostAddress::LocalHost, port), "the refused port was taken meanwhile");
    link.connectToRemoteHost();
    QVERIFY(connected.wait(Patience));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(link.isConnected());
}

void TestTcpLink::connectAgainWhileConnecting() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TcpLink link(server.serverPort());
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    QSignalSpy connected(&link, &TcpLink::connected);
    QSignalSpy closed(&link, &TcpLink::closed);

    link.connectToRemoteHost();
    link.connectToRemoteHost();
    QVERIFY(connected.wait(Patience));
    SendLog log(link);
    QVERIFY(log.send("marker\n"));
    QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), 1, Patience);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(closed.count(), 0);
}

// Without it, Nagle's algorithm holds back the second and third query of a
// sequence until the instrument acknowledges the first.
void TestTcpLink::lowDelayOnceConnected() {
    ScriptedPeer peer;
    TcpLink link(peer.port());
    QVERIFY(connectTo(link, peer));
    auto *socket = link.findChild<QTcpSocket *>();
    QVERIFY(socket);
    QCOMPARE(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

void TestTcpLink::getDataTakesAllWaiting() {
    ScriptedPeer peer;
    TcpLink link(peer.port());
    QVERIFY(connectTo(link, peer));
    QSignalSpy arrival(&link, &TcpLink::dataArrival);

    // Left waiting, the first reply is counted again at the next arrival.
    peer.send("VEXA,ETH\n");
    QTRY_COMPARE_WITH_TIMEOUT(arrival.count() > 0 ? arrival.last().first().toLongLong() : 0, 9,
                              Patience);
    peer.send("+2.301E+02\n");
    QTRY_COMPARE_WITH_TIMEOUT(arrival.last().first().toLongLong(), 20, Patience);

    QCOMPARE(link.getData(), QByteArray("VEXA,ETH\n+2.301E+02\n"));
    QCOMPARE(link.getData(), QByteArray());
}

void TestTcpLink::failedAttempt_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << QStringLiteral("refused")
                             << QStringLiteral("Connection refused by 127.0.0.1 port %1");
    // The listener is on 127.0.0.1 only.
    QTest::newRow("refused at another loopback address")
        << QStringLiteral("127.0.0.2") << QStringLiteral("other address")
        << QStringLiteral("Connection refused by 127.0.0.2 port %1");
    QTest::newRow("name that does not resolve")
        << QStringLiteral("nosuchhost.invalid") << QStringLiteral("no such name")
        << QStringLiteral("Host not found: nosuchhost.invalid");
    QTest::newRow("unanswered") << QStringLiteral("127.0.0.1") << QStringLiteral("unanswered")
                                << QStringLiteral("No answer from 127.0.0.1 port %1 within 1 s");
    QTest::newRow("no address") << QString() << QStringLiteral("no address")
                                << QStringLiteral("No address given");
}

// Each ends with one connectFailed() that says why and no other report;
// connecting again, to an instrument that is there, works.
void TestTcpLink::failedAttempt() {
    QFETCH(const QString, host);
    QFETCH(const QString, kind);
    QFETCH(const QString, reason);

    QTcpServer instrument;
    QVERIFY(instrument.listen(QHostAddress::LocalHost, 0));
    const quint16 port = instrument.serverPort();
    PacketFilter filter(port);
    if (const QString why = PacketFilter::whyNoAttempt(kind); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (kind == QLatin1String("unanswered"))
        QVERIFY2(filter.dropAttempts(), qPrintable(filter.error()));
    if (kind == QLatin1String("refused"))
        instrument.close();

    TcpLink link(port, shortLimits());
    link.setRemoteHost(host);
    QSignalSpy failed(&link, &TcpLink::connectFailed);
    QSignalSpy connected(&link, &TcpLink::connected);
    QSignalSpy closed(&link, &TcpLink::closed);
    link.connectToRemoteHost();
    // Not from within the call, even where the system refuses at once.
    QCOMPARE(failed.count(), 0);
    QVERIFY(failed.wait(Patience));
    QCOMPARE(failed.first().first().toString(),
             reason.contains(QLatin1String("%1")) ? reason.arg(port) : reason);
    QVERIFY(!link.isConnected());
    QVERIFY(!link.sendData("lost\n"));

    if (kind == QLatin1String("refused"))
        QVERIFY2(instrument.listen(QHostAddress::LocalHost, port),
                 "the refused port was taken meanwhile");
    QVERIFY2(filter.clear(), qPrintable(filter.error()));
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    link.connectToRemoteHost();
    QVERIFY(connected.wait(Patience));
    // The limit of the failed attempt must not end the new connection.
    QVERIFY(!failed.wait(2 * int(shortLimits().connectLimit.count())));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(link.isConnected());
}

void TestTcpLink::droppedLink_data() {
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("liftedInTime");

    QTest::newRow("dead, idle") << false << false;
    QTest::newRow("dead while a send is unacknowledged") << true << false;
    QTest::newRow("lifted 2 s before the bound, idle") << false << true;
    QTest::newRow("lifted 2 s before the bound, a send unacknowledged") << true << true;
}

// Nothing comes back from a dead instrument, not even a reset; only the
// link's own timing can end it, by 2 s after the bound, which counts from
// the last sign of life. Probes, or the retransmissions of a send, are lost
// while a drop lasts; one that gets through before the bound runs out keeps
// the link, and the count starts afresh.
void TestTcpLink::droppedLink() {
    QFETCH(const bool, sending);
    QFETCH(const bool, liftedInTime);
    if (const QString why = PacketFilter::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    TcpLink link(peer.port(), shortLimits());
    QVERIFY(connectTo(link, peer));
    QSignalSpy closed(&link, &TcpLink::closed);
    SendLog log(link);
    // A sign of life just before the drop, so that the bound counts from it.
    QSignalSpy arrival(&link, &TcpLink::dataArrival);
    peer.send("alive\n");
    QVERIFY(arrival.wait(Patience));

    QVERIFY2(filter.dropAll(), qPrintable(filter.error()));
    if (sending) {
        QVERIFY(log.send("*idn?\n"));
        // The system takes the line, so the send completes as always.
        QTRY_COMPARE_WITH_TIMEOUT(log.finalReports(), 1, Patience);
    }
    const int bound = int(shortLimits().userTimeout.count());
    if (liftedInTime) {
        QVERIFY(!closed.wait(bound - PastTheBound));
        QVERIFY2(filter.clear(), qPrintable(filter.error()));
        QVERIFY(log.send("marker\n"));
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(),
                                  QByteArray(sending ? "*idn?\nmarker\n" : "marker\n"), Patience);
        // Past the bound of the drop, and the link still lives.
        QVERIFY(!closed.wait(PastTheBound + 1000));
        QVERIFY(link.isConnected());
        QCOMPARE(link.getData(), QByteArray("alive\n"));
        return;
    }

    QVERIFY(closed.wait(bound + PastTheBound));
    QCOMPARE(closed.first().first().toString(),
             QStringLiteral("Connection lost: the instrument stopped answering"));
    QVERIFY(!link.isConnected());
    QVERIFY(peer.received().isEmpty());

    QVERIFY2(filter.clear(), qPrintable(filter.error()));
    // The peer never heard of the end either; it gives up its side, as an
    // instrument that comes back does.
    peer.closeClient();
    QVERIFY(!peer.hasClient());
    QVERIFY(connectTo(link, peer));
    QVERIFY(log.send("marker\n"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("marker\n"), Patience);
    QCOMPARE(closed.count(), 1);
}

void TestTcpLink::peerCloseCause_data() {
    QTest::addColumn<bool>("reset");

    QTest::newRow("close") << false;
    QTest::newRow("reset") << true;
}

// Qt on Unix reports a reset as an orderly close; either is the instrument's.
void TestTcpLink::peerCloseCause() {
    QFETCH(const bool, reset);

    ScriptedPeer peer;
    TcpLink link(peer.port(), shortLimits());
    QVERIFY(connectTo(link, peer));
    QSignalSpy closed(&link, &TcpLink::closed);
    if (reset && Wine::isRunning())
        QSKIP(Wine::ResetWhileDeselected);
    if (reset)
        peer.resetClient();
    else
        peer.closeClient();
    QVERIFY(closed.wait(Patience));
    QCOMPARE(closed.first().first().toString(), QStringLiteral("Closed by the instrument"));
}

// An instrument that takes longer to reply than every one of the link's
// limits, while its TCP stack acknowledges at once, is not a dead one.
void TestTcpLink::slowReplyIsNotDeath() {
    const Vexa::LinkTiming timing = shortLimits();
    // The bound limits the probes too.
    const auto delay = 2 * timing.userTimeout;
    Simulator instrument;
    instrument.setReplyDelay(delay);
    QVERIFY(instrument.listen(QHostAddress::LocalHost, 0));
    TcpLink link(instrument.serverPort(), timing);
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    QSignalSpy connected(&link, &TcpLink::connected);
    link.connectToRemoteHost();
    QVERIFY(connected.wait(Patience));
    QSignalSpy closed(&link, &TcpLink::closed);
    QSignalSpy arrival(&link, &TcpLink::dataArrival);
    QSignalSpy replied(&instrument, &Simulator::replySent);

    QVERIFY(link.sendData("*opc?\n"));
    QVERIFY(arrival.wait(int(delay.count()) + Patience));
    QCOMPARE(replied.count(), 1);
    QCOMPARE(link.getData(), QByteArray("1\n"));
    QCOMPARE(closed.count(), 0);
    QVERIFY(link.isConnected());
}

QTEST_GUILESS_MAIN(TestTcpLink)
#include "tst_tcplink.moc"
