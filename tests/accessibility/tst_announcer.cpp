// The window's states and replies told to a screen reader as
// notifications (Announcer).

#include "announcements.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QTcpServer>
#include <QTest>

#include <memory>

// Runs the window against a scripted peer on the loopback address and compares everything the
// notification record holds with the exact list expected. The record is shared by all windows in
// the process, so it is emptied before each part whose messages are to be counted. One test
// follows the connection states, the other, row by row, the replies.
class TestAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statesAreToldAsNotifications();
    void repliesAreToldAsNotifications_data();
    void repliesAreToldAsNotifications();

private:
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

void TestAnnouncer::initTestCase() {
    recordAnnouncements();
    QVERIFY(QAccessible::isActive());
}

// The peer comes first because the window is built with its port. Clearing last drops whatever
// building the window recorded.
void TestAnnouncer::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    announcements().clear();
}

// The window goes before the peer it may still be connected to, the reverse of init().
void TestAnnouncer::cleanup() {
    fixture.reset();
    peer.reset();
}

void TestAnnouncer::statesAreToldAsNotifications() {
    const QString refused = QStringLiteral("Connection refused by 127.0.0.1 port %1");
    {
        // A port where nobody listens, taken from a listener just closed.
        QTcpServer gone;
        // With no port given, the system picks a free one; once the listener closes, a connection
        // there is refused.
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        WindowFixture refusing(port);
        // Must stand before the connection attempt: QTest also fails the test if the expected
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(refused.arg(port)));
        QVERIFY(refusing.pressConnectOnLoopback());
        QTRY_COMPARE_WITH_TIMEOUT(notifications(), QStringList{refused.arg(port)}, Patience);
    }
    announcements().clear();

    QVERIFY(fixture->connectToLoopback());
    QCOMPARE(notifications(), QStringList{QStringLiteral("Connected")});
    fixture->click("Disconnect");
    QCOMPARE(notifications(),
             (QStringList{QStringLiteral("Connected"), QStringLiteral("Disconnected")}));

    announcements().clear();
    ScriptedPeer closing;
    WindowFixture closed(closing.port());
    QVERIFY(closed.connectToLoopback());
    // The window can show itself connected before the peer has accepted, and closeClient() needs a
    // client to close.
    QTRY_VERIFY_WITH_TIMEOUT(closing.hasClient(), Patience);
    QTest::ignoreMessage(QtWarningMsg, "Closed by the instrument");
    closing.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(
        notifications(),
        (QStringList{QStringLiteral("Connected"), QStringLiteral("Closed by the instrument")}),
        Patience);
}

// Rows give the button pressed, what the instrument sends, and what is told.
void TestAnnouncer::repliesAreToldAsNotifications_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QString>("told");

    // Two lines arrive together and only the second is told, without its line end.
    QTest::newRow("the newest reply line")
        << QByteArray("SendTCPSingle") << QByteArray("0,\"No error\"\nMORVANE,VEXA-ETH,0,1.0\n")
        << QStringLiteral("MORVANE,VEXA-ETH,0,1.0");
    // Of 300 digits, the first 100 are told, then an ellipsis.
    QTest::newRow("a long line, cut") << QByteArray("SendTCPSingle") << QByteArray(300, '7') + "\n"
                                      << QString(100, u'7') + QChar(0x2026);
    // A control picture is skipped by speech synthesizers: its name follows it.
    QTest::newRow("a reply ended by CR LF")
        << QByteArray("SendTCPSingle") << QByteArray("MANUFACTURE,INSTR2013,0,01-02\r\n")
        << QStringLiteral("MANUFACTURE,INSTR2013,0,01-02\u240d carriage return");
    QTest::newRow("control characters inside")
        << QByteArray("SendTCPSingle") << QByteArray("1\t2\x1b[0m\x7f\n")
        << QStringLiteral("1\u2409 horizontal tab 2\u241b escape [0m\u2421 delete");
    // Three lines answer one run, so their number is told in place of the readings.
    QTest::newRow("a run's count")
        << QByteArray("SendTCPMultiple") << QByteArray("230.1\n1.5\n345.2\n")
        << QStringLiteral("3 replies");
}

void TestAnnouncer::repliesAreToldAsNotifications() {
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, arrival);
    QFETCH(QString, told);

    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    fixture->click(button.constData());
    // Drops "Connected" and anything the click caused, so that only what the arrival brings is
    // compared.
    announcements().clear();
    peer->send(arrival);
    QTRY_COMPARE_WITH_TIMEOUT(notifications(), QStringList{told}, Patience);
}

QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
