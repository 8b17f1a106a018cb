// The trace of what goes over the wire: the text of each line, and the
// lines that the command link and the service-request receiver write for
// a real exchange on loopback.

#include "link/tcplink.h"
#include "link/trace.h"
#include "link/udplink.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "tracecapture.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTime>
#include <QUdpSocket>

// Checks the trace in two ways. The table-driven tests of lines and endpoints build the text
// directly and compare it; the others drive real sockets on loopback and compare the whole list of
// captured lines, so an extra, missing or misplaced line fails them. The captured lines live in
// one static list that outlasts a test, so init() empties it and switches the trace on each time.
// Captured lines begin at the mark, without the time that Trace::line() puts first.
class TestTrace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void endpoints_data();
    void endpoints();
    void datagrams_data();
    void datagrams();
    void tracesAnExchange();
    void tracesFailedAttempt();
    void silentWhileOff();
};

namespace {
QString local(quint16 port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// A command link and a service-request receiver, as the window has them,
// the link to a scripted instrument on loopback.
struct Wire {
    ScriptedPeer peer;
    UdpLink receiver{0};
    // Members are built in the order they are declared, so peer must stay above link, which takes
    // its port from it. On destruction the link goes first, while the peer still exists.
    TcpLink link{peer.port()};

    // Binds the receiver and connects the link.
    bool start() {
        if (!receiver.bind())
            return false;
        link.setRemoteHost(QStringLiteral("127.0.0.1"));
        // The spy stands before the attempt starts, so the signal cannot slip past it; wait()
        // gives false on a timeout, and with it start().
        QSignalSpy connected(&link, &TcpLink::connected);
        link.connectToRemoteHost();
        return connected.wait(Patience);
    }
};

// A loopback port on which nothing listens.
quint16 closedPort() {
    // Port 0 lets the system pick a free port. The server closes when it goes out of scope at the
    // return, so a later connection to that number is refused. A failed listen gives 0, which the
    // caller must check.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}
} // namespace

void TestTrace::init() {
    Trace::switchOn();
    TraceCapture::lines().clear();
}

void TestTrace::cleanup() {
    QLoggingCategory::setFilterRules(QString());
}

// Rows give the bytes and the line that tells them.
void TestTrace::lines_data() {
    QTest::addColumn<char>("direction");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");

    QTest::newRow("command line") << '>' << QByteArray("*idn?\n")
                                  << "09:05:07.042 > 127.0.0.1:8462 6 *idn?<LF>";
    QTest::newRow("reply ended by CR LF")
        << '<' << QByteArray("MANUFACTURE,INSTR2013,0,01-02\r\n")
        << "09:05:07.042 < 127.0.0.1:8462 31 MANUFACTURE,INSTR2013,0,01-02<CR><LF>";
    QByteArray controls;
    // Adds the values 0 to 31 one char at a time, so the leading NUL is a byte of the array and
    // not the end of a string; the line must count 32.
    for (char c = 0; c < 0x20; ++c)
        controls += c;
    QTest::newRow("every C0 control")
        << '<' << controls
        << "09:05:07.042 < 127.0.0.1:8462 32 <NUL><SOH><STX><ETX><EOT><ENQ><ACK><BEL><BS><HT><LF>"
           "<VT><FF><CR><SO><SI><DLE><DC1><DC2><DC3><DC4><NAK><SYN><ETB><CAN><EM><SUB><ESC><FS>"
           "<GS><RS><US>";
    QTest::newRow("DEL") << '<' << QByteArray("\x7f") << "09:05:07.042 < 127.0.0.1:8462 1 <DEL>";
    QTest::newRow("high bytes") << '<' << QByteArray("\x80\x9f\xa0\xe9\xff")
                                << "09:05:07.042 < 127.0.0.1:8462 5 <x80><x9F><xA0><xE9><xFF>";
    // "<" is doubled, so that no byte's text can pass for a name.
    QTest::newRow("less-than sign")
        << '>' << QByteArray("<") << "09:05:07.042 > 127.0.0.1:8462 1 <<";
    // Five bytes: the four typed characters start with a doubled less-than sign in the line, the
    // real LF with a single one, so a reader can tell them apart.
    QTest::newRow("the text <LF> before a line end")
        << '<' << QByteArray("<LF>\n") << "09:05:07.042 < 127.0.0.1:8462 5 <<LF><LF>";
    QTest::newRow("the text <CR> after a CR")
        << '<' << QByteArray("\r<CR>") << "09:05:07.042 < 127.0.0.1:8462 5 <CR><<CR>";
    QTest::newRow("marks") << '>' << QByteArray("<<>>") << "09:05:07.042 > 127.0.0.1:8462 4 <<<<>>";
    QTest::newRow("printable ASCII")
        << '>' << QByteArray(" !\"#$%&'()*+,-./09:;=>?@AZ[\\]^_`az{|}~")
        << "09:05:07.042 > 127.0.0.1:8462 38  !\"#$%&'()*+,-./09:;=>?@AZ[\\]^_`az{|}~";
    // The length is given because a constructor from a C string would stop at the NUL. The octal
    // escape ends after three digits, so the 2 is a byte of its own.
    QTest::newRow("NUL inside") << '<' << QByteArray("1\0002", 3)
                                << "09:05:07.042 < 127.0.0.1:8462 3 1<NUL>2";
    // With no bytes the line ends at the count, with no space after it.
    QTest::newRow("nothing") << '<' << QByteArray() << "09:05:07.042 < 127.0.0.1:8462 0";
}

void TestTrace::lines() {
    QFETCH(char, direction);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);

    const auto mark = Trace::Mark(direction);
    QCOMPARE(Trace::line(QTime(9, 5, 7, 42), mark, QStringLiteral("127.0.0.1:8462"),
                         Trace::counted(bytes)),
             line);
}

void TestTrace::endpoints_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("isAddress");
    QTest::addColumn<QString>("endpoint");

