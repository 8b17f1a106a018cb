/*
 * Tests the simulator over real loopback connections: commands go in through a TCP socket, replies
 * come back on it and service requests arrive as UDP datagrams. For each test, init() starts a
 * simulator and connects one client, and cleanup() takes both down. Signals of the simulator,
 * watched by spies, show what happens inside without polling its sessions. Several tests end a
 * write with a harmless query, whose reply proves that the lines before it have been handled. The
 * last tests attach a TrafficLog to the simulator and compare the text it writes.
 */
#include "session.h"
#include "simulator.h"
#include "socketcalls.h"
#include "trafficlog.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <utility>

namespace {

// Milliseconds. This is a ceiling and not a delay, as the waits return as soon as their event
// arrives. Only a failing test uses it up.
constexpr int Timeout = 20000;

// Includes the closing LF. Where the identity is joined to another reply or followed by CR LF,
// callers cut that byte off with chopped(1).
QByteArray identity() {
    return "Morvane,VEXA-ETH Simulator,SIM-0001," VEXA_SIM_VERSION "\n";
}

QByteArray noError() {
    return "0,\"No error\"\n";
}

// What arrives until there are at least size bytes; more means a fault. A
// timeout or a closed connection shows as a short reply in the comparison.
QByteArray receive(QTcpSocket &socket, qsizetype size) {
    // wait() runs the event loop, without which the socket would take in no data. The timeout
    // starts afresh with each arrival, so a long reply may take longer in total as long as bytes
    // keep coming.
    QSignalSpy arrived(&socket, &QTcpSocket::readyRead);
    while (socket.bytesAvailable() < size && socket.state() == QAbstractSocket::ConnectedState &&
           arrived.wait(Timeout)) {
    }
    // Takes whatever is there, even beyond the size asked for, so surplus bytes make the caller's
    // comparison fail. Data that arrived before the connection closed is still returned.
    return socket.readAll();
}

// Fills up with blanks, which the instrument ignores at the end of a line, so that only the length
// changes and not the meaning. The length must not be below that of the command.
QByteArray padded(const QByteArray &command, qsizetype length) {
    return command + QByteArray(length - command.size(), ' ');
}

} // namespace

// Slots share the two members below, which init() and cleanup() renew around each test and each
// data row. A test that needs a session with other settings, or one observed from its start, opens
// a further socket of its own.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answersAQuery();
    void answersAClientThatHalfCloses();
    void holdsRepliesForTheReplyDelay();
    void endsRepliesWithCrLf();
    void framesLinesAcrossWrites_data();
    void framesLinesAcrossWrites();
    void sendsServiceRequestToThePeer();
    void withholdsServiceRequests();
    void limitsLineLength_data();
    void limitsLineLength();
    void keepsClientsApart();
    void capsSessions();
    void forgetsAVanishedClient_data();
    void forgetsAVanishedClient();
    void pausesForAClientThatDoesNotRead();
    void logsEachLine();
    void escapesLoggedBytes_data();
    void escapesLoggedBytes();

private:
    bool connectClient(QTcpSocket &socket);
    // Binds the controller, as the client's machine, for the simulator's service requests.
    bool receiveRequestsOn(QUdpSocket &controller);

    std::unique_ptr<Simulator> simulator;
    QTcpSocket client;
};

// Port 0 lets the system choose a free port, so parallel runs do not collide. connectClient() then
// asks the simulator for the number.
void TestSimulator::init() {
    simulator = std::make_unique<Simulator>();
    QVERIFY2(simulator->listen(QHostAddress::LocalHost, 0), qPrintable(simulator->errorString()));
    QVERIFY(connectClient(client));
    // The client can be connected before the simulator has taken the connection over, so the test
    // must wait until the session is counted.
    QTRY_COMPARE_WITH_TIMEOUT(simulator->sessionCount(), 1, Timeout);
}

// abort() closes the client at once, without lingering over unsent data, and leaves the same
// socket object ready for the next init(). A pause or a half-closed connection therefore cannot
// reach into the following test.
void TestSimulator::cleanup() {
    client.abort();
    simulator.reset();
}

bool TestSimulator::receiveRequestsOn(QUdpSocket &controller) {
    if (!controller.bind(QHostAddress::LocalHost, 0))
        return false;
    // The port exists only once bind() has chosen it. This must be done before a command raises a
    // request, or the datagram would go to another port.
    simulator->setServiceRequestPort(controller.localPort());
    return true;
}

