// Judging a run in the real window: limits typed into the statistics table by keys and refused
// with the reason, "Fail from cycle N" against the simulator's own replies, a Clear of the
// row; the round trips of a peer that delays each reply by a known time; the readout's texts;
// the histogram swapped in by its button and its key; Copy Statistics by its key.

#include "patience.h"
#include "readings/chartstack.h"
#include "readings/histogramchart.h"
#include "readings/limitmarks.h"
#include "readings/readingsrun.h"
#include "readings/readingswindow.h"
#include "readings/statisticstext.h"
#include "readings/stripchart.h"
#include "scriptedpeer.h"
#include "simulator.h"
#include "windowfixture.h"
#include "wine.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace std::chrono_literals;

namespace {

ReadingsWindow *readingsWindow() {
    return topLevelWindow<ReadingsWindow>();
}

// A peer that answers each query line, 'delay' after it came, with the next of its replies.
class AnsweringPeer {
public:
    AnsweringPeer(std::chrono::milliseconds wait, QByteArrayList answers)
        : delay(wait)
        , replies(std::move(answers)) {
        QObject::connect(&peer, &ScriptedPeer::bytesReceived, &peer, [this] {
            answerNewLines();
        });
    }

    ScriptedPeer peer;

private:
    void answerNewLines() {
        const QList<QByteArray> lines = peer.lines();
        for (; answered < lines.size(); ++answered) {
            if (!lines.at(answered).contains('?'))
                continue;
            const QByteArray reply = replies.at(queries++ % replies.size()) + '\n';
            QTimer::singleShot(delay, Qt::PreciseTimer, &peer, [this, reply] {
                peer.send(reply);
            });
        }
    }

    std::chrono::milliseconds delay;
    QByteArrayList replies;
    qsizetype answered = 0;
    qsizetype queries = 0;
};

// The window, its Readings window open, on an instrument at 'port'.
class Rig {
public:
    explicit Rig(quint16 port)
        : ui(port, std::nullopt) {}

    bool open() {
        if (!ui.connectToLoopback() || !ui.activate())
            return false;
        QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        window = readingsWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return false;
        table = window->findChild<QTableView *>(QStringLiteral("statistics"));
        return table != nullptr;
    }
    const ReadingsRun &run() const { return ui.window.readings(); }
    void startRun(int repeats) { ui.startRun(repeats); }
    bool runDone() const { return ui.runDone(); }
    QString cell(int query, int column) const {
        return table->model()->index(query - 1, column).data().toString();
    }
    // As the operator does: to the cell, F2, the text, Return.
    void typeLimit(int query, int column, const QString &text) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        table->setFocus();
        table->setCurrentIndex(table->model()->index(query - 1, column));
        QTest::keyClick(table, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && table->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes its editor from the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), table);
    }

    WindowFixture ui;
    ReadingsWindow *window = nullptr;
    QTableView *table = nullptr;
};

// The first cycle whose reading of the series is above 'limit'; 0 for none.
int firstCycleAbove(const ReadingSeries &series, double limit) {
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (series.at(i).value > limit)
            return series.at(i).cycle;
    }
    return 0;
}

// Waits in a real event loop, as the program runs: QTest's waits sleep 10 ms between their
// rounds of events, which would hold the peer's timers back.
bool runUntil(const std::function<bool()> &done, int timeout) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(timeout);
    loop.exec();
    return done();
}

double msOf(const QString &cell) {
    bool ok = false;
    const double ms = QLocale().toDouble(cell, &ok);
    return ok ? ms : -1;
}

} // namespace

class TestJudging : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { failOnWarnings(); }
    void cleanup() { QTRY_VERIFY(!readingsWindow()); }
    void limitByKeysFailsFromCycle();
    void refusedLimitSaysWhy();
    void clearOfARow();
    void roundTripsOfADelayedPeer_data();
    void roundTripsOfADelayedPeer();
    void readoutTexts_data();
    void readoutTexts();
    void readoutDigitsLarge();
    void histogramByButtonAndKey();
    void copyStatisticsByKey();
    void chartMarks();
};

