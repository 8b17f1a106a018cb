// The real vexa-sim process against clients that misbehave: endless lines,
// odd bytes, floods of commands whose replies are never read, more clients
// than it serves, and clients that vanish at every step. It must keep
// running with bounded memory, lose no reply it owes, and answer a normal
// "*idn?" afterwards. One process serves all cases, as a demo's would.

#include "residentmemory.h"
#include "session.h"
#include "simulator.h"
#include "socketcalls.h"
#include "wine.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

constexpr int Patience = 60000; // ms
constexpr qint64 MiB = 1024 * 1024;
// More than this above its size before a case means the simulator holds
// what it was sent.
constexpr double MemoryBound = 8; // MiB

constexpr char Identity[] = "Morvane,VEXA-ETH Simulator,SIM-0001," VEXA_SIM_VERSION "\n";
constexpr char NoError[] = "0,\"No error\"\n";
constexpr char TooMuchData[] = "-223,\"Too much data\"\n";
constexpr char UndefinedHeader[] = "-113,\"Undefined header\"\n";

QByteArray allBytesButLineEnd() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != '\n')
            bytes += char(value);
    }
    return bytes;
}

// A connection the simulator has already ended (a refused client whose
// write met the close) has nothing left to reset.
void resetConnection(QTcpSocket &socket) {
    if (socket.state() == QAbstractSocket::ConnectedState)
        QVERIFY(SocketCalls::lingerNotOnClose(socket.socketDescriptor()));
    socket.abort();
}

} // namespace

class TestHostileClients : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void endlessLine();
    void oddLines_data();
    void oddLines();
    void floodWithoutReading();
    void manyClients();
    void vanishingClients_data();
    void vanishingClients();

private:
    std::unique_ptr<QTcpSocket> connectClient();
    bool waitForTakeUp(int clients);
    // Sends the lines and returns the first replies, `count` of them.
    QByteArray ask(QTcpSocket &client, const QByteArray &lines, int count = 1);
    void roundTrip();
    void readLog();
    void checkMemory(const char *what, const QString &figures);
    // Writes everything, keeping at most a few MiB waiting in this process.
    bool stream(QTcpSocket &client, const QByteArray &chunk, qint64 total);
    int openSessions() const { return opened - closed; }

    QProcess simulator;
    QUdpSocket serviceRequests; // takes the simulator's datagrams off the loopback
    quint16 port = 0;
    QByteArray logTail;
    int opened = 0;
    int closed = 0;
    int refused = 0;
    int paused = 0;
    int discarded = 0;
    double baseline = 0;
};

void TestHostileClients::initTestCase() {
    QVERIFY(serviceRequests.bind(QHostAddress::LocalHost, 0));
    connect(&simulator, &QProcess::readyReadStandardError, this, &TestHostileClients::readLog);
    simulator.start(QStringLiteral(VEXA_SIM),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--srq-port"),
                     QString::number(serviceRequests.localPort()), QStringLiteral("--verbose")});
    QVERIFY2(simulator.waitForStarted(Patience), qPrintable(simulator.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(simulator.canReadLine(), Patience);
    const QString listening = QString::fromLatin1(simulator.readLine()).trimmed();
    static const QRegularExpression announcement(
        QStringLiteral("^vexa-sim listening on 127\\.0\\.0\\.1:(\\d+)$"));
    const QRegularExpressionMatch match = announcement.match(listening);
    QVERIFY2(match.hasMatch(), qPrintable(listening));
    port = quint16(match.captured(1).toUInt());
}

// Each case starts with no session left from the one before.
void TestHostileClients::init() {
    QTRY_COMPARE_WITH_TIMEOUT(openSessions(), 0, Patience);
    baseline = ResidentMemory::current(simulator.processId());
    QVERIFY(ResidentMemory::resetPeak(simulator.processId()));
}

void TestHostileClients::cleanup() {
    QCOMPARE(simulator.state(), QProcess::Running);
    roundTrip();
}

void TestHostileClients::cleanupTestCase() {
    QCOMPARE(simulator.state(), QProcess::Running);
    simulator.kill();
    simulator.waitForFinished(Patience);
}

void TestHostileClients::readLog() {
    logTail += simulator.readAllStandardError();
    const qsizetype end = logTail.lastIndexOf('\n') + 1;
    const QList<QByteArray> lines = logTail.left(end).split('\n');
    logTail.remove(0, end);
    for (const QByteArray &line : lines) {
        if (line.startsWith("+ "))
            ++opened;
        else if (line.startsWith("- "))
            ++closed;
        else if (line.startsWith("# refused"))
            ++refused;
        else if (line.startsWith("# paused"))
            ++paused;
        else if (line.startsWith("# discarded"))
            ++discarded;
    }
}

std::unique_ptr<QTcpSocket> TestHostileClients::connectClient() {
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, port);
    if (!client->waitForConnected(Patience))
        qWarning("cannot connect to vexa-sim: %s", qPrintable(client->errorString()));
    return client;
}

