// Service requests arriving as real datagrams on loopback, the notice they
// raise, and the Force SRQ / Clear Error buttons around them.

#include "patience.h"
#include "scriptedpeer.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr char Notice[] = "SRQ received!";
// The STB Register box's tooltip for the status byte of Force SRQ.
QString statusRead() {
    return QStringLiteral("68: service request (bit 6), error queue not empty (bit 2)");
}

QByteArray request(quint8 statusByte) {
    return QByteArray(1, Vexa::ServiceRequestMarker) + char(statusByte);
}

QString silenceHint(const char *wait, quint16 port) {
    return QStringLiteral("No service request arrived within %1 s of Force SRQ. Is UDP port %2 "
                          "blocked, for instance by a firewall?")
        .arg(QLatin1String(wait))
        .arg(port);
}

QString description(QWidget *widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

} // namespace

class TestServiceRequest : public QObject {
    Q_OBJECT

private slots:
    void datagrams_data();
    void datagrams();
    void requestWhileDisconnected_data();
    void requestWhileDisconnected();
    void twoRequests_data();
    void twoRequests();
    void floodWhileNoticeOpen();
    void noticeLeavesEventsRunning();
    void commandsOnTheWire_data();
    void commandsOnTheWire();
    void forceSrqDisabledUntilClearError();
    void forceSrqEnabledAgainByNewConnection();
    void fullLoopAgainstSimulator();
    void silenceExplained();
    void requestInTimeExplainsNothing();
    void bindFailure();
    void noPortAsked();
    void portFreeOnceClosed();

private:
    // Sends from loopback to the window's service-request port, as the instrument would.
    bool send(const WindowFixture &fixture, const QByteArray &datagram);

    QUdpSocket instrument;
};

bool TestServiceRequest::send(const WindowFixture &fixture, const QByteArray &datagram) {
    const QNetworkDatagram out(datagram, QHostAddress::LocalHost,
                               fixture.window.serviceRequestPort());
    return instrument.writeDatagram(out) == datagram.size();
}

void TestServiceRequest::datagrams_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("shown"); // empty: ignored

    QByteArray large(65507, '\x07');
    large.front() = Vexa::ServiceRequestMarker;
    large.back() = char(200);

    QTest::newRow("last byte 68") << request(68) << QStringLiteral("68");
    QTest::newRow("bytes between not read") << QByteArray("\x01\x63\x44") << QStringLiteral("68");
    QTest::newRow("single byte 1") << QByteArray(1, '\x01') << QStringLiteral("1");
    QTest::newRow("status above 127") << request(255) << QStringLiteral("255");
    QTest::newRow("largest UDP datagram") << large << QStringLiteral("200");
    QTest::newRow("first byte 0") << QByteArray("\x00\x44", 2) << QString();
    QTest::newRow("first byte 2") << QByteArray("\x02\x44") << QString();
    QTest::newRow("single byte 68") << QByteArray("\x44") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestServiceRequest::datagrams() {
    QFETCH(QByteArray, datagram);
    QFETCH(QString, shown);

    WindowFixture f(Vexa::Port); // never connects
    QLineEdit *stb = f.edit("STBRegBox");
    // An earlier request, so that an ignored datagram has something to leave alone.
    QVERIFY(send(f, request(7)));
    QTRY_COMPARE(stb->text(), QStringLiteral("7"));
    QCOMPARE(dismissNotices(f.window), 1);
    QSignalSpy texts(stb, &QLineEdit::textChanged);

    // The request behind it shows that the datagram has been handled.
    const QByteArray sentinel = request(42);
    QVERIFY(send(f, datagram));
    QVERIFY(send(f, sentinel));
    QTRY_COMPARE(stb->text(), QStringLiteral("42"));

    QStringList expected{QStringLiteral("42")};
    if (!shown.isEmpty())
        expected.prepend(shown);
    QStringList seen;
    for (const QList<QVariant> &change : std::as_const(texts))
        seen.append(change.first().toString());
    QCOMPARE(seen, expected);

    QMessageBox *notice = shownNotice(f.window);
    QVERIFY(notice);
    QCOMPARE(notice->text(), QLatin1String(Notice));
    // One notice for the sentinel, and one before it for a request.
    QCOMPARE(dismissNotices(f.window), shown.isEmpty() ? 1 : 2);
}