// True once this end is connected, which says nothing yet about the session count. A test that
// relies on the count has to wait for it separately.
bool TestSimulator::connectClient(QTcpSocket &socket) {
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    socket.connectToHost(QHostAddress::LocalHost, simulator->serverPort());
    return connected.wait(Timeout);
}

void TestSimulator::answersAQuery() {
    client.write("*idn?\n");
    QCOMPARE(receive(client, identity().size()), identity());
}

// As a script piping its commands into a connection does.
void TestSimulator::answersAClientThatHalfCloses() {
    client.write("*idn?\n*opc?\n");
    // The shutdown below acts on the descriptor, underneath Qt's write buffer. Bytes not yet
    // handed to the system would come too late to be sent.
    QVERIFY(client.flush());
    // The simulator sees the end of input, possibly together with the commands. It must still
    // answer both and not treat the client as gone.
    QVERIFY(SocketCalls::shutdownSending(client.socketDescriptor()));
    const QByteArray replies = identity() + "1\n";
    QCOMPARE(receive(client, replies.size()), replies);
}

// A slow instrument: each reply comes no sooner than the delay after its
// command, in order, while the next commands are still taken at once.
void TestSimulator::holdsRepliesForTheReplyDelay() {
    constexpr std::chrono::milliseconds Delay(400);
    simulator->setReplyDelay(Delay);
    QTcpSocket slowClient;
    QVERIFY(connectClient(slowClient));
    QSignalSpy received(simulator.get(), &Simulator::lineReceived);

    // Started ahead of the write, as the reply delay cannot begin before the command is sent.
    QElapsedTimer sinceCommand;
    sinceCommand.start();
    slowClient.write("*opc?\n");
    // Waiting for the simulator to report the first line ensures that the second is sent while the
    // first reply is being held. Both lines are then in, and not a byte has come back.
    QVERIFY(received.wait(Timeout));
    slowClient.write("*idn?\n");
    QVERIFY(received.wait(Timeout));
    QCOMPARE(slowClient.bytesAvailable(), 0);

    const QByteArray replies = "1\n" + identity();
    QCOMPARE(receive(slowClient, replies.size()), replies);
    // Only the lower bound is checked, since a busy machine may make replies later but never
    // earlier than the 400 ms.
    QVERIFY2(sinceCommand.elapsed() >= Delay.count(),
             qPrintable(QString::number(sinceCommand.elapsed())));
}

void TestSimulator::framesLinesAcrossWrites_data() {
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("replies");

    QTest::newRow("two lines, one write")
        << QByteArrayList{"*opc?\n*sre 5;*sre?\n"} << QByteArray("1\n5\n");
    QTest::newRow("split header") << QByteArrayList{"*id", "n?\n"} << identity();
    // The CR ends one write and the LF opens the next, so the CR can be dropped only when the line
    // is complete, not when a chunk arrives.
    QTest::newRow("CR and LF apart") << QByteArrayList{"*opc?\r", "\n"} << QByteArray("1\n");
    // The middle write closes one line and opens another. What follows the LF must be kept and
    // joined to the next chunk, giving *ese 7;*ese? and the reply 7.
    QTest::newRow("line end starts the next")
        << QByteArrayList{"*opc?", "\n*es", "e 7;*ese?\n"} << QByteArray("1\n7\n");
    QTest::newRow("byte by byte") << QByteArrayList{"*", "s", "r", "e", " ", "4", ";",
                                                    "*", "s", "r", "e", "?", "\n"}
                                  << QByteArray("4\n");
}

void TestSimulator::framesLinesAcrossWrites() {
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, replies);

    QSignalSpy written(&client, &QTcpSocket::bytesWritten);
    for (const QByteArray &bytes : std::as_const(writes)) {
        client.write(bytes);
        // Waiting for each write to leave keeps the client's own buffer from merging it with the
        // next. TCP may still deliver pieces together, and the replies have to be the same either
        // way.
        QVERIFY(written.wait(Timeout));
    }
    QCOMPARE(receive(client, replies.size()), replies);
}