// Until the simulator has logged that it served or refused this many
// clients in all; woken by each piece of its log, not by polling.
bool TestHostileClients::waitForTakeUp(int clients) {
    QSignalSpy logged(&simulator, &QProcess::readyReadStandardError);
    while (opened + refused < clients && logged.wait(Patience)) {
    }
    return opened + refused >= clients;
}

QByteArray TestHostileClients::ask(QTcpSocket &client, const QByteArray &lines, int count) {
    client.write(lines);
    QByteArray replies;
    const auto complete = [&] {
        replies += client.readAll();
        return replies.count('\n') >= count || client.state() != QAbstractSocket::ConnectedState;
    };
    // A short answer shows in the caller's comparison.
    if (!QTest::qWaitFor(complete, Patience))
        qWarning("vexa-sim gave %lld of %d replies", qlonglong(replies.count('\n')), count);
    return replies;
}

// The reply can come before the simulator's log line of the session does:
// until that is read, the next case would count this client as one of its own.
void TestHostileClients::roundTrip() {
    const int seen = opened + refused;
    const auto client = connectClient();
    QCOMPARE(ask(*client, "*idn?\n"), QByteArray(Identity));
    QVERIFY(waitForTakeUp(seen + 1));
}

bool TestHostileClients::stream(QTcpSocket &client, const QByteArray &chunk, qint64 total) {
    for (qint64 sent = 0; sent < total; sent += chunk.size()) {
        client.write(chunk);
        while (client.bytesToWrite() > 4 * MiB) {
            if (!client.waitForBytesWritten(Patience))
                return false;
        }
    }
    return QTest::qWaitFor(
        [&client] {
            return client.bytesToWrite() == 0;
        },
        Patience);
}

void TestHostileClients::checkMemory(const char *what, const QString &figures) {
    const double peak = ResidentMemory::peak(simulator.processId());
    qInfo("%s: %s; vexa-sim resident %.1f MiB before, peak %.1f MiB%s", what, qPrintable(figures),
          baseline, peak, ResidentMemory::unchecked());
    if (ResidentMemory::isMeaningful)
        QVERIFY2(peak - baseline < MemoryBound, "vexa-sim's memory grew with what it was sent");
}

// The line is dropped as it grows, and the same connection goes on once its
// LF comes.
void TestHostileClients::endlessLine() {
    constexpr qint64 total = 100 * MiB;
    const int discardedBefore = discarded;
    const auto client = connectClient();
    QVERIFY(stream(*client, QByteArray(MiB, 'x'), total));
    QCOMPARE(ask(*client, "\nsyst:err?\n*idn?\n", 2), QByteArray(TooMuchData) + Identity);
    QCOMPARE(discarded, discardedBefore + 1);
    checkMemory("100 MiB without a line end", QStringLiteral("%1 bytes").arg(total));
}

void TestHostileClients::oddLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("replies");

    const QByteArray query = "*idn?";
    QTest::newRow("a 64 KiB query")
        << query + QByteArray(Session::MaxLineLength - query.size(), ' ')
        << QByteArray(Identity) + NoError;
    QTest::newRow("a 64 KiB query and a CR")
        << query + QByteArray(Session::MaxLineLength - query.size(), ' ') + '\r'
        << QByteArray(Identity) + NoError;
    QTest::newRow("a byte over 64 KiB")
        << query + QByteArray(Session::MaxLineLength + 1 - query.size(), ' ')
        << QByteArray(TooMuchData);
    QTest::newRow("NUL and high bytes") << allBytesButLineEnd() << QByteArray(UndefinedHeader);
    QTest::newRow("NULs inside a query")
        << QByteArray("*idn?\0\0", 7) << QByteArray(UndefinedHeader);
}

// Each line is answered or reported in the error queue, and the connection
// goes on.
void TestHostileClients::oddLines() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, replies);
    const auto client = connectClient();
    QCOMPARE(ask(*client, line + "\nsyst:err?\n", int(replies.count('\n'))), replies);
    QCOMPARE(ask(*client, "*idn?\n"), QByteArray(Identity));
    checkMemory("odd line", QStringLiteral("%1 bytes").arg(line.size() + 1));
}