void TestServiceRequest::requestWhileDisconnected_data() {
    QTest::addColumn<bool>("byInstrument");
    QTest::newRow("Disconnect clicked") << false;
    QTest::newRow("instrument closed") << true;
}

void TestServiceRequest::requestWhileDisconnected() {
    QFETCH(bool, byInstrument);

    ScriptedPeer peer;
    WindowFixture f(peer.port());
    QVERIFY(f.connectToLoopback());
    if (byInstrument) {
        QTRY_VERIFY(peer.hasClient());
        peer.closeClient();
    } else {
        f.click("Disconnect");
    }
    QTRY_COMPARE(f.state(), QStringLiteral("Disconnected"));

    QVERIFY(send(f, request(68)));
    QTRY_VERIFY(shownNotice(f.window));
    QCOMPARE(f.edit("STBRegBox")->text(), QStringLiteral("68"));
}

void TestServiceRequest::twoRequests_data() {
    QTest::addColumn<bool>("dismissBetween");
    QTest::newRow("both while the first notice is open") << false;
    QTest::newRow("first dismissed in between") << true;
}

void TestServiceRequest::twoRequests() {
    QFETCH(bool, dismissBetween);

    WindowFixture f(Vexa::Port);
    QLineEdit *stb = f.edit("STBRegBox");
    QVERIFY(send(f, request(10)));
    QTRY_VERIFY(shownNotice(f.window));
    QCOMPARE(stb->text(), QStringLiteral("10"));
    if (dismissBetween)
        QCOMPARE(dismissNotices(f.window), 1);

    QVERIFY(send(f, request(20)));
    QTRY_COMPARE(stb->text(), QStringLiteral("20"));
    QTRY_VERIFY(shownNotice(f.window));
    QCOMPARE(shownNotices(f.window).size(), 1);
    QCOMPARE(dismissNotices(f.window), dismissBetween ? 1 : 2);
    QCOMPARE(stb->text(), QStringLiteral("20"));
}

void TestServiceRequest::floodWhileNoticeOpen() {
    WindowFixture f(Vexa::Port);
    QLineEdit *stb = f.edit("STBRegBox");
    QVERIFY(send(f, request(0)));
    QTRY_VERIFY(shownNotice(f.window));

    int ticks = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, &f.window, [&ticks] {
        ++ticks;
    });
    heartbeat.start(1);

    // In bursts that fit the receive buffer, so that none is dropped and the
    // newest byte is known; each burst is pending at once and read in one go.
    constexpr int Bursts = 160;
    constexpr int BurstSize = 64;
    int sent = 0;
    for (int burst = 0; burst < Bursts; ++burst) {
        for (int i = 0; i < BurstSize; ++i)
            QVERIFY(send(f, request(quint8(++sent % 256))));
        QTRY_COMPARE(stb->text(), QString::number(sent % 256));
        QCOMPARE(shownNotices(f.window).size(), 1);
    }
    QVERIFY(ticks > 0);

    // The open notice, then one for all that came while it was open.
    QCOMPARE(dismissNotices(f.window), 2);
    QCOMPARE(stb->text(), QString::number(sent % 256));
}

void TestServiceRequest::noticeLeavesEventsRunning() {
    WindowFixture f(Vexa::Port);

    // A notice run with exec() would be seen from inside its own event
    // loop; ending it there lets the test fail instead of hanging.
    bool nested = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &f.window, [&nested, &f] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        if (QMessageBox *box = shownNotice(f.window)) {
            nested = true;
            box->reject();
        }
    });
    watch.start(1);

    QVERIFY(send(f, request(68)));
    QTRY_VERIFY(shownNotice(f.window) || nested);
    QVERIFY2(!nested, "the notice ran an event loop of its own");

    QMessageBox *notice = shownNotice(f.window);
    QCOMPARE(notice->text(), QLatin1String(Notice));
    QCOMPARE(notice->windowTitle(), QStringLiteral("VexaEth"));
    QCOMPARE(notice->buttons().size(), 1);
    QCOMPARE(notice->standardButtons(), QMessageBox::Ok);
    QCOMPARE(notice->windowModality(), Qt::WindowModal);

    // Timers and sockets go on while it is open.
    bool fired = false;
    QTimer::singleShot(0, &f.window, [&fired] {
        fired = true;
    });
    QTRY_VERIFY(fired);
    QVERIFY(send(f, request(69)));
    QTRY_COMPARE(f.edit("STBRegBox")->text(), QStringLiteral("69"));
    QCOMPARE(shownNotice(f.window), notice);
    QVERIFY(!nested);
}