    QTest::newRow("IPv4") << "127.0.0.1" << true << "127.0.0.1:8462";
    // As a socket bound to both protocols sees an IPv4 sender.
    QTest::newRow("IPv4 mapped") << "::ffff:127.0.0.1" << true << "127.0.0.1:8462";
    QTest::newRow("IPv6") << "::1" << true << "[::1]:8462";
    QTest::newRow("host name") << "instrument.invalid" << false << "instrument.invalid:8462";
    QTest::newRow("IPv6 as typed") << "::1" << false << "[::1]:8462";
}

void TestTrace::endpoints() {
    QFETCH(QString, host);
    QFETCH(bool, isAddress);
    QFETCH(QString, endpoint);

    // The flag picks the overload: a parsed QHostAddress, or the host as text. Both must put
    // brackets around an IPv6 address, to keep its colons apart from the port's.
    const QString made =
        isAddress ? Trace::endpoint(QHostAddress(host), 8462) : Trace::endpoint(host, 8462);
    QCOMPARE(made, endpoint);
}

// Rows give a datagram and what its line says after the sender.
void TestTrace::datagrams_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("said");

    // 0x44 is 68 and also the letter D, so the line tells the status byte twice: as a number, and
    // after the count 2 among the bytes.
    QTest::newRow("service request") << QByteArray("\x01\x44") << "SRQ 68 2 <SOH>D";
    // 0xC4 must read 196; taken as a signed char it would be -60.
    QTest::newRow("status byte above 127") << QByteArray("\x01\xc4") << "SRQ 196 2 <SOH><xC4>";
    QTest::newRow("single byte 1") << QByteArray("\x01") << "SRQ 1 1 <SOH>";
    QTest::newRow("not a request") << QByteArray("\x02\x44") << "ignored 2 <STX>D";
    // An empty datagram is an arrival too and must still be signalled, or the wait in datagrams()
    // runs out.
    QTest::newRow("empty") << QByteArray() << "ignored 0";
}

void TestTrace::datagrams() {
    QFETCH(QByteArray, datagram);
    QFETCH(QString, said);

    UdpLink link(0);
    QVERIFY(link.bind());
    QUdpSocket instrument;
    QVERIFY(instrument.bind(QHostAddress::LocalHost, 0));
    // Started after bind(), so the line about listening is not captured and the list holds just
    // the datagram's.
    const TraceCapture capture;
    QSignalSpy arrivals(&link, &UdpLink::dataArrival);
    QCOMPARE(instrument.writeDatagram(
                 QNetworkDatagram(datagram, QHostAddress::LocalHost, link.localPort())),
             qint64(datagram.size()));
    QVERIFY(arrivals.wait(Patience));
    QCOMPARE(TraceCapture::lines(),
             QStringList{QStringLiteral("< %1 %2").arg(local(instrument.localPort()), said)});
}

