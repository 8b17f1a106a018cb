// Connect with a host name: the lookup is under the connect limit, gives way
// to Disconnect at once, and an answer that comes after it was given up
// changes nothing. Runs only in a namespace of its own whose resolv.conf
// names a scripted name server on 127.0.0.1:53 (tests/support/ownresolver.py),
// so that no lookup leaves loopback; the window's real limits.

#include "patience.h"
#include "scriptednameserver.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// What WindowFixture::connectionState() reads in each state.
constexpr QLatin1StringView Start("Disconnected: Connect");
constexpr QLatin1StringView Connecting("Disconnected: Connect Disconnect");
constexpr QLatin1StringView
    Connected("Connected: Disconnect SendTCPSingle SendTCPMultiple ForceInt ClearError");

// The name server never answers this one, and glibc asks it once for 30 s.
constexpr QLatin1StringView Unanswered("instrument.lab");
// Answered, with 127.0.0.1, 3 s after each query.
constexpr QLatin1StringView Slow("slow.instrument.lab");
constexpr auto SlowAnswer = 3s;
// In the namespace's /etc/hosts, as 127.0.0.1.
constexpr QLatin1StringView InHosts("known.instrument.lab");

QString stateTip(const WindowFixture &fixture) {
    return fixture.label("CurrentState")->toolTip();
}

void pressConnectOnName(WindowFixture &fixture, QLatin1StringView name) {
    fixture.edit("ipaddress")->setText(name);
    fixture.click("Connect");
}

} // namespace

class TestLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void disconnectGivesUpLookup();
    void limitCoversLookup();
    void answeredLookupConnects();

private:
    std::unique_ptr<ScriptedNameServer> nameServer;
};

void TestLookup::initTestCase() {
    // Names are looked up only where the test's own resolver is the only one.
    if (qEnvironmentVariable("VEXA_OWN_RESOLVER") != QLatin1String("1"))
        QSKIP(
            "not in a namespace with a resolver of its own (run by tests/support/ownresolver.py)");
    nameServer = std::make_unique<ScriptedNameServer>();
    QVERIFY2(nameServer->isListening(), qPrintable(nameServer->errorString()));
    nameServer->answer(Slow, QHostAddress::LocalHost, SlowAnswer);
}

void TestLookup::init() {
    failOnWarnings();
}

// Disconnect half a second into a lookup that is answered after 3 s: the
// window is "Disconnected" at once and stays so, and no connection is made
// when the answer comes; Connect then starts afresh, with a new lookup, and
// Connect to 127.0.0.1 needs none.
void TestLookup::disconnectGivesUpLookup() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    QSignalSpy clients(&peer, &ScriptedPeer::clientConnected);
    QSignalSpy answered(nameServer.get(), &ScriptedNameServer::answered);
    const int answers = nameServer->answers();

    QElapsedTimer sinceConnect;
    pressConnectOnName(fixture, Slow);
    sinceConnect.start();
    QCOMPARE(stateTip(fixture),
             QStringLiteral("Connecting to %1 port %2").arg(Slow).arg(peer.port()));
    QTest::qWait(500);
    fixture.click("Disconnect");
    QCOMPARE(fixture.connectionState(), Start);
    QCOMPARE(stateTip(fixture), QString());

    // The answer reaches the lookup's thread, and the link drops it.
    QTRY_VERIFY_WITH_TIMEOUT(nameServer->answers() > answers, Patience);
    const auto untilFive = std::max<qint64>(0, 5000 - sinceConnect.elapsed());
    QVERIFY(!clients.wait(int(untilFive) + 1000));
    QCOMPARE(fixture.connectionState(), Start);
    QCOMPARE(stateTip(fixture), QString());
    QVERIFY(!peer.hasClient());
    QVERIFY(peer.received().isEmpty());

    // A new Connect asks the name server afresh, and this time takes the answer.
    const int queries = nameServer->queries();
    pressConnectOnName(fixture, Slow);
    QTRY_VERIFY_WITH_TIMEOUT(nameServer->queries() > queries, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Connected, Patience);
    QCOMPARE(clients.count(), 1);
    fixture.click("Disconnect");
    // The peer takes one client at a time.
    QTRY_VERIFY_WITH_TIMEOUT(!peer.hasClient(), Patience);

    QVERIFY(fixture.connectToLoopback());
    QCOMPARE(fixture.connectionState(), Connected);
    QTRY_COMPARE_WITH_TIMEOUT(clients.count(), 2, Patience);
}

// A name server that never answers: the attempt is given up 10 s after the
// Connect click, as any unanswered one, and says so.
void TestLookup::limitCoversLookup() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    QSignalSpy failed(fixture.window.findChild<TcpLink *>(), &TcpLink::connectFailed);
    const QString reason =
        QStringLiteral("No answer from %1 port %2 within 10 s").arg(Unanswered).arg(peer.port());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(reason));

    QElapsedTimer sinceConnect;
    pressConnectOnName(fixture, Unanswered);
    sinceConnect.start();
    QVERIFY(failed.wait(2 * Patience));
    const qint64 took = sinceConnect.elapsed();
    qInfo("given up after %.2f s of a lookup that got no answer", double(took) / 1000);
    QVERIFY2(took >= 9500 && took <= 10500, qPrintable(QString::number(took)));
    QCOMPARE(stateTip(fixture), reason);
    QCOMPARE(fixture.connectionState(), Connecting);
    QVERIFY(!peer.hasClient());
}

// A name found in /etc/hosts, and one the name server answers.
void TestLookup::answeredLookupConnects() {
    for (const QLatin1StringView name : {InHosts, Slow}) {
        ScriptedPeer peer;
        WindowFixture fixture(peer.port());
        pressConnectOnName(fixture, name);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Connected, Patience);
        QCOMPARE(stateTip(fixture),
                 QStringLiteral("Connected to 127.0.0.1 port %1").arg(peer.port()));
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
    }
}

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
