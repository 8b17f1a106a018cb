// The connection control: Connect, Disconnect, the state label and the
// buttons they switch, against real loopback peers;
// and what the label's tooltip and stderr tell about failed attempts and
// lost links, with the link's real time limits.

#include "closedport.h"
#include "packetfilter.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "shortlimits.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <qpa/qwindowsysteminterface.h>

namespace {

// A dead link must show within this long of its death, idle and while a
// send is unacknowledged.
constexpr qint64 IdleDeadLinkBound = 20000;    // ms
constexpr qint64 SendingDeadLinkBound = 35000; // ms

// What WindowFixture::connectionState() reads in each state.
constexpr QLatin1StringView Start("Disconnected: Connect");
constexpr QLatin1StringView Connecting("Disconnected: Connect Disconnect");
constexpr QLatin1StringView
    Connected("Connected: Disconnect SendTCPSingle SendTCPMultiple ForceInt ClearError");

QTcpSocket *commandSocket(const WindowFixture &fixture) {
    return fixture.window.findChild<QTcpSocket *>();
}

QString stateTip(const WindowFixture &fixture) {
    return fixture.label("CurrentState")->toolTip();
}

// The line the window prints for a failure or a loss, expected once.
void expectLine(const QString &text) {
    QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void init();

    void connectEnablesActions();
    void disconnectReturnsToStart_data();
    void disconnectReturnsToStart();
    void instrumentCloses_data();
    void instrumentCloses();
    void failedAttempt_data();
    void failedAttempt();
    void reconnect_data();
    void reconnect();

    void attemptIsTold_data();
    void attemptIsTold();
    void deadLinkIsShown_data();
    void deadLinkIsShown();
    void slowInstrumentStaysConnected();

    void desktopCloseIsTaken_data();
    void desktopCloseIsTaken();
};

// The window prints nothing on any of these paths.
void TestConnection::init() {
    failOnWarnings();
}

void TestConnection::connectEnablesActions() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());

    QVERIFY(fixture.pressConnectOnLoopback());
    QCOMPARE(fixture.connectionState(), Connecting);
    QCOMPARE(stateTip(fixture), QStringLiteral("Connecting to 127.0.0.1 port %1").arg(peer.port()));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Connected, Patience);
    QCOMPARE(stateTip(fixture), QStringLiteral("Connected to 127.0.0.1 port %1").arg(peer.port()));
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
}

void TestConnection::disconnectReturnsToStart_data() {
    QTest::addColumn<bool>("connectedFirst");

    QTest::newRow("while connecting") << false;
    QTest::newRow("once connected") << true;
}

void TestConnection::disconnectReturnsToStart() {
    QFETCH(const bool, connectedFirst);

    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    if (connectedFirst) {
        QVERIFY(fixture.connectToLoopback());
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
    } else {
        QVERIFY(fixture.pressConnectOnLoopback());
        QCOMPARE(fixture.connectionState(), Connecting);
    }

    fixture.click("Disconnect");
    QCOMPARE(fixture.connectionState(), Start);
    QCOMPARE(stateTip(fixture), QString());
    QCOMPARE(commandSocket(fixture)->state(), QAbstractSocket::UnconnectedState);
    QTRY_VERIFY_WITH_TIMEOUT(!peer.hasClient(), Patience);
    QCOMPARE(fixture.connectionState(), Start);
}

void TestConnection::instrumentCloses_data() {
    QTest::addColumn<bool>("reset");

    QTest::newRow("close") << false;
    QTest::newRow("reset") << true;
}

