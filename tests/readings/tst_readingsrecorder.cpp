// Runs recorded as they come: the file of a run equals what Save Readings… writes for it, byte
// for byte, in a locale with a decimal comma too; a cycle's row goes out once no reply can
// change it, whole; each run has a file of its own; and a full disk stops the recording with
// the reason in the status line, told once, the readings kept for a Save elsewhere.

#include "announcements.h"
#include "log/logwindow.h"
#include "patience.h"
#include "recording/filecalls.h"
#include "readings/readingsrecorder.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/readingswindow.h"
#include "window/privatesettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class TestReadingsRecorder : public QObject {
    Q_OBJECT

private slots:
    void recordedIsSaved_data();
    void recordedIsSaved();
    void rowWhenFinal();
    void onDuringRun();
    void fileForEachRun();
    void fullDisk();
    void keyAndFolderDialog_data();
    void keyAndFolderDialog();
};

namespace {

const RecordFile::Timing Quick{5ms, 20ms, 5000ms};
const ReadingsRun::Clock::time_point T0{};

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray saved(const ReadingsRun &run) {
    return ReadingsText::commaSeparated(run).toUtf8();
}

// A run fed as the window feeds it: each cycle's three lines handed, then their replies.
class Feeder {
public:
    explicit Feeder(ReadingsRun &fed)
        : run(fed) {}

    void start() { run.start(T0, QDateTime(QDate(2027, 1, 4), QTime(14, 27, 11), Qt::UTC)); }
    void hand(int cycle, int query, const QString &text) { run.handed(cycle, query, text); }
    void reply(int cycle, int query, QByteArrayView text) {
        at += 3ms;
        run.replied(cycle, query, text, at);
    }
    // One cycle: volts with their unit, amps, and a status byte with a comma in its query.
    void cycle(int n, const char *volts = "+2.301E+02VDC") {
        hand(n, 1, QStringLiteral("meas:volt?"));
        hand(n, 2, amps);
        hand(n, 3, QStringLiteral("disp:text \"a,b\";*STB?"));
        reply(n, 1, volts);
        reply(n, 2, QByteArray("-1.5E-03"));
        reply(n, 3, QByteArray::number(n % 7));
    }

    ReadingsRun &run;
    ReadingsRun::Clock::time_point at = T0;
    QString amps = QStringLiteral("meas:curr?");
};

bool wholeRows(const QByteArray &bytes) {
    return bytes.isEmpty() || bytes.endsWith("\r\n");
}

} // namespace

void TestReadingsRecorder::recordedIsSaved_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("locale");
    const QStringList runs{
        QStringLiteral("plain"),
        // The resend timer sent the first query twice: two readings, the later in the row.
        QStringLiteral("first query sent twice"),
        // Lines of the next cycle go out before the replies of this one come.
        QStringLiteral("next cycle sent early"),
        // The unit comes with the third cycle's reply: the header changes after its first rows.
        QStringLiteral("unit learned late"),
        // The operator changed a query during the run: the header names the last.
        QStringLiteral("query changed"),
        // A query that fails gets no reply: the last row says so, after a wait for it.
        QStringLiteral("unanswered at the end"),
        // A cycle without any number.
        QStringLiteral("no numbers"),
    };
    for (const QString &locale : {QStringLiteral("C"), QStringLiteral("de_DE")}) {
        for (const QString &how : runs)
            QTest::addRow("%s, %s", qPrintable(how), qPrintable(locale)) << how << locale;
    }
}

void TestReadingsRecorder::recordedIsSaved() {
    QFETCH(const QString, how);
    QFETCH(const QString, locale);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    QTemporaryDir folder;
    ReadingsRun run;
    ReadingsRecorder recorder(&run, Quick, 50ms);
    recorder.start(folder.path());
    Feeder feed(run);
    feed.start();
    const int cycles = 12;
    for (int n = 1; n <= cycles; ++n) {
        if (how == QLatin1String("first query sent twice") && n == 4) {
            feed.hand(n, 1, QStringLiteral("meas:volt?"));
            feed.reply(n, 1, "+9.0E+01VDC");
        }
        if (how == QLatin1String("next cycle sent early") && n % 2 == 1 && n < cycles) {
            feed.hand(n, 1, QStringLiteral("meas:volt?"));
            feed.hand(n, 2, QStringLiteral("meas:curr?"));
            feed.hand(n, 3, QStringLiteral("*STB?"));
            feed.hand(n + 1, 1, QStringLiteral("meas:volt?"));
            feed.reply(n, 1, "1.0");
            feed.reply(n, 2, "2.0");
            feed.reply(n, 3, "3.0");
            feed.hand(n + 1, 2, QStringLiteral("meas:curr?"));
            feed.hand(n + 1, 3, QStringLiteral("*STB?"));
            feed.reply(n + 1, 1, "1.5");
            feed.reply(n + 1, 2, "2.5");
            feed.reply(n + 1, 3, "3.5");
            ++n;
            continue;
        }
        if (how == QLatin1String("unit learned late"))
            feed.cycle(n, n < 3 ? "9.9E37" : "+2.301E+02VDC");
        else if (how == QLatin1String("no numbers") && n == 5)
            feed.cycle(n, "ERR");
        else
            feed.cycle(n);
        if (how == QLatin1String("query changed") && n == 6)
            feed.amps = QStringLiteral("meas:pow?");
        if (how == QLatin1String("unanswered at the end") && n == cycles)
            feed.hand(n, 3, QStringLiteral("bad:query?"));
        QCoreApplication::processEvents();
    }
    run.finish();
    QVERIFY(recorder.file());
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.file()->isRecording(), Patience);
    QVERIFY(recorder.file()->waitFinished(5s));
    QLocale::setDefault(before);
    QVERIFY(recorder.isOn());
    const QByteArray file = contents(recorder.file()->path());
    QCOMPARE(file, saved(run));
    QCOMPARE(recorder.file()->rowsWritten(), qint64(run.cycles()));
    QVERIFY(QFileInfo(recorder.file()->path())
                .fileName()
                .startsWith(RecordFile::stem(QStringLiteral("readings"), run.wallClockAt(0))));
    if (how == QLatin1String("unanswered at the end"))
        QVERIFY(file.contains("still unanswered: 1."));
}