void TestServiceRequest::commandsOnTheWire_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("forceSrqAfter");

    QTest::newRow("Force SRQ") << QByteArray("ForceInt") << QByteArray("*SRE 4 ; typingerror\n")
                               << false;
    QTest::newRow("Clear Error") << QByteArray("ClearError") << QByteArray("syst:err?\n") << true;
}

void TestServiceRequest::commandsOnTheWire() {
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, line);
    QFETCH(bool, forceSrqAfter);

    ScriptedPeer peer;
    WindowFixture f(peer.port());
    QVERIFY(f.connectToLoopback());
    QTRY_VERIFY(peer.hasClient());

    // Stands for a send still under way: only a completion enables it again.
    QPushButton *sendSingle = f.button("SendTCPSingle");
    sendSingle->setEnabled(false);

    f.click(button.constData());
    QCOMPARE(f.button("ForceInt")->isEnabled(), forceSrqAfter);
    QVERIFY(!sendSingle->isEnabled()); // the completion comes later, as an event
    QTRY_COMPARE(peer.received(), line);
    QTRY_VERIFY(sendSingle->isEnabled());
    QCOMPARE(f.sendMode(), Vexa::SingleMode);
    QCOMPARE(f.button("ForceInt")->isEnabled(), forceSrqAfter);
    QVERIFY(f.button("ClearError")->isEnabled());
}

void TestServiceRequest::forceSrqDisabledUntilClearError() {
    ScriptedPeer peer;
    WindowFixture f(peer.port());
    QVERIFY(f.connectToLoopback());
    QTRY_VERIFY(peer.hasClient());
    QPushButton *forceSrq = f.button("ForceInt");
    QLineEdit *stb = f.edit("STBRegBox");

    f.click("ForceInt");
    QTRY_COMPARE(peer.lines().size(), 1);
    peer.send("abc\n");
    QTRY_COMPARE(f.answer()->text(), QStringLiteral("abc<LF>"));
    // No request comes; only the operator has written in the box.
    QTest::keyClicks(stb, QStringLiteral("12"));
    QVERIFY(!forceSrq->isEnabled());

    f.click("ClearError");
    QVERIFY(forceSrq->isEnabled());
    QCOMPARE(stb->text(), QString());
    QCOMPARE(f.answer()->text(), QString());
    QTRY_COMPARE(peer.lines().size(), 2);
    QCOMPARE(peer.lines().constLast(), QByteArray("syst:err?"));

    // The reply shows after the clearing.
    peer.send("0,\"No error\"\n");
    QTRY_COMPARE(f.answer()->text(), QStringLiteral("0,\"No error\"<LF>"));
}

void TestServiceRequest::forceSrqEnabledAgainByNewConnection() {
    Simulator sim;
    QVERIFY2(sim.listen(QHostAddress::LocalHost, 0), qPrintable(sim.errorString()));
    WindowFixture f(sim.serverPort());
    sim.setServiceRequestPort(f.window.serviceRequestPort());
    QVERIFY(f.connectToLoopback());
    QPushButton *forceSrq = f.button("ForceInt");

    f.click("ForceInt");
    QTRY_VERIFY(shownNotice(f.window));
    QCOMPARE(dismissNotices(f.window), 1);
    QVERIFY(!forceSrq->isEnabled()); // the request itself does not enable it

    f.click("Disconnect");
    QVERIFY(!forceSrq->isEnabled());
    QVERIFY(!f.button("ClearError")->isEnabled());
    QVERIFY(f.connectToLoopback());
    QVERIFY(forceSrq->isEnabled());
    QVERIFY(f.button("ClearError")->isEnabled());
}

