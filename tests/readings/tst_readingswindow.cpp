// The readings in the real window, against the simulator core over loopback: which replies
// become readings, the Readings window opened by its menu item and its key, its table for
// screen readers, its copy and its file, and the main window left as it was.

#include "patience.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/readingswindow.h"
#include "readings/stripchart.h"
#include "scriptedpeer.h"
#include "simulator.h"
#include "window/privatesettings.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Hidden windows count too, because topLevelWidgets() lists widgets whether or not they are on
// screen. The first match is returned, so a caller relies on there being at most one Readings
// window; cleanup() keeps that true from test to test.
ReadingsWindow *readingsWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ReadingsWindow *>(widget))
            return window;
    }
    return nullptr;
}

// False both when there is no Readings window and when there is one that is hidden. It takes no
// arguments, so it can be handed to qWaitFor() as it is.
bool readingsShown() {
    const ReadingsWindow *window = readingsWindow();
    return window && window->isVisible();
}

// The window on the simulator, with no service-request port: Force SRQ then
// opens no notice.
class SimulatorRig {
public:
    // Members are built in the order they are declared below, not in the order written here. The
    // simulator has to listen before the window fixture asks for its port, so sim and ready must
    // stay above ui. Port 0 lets the system choose a free port, so rigs don't collide with
    // anything already listening.
    SimulatorRig()
        : ready(sim.listen(QHostAddress::LocalHost, 0))
        , ui(sim.serverPort(), std::nullopt) {
        // Both lists grow in the order the simulator reports lines and replies. repliesTo()
        // depends on that order, since nothing else ties a reply to its query.
        QObject::connect(&sim, &Simulator::lineReceived, &sim, [this](const QByteArray &line) {
            lines << line;
        });
        QObject::connect(&sim, &Simulator::replySent, &sim, [this](const QByteArray &reply) {
            replies << reply;
        });
    }

    const ReadingsRun &run() const { return ui.window.readings(); }
    // If listening failed, this returns false without trying to connect, so a test's first QVERIFY
    // reports it.
    bool connect() { return ready && ui.connectToLoopback(); }
    // Repeat counts the cycles after the first one, so a run has repeats + 1 cycles: startRun(4)
    // gives 5 and startRun(0) gives 1.
    void startRun(int repeats) {
        ui.edit("RepeatCounter")->setText(QString::number(repeats));
        ui.click("SendTCPMultiple");
    }
    // All three conditions are needed: the last replies may still be due when the run stops, and
    // the next click needs the button enabled again. With a query that gets no reply this stays
    // false, so unansweredQuery() waits on conditions of its own.
    bool runDone() const {
        return !run().isRunning() && run().unanswered() == 0 &&
               ui.button("SendTCPMultiple")->isEnabled();
    }
    // The replies the simulator sent to lines of exactly this text, in order.
    QByteArrayList repliesTo(const QByteArray &query) const {
        QByteArrayList answers;
        qsizetype reply = 0;
        for (const QByteArray &line : lines) {
            if (!line.contains('?'))
                continue;
            // A reply that has not been sent yet is left out rather than read past the end of the
            // list. The index still moves on below for queries with other text, because they use
            // up a reply too.
            if (line == query && reply < replies.size())
                answers << replies[reply];
            ++reply;
        }
        return answers;
    }
    // Returns the reply texts as the series keeps them, so a test compares bytes and not rounded
    // numbers.
    static QByteArrayList texts(const ReadingSeries &series) {
        QByteArrayList all;
        for (std::size_t i = 0; i < series.size(); ++i)
            all << series.text(i);
        return all;
    }

    Simulator sim;
    bool ready = false;
    WindowFixture ui;
    QByteArrayList lines;
    QByteArrayList replies;
};

// Reads the box as it stands now, so a test that edits a box gets the new text. Latin-1 bytes let
// it be compared directly with the lines the simulator received.
QByteArray boxText(const WindowFixture &ui, int query) {
    return ui.edit(qPrintable(QStringLiteral("SendMultiple%1").arg(query)))->text().toLatin1();
}

} // namespace