void TestConnection::instrumentCloses() {
    QFETCH(const bool, reset);

    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    QVERIFY(fixture.connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);

    // Qt on Unix reports a reset as an orderly close.
    expectLine(QStringLiteral("Closed by the instrument"));
    if (reset)
        peer.resetClient();
    else
        peer.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Start, Patience);
    QCOMPARE(stateTip(fixture), QStringLiteral("Closed by the instrument"));
    QCOMPARE(balloonAt(fixture.label("CurrentState")), QStringLiteral("Closed by the instrument"));
    QVERIFY(fixture.window.findChildren<QMessageBox *>().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestConnection::failedAttempt_data() {
    QTest::addColumn<bool>("connectAgain");

    QTest::newRow("then Disconnect") << false;
    QTest::newRow("then Connect, with the instrument up") << true;
}

// A refused attempt raises nothing the window handles: it stays as it was
// while connecting, until the operator acts.
void TestConnection::failedAttempt() {
    QFETCH(const bool, connectAgain);

    const quint16 port = closedLoopbackPort();
    QVERIFY(port != 0);
    WindowFixture fixture(port);
    QSignalSpy failed(commandSocket(fixture), &QAbstractSocket::errorOccurred);

    const QString reason = QStringLiteral("Connection refused by 127.0.0.1 port %1").arg(port);
    expectLine(reason);
    QVERIFY(fixture.pressConnectOnLoopback());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, Patience);
    // The link reports from the event loop, which may be after the socket's
    // error where Qt reports that from within connectToHost().
    QTRY_COMPARE_WITH_TIMEOUT(stateTip(fixture), reason, Patience);
    QCOMPARE(fixture.connectionState(), Connecting);

    if (connectAgain) {
        QTcpServer instrument;
        QVERIFY2(instrument.listen(QHostAddress::LocalHost, port),
                 "the refused port was taken meanwhile");
        QVERIFY(fixture.connectToLoopback());
        QCOMPARE(fixture.connectionState(), Connected);
    } else {
        fixture.click("Disconnect");
        QCOMPARE(fixture.connectionState(), Start);
    }
}

void TestConnection::reconnect_data() {
    QTest::addColumn<bool>("instrumentCloses");

    QTest::newRow("after Disconnect") << false;
    QTest::newRow("after the instrument closed") << true;
}

// A new connection enables every action button whatever the old one left
// disabled, and keeps what the Answer and STB boxes show.
void TestConnection::reconnect() {
    QFETCH(const bool, instrumentCloses);

    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    QVERIFY(fixture.connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);

    fixture.click("ForceInt");
    QVERIFY(!fixture.button("ForceInt")->isEnabled());
    peer.send("VEXA,ETH,0,1.0\n");
    QTRY_COMPARE_WITH_TIMEOUT(fixture.answer()->text(), QStringLiteral("VEXA,ETH,0,1.0<LF>"),
                              Patience);
    QUdpSocket instrument;
    const QByteArray request = QByteArray(1, Vexa::ServiceRequestMarker) + char(68);
    QCOMPARE(instrument.writeDatagram(request, QHostAddress::LocalHost,
                                      fixture.window.serviceRequestPort()),
             request.size());
    QTRY_COMPARE_WITH_TIMEOUT(fixture.edit("STBRegBox")->text(), QStringLiteral("68"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.window.findChild<QMessageBox *>(), Patience);
    QTest::mouseClick(fixture.window.findChild<QMessageBox *>()->button(QMessageBox::Ok),
                      Qt::LeftButton);

    if (instrumentCloses) {
        expectLine(QStringLiteral("Closed by the instrument"));
        peer.closeClient();
    } else {
        fixture.click("Disconnect");
    }
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Start, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!peer.hasClient(), Patience);

    QVERIFY(fixture.connectToLoopback());
    QCOMPARE(fixture.connectionState(), Connected);
    QCOMPARE(fixture.answer()->text(), QStringLiteral("VEXA,ETH,0,1.0<LF>"));
    QCOMPARE(fixture.edit("STBRegBox")->text(), QStringLiteral("68"));
}

void TestConnection::attemptIsTold_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("refused") << QStringLiteral("127.0.0.2") << QStringLiteral("refused")
                             << QStringLiteral("Connection refused by 127.0.0.2 port %1");
    QTest::newRow("name that does not resolve")
        << QStringLiteral("nosuchhost.invalid") << QStringLiteral("no such name")
        << QStringLiteral("Host not found: nosuchhost.invalid");
    QTest::newRow("unanswered, given up after 10 s")
        << QStringLiteral("127.0.0.1") << QStringLiteral("unanswered")
        << QStringLiteral("No answer from 127.0.0.1 port %1 within 10 s");
    QTest::newRow("empty IP box") << QString() << QStringLiteral("no address")
                                  << QStringLiteral("No address given");
}

