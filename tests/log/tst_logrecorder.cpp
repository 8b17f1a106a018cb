// The exchange log recorded as it grows: the file holds what the Log window's Save… writes,
// in a decimal-comma locale too, and keeps every row when the ring lets the oldest go or the
// log is cleared; a new recording takes a name of its own.

#include "log/logrecorder.h"
#include "log/logwindow.h"
#include "patience.h"
#include "recording/filecalls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TestLogRecorder : public QObject {
    Q_OBJECT

private slots:
    void recordedIsSaved_data();
    void recordedIsSaved();
    void pastTheRing();
    void cannotCreate();
    void isoTimeAcrossOffsets();
};

namespace {

const RecordFile::Timing Quick{5ms, 20ms, 5000ms};

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Commands with commas, quotes and control characters, their replies with round trips, a
// reply nothing asked for, the link's events and a service request.
void exchange(ExchangeLog &log, int n) {
    using Clock = ReplyLedger::Clock;
    static ReplyLedger ledger;
    const qint64 wall = QDateTime(QDate(2027, 1, 4), QTime(14, 27, 11)).toMSecsSinceEpoch() + n;
    const Clock::time_point start = Clock::now();
    LinkEvent opening = LinkEvent::now(LinkEvent::Kind::Opening, QStringLiteral("127.0.0.1:8462"));
    opening.what = QStringLiteral("connected, cycle %1").arg(n);
    log.record(opening);
    const QByteArray line = "disp:text \"a,b\";meas:volt?" + QByteArray::number(n);
    ledger.handed(line, {CommandOrigin::Kind::Query, n, 2}, start);
    log.command(line, {CommandOrigin::Kind::Query, n, 2}, wall);
    ledger.completed(start);
    log.replies(ledger.arrived("+1.25E+00\r\n"), wall + 1, start + 1250us);
    log.replies(ledger.arrived("late\tone\n"), wall + 2, start);
    LinkEvent datagram = LinkEvent::now(LinkEvent::Kind::Datagram, QStringLiteral("127.0.0.1:4"));
    datagram.bytes = QByteArray("\x01\x44");
    log.record(datagram);
}

} // namespace

void TestLogRecorder::recordedIsSaved_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << QStringLiteral("C");
    QTest::newRow("decimal comma") << QStringLiteral("de_DE");
}

// Started with rows in the log, the file starts with them, then takes each new one.
void TestLogRecorder::recordedIsSaved() {
    QFETCH(const QString, locale);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    QTemporaryDir folder;
    ExchangeLog log;
    LogWindow window(&log);
    for (int n = 1; n <= 3; ++n)
        exchange(log, n);
    LogRecorder recorder(&log, Quick);
    QVERIFY(recorder.start(folder.path()));
    for (int n = 4; n <= 40; ++n)
        exchange(log, n);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.file()->rowsWritten(), qint64(log.size()), Patience);
    QVERIFY(recorder.statusText().contains(recorder.file()->path()));
    recorder.stop();
    QVERIFY(recorder.file()->waitFinished(5s));
    window.model()->update();
    const QByteArray saved = window.csv();
    QLocale::setDefault(before);
    QCOMPARE(contents(recorder.file()->path()), saved);
    QVERIFY(QFileInfo(recorder.file()->path()).fileName().startsWith(QStringLiteral("vexa-log-")));
}

// A ring of ten rows, and a clear: the file keeps all of them, in order.
void TestLogRecorder::pastTheRing() {
    QTemporaryDir folder;
    ExchangeLog log(10);
    LogRecorder recorder(&log, Quick);
    QVERIFY(recorder.start(folder.path()));
    QByteArray expected = "time,kind,source,text,answers,round_trip_ms\r\n";
    for (int n = 0; n < 1000; ++n) {
        if (n == 500)
            log.clear();
        log.command("line " + QByteArray::number(n), {CommandOrigin::Kind::Single}, n);
        expected += ExchangeLog::isoTime(n).toUtf8() + ",command,Send single,line " +
                    QByteArray::number(n) + ",,\r\n";
    }
    QCOMPARE(log.size(), std::size_t(10));
    QVERIFY(log.dropped() > 0);
    recorder.stop();
    QVERIFY(recorder.file()->waitFinished(5s));
    QCOMPARE(contents(recorder.file()->path()), expected);
    QCOMPARE(recorder.file()->rowsWritten(), qint64(1000));
    QVERIFY2(recorder.statusText().contains(QStringLiteral("1000 rows")),
             qPrintable(recorder.statusText()));

    // A second recording in the same second: a name of its own.
    const QString first = recorder.file()->path();
    QVERIFY(recorder.start(folder.path()));
    QVERIFY(recorder.file()->path() != first);
    recorder.stop();
}

// A folder that is not there: no file, the reason said once, and the log goes on.
void TestLogRecorder::cannotCreate() {
    QTemporaryDir folder;
    ExchangeLog log;
    LogRecorder recorder(&log, Quick);
    QSignalSpy failed(&recorder, &LogRecorder::failed);
    QVERIFY(!recorder.start(folder.filePath(QStringLiteral("gone"))));
    QCOMPARE(failed.count(), 1);
    QVERIFY(!recorder.isOn());
    QVERIFY2(recorder.statusText().contains(FileCalls::reason(ENOENT)),
             qPrintable(recorder.statusText()));
    exchange(log, 1);
    QCOMPARE(log.size(), std::size_t(5));
}

// The file's time, worked out once a second for a stream, against QDateTime's own, around a
// change of the zone's offset (the test runs in Europe/Berlin) and before 1970.
void TestLogRecorder::isoTimeAcrossOffsets() {
    const qint64 change = QDateTime(QDate(2027, 3, 28), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const qint64 wall :
         {change - 1001, change - 1, change, change + 1, change + 999, change - 1, qint64(-1),
          qint64(-999), qint64(-1000), qint64(-1001), qint64(0), change + 3600 * 1000 + 5}) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(wall);
        const int offset = local.offsetFromUtc() / 60;
        const QString expected = local.toString(u"yyyy-MM-ddTHH:mm:ss.zzz") +
                                 (offset < 0 ? u'-' : u'+') +
                                 QStringLiteral("%1:%2")
                                     .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
                                     .arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
        QCOMPARE(ExchangeLog::isoTime(wall), expected);
    }
    if (QDateTime::fromMSecsSinceEpoch(change).offsetFromUtc() != 7200)
        QSKIP("The zone is not Europe/Berlin here: the system reads no TZ (Windows)");
    QCOMPARE(ExchangeLog::isoTime(change), QStringLiteral("2027-03-28T03:00:00.000+02:00"));
    QCOMPARE(ExchangeLog::isoTime(change - 1), QStringLiteral("2027-03-28T01:59:59.999+01:00"));
}

QTEST_MAIN(TestLogRecorder)
#include "tst_logrecorder.moc"