// The simulator's voltages vary around 230 V: a high limit of 230 fails at the first cycle
// whose voltage the simulator sent above it, and a limit typed during the run judges the
// readings so far.
void TestJudging::limitByKeysFailsFromCycle() {
    Simulator sim;
    QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
    Rig rig(sim.serverPort());
    QVERIFY(rig.open());
    rig.typeLimit(1, StatisticsModel::HighLimit, QStringLiteral("230"));
    QCOMPARE(rig.cell(1, StatisticsModel::HighLimit), QStringLiteral("230"));
    QCOMPARE(rig.cell(1, StatisticsModel::PassFail), QString());
    rig.startRun(30);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), 3 * Patience);
    const ReadingSeries &voltage = rig.run().series(1);
    const int failing = firstCycleAbove(voltage, 230);
    QVERIFY(failing > 0);
    QTRY_COMPARE(rig.cell(1, StatisticsModel::PassFail),
                 QStringLiteral("Fail from cycle %1").arg(failing));
    int above = 0;
    for (std::size_t i = 0; i < voltage.size(); ++i)
        above += voltage.at(i).value > 230 ? 1 : 0;
    QTRY_COMPARE(rig.cell(1, StatisticsModel::OutOfLimits), QString::number(above));
    // The other rows have no limits: no verdict.
    QCOMPARE(rig.cell(2, StatisticsModel::PassFail), QString());
    QCOMPARE(rig.cell(2, StatisticsModel::OutOfLimits), QString());
    // A low limit on the current, after the run: judged over the run's readings.
    rig.typeLimit(2, StatisticsModel::LowLimit, QStringLiteral("1"));
    QCOMPARE(rig.cell(2, StatisticsModel::PassFail), QStringLiteral("Pass"));
    QCOMPARE(rig.cell(2, StatisticsModel::OutOfLimits), QStringLiteral("0"));
    // The chart marks what failed, and draws the limit.
    auto *chart = rig.window->findChild<StripChart *>(QStringLiteral("chart1"));
    QVERIFY(chart);
    QCOMPARE(rig.window->limitTests().limits(1).high->value, 230.0);

    // The next run keeps the limits, and judges afresh.
    rig.startRun(0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QTRY_COMPARE(int(rig.run().series(1).size()) > 0, true);
    QCOMPARE(rig.cell(1, StatisticsModel::HighLimit), QStringLiteral("230"));
    const int again = firstCycleAbove(rig.run().series(1), 230);
    QTRY_COMPARE(rig.cell(1, StatisticsModel::PassFail),
                 again > 0 ? QStringLiteral("Fail from cycle 1") : QStringLiteral("Pass"));
}

void TestJudging::refusedLimitSaysWhy() {
    ScriptedPeer peer;
    Rig rig(peer.port());
    QVERIFY(rig.open());
    rig.typeLimit(1, StatisticsModel::LowLimit, QStringLiteral("229,5"));
    QCOMPARE(rig.cell(1, StatisticsModel::LowLimit), QString());
    QTRY_VERIFY(rig.window->statusText().contains(
        QStringLiteral("with '.' as the decimal point; '229,5' is not one.")));
    rig.typeLimit(1, StatisticsModel::HighLimit, QStringLiteral("9.9E37"));
    QVERIFY(rig.window->statusText().contains(
        QStringLiteral("9.9E37 is the instrument's overload, not a limit.")));
    rig.typeLimit(1, StatisticsModel::HighLimit, QStringLiteral("230"));
    rig.typeLimit(1, StatisticsModel::LowLimit, QStringLiteral("231"));
    QVERIFY(rig.window->statusText().contains(
        QStringLiteral("The low limit 231 would be above the high limit 230.")));
    QCOMPARE(rig.cell(1, StatisticsModel::LowLimit), QString());
    // A limit taken: the reason goes.
    rig.typeLimit(1, StatisticsModel::LowLimit, QStringLiteral("229.5"));
    QCOMPARE(rig.cell(1, StatisticsModel::LowLimit), QStringLiteral("229.5"));
    QVERIFY(!rig.window->statusText().contains(QStringLiteral("limit")));
}