// The window's real limits. The reason goes to the state label's tooltip, to
// stderr and for a while to a balloon at the label, and no notice opens; the
// window is then as after any failed attempt, and Connect starts afresh.
void TestConnection::attemptIsTold() {
    QFETCH(const QString, host);
    QFETCH(const QString, kind);
    QFETCH(QString, reason);

    // Listens on 127.0.0.1 only, so that 127.0.0.2 refuses.
    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    if (const QString why = PacketFilter::whyNoAttempt(kind); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (kind == QLatin1String("unanswered"))
        QVERIFY2(filter.dropAttempts(), qPrintable(filter.error()));
    if (reason.contains(QLatin1String("%1")))
        reason = reason.arg(peer.port());
    WindowFixture fixture(peer.port());
    QSignalSpy failed(fixture.window.findChild<TcpLink *>(), &TcpLink::connectFailed);

    expectLine(reason);
    QVERIFY(fixture.pressConnectOn(host));
    QCOMPARE(stateTip(fixture),
             QStringLiteral("Connecting to %1 port %2").arg(host).arg(peer.port()));
    QVERIFY(failed.wait(2 * Patience));
    QCOMPARE(fixture.connectionState(), Connecting);
    QCOMPARE(stateTip(fixture), reason);
    QCOMPARE(balloonAt(fixture.label("CurrentState")), reason);
    QCOMPARE(fixture.state(), QStringLiteral("Disconnected"));
    QVERIFY(shownNotices(fixture.window).isEmpty());
    // It goes by itself.
    QTRY_COMPARE_WITH_TIMEOUT(balloonAt(fixture.label("CurrentState")), QString(), Patience);

    QVERIFY2(filter.clear(), qPrintable(filter.error()));
    QVERIFY(fixture.connectToLoopback());
    QCOMPARE(fixture.connectionState(), Connected);
    QCOMPARE(stateTip(fixture), QStringLiteral("Connected to 127.0.0.1 port %1").arg(peer.port()));
    QCOMPARE(failed.count(), 1);
}

void TestConnection::deadLinkIsShown_data() {
    QTest::addColumn<bool>("sending");
    QTest::addColumn<qint64>("bound");

    QTest::newRow("idle") << false << IdleDeadLinkBound;
    QTest::newRow("while Send single is unacknowledged") << true << SendingDeadLinkBound;
}

// The instrument's TCP stack stops answering: the window takes its closed
// state within the bound, with the window's real limits, and says why.
void TestConnection::deadLinkIsShown() {
    QFETCH(const bool, sending);
    QFETCH(const qint64, bound);
    if (const QString why = PacketFilter::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    WindowFixture fixture(peer.port());
    QVERIFY(fixture.connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);

    const QString cause = QStringLiteral("Connection lost: the instrument stopped answering");
    expectLine(cause);
    QVERIFY2(filter.dropAll(), qPrintable(filter.error()));
    QElapsedTimer sinceDeath;
    sinceDeath.start();
    if (sending) {
        fixture.click("SendTCPSingle");
        // The system takes the command, and that is all Send single waits for.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.button("SendTCPSingle")->isEnabled(), Patience);
    }
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Start, int(2 * bound));
    const qint64 shownAfter = sinceDeath.elapsed();
    QVERIFY2(shownAfter < bound, qPrintable(QStringLiteral("shown after %1 ms").arg(shownAfter)));
    QCOMPARE(stateTip(fixture), cause);
    QCOMPARE(balloonAt(fixture.label("CurrentState")), cause);
    QVERIFY(shownNotices(fixture.window).isEmpty());
    QVERIFY(peer.received().isEmpty());

    QVERIFY2(filter.clear(), qPrintable(filter.error()));
    // The instrument, back, has given up its side too.
    peer.closeClient();
    QVERIFY(fixture.connectToLoopback());
    fixture.click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer.lines(), QList<QByteArray>{"*idn?"}, Patience);
}

