// The window against instruments that misbehave: endless replies, odd bytes,
// connections that break or stall, floods of datagrams, and the window closed
// in the middle of all that. Whatever comes, the window keeps running with
// bounded memory, shows what arrived, and a normal "*idn?" round trip works
// afterwards.
//
// The window runs in this process: the program connects only to port 8462
// of an address typed into it, which no outside process can type, so the
// close cases destroy the real window here and fail on any warning.

#include "link/tcplink.h"
#include "residentmemory.h"
#include "scriptedpeer.h"
#include "windowfixture.h"
#include "wine.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <memory>

namespace {

constexpr int Patience = 60000; // ms
constexpr qint64 MiB = 1024 * 1024;

constexpr char Identity[] = "Morvane,VEXA-ETH Simulator,SIM-0001,1.0.0\n";

QByteArray everyByte() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += char(value);
    return bytes;
}

qint64 ownPid() {
    return QCoreApplication::applicationPid();
}

void report(const char *what, const QString &figures, double baseline, double peak) {
    qInfo("%s: %s; resident %.1f MiB before, peak %.1f MiB%s", what, qPrintable(figures), baseline,
          peak, ResidentMemory::unchecked());
}

} // namespace

class TestHostilePeers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void endlessReply();
    void oddReplies_data();
    void oddReplies();
    void brokenConnection_data();
    void brokenConnection();
    void peerThatNeverReads();
    void datagramFlood();
    void closedWindow_data();
    void closedWindow();

private:
    TcpLink *link() const {
        return ui->window.findChild<TcpLink *>(QStringLiteral("vexa_eth_tcp"));
    }
    void roundTrip();

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> ui;
};

void TestHostilePeers::init() {
    peer = std::make_unique<ScriptedPeer>();
    ui = std::make_unique<WindowFixture>(peer->port());
    QVERIFY(ui->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
}

void TestHostilePeers::cleanup() {
    ui.reset();
    peer.reset();
}

// Send single with the default "*idn?", and the peer's answer in the Answer box.
void TestHostilePeers::roundTrip() {
    QTRY_VERIFY_WITH_TIMEOUT(ui->button("SendTCPSingle")->isEnabled(), Patience);
    QCOMPARE(ui->edit("Senddata")->text(), QStringLiteral("*idn?"));
    const qsizetype asked = peer->lines().count("*idn?");
    ui->click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer->lines().count("*idn?"), asked + 1, Patience);
    peer->send(Identity);
    QTRY_COMPARE_WITH_TIMEOUT(ui->answer()->text(), answerText(Identity), Patience);
}

// A reply that never ends: the box keeps its newest Capacity characters and
// the window does not keep the rest.
void TestHostilePeers::endlessReply() {
    constexpr qint64 total = 100 * MiB;
    constexpr qint64 window = 4 * MiB; // what may be on its way at once
    // Each arrival reports what waits, and the window takes all of it.
    QSignalSpy arrivals(link(), &TcpLink::dataArrival);
    qint64 received = 0;
    const auto receivedSoFar = [&] {
        while (!arrivals.isEmpty())
            received += arrivals.takeFirst().constFirst().toLongLong();
        return received;
    };

    const double baseline = ResidentMemory::current(ownPid());
    QVERIFY(ResidentMemory::resetPeak(ownPid()));
    const QByteArray chunk(MiB, 'x');
    for (qint64 sent = 0; sent < total; sent += chunk.size()) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return sent - receivedSoFar() < window;
            },
            Patience));
        peer->send(chunk);
    }
    QTRY_COMPARE_WITH_TIMEOUT(receivedSoFar(), total, Patience);
    const double peak = ResidentMemory::peak(ownPid());
    report("100 MiB without a line end", QStringLiteral("%1 bytes").arg(total), baseline, peak);

    QCOMPARE(ui->answer()->text(), QString(AnswerBox::Capacity, QLatin1Char('x')));
    if (ResidentMemory::isMeaningful)
        QVERIFY2(peak - baseline < 64, "the window's memory grew with the reply");
    roundTrip();
}

