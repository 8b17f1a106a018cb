// A recording's file: its name never over another file, its rows whole at every moment, handed
// to the system within the flush interval, and every failure (a folder that cannot be written,
// a full disk, the file or its folder removed) stopping it once, with the system's reason and
// the rows that reached the file, and never a half row.

#include "patience.h"
#include "recording/filecalls.h"
#include "recording/recordfile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TestRecordFile : public QObject {
    Q_OBJECT

private slots:
    void stemNamesStart();
    void namesTaken();
    void rowsReachFileWhole();
    void finishMakesDurable();
    void cannotCreate_data();
    void cannotCreate();
    void goneDuringRecording_data();
    void goneDuringRecording();
    void fullDisk();
};

namespace {

const RecordFile::Timing Quick{10ms, 50ms, 5000ms};

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray row(int n) {
    return QByteArray::number(n) + ",0.001,\"a,b\",+1.5E+00\r\n";
}

bool wholeRows(const QByteArray &bytes) {
    return bytes.isEmpty() || bytes.endsWith("\r\n");
}

} // namespace

void TestRecordFile::stemNamesStart() {
    const QDateTime start(QDate(2027, 1, 4), QTime(14, 27, 11, 600));
    QCOMPARE(RecordFile::stem(QStringLiteral("readings"), start),
             QStringLiteral("vexa-readings-20270104-142711"));
    QCOMPARE(RecordFile::stem(QStringLiteral("log"), start.toUTC()),
             QStringLiteral("vexa-log-20270104-142711"));
}

// Two runs in one second, or another program's file: the next free name, the others untouched.
void TestRecordFile::namesTaken() {
    QTemporaryDir folder;
    const QString stem = QStringLiteral("vexa-readings-20270104-142711");
    const QDir dir(folder.path());
    for (const QString &taken : {stem + QStringLiteral(".csv"), stem + QStringLiteral("-2.csv")}) {
        QFile file(dir.filePath(taken));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("another file\n");
    }
    QCOMPARE(RecordFile::freeName(folder.path(), stem), dir.filePath(stem + "-3.csv"));
    RecordFile first(Quick);
    QVERIFY(first.create(folder.path(), stem));
    QCOMPARE(first.path(), QDir::toNativeSeparators(dir.filePath(stem + "-3.csv")));
    RecordFile second(Quick);
    QVERIFY(second.create(folder.path(), stem));
    QCOMPARE(second.path(), QDir::toNativeSeparators(dir.filePath(stem + "-4.csv")));
    first.append("first\r\n", 1);
    second.append("second\r\n", 1);
    first.finish();
    second.finish();
    QVERIFY(first.waitFinished(5s) && second.waitFinished(5s));
    QCOMPARE(contents(dir.filePath(stem + ".csv")), QByteArray("another file\n"));
    QCOMPARE(contents(dir.filePath(stem + "-2.csv")), QByteArray("another file\n"));
    QCOMPARE(contents(first.path()), QByteArray("first\r\n"));
    QCOMPARE(contents(second.path()), QByteArray("second\r\n"));
}

// Rows go out in batches of whole rows, within the flush interval, without a finish.
void TestRecordFile::rowsReachFileWhole() {
    QTemporaryDir folder;
    RecordFile file(Quick);
    QVERIFY(file.create(folder.path(), QStringLiteral("vexa-log-x")));
    QSignalSpy written(&file, &RecordFile::rowsWrittenChanged);
    QByteArray expected = "header\r\n";
    file.append(expected, 0);
    for (int n = 1; n <= 200; ++n) {
        file.append(row(n), 1);
        expected += row(n);
        if (n % 50 == 0) {
            const QByteArray now = contents(file.path());
            QVERIFY(wholeRows(now));
            QVERIFY(expected.startsWith(now));
            QTRY_COMPARE_WITH_TIMEOUT(contents(file.path()), expected, Patience);
            QCOMPARE(file.rowsWritten(), qint64(n));
        }
    }
    QVERIFY(!written.isEmpty());
    QVERIFY(file.isRecording());
    QVERIFY(file.statusText().contains(file.path()));
    QVERIFY(file.statusText().contains(QStringLiteral("200 rows")));
}

// The rows still waiting at the end go out with the finish, and the destructor waits for them.
void TestRecordFile::finishMakesDurable() {
    QTemporaryDir folder;
    QString path;
    {
        RecordFile file(RecordFile::Timing{1h, 1h, 5000ms});
        QVERIFY(file.create(folder.path(), QStringLiteral("vexa-readings-x")));
        path = file.path();
        file.append(row(1) + row(2), 2);
        QCOMPARE(contents(path), QByteArray());
    }
    QCOMPARE(contents(path), row(1) + row(2));
}

