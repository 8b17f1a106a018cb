// Renders the window as an operator sees it in use, for the README:
// connected to the simulator, with a reply in the Answer box and the status
// byte of a service request shown. With a second picture, it then runs
// Repeat 100 with limits set and renders the Readings window at the run's
// end: one row failing, the current as a histogram, the other charts zoomed
// in, with cursors and the statistics between them.
// scripts/screenshot runs it offscreen.

#include "patience.h"
#include "readings/cursorpair.h"
#include "readings/readingswindow.h"
#include "readings/timeview.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QTextStream>
#include <functional>

namespace {
int fail(const QString &message) {
    QTextStream(stderr) << "vexa-windowshot: " << message << Qt::endl;
    return 1;
}
ReadingsWindow *readingsWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ReadingsWindow *>(widget))
            return window;
    }
    return nullptr;
}

// Runs the event loop as the program does until 'done' holds, at most 'timeout' ms. QTest's
// waits sleep up to 10 ms between rounds of events: during a run the resend timer's tick then
// comes before the completion of the first query's send, which goes out a second time.
bool runUntil(const std::function<bool()> &done, int timeout) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    giveUp.start(timeout);
    loop.exec();
    return done();
}

// A Repeat 100 run with the Readings window open, as the operator opens it, limits set.
int shootReadings(WindowFixture &fixture, const QString &picture) {
    if (!fixture.activate())
        return fail(QStringLiteral("the window did not become the active one"));
    QTest::keyClick(fixture.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ReadingsWindow *readings = readingsWindow();
    if (!readings)
        return fail(QStringLiteral("no Readings window"));
    // Limits on every row; the voltage's high one is crossed now and then, so that row fails.
    RunLimits &limits = readings->limitTests();
    limits.setLimitText(1, ReadingLimits::Side::Low, QStringLiteral("229.5"));
    limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("230.45"));
    limits.setLimitText(2, ReadingLimits::Side::Low, QStringLiteral("4.9"));
    limits.setLimitText(2, ReadingLimits::Side::High, QStringLiteral("5.1"));
    limits.setLimitText(3, ReadingLimits::Side::High, QStringLiteral("1200"));
    fixture.edit("RepeatCounter")->setText(QStringLiteral("100"));
    fixture.click("SendTCPMultiple");
    const ReadingsRun &run = fixture.window.readings();
    if (!runUntil(
            [&] {
                return !run.isRunning() && run.unanswered() == 0 &&
                       readings->statusText().startsWith(QStringLiteral("Run of 101 cycles"));
            },
            10 * Patience))
        return fail(QStringLiteral("the run did not end"));
    // The current's chart as a histogram, by its key.
    QTest::keyClick(readings, Qt::Key_2, Qt::ControlModifier);
    // Explored: a stretch of the run zoomed in, the cursors around five cycles, and the
    // statistics between them.
    auto *view = readings->findChild<TimeView *>();
    auto *cursors = readings->findChild<CursorPair *>();
    auto *between = readings->findChild<QPushButton *>(QStringLiteral("betweenCursors"));
    if (!view || !cursors || !between)
        return fail(QStringLiteral("no view, cursors or Between cursors"));
    view->zoomTo(0.3, 0.6);
    cursors->place(CursorPair::Cursor::A, 0.4005);
    cursors->place(CursorPair::Cursor::B, 0.4505);
    cursors->select(CursorPair::Cursor::None);
    between->click();
    QApplication::processEvents();
    if (!readings->grab().save(picture, "PNG"))
        return fail(QStringLiteral("cannot write ") + picture);
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 3)
        return fail(QStringLiteral("usage: vexa-windowshot PICTURE.png [READINGS.png]"));

    Simulator simulator;
    if (!simulator.listen(QHostAddress::LocalHost, 0))
        return fail(simulator.errorString());
    WindowFixture fixture(simulator.serverPort());
    simulator.setServiceRequestPort(fixture.window.serviceRequestPort());
    if (!fixture.connectToLoopback())
        return fail(QStringLiteral("no connection to the simulator"));

    fixture.click("ForceInt");
    if (!QTest::qWaitFor(
            [&] {
                return !fixture.edit("STBRegBox")->text().isEmpty();
            },
            Patience))
        return fail(QStringLiteral("no service request"));
    if (!QTest::qWaitFor(
            [&] {
                return shownNotice(fixture.window) != nullptr;
            },
            Patience))
        return fail(QStringLiteral("no notice of the service request"));
    // The notice only covers the window; the picture shows what it left behind.
    dismissNotice(fixture.window);

    fixture.click("SendTCPSingle");
    if (!QTest::qWaitFor(
            [&] {
                return fixture.answer()->text().endsWith(u"<LF>");
            },
            Patience))
        return fail(QStringLiteral("no reply"));
    if (!QTest::qWaitFor(
            [&] {
                return fixture.button("SendTCPSingle")->isEnabled();
            },
            Patience))
        return fail(QStringLiteral("Send single stayed disabled"));

    if (!fixture.window.grab().save(arguments.at(1), "PNG"))
        return fail(QStringLiteral("cannot write ") + arguments.at(1));
    if (arguments.size() == 3)
        return shootReadings(fixture, arguments.at(2));
    return 0;
}