void TestHostilePeers::oddReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("64 KiB line") << QByteArray(64 * 1024, 'a') + '\n';
    QTest::newRow("every byte value") << everyByte() + '\n';
    QTest::newRow("NUL and high bytes, no line end") << QByteArray("\0\x80\xff\0\xfe", 5);
    QTest::newRow("the text <LF> itself") << QByteArray("<LF>\n<L\nF>\n");
    QTest::newRow("CR before each LF") << QByteArray("+2.30E+02\r\n+5.00E+00\r\n");
}

void TestHostilePeers::oddReplies() {
    QFETCH(QByteArray, reply);
    peer->send(reply);
    QTRY_COMPARE_WITH_TIMEOUT(ui->answer()->text(), answerText(reply), Patience);
    roundTrip();
}

void TestHostilePeers::brokenConnection_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("closes in the middle of a reply") << false;
    QTest::newRow("resets in the middle of a reply") << true;
}

// What arrived before the break stays shown; a new connection works.
void TestHostilePeers::brokenConnection() {
    QFETCH(bool, reset);
    const QByteArray half = QByteArray(Identity).left(11);
    peer->send(half);
    QTRY_COMPARE_WITH_TIMEOUT(ui->answer()->text(), answerText(half), Patience);

    if (reset)
        peer->resetClient();
    else
        peer->closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(ui->state(), QStringLiteral("Disconnected"), Patience);
    QCOMPARE(ui->answer()->text(), answerText(half));
    QVERIFY(ui->button("Connect")->isEnabled());

    QVERIFY(ui->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    roundTrip();
}

// Once the kernel's buffers are full no send completes, so a sequence waits
// for its first query for good, and its resend timer offers that query again
// every 10 ms. What cannot go out must not pile up in the window.
void TestHostilePeers::peerThatNeverReads() {
    peer->setReading(false);
    const QString longLine(32000, QLatin1Char('v'));
    // Fill the buffers with long single commands until one does not go out.
    QPushButton *sendSingle = ui->button("SendTCPSingle");
    ui->edit("Senddata")->setText(longLine);
    int singles = 0;
    for (bool stalled = false; !stalled; ++singles) {
        QVERIFY2(singles < 2000, "64 MB went out to a peer that does not read");
        ui->click("SendTCPSingle");
        // A refused send leaves the button enabled; a send that is taken
        // but never finishes leaves it disabled.
        stalled = sendSingle->isEnabled() || !QTest::qWaitFor(
                                                 [sendSingle] {
                                                     return sendSingle->isEnabled();
                                                 },
                                                 2000);
    }

    ui->edit("SendMultiple1")->setText(longLine);
    ui->edit("RepeatCounter")->setText(QStringLiteral("32767"));
    auto *timer = ui->window.findChild<PreciseTimer *>(QStringLiteral("ResendTimer"));
    QVERIFY(timer);
    QSignalSpy ticks(timer, &PreciseTimer::timeout);
    ui->click("SendTCPMultiple");
    const double baseline = ResidentMemory::current(ownPid());
    QVERIFY(ResidentMemory::resetPeak(ownPid()));
    const qsizetype stalledAt = ticks.size();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() - stalledAt >= 300, Patience);
    const double peak = ResidentMemory::peak(ownPid());
    QCOMPARE(ui->sendMode(), Vexa::FirstQueryMode);
    report("a peer that never reads, during a sequence",
           QStringLiteral("%1 commands of %2 bytes to fill the buffers, then %3 ticks of the "
                          "resend timer offering one of them")
               .arg(singles)
               .arg(longLine.size() + 1)
               .arg(ticks.size() - stalledAt),
           baseline, peak);
    if (ResidentMemory::isMeaningful)
        QVERIFY2(peak - baseline < 4, "unsent queries piled up in the window");

    // Still answering the operator: Disconnect works at once.
    ui->click("Disconnect");
    QCOMPARE(ui->state(), QStringLiteral("Disconnected"));
    // The close reaches the peer behind what it has not read yet.
    peer->setReading(true);
    QTRY_VERIFY_WITH_TIMEOUT(!peer->hasClient(), Patience);
    QVERIFY(ui->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    ui->edit("Senddata")->setText(QStringLiteral("*idn?"));
    roundTrip();
}

// Datagrams of any size and content, far more than the window can take in:
// the status byte of the last request is shown, one notice is open with at
// most one more to come, and memory stays flat.
void TestHostilePeers::datagramFlood() {
    constexpr int count = 100000;
    constexpr qsizetype largest = 65507;
    const quint16 port = ui->window.serviceRequestPort();
    QVERIFY(port != 0);

    QRandomGenerator random(Vexa::Port);
    QByteArray pool(largest, Qt::Uninitialized);
    for (char &byte : pool)
        byte = char(random.bounded(256));

    QUdpSocket instrument;
    const double baseline = ResidentMemory::current(ownPid());
    QVERIFY(ResidentMemory::resetPeak(ownPid()));
    qint64 bytes = 0;
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        // One in a hundred empty, one in a hundred as large as UDP allows;
        // every other one a service request.
        const qsizetype size = i % 100 == 0 ? 0 : i % 100 == 1 ? largest : random.bounded(1, 4097);
        QByteArray datagram = pool.left(size);
        if (size > 0 && i % 2 == 0)
            datagram[0] = Vexa::ServiceRequestMarker;
        if (instrument.writeDatagram(datagram, QHostAddress::LocalHost, port) == size)
            bytes += size;
        else
            ++refused;
        if (i % 32 == 31)
            QCoreApplication::processEvents();
    }
    // Whatever the kernel dropped, a request sent once the flood is over arrives.
    const QByteArray last = QByteArray(1, Vexa::ServiceRequestMarker) + char(171);
    QVERIFY(QTest::qWaitFor(
        [&] {
            instrument.writeDatagram(last, QHostAddress::LocalHost, port);
            QCoreApplication::processEvents();
            return ui->edit("STBRegBox")->text() == QLatin1String("171");
        },
        Patience));
    const double peak = ResidentMemory::peak(ownPid());
    report("datagram flood",
           QStringLiteral("%1 datagrams, %2 bytes sent, %3 refused by the sender's kernel")
               .arg(count)
               .arg(bytes)
               .arg(refused),
           baseline, peak);

    QCOMPARE(shownNotices(ui->window).size(), 1);
    QVERIFY(dismissNotice(ui->window));
    // The requests that came while it was open give one more notice, and only one.
    QTRY_COMPARE_WITH_TIMEOUT(shownNotices(ui->window).size(), 1, Patience);
    QVERIFY(dismissNotice(ui->window));
    QTRY_COMPARE_WITH_TIMEOUT(shownNotices(ui->window).size(), 0, Patience);
    if (ResidentMemory::isMeaningful)
        QVERIFY2(peak - baseline < 32, "the window's memory grew with the flood");
    roundTrip();
}