// Qt Test runs the private slots in declaration order, initTestCase() once before the rest and
// cleanup() after each test row. A slot ending in _data supplies the rows for the slot of the same
// name. Tests that need measured replies use SimulatorRig, while those that only open or close
// windows make do with a ScriptedPeer.
class TestReadingsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void runBecomesReadings();
    void otherRepliesNeverReadings();
    void newRunClears();
    void unansweredQuery();
    void openedByMenu();
    void openedByKey_data();
    void openedByKey();
    void closingHides();
    void closesWithMainWindow();
    void mainWindowGrabUnchanged();
    void tableCellsAccessible();
    void chartsSummedUp();
    void copyAndSave();
    void saveFailure_data();
    void saveFailure();
    void saveDialogStoresNothing_data();
    void saveDialogStoresNothing();
    void stopRunButton();
    void sendMultipleNamesKey();
};

void TestReadingsWindow::initTestCase() {
    failOnWarnings();
    // The file dialog's settings go to a folder of the test's own.
    QStandardPaths::setTestModeEnabled(true);
}

// A window left over here would be the one readingsWindow() finds in the next test. The check
// retries, which gives a deletion waiting in the event loop time to happen.
void TestReadingsWindow::cleanup() {
    // The Readings window belongs to the main window of the test that opened it.
    QTRY_VERIFY(!readingsWindow());
}

// A run of Repeat 4: five readings in each row, equal to what the simulator sent.
void TestReadingsWindow::runBecomesReadings() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    rig.startRun(4);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);

    QCOMPARE(rig.run().cycles(), 5);
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const ReadingSeries &series = rig.run().series(query);
        const QByteArrayList sent = rig.repliesTo(boxText(rig.ui, query));
        // Text and order must both match, so a reply that is lost, doubled or credited to another
        // query fails here.
        QCOMPARE(SimulatorRig::texts(series), sent);
        QCOMPARE(series.statistics().count(), std::size_t(sent.size()));
        QCOMPARE(series.statistics().last(), sent.back().toDouble());
        QCOMPARE(series.query().toLatin1(), boxText(rig.ui, query));
        // The first query is resent until one goes out; each send counts.
        QVERIFY(query == 1 ? sent.size() >= 5 : sent.size() == 5);
    }
}

// Send single, Force SRQ and Clear Error, during a run and after it.
void TestReadingsWindow::otherRepliesNeverReadings() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    // 41 cycles leave room for the two clicks below to land while the run is still going. Waiting
    // for three cycles first makes sure that it is well under way.
    rig.startRun(40);
    QTRY_VERIFY_WITH_TIMEOUT(rig.run().cycles() >= 3, Patience);
    rig.ui.click("ForceInt");
    rig.ui.click("ClearError");
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    rig.ui.edit("Senddata")->setText(QStringLiteral("measure:voltage?"));
    rig.ui.click("SendTCPSingle");
    QTRY_VERIFY_WITH_TIMEOUT(rig.ui.answer()->text().endsWith(QStringLiteral("<LF>")), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(rig.ui.button("SendTCPSingle")->isEnabled(), Patience);

    // These two lines prove that the clicks really sent something during the test. The first holds
    // a question mark, so repliesTo() counts its reply when pairing; the second holds none and is
    // skipped.
    QVERIFY(rig.lines.contains("syst:err?"));
    QVERIFY(rig.lines.contains("*SRE 4 ; typingerror"));
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const QByteArray box = boxText(rig.ui, query);
        // Send single's reply went to a line of the same text as box 1's: not a reading.
        QByteArrayList sent = rig.repliesTo(box);
        // The single query was sent after the run was done, so its reply is the last one paired
        // with this text.
        if (query == 1)
            sent.removeLast();
        QCOMPARE(SimulatorRig::texts(rig.run().series(query)), sent);
        QCOMPARE(rig.run().series(query).notANumbers(), 0);
    }
}

