// The measurement sequence and the books of the exchange without the window:
// the session drives a real link to a scripted instrument that answers each
// query line with a number of its own, and what it told the readings, the log
// and the trace is read back.

#include "link/tcplink.h"
#include "link/trace.h"
#include "patience.h"
#include "protocol/protocol.h"
#include "scriptedpeer.h"
#include "session/measurementsession.h"
#include "timing/precisetimer.h"
#include "tracecapture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <utility>

namespace {

QStringList queries() {
    return {QStringLiteral("measure:voltage?"), QStringLiteral("measure:current?"),
            QStringLiteral("measure:power?")};
}

// A session on a link to a scripted instrument. The instrument answers the
// n-th line that asks with "n.5", so that each reply tells which line it
// answers; a Clear Error gets the instrument's "0,\"No error\"".
class SessionRig : public QObject {
public:
    SessionRig() {
        link.setRemoteHost(QStringLiteral("127.0.0.1"));
        connect(&peer, &ScriptedPeer::bytesReceived, this, &SessionRig::answer);
    }

    bool connectLink() {
        QSignalSpy connected(&link, &TcpLink::connected);
        session.connecting();
        link.connectToRemoteHost();
        return connected.wait(Patience) && QTest::qWaitFor(
                                               [this] {
                                                   return peer.hasClient();
                                               },
                                               Patience);
    }

    PreciseTimer *timer() const {
        return session.findChild<PreciseTimer *>(QStringLiteral("ResendTimer"));
    }

    // The command and reply rows of the log, as "> line" and "< reply = line".
    QStringList exchange() const {
        QStringList rows;
        const ExchangeLog &log = session.log();
        for (quint64 serial = log.firstSerial(); serial < log.endSerial(); ++serial) {
            const LogRow &row = log.row(serial);
            if (row.kind == LogRow::Kind::Command)
                rows << QStringLiteral("> ") + QString::fromLatin1(row.text);
            else if (row.kind == LogRow::Kind::Reply)
                rows << QStringLiteral("< %1 = %2")
                            .arg(QString::fromLatin1(row.text), QString::fromLatin1(row.answers));
        }
        return rows;
    }

    ScriptedPeer peer;
    TcpLink link{peer.port()};
    QStringList boxes = queries();
    int boxReads = 0;
    MeasurementSession session{&link, [this](int query) {
                                   ++boxReads;
                                   return boxes.at(query - 1);
                               }};
    bool answering = true;
    int asked = 0;

private:
    void answer() {
        const QList<QByteArray> lines = peer.lines();
        QByteArray replies;
        for (; answered < lines.size(); ++answered) {
            const QByteArray &line = lines.at(answered);
            if (line == Vexa::ClearErrorCommand)
                replies += "0,\"No error\"\n";
            else if (line.contains('?'))
                replies += QByteArray::number(++asked) + ".5\n";
        }
        if (answering && !replies.isEmpty())
            peer.send(replies);
    }

    qsizetype answered = 0;
};

// The lines of that many whole cycles of the queries.
QList<QByteArray> cycleLines(int count) {
    const QStringList all = queries();
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        for (const QString &query : std::as_const(all))
            lines << query.toLatin1();
    return lines;
}

} // namespace

class TestMeasurementSession : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void fullRun();
    void stopKeepsConnection();
    void lossMidRunEndsRun();
    void resentFirstQueryCountsEachSend();
    void serviceCommandDuringRun_data();
    void serviceCommandDuringRun();
};

void TestMeasurementSession::cleanup() {
    QLoggingCategory::setFilterRules(QString());
}