// A cycle's row goes out when its last query's reply has come, not before, and whole.
void TestReadingsRecorder::rowWhenFinal() {
    QTemporaryDir folder;
    ReadingsRun run;
    ReadingsRecorder recorder(&run, Quick, 50ms);
    recorder.start(folder.path());
    Feeder feed(run);
    feed.start();
    feed.cycle(1);
    feed.hand(2, 1, QStringLiteral("meas:volt?"));
    feed.hand(2, 2, QStringLiteral("meas:curr?"));
    feed.reply(2, 1, "+2.0E+02VDC");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.file()->rowsWritten(), qint64(1), Patience);
    const QByteArray early = contents(recorder.file()->path());
    QCOMPARE(early.count("\r\n"), 2);
    QVERIFY(wholeRows(early));
    // Cycle 2 waits for its second reply, which changes its row.
    feed.reply(2, 2, "-7.0E-03");
    feed.hand(2, 3, QStringLiteral("disp:text \"a,b\";*STB?"));
    feed.reply(2, 3, "4");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.file()->rowsWritten(), qint64(2), Patience);
    run.finish();
    QVERIFY(recorder.file()->waitFinished(5s));
    QCOMPARE(contents(recorder.file()->path()), saved(run));
    QVERIFY(saved(run).startsWith(early));
}

// Turned on during a run: its file still starts with the first cycle.
void TestReadingsRecorder::onDuringRun() {
    QTemporaryDir folder;
    ReadingsRun run;
    ReadingsRecorder recorder(&run, Quick, 50ms);
    Feeder feed(run);
    feed.start();
    for (int n = 1; n <= 5; ++n)
        feed.cycle(n);
    recorder.start(folder.path());
    for (int n = 6; n <= 9; ++n)
        feed.cycle(n);
    run.finish();
    QVERIFY(recorder.file());
    QVERIFY(recorder.file()->waitFinished(5s));
    QCOMPARE(contents(recorder.file()->path()), saved(run));
}

// Runs started in one second get -2, -3 ...; recording stays on between them, and stops when
// turned off, its file ended with the rows it had.
void TestReadingsRecorder::fileForEachRun() {
    QTemporaryDir folder;
    ReadingsRun run;
    ReadingsRecorder recorder(&run, Quick, 50ms);
    recorder.start(folder.path());
    QSignalSpy onChanged(&recorder, &ReadingsRecorder::onChanged);
    Feeder feed(run);
    QStringList paths;
    QByteArrayList files;
    for (int r = 0; r < 3; ++r) {
        feed.start();
        for (int n = 1; n <= r + 1; ++n)
            feed.cycle(n);
        run.finish();
        QVERIFY(recorder.file()->waitFinished(5s));
        paths << recorder.file()->path();
        files << saved(run);
    }
    const QString stem = RecordFile::stem(QStringLiteral("readings"), run.wallClockAt(0));
    const QDir dir(folder.path());
    QCOMPARE(paths, QStringList({QDir::toNativeSeparators(dir.filePath(stem + ".csv")),
                                 QDir::toNativeSeparators(dir.filePath(stem + "-2.csv")),
                                 QDir::toNativeSeparators(dir.filePath(stem + "-3.csv"))}));
    for (int r = 0; r < 3; ++r)
        QCOMPARE(contents(paths[r]), files[r]);
    QVERIFY(onChanged.isEmpty());
    QVERIFY(recorder.statusText().contains(QDir::toNativeSeparators(folder.path())));

    feed.start();
    feed.cycle(1);
    feed.hand(2, 1, QStringLiteral("meas:volt?"));
    recorder.stop();
    QCOMPARE(onChanged.count(), 1);
    QVERIFY(!recorder.isOn());
    QVERIFY(recorder.file()->waitFinished(5s));
    const QByteArray stopped = contents(recorder.file()->path());
    QCOMPARE(stopped.count("\r\n"), 2);
    QVERIFY(saved(run).startsWith(stopped));
    // Off: the next run has no file.
    const QString last = recorder.file()->path();
    feed.start();
    feed.cycle(1);
    run.finish();
    QCOMPARE(recorder.file()->path(), last);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 4);
}