void TestReadingsWindow::newRunClears() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    rig.startRun(3);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QCOMPARE(rig.run().cycles(), 4);
    // Empties the record of the first run, so that repliesTo() pairs only the lines and replies of
    // the second. This is sound only because runDone() has seen the last reply arrive.
    rig.lines.clear();
    rig.replies.clear();
    rig.startRun(0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QCOMPARE(rig.run().cycles(), 1);
    // Query 2 is used for the exact count because the first query may be resent and could then
    // have more than one reading.
    QCOMPARE(rig.run().series(2).size(), std::size_t(1));
    QCOMPARE(SimulatorRig::texts(rig.run().series(3)), rig.repliesTo(boxText(rig.ui, 3)));
}

// The simulator answers an unknown query with no reply: the table, the status line and the
// file say how many lines were left unanswered.
void TestReadingsWindow::unansweredQuery() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    // The text has a question mark, so the program expects a reply, but the simulator sends none.
    // With Repeat 2 that happens in three cycles, which is where the 3 in the checks below comes
    // from.
    rig.ui.edit("SendMultiple2")->setText(QStringLiteral("measure:nothing?"));
    rig.startRun(2);
    QTRY_VERIFY_WITH_TIMEOUT(
        !rig.run().isRunning() && rig.ui.button("SendTCPMultiple")->isEnabled(), Patience);
    // Every line has gone out; each later reply took the query before it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.replies.size(), rig.lines.size() - 3, Patience);
    // The simulator notes a reply when it sends it, before the program has read it, so the count
    // of readings may lag behind for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.run().readings()), int(rig.replies.size()), Patience);
    QCOMPARE(rig.run().unanswered(), 3);

    QTest::keyClick(rig.ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    ReadingsWindow *window = readingsWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->statusText().contains(QStringLiteral("unanswered: 3")),
                             Patience);
    QVERIFY(window->statusText().contains(QStringLiteral("wrong query")));
    // Replies are credited to the oldest waiting line. Without resends, three cycles send nine
    // lines and get six replies; those fill the first two cycles, and the three lines of the last
    // cycle stay open, one for each box. So each row shows 1, although box 2 alone caused all
    // three.
    const auto *table = window->findChild<QTableView *>(QStringLiteral("statistics"));
    // The ledger sees only the lines' order: the last line of each box waits.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(table->model()->index(row, StatisticsModel::Unanswered).data().toString(),
                 QStringLiteral("1"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("run.csv"));
    QVERIFY(window->saveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves an empty item after the last row, which is the final 1 in
    // the count below. Index 0 is the header, 1 to 3 are the cycles, and 4 is the note.
    const QList<QByteArray> rows = file.readAll().split('\n');
    QCOMPARE(rows.size(), 1 + 3 + 1 + 1); // header, cycles, the note, and after the last CRLF
    QVERIFY(rows[4].contains("unanswered: 3"));
}

void TestReadingsWindow::openedByMenu() {
    ScriptedPeer peer;
    WindowFixture ui(peer.port());
    QVERIFY(ui.activate());
    const QWidget *box = ui.answer();
    // The click goes to the native window and not to the text box, so Qt finds the widget under
    // the pointer itself. The centre of the box must therefore be mapped into the coordinates of
    // the main window.
    QTest::mouseClick(ui.window.windowHandle(), Qt::RightButton, {},
                      box->mapTo(&ui.window, box->rect().center()));
    QMenu *menu = nullptr;
    // The assignment inside the condition is repeated at each retry, so menu is set as soon as the
    // popup is up.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    // value() returns a null pointer when the menu has fewer than two entries, so the next check
    // fails cleanly instead of reading past the end. The item's place, second from the top, is
    // part of what is tested.
    QAction *show = menu->actions().value(1);
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Show Readings"));
    QCOMPARE(show->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(show).center());
    QTRY_VERIFY(readingsShown());
    QCOMPARE(readingsWindow()->windowTitle(), QStringLiteral("VexaEth readings"));
}

// Each row names the control that has the focus when the key is pressed. Text boxes are among them
// because they handle key presses themselves and could swallow the shortcut.
void TestReadingsWindow::openedByKey_data() {
    QTest::addColumn<QByteArray>("focus");
    QTest::newRow("Connect") << QByteArray("Connect");
    QTest::newRow("command box") << QByteArray("Senddata");
    QTest::newRow("query box") << QByteArray("SendMultiple2");
    QTest::newRow("Repeat box") << QByteArray("RepeatCounter");
}