// A failure stays while the readings come back inside, until Ctrl+Delete on the row.
void TestJudging::clearOfARow() {
    AnsweringPeer answering(0ms, {"5", "1", "1"});
    Rig rig(answering.peer.port());
    QVERIFY(rig.open());
    rig.typeLimit(1, StatisticsModel::HighLimit, QStringLiteral("4"));
    rig.startRun(2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QTRY_COMPARE(rig.cell(1, StatisticsModel::PassFail), QStringLiteral("Fail from cycle 1"));
    rig.table->setFocus();
    rig.table->setCurrentIndex(rig.table->model()->index(0, StatisticsModel::Count));
    QTest::keyClick(rig.table, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rig.cell(1, StatisticsModel::PassFail), QString());
    QCOMPARE(rig.cell(1, StatisticsModel::OutOfLimits), QStringLiteral("0"));
    QCOMPARE(rig.cell(1, StatisticsModel::HighLimit), QStringLiteral("4"));
    const auto found = rig.table->actions();
    QVERIFY(std::any_of(found.begin(), found.end(), [](const QAction *action) {
        return action->text() == QStringLiteral("Clear");
    }));
}

void TestJudging::roundTripsOfADelayedPeer_data() {
    QTest::addColumn<int>("delay");
    QTest::newRow("20 ms") << 20;
    QTest::newRow("50 ms") << 50;
}

// Each reply held 'delay' by a precise timer, whose resolution is 1 ms: each query's median
// within 2 ms of the delay (20 ms reads 20 +- 2), its 99 % within 5 ms, as the peer's timer
// shares the thread with the window's own work (measured: +0.2 to +0.7 ms for the median,
// up to +2.3 ms for the 99 %). Wine's timers wake later (measured: medians +3.2 and +5.5 ms,
// 99 % up to +14 ms), so there the bounds are wider.
void TestJudging::roundTripsOfADelayedPeer() {
    QFETCH(const int, delay);
    const int medianSlack = Wine::isRunning() ? 8 : 2;
    const int p99Slack = Wine::isRunning() ? 20 : 5;
    AnsweringPeer answering(std::chrono::milliseconds(delay), {"230.1"});
    Rig rig(answering.peer.port());
    QVERIFY(rig.open());
    rig.startRun(20);
    QVERIFY(runUntil(
        [&rig] {
            return rig.runDone();
        },
        6 * Patience));
    QTRY_COMPARE(rig.cell(3, StatisticsModel::Count), QStringLiteral("21"));
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const double median = msOf(rig.cell(query, StatisticsModel::RoundTripMedian));
        const double p99 = msOf(rig.cell(query, StatisticsModel::RoundTrip99));
        const double max = msOf(rig.cell(query, StatisticsModel::RoundTripMax));
        const QByteArray figures = QStringLiteral("query %1: median %2, 99 % %3, max %4 ms")
                                       .arg(query)
                                       .arg(median)
                                       .arg(p99)
                                       .arg(max)
                                       .toLatin1();
        QVERIFY2(median >= delay - 1 && median <= delay + medianSlack, figures.constData());
        QVERIFY2(p99 >= delay - 1 && p99 <= delay + p99Slack, figures.constData());
        QVERIFY2(max >= p99, figures.constData());
    }
}

void TestJudging::readoutTexts_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("number with unit")
        << QByteArray("+2.300126E+02VDC") << QString() << "230.013 VDC"
        << "Query 1 [VDC]"
        << "Query 1: 230.013 VDC";
    QTest::newRow("small number") << QByteArray("-1.5E-6") << QString() << "-1.5e-06"
                                  << "Query 1"
                                  << "Query 1: -1.5e-06";
    QTest::newRow("overload") << QByteArray("9.9E37") << QString() << "OVLD"
                              << "Query 1"
                              << "Query 1: overload";
    QTest::newRow("negative overload") << QByteArray("-9.9E37") << QString() << "OVLD"
                                       << "Query 1"
                                       << "Query 1: negative overload";
    QTest::newRow("not a number") << QByteArray("9.91E37") << QString() << "----"
                                  << "Query 1"
                                  << "Query 1: not a number";
    QTest::newRow("no number") << QByteArray("ERR") << QString() << "----"
                               << "Query 1"
                               << "Query 1: not a number";
    QTest::newRow("failing") << QByteArray("231") << "230"
                             << "231"
                             << "Query 1: Fail"
                             << "Query 1: 231, Fail";
    QTest::newRow("overload failing") << QByteArray("9.9E37") << "230"
                                      << "OVLD"
                                      << "Query 1: Fail"
                                      << "Query 1: overload, Fail";
    QTest::newRow("passing") << QByteArray("229") << "230"
                             << "229"
                             << "Query 1"
                             << "Query 1: 229";
}