// Repeat 2: three cycles, each box read as its query goes out, each reply a
// reading of its own box and cycle with its round trip, paired in the log with
// the line it answers, and each line in the trace as handed to the socket.
void TestMeasurementSession::fullRun() {
    Trace::switchOn();
    const TraceCapture capture;
    SessionRig rig;
    QVERIFY(rig.connectLink());
    QSignalSpy cycles(&rig.session, &MeasurementSession::cycleStarted);
    QSignalSpy sent(&rig.session, &MeasurementSession::cycleSent);
    QSignalSpy finished(&rig.session, &MeasurementSession::runSendsFinished);
    QSignalSpy singles(&rig.session, &MeasurementSession::singleSendCompleted);

    rig.session.start(2);
    QCOMPARE(rig.session.publicvars().SendMode, Vexa::FirstQueryMode);
    QCOMPARE(rig.session.publicvars().RepeatsLeft, qint16(2));
    QVERIFY(rig.timer()->isActive());
    QVERIFY(finished.wait(Patience));
    const ReadingsRun &run = rig.session.readings();
    QTRY_COMPARE_WITH_TIMEOUT(run.readings(), std::size_t(9), Patience);

    QCOMPARE(rig.peer.lines(), cycleLines(3));
    QCOMPARE(rig.boxReads, 9);
    QCOMPARE(cycles.size(), 2);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0).at(0).value<qint16>(), qint16(1));
    QCOMPARE(sent.at(1).at(0).value<qint16>(), qint16(0));
    QCOMPARE(sent.at(2).at(0).value<qint16>(), qint16(0));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(singles.size(), 0);
    QCOMPARE(rig.session.publicvars().SendMode, Vexa::SingleMode);
    QCOMPARE(rig.session.publicvars().RepeatsLeft, qint16(0));
    QVERIFY(!rig.timer()->isActive());
    QVERIFY(!run.isRunning());

    QStringList expected;
    for (int line = 1; line <= 9; ++line) {
        const QString query = queries().at((line - 1) % 3);
        expected << QStringLiteral("> ") + query;
        expected << QStringLiteral("< %1.5 = %2").arg(line).arg(query);
    }
    // The queries go out back to back; the replies follow in their order.
    QTRY_COMPARE_WITH_TIMEOUT(rig.exchange().size(), 18, Patience);
    const QRegularExpression command(QStringLiteral("^> "));
    const QRegularExpression reply(QStringLiteral("^< "));
    QCOMPARE(rig.exchange().filter(command), expected.filter(command));
    QCOMPARE(rig.exchange().filter(reply), expected.filter(reply));
    for (int query = 1; query <= 3; ++query) {
        const ReadingSeries &series = run.series(query);
        QCOMPARE(series.size(), std::size_t(3));
        for (std::size_t i = 0; i < series.size(); ++i) {
            QCOMPARE(series.at(i).cycle, qint32(i + 1));
            QCOMPARE(series.at(i).value, double(3 * int(i) + query) + 0.5);
            QVERIFY(!std::isnan(series.at(i).roundTripMs));
        }
    }

    QStringList handed = TraceCapture::lines().filter(QStringLiteral("> 127.0.0.1:"));
    QCOMPARE(handed.size(), 9);
    for (int line = 0; line < 9; ++line) {
        const QString query = queries().at(line % 3);
        QVERIFY2(
            handed.at(line).endsWith(QStringLiteral(" %1 %2<LF>").arg(query.size() + 1).arg(query)),
            qPrintable(handed.at(line)));
    }
}