// As many instruments' replies end; for connections made afterwards, so
// the one made before keeps its LF.
void TestSimulator::endsRepliesWithCrLf() {
    simulator->setCrLfReplies(true);
    QTcpSocket crLfClient;
    QVERIFY(connectClient(crLfClient));
    crLfClient.write("*idn?\n*opc?;*opc?\n");
    // The line end changes, the separator does not: two queries in one line are still joined by a
    // semicolon and closed by one CR LF.
    const QByteArray replies = identity().chopped(1) + "\r\n1;1\r\n";
    QCOMPARE(receive(crLfClient, replies.size()), replies);
    client.write("*opc?\n");
    // With CR LF the second byte would be a CR, so two bytes are enough to tell the two endings
    // apart.
    QCOMPARE(receive(client, 2), QByteArray("1\n"));
}

// A request for every new reason, none while the reason stays.
void TestSimulator::sendsServiceRequestToThePeer() {
    QUdpSocket controller;
    QVERIFY(receiveRequestsOn(controller));
    QSignalSpy sent(simulator.get(), &Simulator::serviceRequestSent);

    client.write("*SRE 4 ; typingerror\n");
    QTRY_VERIFY_WITH_TIMEOUT(controller.hasPendingDatagrams(), Timeout);
    const QNetworkDatagram request = controller.receiveDatagram();
    // Two bytes: a leading 0x01 and then the status byte, 0x44 = 68, which is 64 for the summary
    // plus 4 for the queued error.
    QCOMPARE(request.data(), QByteArray("\x01\x44", 2));
    QCOMPARE(request.senderAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<quint8>(), quint8(68));
    QCOMPARE(sent.at(0).at(1).toString(),
             QStringLiteral("127.0.0.1:%1").arg(controller.localPort()));

    // The first line adds an error to one still queued, so it requests nothing. The second reads
    // both, its colon returning to the root as the path is already at SYST. Only then does the
    // third line's error count as new and bring the total of requests to two.
    client.write("*SRE 4 ; typingerror\nsyst:err?;:syst:err?\n*SRE 4 ; typingerror\n*opc?\n");
    const QByteArray undefined = "-113,\"Undefined header\"";
    const QByteArray replies = undefined + ';' + undefined + "\n1\n";
    QCOMPARE(receive(client, replies.size()), replies);
    QCOMPARE(sent.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(controller.hasPendingDatagrams(), Timeout);
    QCOMPARE(controller.receiveDatagram().data(), QByteArray("\x01\x44", 2));
}

// As behind a firewall that drops them: no datagram leaves, and the log
// says which request was withheld.
void TestSimulator::withholdsServiceRequests() {
    // Declared ahead of the log that writes to it. Locals are destroyed in reverse order, so the
    // buffer outlives its user.
    QBuffer log;
    QVERIFY(log.open(QIODevice::WriteOnly));
    const TrafficLog trafficLog(simulator.get(), &log);
    QUdpSocket controller;
    QVERIFY(receiveRequestsOn(controller));
    simulator->setServiceRequestsSent(false);
    QSignalSpy sent(simulator.get(), &Simulator::serviceRequestSent);
    QSignalSpy withheld(simulator.get(), &Simulator::serviceRequestWithheld);

    // The request would have left before the reply to *opc? is written.
    client.write("*SRE 4 ; typingerror\n*opc?\n");
    QCOMPARE(receive(client, 2), QByteArray("1\n"));
    QCOMPARE(withheld.count(), 1);
    QCOMPARE(withheld.at(0).at(0).value<quint8>(), quint8(68));
    QCOMPARE(sent.count(), 0);
    QVERIFY(!controller.hasPendingDatagrams());
    // The LF in front demands that the entry starts a line of its own. The status byte is written
    // in decimal and the address is the one the datagram would have gone to.
    QVERIFY(
        log.data().contains("\n# withheld a service request with status byte 68 for 127.0.0.1:" +
                            QByteArray::number(controller.localPort()) + '\n'));
}

// The line is followed by "syst:err?" in the same write.
void TestSimulator::limitsLineLength_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("replies");

    // The limit counts the bytes of the line without its end: LF is not counted, and neither is a
    // CR before it. A line of exactly this length is still run.
    const qsizetype longest = Session::MaxLineLength;
    const QByteArray tooMuch = "-223,\"Too much data\"\n";
    QTest::newRow("longest") << padded("*opc?", longest) + '\n' << "1\n" + noError();
    QTest::newRow("longest with CR") << padded("*opc?", longest) + "\r\n"
                                     << "1\n" + noError();
    // One byte more and the command is dropped as a whole. Its 1 is missing from the expected
    // replies and only the error remains.
    QTest::newRow("one byte over") << padded("*opc?", longest + 1) + '\n' << tooMuch;
    QTest::newRow("one byte over with CR") << padded("*opc?", longest + 1) + "\r\n" << tooMuch;
    // Too long to arrive in a single read, so the rest must be skipped up to the LF without each
    // further chunk raising an error of its own.
    QTest::newRow("megabytes") << padded("*opc?", 4 * 1024 * 1024) + '\n' << tooMuch;
}