// 30 s to reply, while the TCP stack acknowledges at once, is longer than
// every limit of the link, and is still no loss.
void TestConnection::slowInstrumentStaysConnected() {
    constexpr std::chrono::seconds ReplyDelay(30);
    Simulator instrument;
    instrument.setReplyDelay(ReplyDelay);
    QVERIFY(instrument.listen(QHostAddress::LocalHost, 0));
    WindowFixture fixture(instrument.serverPort());
    QVERIFY(fixture.connectToLoopback());
    QSignalSpy replied(&instrument, &Simulator::replySent);

    fixture.click("SendTCPSingle");
    QTRY_VERIFY_WITH_TIMEOUT(fixture.button("SendTCPSingle")->isEnabled(), Patience);
    QVERIFY(replied.wait(int(std::chrono::milliseconds(ReplyDelay).count()) + Patience));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.answer()->text().startsWith(QLatin1String("Morvane,")),
                             Patience);
    QCOMPARE(fixture.connectionState(), Connected);
    QCOMPARE(stateTip(fixture),
             QStringLiteral("Connected to 127.0.0.1 port %1").arg(instrument.serverPort()));
}

void TestConnection::desktopCloseIsTaken_data() {
    QTest::addColumn<QString>("state");

    QTest::newRow("during a run") << QStringLiteral("run");
    QTest::newRow("during a run on a dead link") << QStringLiteral("run, dead");
    QTest::newRow("after a dead link was shown") << QStringLiteral("dead, shown");
    QTest::newRow("while connecting, unanswered") << QStringLiteral("connecting");
    QTest::newRow("with a notice open") << QStringLiteral("notice");
}

// A close request from the window manager closes the window in every state
// but one: Qt drops it while a modal notice blocks the window, as Windows
// does, and the operator dismisses the notice first. How soon the real
// program then exits is timed by the e2e test's close states.
void TestConnection::desktopCloseIsTaken() {
    QFETCH(const QString, state);
    const bool filtered =
        state.contains(QLatin1String("dead")) || state == QLatin1String("connecting");
    if (const QString why = PacketFilter::unavailable(); filtered && !why.isEmpty())
        QSKIP(qPrintable(why));

    ScriptedPeer peer;
    PacketFilter filter(peer.port());
    WindowFixture fixture(peer.port(), 0, shortLimits());
    if (state == QLatin1String("connecting")) {
        QVERIFY2(filter.dropAttempts(), qPrintable(filter.error()));
        QVERIFY(fixture.pressConnectOnLoopback());
    } else {
        QVERIFY(fixture.connectToLoopback());
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
    }
    if (state.startsWith(QLatin1String("run"))) {
        fixture.edit("RepeatCounter")->setText(QStringLiteral("3000"));
        fixture.click("SendTCPMultiple");
        QTRY_VERIFY_WITH_TIMEOUT(peer.lines().size() > 30, Patience);
    }
    if (state.contains(QLatin1String("dead")))
        QVERIFY2(filter.dropAll(), qPrintable(filter.error()));
    if (state == QLatin1String("dead, shown")) {
        expectLine(QStringLiteral("Connection lost: the instrument stopped answering"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.connectionState(), Start, Patience);
    }
    if (state == QLatin1String("notice")) {
        fixture.edit("Senddata")->clear();
        fixture.click("SendTCPSingle");
        QCOMPARE(shownNotices(fixture.window).size(), 1);
    }

    QWindow *window = fixture.window.windowHandle();
    QVERIFY(window);
    // As the platform delivers a window manager's request; one that Qt
    // drops leaves the window as it was.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
    if (state == QLatin1String("notice")) {
        QVERIFY(fixture.window.isVisible());
        QTest::keyClick(shownNotices(fixture.window).constFirst(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shownNotices(fixture.window).isEmpty(), Patience);
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window);
    }
    QVERIFY(!fixture.window.isVisible());
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