namespace {
// A number's exponent written with the system locale's letter: Windows' writes 'E'.
QString withLocaleExponent(QString text) {
    static const QRegularExpression exponent(QStringLiteral("(\\d)e([-+]\\d)"));
    if (QLocale().toString(1.5e-6, 'g', 6).contains(u'E'))
        text.replace(exponent, QStringLiteral("\\1E\\2"));
    return text;
}
} // namespace

// Query 1's latest reading, after a cycle of replies.
void TestJudging::readoutTexts() {
    QFETCH(const QByteArray, reply);
    QFETCH(const QString, high);
    QFETCH(QString, shown);
    QFETCH(const QString, caption);
    QFETCH(QString, spoken);
    shown = withLocaleExponent(shown);
    spoken = withLocaleExponent(spoken);
    AnsweringPeer answering(0ms, {reply, "1", "2"});
    Rig rig(answering.peer.port());
    QVERIFY(rig.open());
    if (!high.isEmpty())
        rig.typeLimit(1, StatisticsModel::HighLimit, high);
    rig.startRun(0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    auto *value = rig.window->findChild<QLabel *>(QStringLiteral("readout1"));
    auto *title = rig.window->findChild<QLabel *>(QStringLiteral("readoutCaption1"));
    QVERIFY(value && title);
    QTRY_COMPARE(value->text(), shown);
    QCOMPARE(title->text(), caption);
    QCOMPARE(value->accessibleName(), spoken);
    QCOMPARE(rig.window->findChild<QLabel *>(QStringLiteral("readout2"))->text(),
             QStringLiteral("1"));
}

// At least 48 px digits at the window's default size, larger in a wider window; Ctrl+Shift+D
// hides the row and shows it again.
void TestJudging::readoutDigitsLarge() {
    ScriptedPeer peer;
    Rig rig(peer.port());
    QVERIFY(rig.open());
    auto *value = rig.window->findChild<QLabel *>(QStringLiteral("readout1"));
    QVERIFY(value && value->isVisible());
    const auto digitHeight = [value] {
        return QFontMetricsF(value->font())
            .tightBoundingRect(QStringLiteral("0123456789"))
            .height();
    };
    QVERIFY2(digitHeight() >= 48, qPrintable(QString::number(digitHeight())));
    const double before = digitHeight();
    rig.window->resize(rig.window->width() * 2, rig.window->height() * 3 / 2);
    QTRY_VERIFY(digitHeight() > before * 1.5);
    QWidget *row = rig.window->findChild<QWidget *>(QStringLiteral("readout"));
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window));
    QTest::keyClick(rig.table, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!row->isVisible());
    QTest::keyClick(rig.table, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(row->isVisible());
}