// Each command line as handed to the socket, each arrival as taken from it,
// the connection's start, its loss and our own close, and the receiver's port.
void TestTrace::tracesAnExchange() {
    const TraceCapture capture;
    Wire wire;
    ScriptedPeer &peer = wire.peer;
    TcpLink &link = wire.link;
    const QString instrument = local(peer.port());
    QVERIFY(wire.start());
    // The link can be connected before the scripted peer has taken up its side, so this waits for
    // the peer too.
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
    QVERIFY(link.sendData("*idn?\n"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("*idn?\n"), Patience);
    QByteArray taken;
    // TCP does not keep message bounds, so what arrives is added up until it equals the reply.
    connect(&link, &TcpLink::dataArrival, this, [&link, &taken] {
        taken += link.getData();
    });
    const QByteArray reply("MANUFACTURE,INSTR2013,0,01-02\r\n");
    peer.send(reply);
    QTRY_COMPARE_WITH_TIMEOUT(taken, reply, Patience);

    QUdpSocket instrumentSrq;
    QVERIFY(instrumentSrq.bind(QHostAddress::LocalHost, 0));
    QSignalSpy requests(&wire.receiver, &UdpLink::dataArrival);
    instrumentSrq.writeDatagram(
        QNetworkDatagram("\x01\x44", QHostAddress::LocalHost, wire.receiver.localPort()));
    // The lines are compared in order, so each event is awaited before the next one is set off.
    QVERIFY(requests.wait(Patience));

    QSignalSpy closed(&link, &TcpLink::closed);
    peer.closeClient();
    QVERIFY(closed.wait(Patience));
    QSignalSpy connected(&link, &TcpLink::connected);
    link.connectToRemoteHost();
    QVERIFY(connected.wait(Patience));
    link.close();

    const QStringList expected{
        QStringLiteral("+ *:%1 listening for service requests").arg(wire.receiver.localPort()),
        QStringLiteral("+ %1 connecting").arg(instrument),
        QStringLiteral("+ %1 connected from 127.0.0.1:").arg(instrument),
        QStringLiteral("> %1 6 *idn?<LF>").arg(instrument),
        QStringLiteral("< %1 31 MANUFACTURE,INSTR2013,0,01-02<CR><LF>").arg(instrument),
        QStringLiteral("< %1 SRQ 68 2 <SOH>D").arg(local(instrumentSrq.localPort())),
        QStringLiteral("- %1 lost: Closed by the instrument").arg(instrument),
        QStringLiteral("+ %1 connecting").arg(instrument),
        QStringLiteral("+ %1 connected from 127.0.0.1:").arg(instrument),
        QStringLiteral("- %1 closed").arg(instrument),
    };
    QStringList seen = TraceCapture::lines();
    // The local port is the system's choice.
    static const QRegularExpression localPort(
        QStringLiteral("(connected from 127\\.0\\.0\\.1:)\\d+$"));
    seen.replaceInStrings(localPort, QStringLiteral("\\1"));
    QCOMPARE(seen, expected);
}

void TestTrace::tracesFailedAttempt() {
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    const TraceCapture capture;
    TcpLink link(port);
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    QSignalSpy failed(&link, &TcpLink::connectFailed);
    link.connectToRemoteHost();
    QVERIFY(failed.wait(Patience));

    const QStringList expected{
        QStringLiteral("+ %1 connecting").arg(local(port)),
        QStringLiteral("- %1 failed: Connection refused by 127.0.0.1 port %2")
            .arg(local(port))
            .arg(port),
    };
    QCOMPARE(TraceCapture::lines(), expected);
}

void TestTrace::silentWhileOff() {
    // Undoes what init() switched on; the check after it makes sure that the silence below has the
    // right cause.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!Trace::isOn());
    const TraceCapture capture;
    Wire wire;
    ScriptedPeer &peer = wire.peer;
    TcpLink &link = wire.link;
    QVERIFY(wire.start());
    QVERIFY(link.sendData("*idn?\n"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("*idn?\n"), Patience);
    peer.send("1\n");
    QByteArray taken;
    // The macro evaluates its expression on each try and once more for the final comparison, so
    // getData() must add nothing when nothing is waiting.
    QTRY_COMPARE_WITH_TIMEOUT(taken += link.getData(), QByteArray("1\n"), Patience);
    link.close();
    QCOMPARE(TraceCapture::lines(), QStringList());
}

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
