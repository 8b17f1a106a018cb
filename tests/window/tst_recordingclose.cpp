// The window closed while a run and the log are being recorded, against the simulator core:
// each file ends with the rows the program had, whole, as Save would have written them then.
// (How soon the program exits is timed by the e2e test, run-e2e.)

#include "log/logwindow.h"
#include "patience.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/readingswindow.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestRecordingClose : public QObject {
    Q_OBJECT

private slots:
    void closeDuringRun();
};

namespace {

template<typename Window> Window *topLevel() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget))
            return window;
    }
    return nullptr;
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestRecordingClose::closeDuringRun() {
    Simulator sim;
    QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
    auto ui = std::make_unique<WindowFixture>(sim.serverPort(), std::nullopt);
    QVERIFY(ui->connectToLoopback());
    auto *readings = topLevel<ReadingsWindow>();
    auto *log = topLevel<LogWindow>();
    QVERIFY(readings && log);
    QTemporaryDir folder;
    readings->recorder()->start(folder.path());
    QVERIFY(log->recorder()->start(folder.path()));
    ui->edit("RepeatCounter")->setText(QStringLiteral("1000"));
    ui->click("SendTCPMultiple");
    const ReadingsRun &run = ui->window.readings();
    QTRY_VERIFY_WITH_TIMEOUT(run.cycles() >= 40, Patience);
    QVERIFY(run.isRunning());
    QVERIFY(readings->recorder()->file()->rowsWritten() > 0);

    QVERIFY(ui->window.close());
    // What Save would write now; no event comes between the close and the end.
    const QByteArray readingsSaved = ReadingsText::commaSeparated(run).toUtf8();
    log->model()->update();
    const QByteArray logSaved = log->csv();
    const QString readingsPath = readings->recorder()->file()->path();
    const QString logPath = log->recorder()->file()->path();
    ui.reset();

    QCOMPARE(contents(readingsPath), readingsSaved);
    QCOMPARE(contents(logPath), logSaved);
}

QTEST_MAIN(TestRecordingClose)
#include "tst_recordingclose.moc"