void TestReadingsWindow::openedByKey() {
    QFETCH(const QByteArray, focus);
    ScriptedPeer peer;
    WindowFixture ui(peer.port());
    QVERIFY(ui.activate());
    auto *control = ui.window.findChild<QWidget *>(QLatin1StringView(focus));
    control->setFocus();
    // Focus moves only once the window is active, which may take a few turns of the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), control);
    const QString before = ui.edit("Senddata")->text();
    QTest::keyClick(control, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    // The shortcut must not type into the command box or change its text, even when that box has
    // the focus.
    QCOMPARE(ui.edit("Senddata")->text(), before);
}

void TestReadingsWindow::closingHides() {
    ScriptedPeer peer;
    WindowFixture ui(peer.port());
    QVERIFY(ui.activate());
    QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    ReadingsWindow *first = readingsWindow();
    QVERIFY(first->close());
    QVERIFY(!first->isVisible());
    // The same pointer shows that closing only hides the window and doesn't delete it. The later
    // comparison shows that the key brings this window back and makes no second one.
    QCOMPARE(readingsWindow(), first);
    QVERIFY(ui.window.isVisible());
    // The key belongs to the main window, which has to be active again before it can react.
    QVERIFY(ui.activate());
    QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    QCOMPARE(readingsWindow(), first);
}

void TestReadingsWindow::closesWithMainWindow() {
    ScriptedPeer peer;
    WindowFixture ui(peer.port());
    QVERIFY(ui.activate());
    QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    QVERIFY(ui.window.close());
    // Checked without a retry: the Readings window must be gone from the screen by the time
    // close() returns.
    QVERIFY(!readingsShown());
}

namespace {
// A run against a scripted instrument that answers every query line with the same numbers,
// so that two windows show the same.
QImage grabAfterRun(bool readingsOpen) {
    ScriptedPeer peer;
    WindowFixture ui(peer.port());
    if (!ui.activate())
        return {};
    // Taken before anything is opened or connected, as the reference for the check that opening
    // Readings changes nothing in the main window.
    const QImage start = ui.window.grab().toImage();
    if (readingsOpen) {
        QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        if (!QTest::qWaitFor(readingsShown, Patience))
            return {};
        // Opening Readings leaves the main window as it was drawn.
        if (ui.window.grab().toImage() != start)
            return {};
        // The operator's click on Send Multiple makes the main window the active one again.
        if (!ui.activate())
            return {};
    }
    qsizetype answered = 0;
    // Connected before the window connects, so that no early line goes unanswered. One signal may
    // bring several lines, or none that is complete, so the loop catches up from the last answered
    // line instead of sending one reply per signal.
    QObject::connect(&peer, &ScriptedPeer::bytesReceived, &peer, [&peer, &answered] {
        const QList<QByteArray> lines = peer.lines();
        for (; answered < lines.size(); ++answered)
            peer.send(QByteArray::number(answered % 3) + ".5E+00\n");
    });
    if (!ui.connectToLoopback())
        return {};
    ui.edit("RepeatCounter")->setText(QStringLiteral("5"));
    ui.click("SendTCPMultiple");
    const ReadingsRun &run = ui.window.readings();
    // The image must not be taken while replies are due, or the two grabs could show different
    // moments of the run.
    if (!QTest::qWaitFor(
            [&] {
                return !run.isRunning() && run.unanswered() == 0;
            },
            Patience))
        return {};
    // The Readings window has caught up with the whole run.
    if (readingsOpen && !QTest::qWaitFor(
                            [] {
                                // Repeat 5 gives 6 cycles of three queries, hence 18 readings. The
                                // status text is awaited because the Readings window may update
                                // later than the run itself.
                                return readingsShown() &&
                                       readingsWindow()->statusText().startsWith(
                                           QStringLiteral("Run of 6 cycles: 18 readings."));
                            },
                            Patience))
        return {};
    return ui.window.grab().toImage();
}
} // namespace

void TestReadingsWindow::mainWindowGrabUnchanged() {
    const QImage without = grabAfterRun(false);
    const QImage with = grabAfterRun(true);
    // grabAfterRun() returns a null image when any of its steps fails. Two null images compare
    // equal, so without these checks a double failure would pass.
    QVERIFY(!without.isNull());
    QVERIFY(!with.isNull());
    // On a mismatch both images are kept for a look by eye, since the comparison below doesn't
    // show where they differ.
    if (with != without) {
        without.save(QStringLiteral("/tmp/readings-without.png"));
        with.save(QStringLiteral("/tmp/readings-with.png"));
    }
    QCOMPARE(with, without);
}

void TestReadingsWindow::tableCellsAccessible() {
    // Turns accessibility on as if a screen reader were present, so the test doesn't depend on one
    // running. It is turned off again at the end for the tests that follow.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    SimulatorRig rig;
    QVERIFY(rig.connect());
    rig.startRun(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QVERIFY(rig.ui.activate());
    QTest::keyClick(rig.ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    auto *table = readingsWindow()->findChild<QTableView *>(QStringLiteral("statistics"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(table);
    QVERIFY(accessible);
    QAccessibleTableInterface *cells = accessible->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 3);
    QCOMPARE(cells->columnCount(), int(StatisticsModel::Columns));
    const QByteArray voltage = boxText(rig.ui, 1);
    QCOMPARE(cells->cellAt(0, StatisticsModel::Query)->text(QAccessible::Name),
             QString::fromLatin1(voltage));
    // The expected count comes from the run and not from a fixed 2, because the first query may
    // have been resent.
    QCOMPARE(cells->cellAt(0, StatisticsModel::Count)->text(QAccessible::Name),
             QString::number(rig.run().series(1).statistics().count()));
    QCOMPARE(cells->columnDescription(StatisticsModel::Mean), QStringLiteral("Mean"));
    // Rows are counted from 0 in the table and from 1 in the text, so row 1 is described as "Query
    // 2".
    QCOMPARE(cells->rowDescription(1), QStringLiteral("Query 2"));
    QAccessibleTableCellInterface *mean =
        cells->cellAt(1, StatisticsModel::Mean)->tableCellInterface();
    const QList<QAccessibleInterface *> headers = mean->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    // Qt makes a new header cell for each call and keeps none; registered, its cache deletes it.
    QAccessible::registerAccessibleInterface(headers.front());
    QCOMPARE(headers.front()->text(QAccessible::Name), QStringLiteral("Mean"));
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
}

// A Repeat 100 run: 101 in each row's count and "101 readings" in each chart's description;
// the first query's row more only where the resend timer sent it again.
void TestReadingsWindow::chartsSummedUp() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    // The window is opened before the run starts, so the table and charts have to follow the
    // readings as they come in. copyAndSave() covers the other order, opening it after the run.
    QVERIFY(rig.ui.activate());
    QTest::keyClick(rig.ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    QVERIFY(rig.ui.activate());
    rig.startRun(100);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), 3 * Patience);
    const auto *table = readingsWindow()->findChild<QTableView *>(QStringLiteral("statistics"));
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const auto *chart =
            readingsWindow()->findChild<StripChart *>(QStringLiteral("chart%1").arg(query));
        QVERIFY(chart);
        QCOMPARE(chart->accessibleName(), QStringLiteral("Chart of query %1").arg(query));
        const int sent = int(rig.repliesTo(boxText(rig.ui, query)).size());
        // For the first query the expected value is the larger of the two: 103 is compared with
        // 103 and passes, while 100 is compared with 101 and fails. The other queries must have
        // exactly 101.
        QCOMPARE(sent, query == 1 ? std::max(sent, 101) : 101);
        const QString count = QString::number(sent);
        // The table and the chart are awaited separately, because either may still be behind the
        // run when runDone() turns true.
        QTRY_COMPARE_WITH_TIMEOUT(
            table->model()->index(query - 1, StatisticsModel::Count).data().toString(), count,
            Patience);
        QTRY_VERIFY2_WITH_TIMEOUT(
            chart->accessibleDescription().startsWith(count + QStringLiteral(" readings over ")),
            qPrintable(chart->accessibleDescription()), Patience);
        const RunningStatistics &stats = rig.run().series(query).statistics();
        // The numbers must be formatted with the default locale and six significant digits, as the
        // description does, or the text would differ in places such as the decimal separator.
        QVERIFY(chart->accessibleDescription().contains(
            QStringLiteral("min %1, max %2")
                .arg(QLocale().toString(stats.min(), 'g', 6),
                     QLocale().toString(stats.max(), 'g', 6))));
    }
}

void TestReadingsWindow::copyAndSave() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    rig.startRun(2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QVERIFY(rig.ui.activate());
    QTest::keyClick(rig.ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    ReadingsWindow *window = readingsWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Cleared first so that text from an earlier copy can't satisfy the comparison below.
    QGuiApplication::clipboard()->clear();
    auto *table = window->findChild<QTableView *>(QStringLiteral("statistics"));
    // An item view has a copy of its own that takes just the current cell. Pressing the key with
    // the table focused checks that the whole run is copied even then.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), ReadingsText::tabSeparated(rig.run()));
    QVERIFY(
        QGuiApplication::clipboard()->text().startsWith(QStringLiteral("cycle\tseconds\ttime\t")));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readings.csv"));
    QVERIFY(window->saveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so line ends are compared exactly as they were
    // written.
    QCOMPARE(QString::fromUtf8(file.readAll()), ReadingsText::commaSeparated(rig.run()));
    QVERIFY(window->statusText().contains(QStringLiteral("Saved to")));
}

void TestReadingsWindow::saveFailure_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    // A folder without write permission stops any user but root.
    QTest::newRow("folder without write permission") << true;
    // A name with no room for the temporary file's suffix stops root too.
    QTest::newRow("no room for the temporary file") << false;
}

void TestReadingsWindow::saveFailure() {
    QFETCH(const bool, readOnlyFolder);
    // Builds the smallest run with something to save, without a connection: start it, hand over
    // one query for cycle 1, then give that query its reply.
    ReadingsRun run;
    run.start(ReadingsRun::Clock::now(), QDateTime::currentDateTimeUtc());
    run.handed(1, 1, QStringLiteral("measure:voltage?"));
    run.replied(1, 1, "1.5", ReadingsRun::Clock::now());
    ReadingsWindow window(&run);
    window.show();

    QTemporaryDir folder;
    // 250 characters fit within the usual limit of 255 for a file name, so the earlier file can be
    // created. Only five remain for a suffix, which is too few for the temporary file.
    const QString name = readOnlyFolder ? QStringLiteral("readings.csv") : QString(250, u'r');
    const QString path = folder.filePath(name);
    const QByteArray earlier = "an earlier file\n";
    {
        // The inner scope closes the file, which flushes its bytes to disk before the permissions
        // change and the save is tried.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    if (readOnlyFolder) {
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Tries whether the missing permission really stops this user. If the probe opens, the
        // save would succeed too and the test would prove nothing, so it is skipped.
        QFile probe(folder.filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            // Write permission must come back before the skip, or the temporary folder could not
            // be emptied when it goes out of scope.
            QFile::setPermissions(folder.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("This user writes into a folder without write permission (root)");
        }
    }
    QVERIFY(!window.saveTo(path));
    // Restored right after the save and before the checks, so that a failing check still leaves a
    // folder that can be deleted.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(window.statusText().contains(QStringLiteral("Could not save ")),
             qPrintable(window.statusText()));
    QVERIFY(window.statusText().contains(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A failed save must leave the file that was there before byte for byte as it was, not emptied
    // or half written.
    QCOMPARE(file.readAll(), earlier);
}

// Qt's file dialog writes its folder into the settings all Qt programs share when it closes;
// the program stores nothing, so its settings go elsewhere (PrivateSettings, as main() has it).
void TestReadingsWindow::saveDialogStoresNothing_data() {
    QTest::addColumn<bool>("settingsBefore");
    QTest::newRow("no settings file before") << false;
    QTest::newRow("another program's settings") << true;
}

void TestReadingsWindow::saveDialogStoresNothing() {
    QFETCH(const bool, settingsBefore);
    // The shared file, as Qt names it before any PrivateSettings moved the settings away.
    static const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QtProject"))
            .fileName();
#ifndef Q_OS_WIN
    // Guards the removal on the next lines: the path must lie inside the config folder of the test
    // mode set in initTestCase(), so that a user's real settings are never deleted.
    QVERIFY2(
        path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
        qPrintable(path));
#endif
    QFile::remove(path);
    QByteArray contents;
    if (settingsBefore) {
        // Another program's, written as a file: Qt's settings may point elsewhere by now.
        contents = QByteArrayLiteral("[Other]\nkey=42\n");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }

    // Declared before the window so that it outlives it. The dialog writes its settings as it
    // closes, and the redirection must still hold then.
    const PrivateSettings kept;
    ReadingsRun run;
    ReadingsWindow window(&run);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The dialog is modal: its own event loop runs in the key's handler until it is rejected.
    bool seen = false;
    // Polls every 10 ms from within the dialog's own event loop. It has to be started before the
    // key press, because keyClick() doesn't return until the dialog has been closed.
    QTimer rejecter;
    rejecter.setInterval(10);
    QObject::connect(&rejecter, &QTimer::timeout, &rejecter, [&seen, &rejecter] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // An early tick may find no dialog or one not yet shown; the timer then simply tries
        // again.
        if (!dialog || !dialog->isVisible())
            return;
        seen = dialog->acceptMode() == QFileDialog::AcceptSave;
        rejecter.stop();
        dialog->reject();
    });
    rejecter.start();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // Fails when no dialog came up at all, as well as when it was a dialog for opening files.
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());

    if (settingsBefore) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
        QFile::remove(path);
    } else {
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    }
}

void TestReadingsWindow::stopRunButton() {
    SimulatorRig rig;
    QVERIFY(rig.connect());
    QVERIFY(rig.ui.activate());
    QTest::keyClick(rig.ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(readingsShown());
    ReadingsWindow *window = readingsWindow();
    // Starts with any button so that the pointer isn't null before the loop looks for the right
    // one by its label. The ampersand that marks the mnemonic is removed from a copy of the text,
    // so the button itself keeps it.
    auto *stop = window->findChild<QPushButton *>();
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text().remove(u'&') == QStringLiteral("Stop run"))
            stop = button;
    }
    QVERIFY(!stop->isEnabled());
    QSignalSpy requested(window, &ReadingsWindow::stopRunRequested);
    // 201 cycles are long enough for the run to be still going when the button is clicked.
    rig.startRun(200);
    QTRY_VERIFY(stop->isEnabled());
    stop->click();
    QCOMPARE(requested.count(), 1);
    // The window's own stop: the run ends at once, and the Repeat box keeps the cycles left.
    QCOMPARE(rig.ui.window.publicvars().SendMode, Vexa::SingleMode);
    QVERIFY(rig.ui.edit("RepeatCounter")->text().toInt() > 0);
    // runDone() also waits for the replies still due after the stop, and for Send Multiple to be
    // enabled again, hence the generous limit.
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), 30 * Patience);
    QVERIFY(!stop->isEnabled());
}

void TestReadingsWindow::sendMultipleNamesKey() {
    ScriptedPeer peer;
    WindowFixture ui(peer.port());
    // The key must be named in both places, since a tool tip appears on hovering and the
    // accessible description is what a screen reader is given.
    QVERIFY(ui.button("SendTCPMultiple")->toolTip().contains(QStringLiteral("Ctrl+Shift+R")));
    QVERIFY(ui.button("SendTCPMultiple")
                ->accessibleDescription()
                .contains(QStringLiteral("Ctrl+Shift+R")));
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code for the test class, which is declared in a source file and not in a header.
QTEST_MAIN(TestReadingsWindow)
#include "tst_readingswindow.moc"