void TestRecordFile::cannotCreate_data() {
    QTest::addColumn<QString>("how");
    // Any user: the folder is not there.
    QTest::newRow("no such folder") << QStringLiteral("missing");
    // Any user but root, which writes anyway.
    QTest::newRow("folder without write permission") << QStringLiteral("mode 0555");
    // Root too: a file system mounted read-only (ownmounts.py).
    QTest::newRow("read-only disk") << QStringLiteral("read-only");
}

void TestRecordFile::cannotCreate() {
    QFETCH(const QString, how);
    QTemporaryDir temporary;
    QString folder = temporary.filePath(QStringLiteral("gone"));
    if (how == QLatin1String("mode 0555")) {
        folder = temporary.path();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther);
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("This user writes into a folder of mode 0555 (root); the read-only disk "
                  "stops root too");
        }
    } else if (how == QLatin1String("read-only")) {
        folder = qEnvironmentVariable("VEXA_READONLY_DISK");
        if (folder.isEmpty())
            QSKIP("No read-only disk: run through tests/support/ownmounts.py, as ctest does");
    }
    RecordFile file(Quick);
    QVERIFY(!file.create(folder, QStringLiteral("vexa-readings-x")));
    QFile::setPermissions(temporary.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!file.isRecording());
    QVERIFY(file.hasFailed());
    const QString status = file.statusText();
    QVERIFY2(status.contains(file.failure()) && status.contains(QStringLiteral("vexa-readings-x")),
             qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("No rows")), qPrintable(status));
    // Nothing is appended, and nothing breaks.
    file.append(row(1), 1);
    file.finish();
    QCOMPARE(file.rowsWritten(), qint64(0));
}

void TestRecordFile::goneDuringRecording_data() {
    QTest::addColumn<bool>("folderToo");
    QTest::newRow("file removed") << false;
    QTest::newRow("folder removed") << true;
}

// A write to a removed file would succeed and reach nobody: the recording notices and stops.
void TestRecordFile::goneDuringRecording() {
    QFETCH(const bool, folderToo);
#ifdef Q_OS_WIN
    QSKIP("Windows lets no one remove an open file, nor its folder");
#endif
    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("runs"));
    QVERIFY(QDir().mkpath(folder));
    RecordFile file(Quick);
    QVERIFY(file.create(folder, QStringLiteral("vexa-readings-x")));
    QSignalSpy failed(&file, &RecordFile::failed);
    file.append(row(1) + row(2), 2);
    QTRY_COMPARE_WITH_TIMEOUT(file.rowsWritten(), qint64(2), Patience);
    if (folderToo)
        QVERIFY(QDir(folder).removeRecursively());
    else
        QVERIFY(QFile::remove(file.path()));
    file.append(row(3), 1);
    QVERIFY(failed.wait(Patience));
    QVERIFY(!file.isRecording());
    QCOMPARE(file.rowsWritten(), qint64(2));
    const QString status = file.statusText();
    QVERIFY2(status.contains(FileCalls::reason(ENOENT)) && status.contains(file.path()) &&
                 status.contains(QStringLiteral("2 rows reached the file")),
             qPrintable(status));
    // Stopped: nothing more is taken.
    file.append(row(4), 1);
    QCOMPARE(file.rowsAppended(), qint64(3));
    QCOMPARE(failed.count(), 1);
}

// ENOSPC part way through a batch: the file is cut back to its last whole row.
void TestRecordFile::fullDisk() {
    const QString disk = qEnvironmentVariable("VEXA_SMALL_DISK");
    if (disk.isEmpty())
        QSKIP("No small disk: run through tests/support/ownmounts.py, as ctest does");
    RecordFile file(Quick);
    QVERIFY(file.create(disk, QStringLiteral("vexa-readings-x")));
    QSignalSpy failed(&file, &RecordFile::failed);
    int n = 0;
    // 64 KiB of disk; rows of about 30 bytes, 100 a batch.
    while (failed.isEmpty() && n < 100000) {
        QByteArray batch;
        for (int i = 0; i < 100; ++i)
            batch += row(++n);
        file.append(batch, 100);
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() || file.rowsWritten() == n, Patience);
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(file.failure(), FileCalls::reason(ENOSPC));
    const QByteArray bytes = contents(file.path());
    QVERIFY(wholeRows(bytes));
    QCOMPARE(bytes.count('\n'), file.rowsWritten());
    QVERIFY(file.rowsWritten() > 0);
    const QByteArrayList lines = bytes.split('\n');
    QCOMPARE(lines[lines.size() - 2] + '\n', row(int(file.rowsWritten())));
    QVERIFY(file.statusText().contains(
        QStringLiteral("%1 rows reached the file").arg(file.rowsWritten())));
    QFile::remove(file.path());
}

QTEST_GUILESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