void TestHostilePeers::closedWindow_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("while connected") << QStringLiteral("connected");
    QTest::newRow("while a sequence runs") << QStringLiteral("sequence");
    QTest::newRow("while a notice is open") << QStringLiteral("notice");
}

// Closing the window ends the program: no handler may run on the way out,
// nothing may warn, and the instrument sees the connection end.
void TestHostilePeers::closedWindow() {
    QFETCH(QString, situation);
    failOnWarnings();

    if (situation == QLatin1String("sequence")) {
        ui->edit("RepeatCounter")->setText(QStringLiteral("32767"));
        ui->click("SendTCPMultiple");
        QTRY_VERIFY_WITH_TIMEOUT(peer->lines().size() >= 6, Patience);
    } else if (situation == QLatin1String("notice")) {
        // One notice open and one more waiting for it to be dismissed.
        QUdpSocket instrument;
        const quint16 port = ui->window.serviceRequestPort();
        const QByteArray request = QByteArray(1, Vexa::ServiceRequestMarker) + char(68);
        instrument.writeDatagram(request, QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(shownNotices(ui->window).size(), 1, Patience);
        instrument.writeDatagram(request + char(69), QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(ui->edit("STBRegBox")->text(), QStringLiteral("69"), Patience);
    }
    peer->send(QByteArray(Identity).left(11));

    ui->window.close();
    ui.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window closes with the partial reply unread, so its side resets
    // the link, and the peer, whose socket is a Wine one too, misses that.
    if (Wine::isRunning())
        QSKIP(Wine::ResetWhileDeselected);
    QTRY_VERIFY_WITH_TIMEOUT(!peer->hasClient(), Patience);
}

QTEST_MAIN(TestHostilePeers)
#include "tst_hostilepeers.moc"