// The disk fills during a run: the recording stops once, the status line says why, which file
// and how many rows reached it, screen readers are told once, and the run is whole for a Save.
void TestReadingsRecorder::fullDisk() {
    const QString disk = qEnvironmentVariable("VEXA_SMALL_DISK");
    if (disk.isEmpty())
        QSKIP("No small disk: run through tests/support/ownmounts.py, as ctest does");
    recordAnnouncements();
    ReadingsRun run;
    ReadingsWindow window(&run);
    window.show();
    ReadingsRecorder *recorder = window.recorder();
    QSignalSpy failed(recorder, &ReadingsRecorder::failed);
    recorder->start(disk);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("recordRuns"));
    QVERIFY(button && button->isChecked());
    Feeder feed(run);
    feed.start();
    int cycles = 0;
    while (failed.isEmpty() && cycles < 20000) {
        for (int i = 0; i < 200; ++i)
            feed.cycle(++cycles);
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty() || recorder->file()->rowsWritten() >= cycles - 1,
                                 Patience);
    }
    QCOMPARE(failed.count(), 1);
    QVERIFY(!recorder->isOn());
    QVERIFY(!button->isChecked());
    const RecordFile *file = recorder->file();
    const QByteArray bytes = contents(file->path());
    QVERIFY(wholeRows(bytes));
    QCOMPARE(bytes.count("\r\n"), file->rowsWritten() + 1);
    QVERIFY(saved(run).startsWith(bytes));
    QTRY_VERIFY(window.statusText().contains(FileCalls::reason(ENOSPC)));
    const QString status = window.statusText();
    QVERIFY2(
        status.contains(file->path()) &&
            status.contains(QStringLiteral("%1 rows reached the file").arg(file->rowsWritten())),
        qPrintable(status));
    QCOMPARE(notifications().count(failed.first().first().toString()), 1);

    // The readings are all there, and saved elsewhere.
    feed.cycle(++cycles);
    run.finish();
    QCOMPARE(run.cycles(), cycles);
    QCOMPARE(run.readings(), std::size_t(3 * cycles));
    QFile::remove(file->path());
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("saved.csv"));
    QVERIFY(window.saveTo(path));
    QCOMPARE(contents(path), saved(run));
}

void TestReadingsRecorder::keyAndFolderDialog_data() {
    QTest::addColumn<bool>("logWindow");
    QTest::newRow("Record Runs in the Readings window") << false;
    QTest::newRow("Record in the Log window") << true;
}

// Ctrl+R asks for a folder in Qt's folder dialog: cancelled, nothing records; a folder
// chosen, the button is on and the status line names the file or the folder; Ctrl+R again
// turns it off. The button's tooltip and description name the key.
void TestReadingsRecorder::keyAndFolderDialog() {
    QFETCH(const bool, logWindow);
    const PrivateSettings kept;
    ReadingsRun run;
    ExchangeLog log;
    std::unique_ptr<QWidget> window;
    if (logWindow)
        window = std::make_unique<LogWindow>(&log);
    else
        window = std::make_unique<ReadingsWindow>(&run);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *button = window->findChild<QPushButton *>(logWindow ? QStringLiteral("logRecord")
                                                              : QStringLiteral("recordRuns"));
    QVERIFY(button && button->isCheckable() && !button->isChecked());
    QVERIFY2(button->toolTip().contains(QStringLiteral("Ctrl+R")), qPrintable(button->toolTip()));
    QCOMPARE(button->accessibleDescription(), button->toolTip());

    QTemporaryDir folder;
    for (const bool accept : {false, true}) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QFileDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(!button->isChecked());
        if (accept) {
            dialog->setDirectory(folder.path());
            dialog->selectFile(folder.path());
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
        QTRY_VERIFY(!window->findChild<QFileDialog *>());
        QCOMPARE(button->isChecked(), accept);
    }
    if (logWindow) {
        auto *status = window->findChild<QLabel *>(QStringLiteral("logStatus"));
        QVERIFY2(status->text().contains(QDir::toNativeSeparators(folder.path())),
                 qPrintable(status->text()));
    } else {
        auto *readings = static_cast<ReadingsWindow *>(window.get());
        QTRY_VERIFY2(readings->statusText().contains(QDir::toNativeSeparators(folder.path())),
                     qPrintable(readings->statusText()));
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!button->isChecked());
    QVERIFY(!window->findChild<QFileDialog *>());
}

QTEST_MAIN(TestReadingsRecorder)
#include "tst_readingsrecorder.moc"