// The client sends many queries and reads none of the replies: the
// simulator stops reading rather than holding them, and once the client
// reads, every reply comes, in order.
void TestHostileClients::floodWithoutReading() {
    constexpr int count = 100000;
    const auto client = connectClient();
    // Qt reads nothing past its buffer, so the replies stay in the kernel.
    client->setReadBufferSize(1);
    const int pausedBefore = paused;
    client->write(QByteArray("*idn?\n").repeated(count));
    QTRY_VERIFY_WITH_TIMEOUT(paused > pausedBefore, Patience);
    checkMemory("flood of commands without reading",
                QStringLiteral("%1 queries (%2 bytes) with the replies left unread")
                    .arg(count)
                    .arg(count * 6));

    client->setReadBufferSize(0);
    QByteArray replies;
    const QByteArray expected = QByteArray(Identity).repeated(count);
    QTRY_VERIFY_WITH_TIMEOUT((replies += client->readAll()).size() >= expected.size(), Patience);
    QVERIFY(replies == expected);
}

// Beyond its limit the simulator refuses clients at once; those it serves
// are answered, and once they leave, new ones are served again.
void TestHostileClients::manyClients() {
    constexpr int count = 4 * Simulator::MaxSessions;
    const int refusedBefore = refused;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < count; ++i)
        clients.push_back(connectClient());
    QTRY_COMPARE_WITH_TIMEOUT(openSessions() + refused - refusedBefore, count, Patience);
    QCOMPARE(openSessions(), Simulator::MaxSessions);

    int answered = 0;
    int dropped = 0;
    for (const auto &client : clients) {
        const QByteArray reply = ask(*client, "*idn?\n");
        if (reply == Identity)
            ++answered;
        else if (reply.isEmpty() && client->state() != QAbstractSocket::ConnectedState)
            ++dropped;
    }
    QCOMPARE(answered, Simulator::MaxSessions);
    QCOMPARE(dropped, count - Simulator::MaxSessions);
    clients.clear();
    QTRY_COMPARE_WITH_TIMEOUT(openSessions(), 0, Patience);
    checkMemory("many clients", QStringLiteral("%1 at once").arg(count));
}

void TestHostileClients::vanishingClients_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("waitForPause");

    QTest::newRow("leave at once") << 500 << QByteArray() << false << false;
    QTest::newRow("reset at once") << 500 << QByteArray() << true << false;
    QTest::newRow("leave in the middle of a line") << 500 << QByteArray("*id") << false << false;
    QTest::newRow("leave before the reply") << 500 << QByteArray("*idn?\n") << false << false;
    QTest::newRow("reset before the reply") << 500 << QByteArray("*idn?\n") << true << false;
    QTest::newRow("reset in a 1 MiB line") << 50 << QByteArray(MiB, 'x') << true << false;
    QTest::newRow("reset while replies wait unread")
        << 20 << QByteArray("*idn?\n").repeated(20000) << true << true;
}

// A session that loses its client is ended, whatever state it was in: the
// limit of sessions would otherwise lock new clients out.
void TestHostileClients::vanishingClients() {
    QFETCH(int, count);
    QFETCH(QByteArray, sent);
    QFETCH(bool, reset);
    QFETCH(bool, waitForPause);

    // A client gone before its reply comes answers the reply with a reset.
    // The simulator, a Wine program too, keeps each session whose reset it
    // missed, and at MaxSessions it serves no one; so these rows are
    // skipped before any client, which would leave a session to the next.
    if ((reset || sent.contains('\n')) && Wine::isRunning())
        QSKIP(Wine::ResetWhileDeselected);
    const int seenBefore = opened + refused;
    for (int i = 0; i < count; ++i) {
        const auto client = connectClient();
        QVERIFY(client->state() == QAbstractSocket::ConnectedState);
        if (waitForPause)
            client->setReadBufferSize(1);
        const int pausedBefore = paused;
        if (!sent.isEmpty()) {
            client->write(sent);
            client->flush();
        }
        if (waitForPause)
            QTRY_VERIFY_WITH_TIMEOUT(paused > pausedBefore, Patience);
        if (reset) {
            // Qt's listener drops a connection reset before it was accepted
            // (its peer can no longer be read), so the simulator would never
            // see a client reset that early; a loaded machine makes it likely.
            QVERIFY(waitForTakeUp(seenBefore + i + 1));
            resetConnection(*client);
        } else {
            client->disconnectFromHost();
        }
    }
    // Clients gone before the simulator took them up are still to be taken
    // up, and each may be served or refused while the others wait.
    QTRY_COMPARE_WITH_TIMEOUT(opened + refused - seenBefore, count, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(openSessions(), 0, Patience);
    checkMemory("vanishing clients",
                QStringLiteral("%1 clients, %2 bytes each").arg(count).arg(sent.size()));
}

QTEST_GUILESS_MAIN(TestHostileClients)
#include "tst_hostileclients.moc"