void TestServiceRequest::fullLoopAgainstSimulator() {
    Simulator sim;
    QVERIFY2(sim.listen(QHostAddress::LocalHost, 0), qPrintable(sim.errorString()));
    WindowFixture f(sim.serverPort());
    sim.setServiceRequestPort(f.window.serviceRequestPort());
    QSignalSpy requests(&sim, &Simulator::serviceRequestSent);
    QVERIFY(f.connectToLoopback());
    QLineEdit *stb = f.edit("STBRegBox");

    f.click("ForceInt");
    QTRY_COMPARE(stb->text(), QStringLiteral("68"));
    QTRY_VERIFY(shownNotice(f.window));
    QCOMPARE(dismissNotices(f.window), 1);

    f.click("ClearError");
    QCOMPARE(stb->text(), QString());
    QTRY_COMPARE(f.answer()->text(), QStringLiteral("-113,\"Undefined header\"<LF>"));
    QVERIFY(f.button("ForceInt")->isEnabled());

    f.click("ForceInt");
    QTRY_COMPARE(stb->text(), QStringLiteral("68"));
    QTRY_VERIFY(shownNotice(f.window));
    QCOMPARE(dismissNotices(f.window), 1);
    QCOMPARE(requests.size(), 2);
}

// An instrument whose requests never arrive, as behind a firewall: 2 s
// after Force SRQ the STB Register box says why that may be, and once, on
// stderr. Clear Error leaves that; the next request clears it.
void TestServiceRequest::silenceExplained() {
    Simulator sim;
    QVERIFY2(sim.listen(QHostAddress::LocalHost, 0), qPrintable(sim.errorString()));
    sim.setServiceRequestsSent(false);
    QSignalSpy withheld(&sim, &Simulator::serviceRequestWithheld);
    WindowFixture f(sim.serverPort());
    sim.setServiceRequestPort(f.window.serviceRequestPort());
    QVERIFY(f.connectToLoopback());
    QLineEdit *stb = f.edit("STBRegBox");
    const QString hint = silenceHint("2", f.window.serviceRequestPort());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(hint));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No service request")));

    QElapsedTimer sinceClick;
    f.click("ForceInt");
    sinceClick.start();
    QVERIFY(withheld.wait(Patience));
    QCOMPARE(stb->toolTip(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(stb->toolTip(), hint, Patience);
    QVERIFY(sinceClick.elapsed() >= 2000);
    QCOMPARE(description(stb), hint);
    QVERIFY(shownNotices(f.window).isEmpty());
    QVERIFY(!f.button("ForceInt")->isEnabled());

    f.click("ClearError");
    QTRY_VERIFY_WITH_TIMEOUT(f.answer()->text().startsWith(QLatin1String("-113")), Patience);
    QCOMPARE(stb->toolTip(), hint);

    // A datagram that is no request changes nothing; a request clears the hint.
    auto *udp = f.window.findChild<UdpLink *>(QStringLiteral("vexa_eth_udp"));
    QSignalSpy datagrams(udp, &UdpLink::dataArrival);
    QVERIFY(send(f, QByteArray("\x02\x44")));
    QVERIFY(datagrams.wait(Patience));
    QCOMPARE(stb->toolTip(), hint);
    QVERIFY(send(f, request(68)));
    QTRY_COMPARE_WITH_TIMEOUT(stb->text(), QStringLiteral("68"), Patience);
    QCOMPARE(stb->toolTip(), statusRead());
    QCOMPARE(description(stb), statusRead());
    QCOMPARE(dismissNotices(f.window), 1);

    // A silence after a request: the hint follows the bits of the byte shown.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(hint));
    f.click("ForceInt");
    QVERIFY(withheld.wait(Patience));
    QCOMPARE(stb->toolTip(), statusRead());
    QTRY_COMPARE_WITH_TIMEOUT(stb->toolTip(), statusRead() + u'\n' + hint, Patience);
    QCOMPARE(description(stb), statusRead() + u'\n' + hint);
    QCOMPARE(stb->text(), QStringLiteral("68"));
}

// A request within the wait leaves nothing to explain, nor does a Force SRQ
// that found no connection to go out on.
void TestServiceRequest::requestInTimeExplainsNothing() {
    Simulator sim;
    QVERIFY2(sim.listen(QHostAddress::LocalHost, 0), qPrintable(sim.errorString()));
    // Long enough for a loaded machine: only the request may stop the watch.
    WindowFixture f(sim.serverPort(), 0, {}, std::chrono::minutes(5));
    sim.setServiceRequestPort(f.window.serviceRequestPort());
    auto *watch = f.window.findChild<QTimer *>(QStringLiteral("serviceRequestWatch"));
    QVERIFY(watch);
    QVERIFY(f.connectToLoopback());

    f.click("ForceInt");
    QVERIFY(watch->isActive());
    QTRY_COMPARE(f.edit("STBRegBox")->text(), QStringLiteral("68"));
    QVERIFY(!watch->isActive());
    QCOMPARE(f.edit("STBRegBox")->toolTip(), statusRead());
    QCOMPARE(dismissNotices(f.window), 1);
    // Clear Error empties the box, and its tooltip with it.
    f.click("ClearError");
    QCOMPARE(f.edit("STBRegBox")->toolTip(), QString());
}

void TestServiceRequest::bindFailure() {
    QUdpSocket occupant;
    QVERIFY2(occupant.bind(QHostAddress::Any, 0), qPrintable(occupant.errorString()));
    const quint16 taken = occupant.localPort();

    // Said once on stderr; a second time would fail the test.
    const QRegularExpression warning(
        QStringLiteral("Service requests .*port %1.*in use").arg(taken));
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::failOnWarning(warning);

    ScriptedPeer peer;
    WindowFixture f(peer.port(), taken);
    QCOMPARE(f.window.serviceRequestPort(), quint16(0));
    QVERIFY(!f.edit("STBRegBox")->placeholderText().isEmpty());
    QVERIFY(f.window.findChildren<QMessageBox *>().isEmpty());
    const auto topLevels = QApplication::topLevelWidgets();
    for (const QWidget *widget : topLevels)
        QVERIFY(!qobject_cast<const QMessageBox *>(widget));

    // The rest of the window works as before.
    QVERIFY(f.connectToLoopback());
    f.click("SendTCPSingle");
    QTRY_COMPARE(peer.lines(), QList<QByteArray>{"*idn?"});
    QTRY_VERIFY(f.button("SendTCPSingle")->isEnabled());

    // No request can come, and the reason stays the failure's.
    const QString reason = f.edit("STBRegBox")->toolTip();
    QVERIFY(reason.contains(QString::number(taken)));
    f.click("ForceInt");
    QTRY_COMPARE(peer.lines().size(), 2);
    QVERIFY(!f.window.findChild<QTimer *>(QStringLiteral("serviceRequestWatch"))->isActive());
    QCOMPARE(f.edit("STBRegBox")->toolTip(), reason);
}

// The operator asked for no port (--srq-port 0): none is bound, nothing is
// said on stderr, and the window looks as it always does; only the STB
// box's tooltip tells.
void TestServiceRequest::noPortAsked() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QImage usual;
    {
        WindowFixture f(Vexa::Port);
        usual = f.window.grab().toImage();
    }

    ScriptedPeer peer;
    WindowFixture f(peer.port(), std::nullopt);
    QCOMPARE(f.window.serviceRequestPort(), quint16(0));
    const auto *udp = f.window.findChild<UdpLink *>(QStringLiteral("vexa_eth_udp"));
    QVERIFY(udp);
    QVERIFY(!udp->isBound());
    QLineEdit *stb = f.edit("STBRegBox");
    QCOMPARE(stb->toolTip(), QStringLiteral("Service requests are not received: --srq-port 0"));
    QCOMPARE(f.window.grab().toImage(), usual);

    // The rest of the window works as before.
    QVERIFY(f.connectToLoopback());
    f.click("SendTCPSingle");
    QTRY_COMPARE(peer.lines(), QList<QByteArray>{"*idn?"});
    f.click("ForceInt");
    QTRY_COMPARE(peer.lines().size(), 2);
    QVERIFY(f.window.findChildren<QMessageBox *>().isEmpty());
    // No request can come, and the tooltip keeps saying why.
    QVERIFY(!f.window.findChild<QTimer *>(QStringLiteral("serviceRequestWatch"))->isActive());
    QCOMPARE(stb->toolTip(), QStringLiteral("Service requests are not received: --srq-port 0"));
}

// A copy started right after the window closes binds the port, even while
// the program's end still takes its time: the window lets go of it as it closes.
void TestServiceRequest::portFreeOnceClosed() {
    ScriptedPeer peer;
    WindowFixture f(peer.port());
    QVERIFY(f.connectToLoopback());
    const quint16 port = f.window.serviceRequestPort();
    QVERIFY(port != 0);
    {
        QUdpSocket copyBeforeClose;
        QVERIFY(!copyBeforeClose.bind(QHostAddress::Any, port));
    }

    QVERIFY(f.window.close());
    QUdpSocket nextCopy;
    QVERIFY2(nextCopy.bind(QHostAddress::Any, port), qPrintable(nextCopy.errorString()));
}

QTEST_MAIN(TestServiceRequest)
#include "tst_servicerequest.moc"