void TestSimulator::limitsLineLength() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, replies);

    // The first query belongs to the row's expected replies. The second must find the queue empty,
    // which shows that an overlong line leaves one error however long it was, and that the lines
    // after it are read normally.
    client.write(line + "syst:err?\n" + "syst:err?\n");
    QCOMPARE(receive(client, replies.size() + noError().size()), replies + noError());
}

void TestSimulator::keepsClientsApart() {
    QTcpSocket other;
    QVERIFY(connectClient(other));

    // Leaves two things behind in this session: a queued error and the start of an unfinished
    // line.
    client.write("bogus;*opc?\n*i");
    QCOMPARE(receive(client, 2), QByteArray("1\n"));
    other.write("*id");
    other.write("n?;syst:err?\n");
    // Were the line buffer shared, the pieces of both clients would mix and give no identity. Were
    // the instrument shared, the other client's error would appear here.
    QCOMPARE(receive(other, identity().size() + noError().size()),
             identity().chopped(1) + ';' + noError());
    // Completes the *i from before to *idn?, and the error from the first line is still waiting
    // for its own client.
    client.write("dn?\nsyst:err?\n");
    const QByteArray replies = identity() + "-113,\"Undefined header\"\n";
    QCOMPARE(receive(client, replies.size()), replies);
}

void TestSimulator::capsSessions() {
    QSignalSpy refused(simulator.get(), &Simulator::sessionRefused);
    // One place less than the maximum, as the client connected by init() already holds one.
    QTcpSocket clients[Simulator::MaxSessions - 1];
    for (QTcpSocket &other : clients)
        QVERIFY(connectClient(other));
    QTRY_COMPARE_WITH_TIMEOUT(simulator->sessionCount(), Simulator::MaxSessions, Timeout);

    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, simulator->serverPort());
    // The system may complete the connection before the simulator turns it away, so the test waits
    // for the socket to fall back to unconnected and does not expect connecting to fail.
    QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QAbstractSocket::UnconnectedState, Timeout);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(simulator->sessionCount(), Simulator::MaxSessions);

    // A closed session must give its place back. Waiting for the count first keeps the new attempt
    // from arriving while the simulator is still full.
    clients[0].disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(simulator->sessionCount(), Simulator::MaxSessions - 1, Timeout);
    QVERIFY(connectClient(extra));
    extra.write("*opc?\n");
    QCOMPARE(receive(extra, 2), QByteArray("1\n"));
}

void TestSimulator::forgetsAVanishedClient_data() {
    QTest::addColumn<bool>("abort");

    QTest::newRow("closes") << false;
    QTest::newRow("aborts") << true;
}

void TestSimulator::forgetsAVanishedClient() {
    QFETCH(bool, abort);

    QSignalSpy received(simulator.get(), &Simulator::lineReceived);
    QSignalSpy closed(simulator.get(), &Simulator::sessionClosed);
    QTRY_COMPARE_WITH_TIMEOUT(simulator->sessionCount(), 1, Timeout);
    client.write("*idn");
    // abort() discards what Qt still holds, so the partial line has to be handed to the system
    // first.
    QVERIFY(client.flush());
    if (abort)
        client.abort();
    else
        client.disconnectFromHost();

    QVERIFY(closed.wait(Timeout));
    QCOMPARE(simulator->sessionCount(), 0);
    // Session objects may be deleted only after the signal, once control returns to the event
    // loop, so this check needs to retry. An object that stayed would add up with every client.
    QTRY_VERIFY_WITH_TIMEOUT(simulator->findChildren<Session *>().isEmpty(), Timeout);
    // The bytes before the break had no LF. They must not be run or reported as a line when the
    // connection ends.
    QCOMPARE(received.count(), 0);

    // A new session starts with an empty line buffer.
    QVERIFY(connectClient(client));
    // If the *idn of the old session had survived, this "?" would complete it and the identity
    // would come back. In an empty buffer it is only an undefined header without a reply, so the
    // first answer is the 1.
    client.write("?\n*opc?\n");
    QCOMPARE(receive(client, 2), QByteArray("1\n"));
}