void TestJudging::histogramByButtonAndKey() {
    AnsweringPeer answering(0ms, {"1", "2", "3", "9.9E37", "5", "6"});
    Rig rig(answering.peer.port());
    QVERIFY(rig.open());
    // The window opens on its table, though the charts' buttons come first in the chain.
    QVERIFY(QTest::qWaitForWindowActive(rig.window));
    QCOMPARE(QApplication::focusWidget(), rig.table);
    rig.typeLimit(2, StatisticsModel::HighLimit, QStringLiteral("5.5"));
    rig.startRun(9);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    auto *histogram = rig.window->findChild<HistogramChart *>(QStringLiteral("histogram2"));
    auto *chart = rig.window->findChild<StripChart *>(QStringLiteral("chart2"));
    auto *button = rig.window->findChild<QToolButton *>(QStringLiteral("histogramButton2"));
    QVERIFY(histogram && chart && button);
    QVERIFY(chart->isVisible() && !histogram->isVisible());
    QVERIFY(button->toolTip().contains(QStringLiteral("Ctrl+2")));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(histogram->isVisible());
    QVERIFY(!chart->isVisible());
    // Query 2 got the 2nd and 5th replies in turn: "2" and "5" five times each.
    QTRY_COMPARE(histogram->accessibleDescription(),
                 QStringLiteral("10 readings in 5 bins, the fullest from 2 to 2.6 with 5, 0 above "
                                "the high limit"));
    int sum = 0;
    for (int bin = 0; bin < histogram->histogram().bins(); ++bin)
        sum += histogram->histogram().count(bin);
    QCOMPARE(sum, int(rig.run().series(2).size()));
    // Query 1 has the overloads, beside the bins; Ctrl+1 swaps its chart alone.
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window));
    QTest::keyClick(rig.table, Qt::Key_1, Qt::ControlModifier);
    auto *first = rig.window->findChild<HistogramChart *>(QStringLiteral("histogram1"));
    QTRY_VERIFY(first->isVisible());
    QVERIFY(first->accessibleDescription().endsWith(QStringLiteral(", 5 overloads")));
    QVERIFY(histogram->isVisible());
    QTest::keyClick(rig.table, Qt::Key_1, Qt::ControlModifier);
    QTRY_VERIFY(!first->isVisible());
}

void TestJudging::copyStatisticsByKey() {
    AnsweringPeer answering(1ms, {"230.5", "5.25", "1150"});
    Rig rig(answering.peer.port());
    QVERIFY(rig.open());
    rig.typeLimit(1, StatisticsModel::HighLimit, QStringLiteral("230"));
    rig.startRun(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.runDone(), Patience);
    QGuiApplication::clipboard()->clear();
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window));
    QTest::keyClick(rig.table, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, StatisticsText::tabSeparated(*rig.table->model()));
    QVERIFY(copied.contains(QStringLiteral("\tFail from cycle 1\t")));
    const QStringList lines = copied.split(u'\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.first().endsWith(QStringLiteral("Round trip max")));
    const auto found = rig.table->actions();
    const auto copy = std::find_if(found.begin(), found.end(), [](const QAction *action) {
        return action->text() == QStringLiteral("Copy Statistics");
    });
    QVERIFY(copy != found.end());
    QVERIFY((*copy)->toolTip().contains(QStringLiteral("Ctrl+Shift+T")));
}

// Readings 0.1 s apart on a plot 101 px wide over 1 s and 10 px high over 0..9: each reading
// past a limit marked where the chart draws it, an overload at the edge on its side, a
// not-a-number never, and one mark a column and side however many readings fall in it.
void TestJudging::chartMarks() {
    ReadingSeries series;
    const QByteArrayList replies{"5", "8", "1", "9.9E37", "-9.9E37", "9.91E37", "8.5", "4"};
    for (int i = 0; i < replies.size(); ++i) {
        series.add(i + 1, 0.1 * i, replies[i]);
        if (i == 6)
            series.add(i + 1, 0.6001, "8.6"); // in the column of the one before
    }
    LimitMarks marks(&series);
    const LimitMarks::View view{QRect(0, 0, 101, 10), 0, 1, 0, 9};
    QVERIFY(marks.marks(view).empty());
    ReadingLimits limits;
    limits.low = ReadingLimits::Limit{2, QStringLiteral("2")};
    limits.high = ReadingLimits::Limit{7, QStringLiteral("7")};
    marks.setLimits(limits);
    QStringList found;
    for (const LimitMarks::Mark &mark : marks.marks(view))
        found << QStringLiteral("%1,%2%3")
                     .arg(mark.at.x())
                     .arg(mark.at.y())
                     .arg(mark.above ? QStringLiteral(" above") : QStringLiteral(" below"));
    QCOMPARE(found,
             (QStringList{"10,1 above", "20,8 below", "30,0 above", "40,9 below", "60,0.5 above"}));
}

QTEST_MAIN(TestJudging)
#include "tst_judging.moc"