// A stop keeps the connection: what was sent is still answered and paired,
// no query follows, and another run may start once the stopped run's sends
// are done. A single command after it gets its own reply.
void TestMeasurementSession::stopKeepsConnection() {
    SessionRig rig;
    QVERIFY(rig.connectLink());
    QSignalSpy finished(&rig.session, &MeasurementSession::runSendsFinished);
    rig.session.start(10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.session.readings().readings() >= 6, Patience);
    rig.session.stop();
    QCOMPARE(rig.session.publicvars().SendMode, Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    QVERIFY(!rig.session.readings().isRunning());
    QVERIFY(finished.size() == 1 || finished.wait(Patience));
    QCOMPARE(finished.size(), 1);
    // A second stop does nothing.
    rig.session.stop();
    QCOMPARE(finished.size(), 1);

    const qsizetype queriesSent = rig.peer.lines().size();
    QVERIFY(rig.session.sendLine(QStringLiteral("*idn?"), {CommandOrigin::Kind::Single}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines().size(), queriesSent + 1, Patience);
    QCOMPARE(rig.peer.lines().mid(0, queriesSent),
             cycleLines(int(queriesSent + 2) / 3).mid(0, queriesSent));
    QCOMPARE(rig.peer.lines().constLast(), QByteArray("*idn?"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.exchange().constLast(),
                              QStringLiteral("< %1.5 = *idn?").arg(queriesSent + 1), Patience);
    QCOMPARE(rig.link.isConnected(), true);
}

// The instrument closes the link mid-run: the run ends there, and nothing of
// it goes out on the next connection, which pairs its first reply anew.
void TestMeasurementSession::lossMidRunEndsRun() {
    SessionRig rig;
    QVERIFY(rig.connectLink());
    rig.session.start(10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.session.readings().readings() >= 6, Patience);
    // Replies still due when the link goes are never paired with the next link's lines.
    rig.answering = false;
    QSignalSpy closed(&rig.link, &TcpLink::closed);
    rig.peer.closeClient();
    QVERIFY(closed.wait(Patience));
    QCOMPARE(rig.session.publicvars().SendMode, Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    QVERIFY(!rig.session.readings().isRunning());
    const int boxReads = rig.boxReads;

    QTRY_VERIFY_WITH_TIMEOUT(!rig.peer.hasClient(), Patience);
    const qsizetype before = rig.peer.lines().size();
    rig.answering = true;
    QVERIFY(rig.connectLink());
    QVERIFY(rig.session.sendLine(QStringLiteral("*idn?"), {CommandOrigin::Kind::Single}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines().size(), before + 1, Patience);
    QCOMPARE(rig.peer.lines().constLast(), QByteArray("*idn?"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.exchange().constLast().endsWith(QStringLiteral(".5 = *idn?")),
                             Patience);
    QCOMPARE(rig.boxReads, boxReads);
}

// While no send can complete the resend timer offers the first query again at
// each tick. Each send is the box's, read anew, and counts: every reply is a
// reading of query 1 paired with its own line.
void TestMeasurementSession::resentFirstQueryCountsEachSend() {
    SessionRig rig;
    QVERIFY(rig.connectLink());
    // A command far larger than the kernel's buffers holds every later send back.
    rig.peer.setReading(false);
    QVERIFY(rig.session.sendLine(QString(64 << 20, u' '), {CommandOrigin::Kind::Single}));
    QSignalSpy ticks(rig.timer(), &PreciseTimer::timeout);
    rig.session.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, Patience);
    rig.peer.setReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.session.publicvars().SendMode, Vexa::SingleMode, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(rig.link.unfinishedSends() == 0, Patience);

    QList<QByteArray> lines = rig.peer.lines().mid(1);
    const qsizetype firsts = lines.count(queries().at(0).toLatin1());
    QVERIFY2(firsts >= 3, qPrintable(QString::number(firsts)));
    QCOMPARE(lines.mid(0, firsts), QList<QByteArray>(firsts, queries().at(0).toLatin1()));
    QCOMPARE(lines.mid(firsts),
             QList<QByteArray>({queries().at(1).toLatin1(), queries().at(2).toLatin1()}));
    QCOMPARE(rig.boxReads, int(firsts) + 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.session.readings().readings(), std::size_t(firsts + 2), Patience);
    const ReadingSeries &first = rig.session.readings().series(1);
    QCOMPARE(first.size(), std::size_t(firsts));
    for (std::size_t i = 0; i < first.size(); ++i)
        QCOMPARE(first.at(i).value, double(i + 1) + 0.5);
    QCOMPARE(rig.session.readings().series(2).at(0).value, double(firsts + 1) + 0.5);
    QCOMPARE(rig.session.readings().series(3).at(0).value, double(firsts + 2) + 0.5);
}

// Force SRQ or Clear Error sent at the run's first tick, right after its
// first query: a completion does not say which send it belongs to, so the
// command's counts as a step and the run ends one completion early, the last
// query's completion then read as a single command's. Its reply, if any, is
// paired with it and is no reading.
void TestMeasurementSession::serviceCommandDuringRun_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("Force SRQ") << int(CommandOrigin::Kind::ForceSrq)
                               << QByteArray(Vexa::ForceSrqCommand);
    QTest::newRow("Clear Error") << int(CommandOrigin::Kind::ClearError)
                                 << QByteArray(Vexa::ClearErrorCommand);
}

void TestMeasurementSession::serviceCommandDuringRun() {
    QFETCH(int, kind);
    QFETCH(QByteArray, command);
    SessionRig rig;
    QVERIFY(rig.connectLink());
    QSignalSpy finished(&rig.session, &MeasurementSession::runSendsFinished);
    QSignalSpy singles(&rig.session, &MeasurementSession::singleSendCompleted);
    QObject watcher;
    bool sent = false;
    connect(rig.timer(), &PreciseTimer::timeout, &watcher, [&] {
        if (!std::exchange(sent, true))
            QVERIFY(
                rig.session.sendLine(QString::fromLatin1(command), {CommandOrigin::Kind(kind)}));
    });
    rig.session.start(0);
    QVERIFY(finished.wait(Patience));
    QVERIFY(singles.size() == 1 || singles.wait(Patience));
    QCOMPARE(rig.session.publicvars().SendMode, Vexa::SingleMode);
    const QList<QByteArray> expected{queries().at(0).toLatin1(), command,
                                     queries().at(1).toLatin1(), queries().at(2).toLatin1()};
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), expected, Patience);

    const ReadingsRun &run = rig.session.readings();
    QTRY_COMPARE_WITH_TIMEOUT(run.readings(), std::size_t(3), Patience);
    const bool answered = command == Vexa::ClearErrorCommand;
    for (int query = 1; query <= 3; ++query)
        QCOMPARE(run.series(query).at(0).value, query + 0.5);
    const QRegularExpression reply(QStringLiteral("^< "));
    QTRY_COMPARE_WITH_TIMEOUT(rig.exchange().filter(reply).size(), answered ? 4 : 3, Patience);
    if (answered)
        QCOMPARE(rig.exchange().filter(reply).at(1),
                 QStringLiteral("< 0,\"No error\" = syst:err?"));
    const ExchangeLog &log = rig.session.log();
    for (quint64 serial = log.firstSerial(); serial < log.endSerial(); ++serial) {
        const LogRow &row = log.row(serial);
        if (row.kind == LogRow::Kind::Command && row.text == command)
            QCOMPARE(int(row.origin), kind);
    }
}

QTEST_GUILESS_MAIN(TestMeasurementSession)
#include "tst_measurementsession.moc"