void TestSimulator::pausesForAClientThatDoesNotRead() {
    QSignalSpy paused(simulator.get(), &Simulator::readingPaused);
    QSignalSpy resumed(simulator.get(), &Simulator::readingResumed);
    // With at most 4096 bytes held by Qt and a small buffer requested from the system, the client
    // soon stops accepting data and the replies back up on the simulator's side.
    client.setReadBufferSize(4096);
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);

    // Megabytes of replies, far more than the socket buffers hold.
    const int lines = 40000;
    QByteArray commands;
    QByteArray replies;
    for (int i = 0; i < lines; ++i) {
        // Keeps the value within the 0 to 255 that *ese accepts. As it changes from line to line,
        // a lost or swapped reply shows up in the comparison.
        const QByteArray value = QByteArray::number(i % 256);
        commands += "*ese " + value + ";*ese?;*idn?;*idn?;*idn?;*idn?\n";
        // The identity has at least 36 bytes before the version, so a reply line takes 1 + 4 * 37
        // + 1 = 150 bytes or more, and 40000 of them come to 6 MB.
        replies += value + (';' + identity().chopped(1)).repeated(4) + '\n';
    }
    client.write(commands);
    QVERIFY(paused.wait(Timeout));

    // 0 lifts the limit, so the client reads freely again and the backlog can drain. The simulator
    // then has to take up the remaining commands, with every reply in place and in order.
    client.setReadBufferSize(0);
    QCOMPARE(receive(client, replies.size()), replies);
    // How often reading stops and resumes depends on buffer sizes and timing, so only a first
    // resumption is required.
    QVERIFY(resumed.count() > 0);
}

void TestSimulator::logsEachLine() {
    QBuffer log;
    QVERIFY(log.open(QIODevice::WriteOnly));
    const TrafficLog trafficLog(simulator.get(), &log);
    QUdpSocket controller;
    QVERIFY(receiveRequestsOn(controller));

    // A logged of its own, so that the log starts with its session.
    QTcpSocket logged;
    QVERIFY(connectClient(logged));
    const QByteArray peer = "127.0.0.1:" + QByteArray::number(logged.localPort());
    logged.write("*idn?\r\n*SRE 4 ; typingerror\n");
    QVERIFY(receive(logged, identity().size()) == identity());
    // The second line sends no reply, so its datagram is the sign that it has been run.
    // Disconnecting earlier could end the session before the request is logged.
    QTRY_VERIFY_WITH_TIMEOUT(controller.hasPendingDatagrams(), Timeout);
    logged.disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(simulator->sessionCount(), 1, Timeout);

    // The first character gives the kind of entry: + and - for a session opened and closed, < for
    // a line received, > for a reply, ! for a service request with its status byte. The received
    // CR shows as \r, while the LF that ended the line is left out.
    const QByteArray expected =
        "+ " + peer + '\n' + "< *idn?\\r\n" + "> " + identity() + "< *SRE 4 ; typingerror\n" +
        "! 68 127.0.0.1:" + QByteArray::number(controller.localPort()) + '\n' + "- " + peer + '\n';
    QCOMPARE(log.data(), expected);
}

void TestSimulator::escapesLoggedBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("printable") << QByteArray("MEAS:VOLT? ; \"x\"~")
                               << QByteArray("MEAS:VOLT? ; \"x\"~");
    QTest::newRow("line ends and tab") << QByteArray("a\r\n\tb") << QByteArray("a\\r\\n\\tb");
    // Doubling the backslash keeps the log unambiguous: the four typed characters \x41 cannot be
    // confused with the escape for a single byte.
    QTest::newRow("backslash") << QByteArray("\\x41") << QByteArray("\\\\x41");
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end. 0x7f is escaped like the control bytes, so ~ (0x7e) is the last character shown as it
    // is.
    QTest::newRow("control and high bytes")
        << QByteArray("\x00\x1f\x7f\x80\xff", 5) << QByteArray("\\x00\\x1f\\x7f\\x80\\xff");
}

void TestSimulator::escapesLoggedBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);

    QCOMPARE(TrafficLog::escaped(bytes), text);
}

QTEST_GUILESS_MAIN(TestSimulator)

#include "tst_simulator.moc"
