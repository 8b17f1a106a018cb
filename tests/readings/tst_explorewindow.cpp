// Exploring a run in the Readings window: one keyboard-only session through every action of
// the charts and the window, the charts saved as PNG and SVG, the cycles between the cursors
// copied and saved, counts in their singular, and a zoomed view that holds while a run against
// the simulator streams.

#include "patience.h"
#include "readings/chartpicture.h"
#include "readings/cursorpair.h"
#include "readings/englishplurals.h"
#include "readings/histogramchart.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/readingswindow.h"
#include "readings/stripchart.h"
#include "readings/timeview.h"
#include "simulator.h"
#include "window/privatesettings.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QXmlStreamReader>

// Drives the Readings window as an operator would, by keys, mouse, wheel and file dialog, and
// checks each action in the view, the cursors, the table, the clipboard or a saved file. Tests
// except the streaming one fill a run with computed readings on a made-up clock, so times and
// counts can be worked out by hand. The charts, table and histogram answer to one TimeView and one
// CursorPair found inside the window, so an action on one chart is often checked through another
// object. The streaming test runs the real main window against a simulator instead.
class TestExploreWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keyboardSession();
    void pictures_data();
    void pictures();
    void mouse();
    void betweenCursorsSaved();
    void histogramBetweenCursors();
    void singular();
    void zoomHoldsWhileStreaming();

private:
    // Installed on the application without passing ownership, so it is a member and outlives every
    // test function that reads a counted text.
    EnglishPlurals plurals;
};

namespace {
using namespace std::chrono_literals;
const ReadingsRun::Clock::time_point T0{};

// 'cycles' cycles 10 ms apart, each query answered 1 ms after the one before.
void fill(ReadingsRun &run, int cycles) {
    // Starting again on a used run replaces its readings: singular() fills the same run with one
    // cycle and then two, and expects 2 readings, not 3.
    run.start(T0, {QDate(2027, 1, 2), QTime(14, 0), Qt::UTC});
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        for (int query = 1; query <= ReadingsRun::Queries; ++query) {
            run.handed(cycle, query, QStringLiteral("meas:q%1?").arg(query));
            // Values depend only on the query and the cycle, so runs of equal length are
            // identical. Query 2 of cycle 10 gives 200 + 3 * 0.5 = 201.5.
            const double value = query * 100 + (cycle % 7) * 0.5;
            // Cycle 10 is answered at 0.101, 0.102 and 0.103 s. A run of 200 cycles therefore ends
            // at 2.003 s and one of 50 at 0.503 s, which the cursor positions in the tests rely
            // on.
            run.replied(cycle, query, QByteArray::number(value), T0 + cycle * 10ms + query * 1ms);
        }
    }
    run.finish();
}

// A Readings window shown on a run of 'cycles' cycles.
class ShownRun {
public:
    // The window is built on the still empty run, which is filled before the window is first
    // shown.
    explicit ShownRun(int cycles) {
        fill(run, cycles);
        window.show();
    }
    CursorPair *cursors() const { return window.findChild<CursorPair *>(); }

    // Must stay declared before the window, which holds a pointer to it: members are built in this
    // order and destroyed in reverse, so the run outlives the window.
    ReadingsRun run;
    ReadingsWindow window{&run};
};

// Queries count from 1, as in the object names. The result is null when the window has no such
// chart.
StripChart *chart(QWidget *window, int query) {
    return window->findChild<StripChart *>(QStringLiteral("chart%1").arg(query));
}

// The mnemonic's & is taken out of a copy of the text, so callers pass the label as it is read on
// screen. The first match wins, and null comes back when there is none.
QPushButton *button(QWidget *window, const QString &text) {
    for (QPushButton *candidate : window->findChildren<QPushButton *>()) {
        if (candidate->text().remove(u'&') == text)
            return candidate;
    }
    return nullptr;
}

QString viewNote(QWidget *window) {
    return window->findChild<QLabel *>(QStringLiteral("viewNote"))->text();
}

// The readings of one series whose time lies from a to b.
int countBetween(const ReadingSeries &series, double a, double b) {
    int count = 0;
    // Both ends count, and each comparison adds 0 or 1. With a later than b nothing matches, so
    // callers pass the earlier time first.
    for (std::size_t i = 0; i < series.size(); ++i)
        count += series.at(i).seconds >= a && series.at(i).seconds <= b;
    return count;
}

// The readings a histogram covers: its bins and what is counted beside them.
int histogramReadings(const HistogramChart *chart) {
    // Overloads and not-a-numbers fall in no bin, so the bins alone would give less than the
    // number of readings covered.
    const Histogram &bins = chart->histogram();
    return bins.binned() + bins.overloadsAbove() + bins.overloadsBelow() + bins.notANumbers();
}

// Accepts the next file dialog with 'path', from inside its own event loop.
void acceptDialogWith(const QString &path, bool &seen) {
    // Call this before the action that opens the dialog, since that action returns only when the
    // dialog has closed. The timer ticks inside the dialog's own event loop, and 'seen' is held by
    // reference, so it must live until then.
    auto *accepter = new QTimer;
    accepter->setInterval(10);
    QObject::connect(accepter, &QTimer::timeout, accepter, [accepter, path, &seen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The dialog may not be up at the first ticks; the timer then simply tries again 10 ms
        // later.
        if (!dialog || !dialog->isVisible())
            return;
        seen = true;
        // Typed as the operator types it, over the name the dialog offers.
        dialog->setDirectory(QFileInfo(path).absolutePath());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(QFileInfo(path).fileName());
        QTest::keyClick(name, Qt::Key_Return);
        // Deleted later rather than at once, because this code runs inside the timer's own signal.
        // Stopping it keeps a further tick from typing into another dialog.
        accepter->deleteLater();
        accepter->stop();
    });
    accepter->start();
}
} // namespace

void TestExploreWindow::initTestCase() {
    failOnWarnings();
    // Turns the standard paths to Qt's test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::installTranslator(&plurals);
}

// From the table by Tab to a chart, then every action by its key, each seen in what it changes.
void TestExploreWindow::keyboardSession() {
    const PrivateSettings kept;
    ReadingsRun run;
    fill(run, 200);
    ReadingsWindow window(&run);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *view = window.findChild<TimeView *>();
    auto *cursors = window.findChild<CursorPair *>();
    StripChart *first = chart(&window, 1);
    QVERIFY(view && cursors && first);
    // A finished run is shown up to its last reading, here 2.003 s, before any zoom.
    QCOMPARE(view->to(), run.lastSeconds());

    // Tab goes from the table to the charts, one after another.
    auto *statistics = window.findChild<QTableView *>();
    statistics->setFocus();
    QTest::keyClick(statistics, Qt::Key_Tab);
    QVERIFY(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(chart(&window, 2)->hasFocus());
    QTest::keyClick(chart(&window, 2), Qt::Key_Backtab);
    QVERIFY(first->hasFocus());
    // The focus shows as a frame in the highlight colour.
    QCOMPARE(first->grab().toImage().pixelColor(1, first->height() / 2),
             first->palette().color(QPalette::Highlight));
    QVERIFY(first->toolTip().contains(QStringLiteral("Home: Fit the whole run")));

    const double whole = view->length();
    // One Plus halves the span shown and ends following. The half-length view is what gives the
    // Left and Right steps below room to move.
    QTest::keyClick(first, Qt::Key_Plus);
    QVERIFY(!view->isFollowing());
    QCOMPARE(view->length(), whole / 2);
    QVERIFY2(viewNote(&window).startsWith(QStringLiteral("Holding ")),
             qPrintable(viewNote(&window)));
    QVERIFY(viewNote(&window).contains(QStringLiteral("; Home follows the run")));
    QVERIFY(first->accessibleDescription().contains(QStringLiteral(", held")));
    QVERIFY(button(&window, QStringLiteral("Follow"))->isEnabled());
    const double from = view->from();
    QTest::keyClick(first, Qt::Key_Left);
    QCOMPARE(view->from(), from - view->length() / 10);
    // Each step is a tenth of the view's length. One Left and two Rights end at -1/10 + 2/10, a
    // tenth to the right of where the zoom left the view.
    QTest::keyClick(first, Qt::Key_Right);
    QTest::keyClick(first, Qt::Key_Right);
    QCOMPARE(view->from(), from + view->length() / 10);
    // Doubling the halved view brings it back to the whole run, and a view that covers the whole
    // run follows it again without Home.
    QTest::keyClick(first, Qt::Key_Minus);
    QVERIFY(view->isFollowing());
    QTest::keyClick(first, Qt::Key_Plus);
    QTest::keyClick(first, Qt::Key_Home);
    QVERIFY(view->isFollowing());
    QCOMPARE(viewNote(&window), QStringLiteral("Following the run"));
    QTest::keyClick(first, Qt::Key_Plus);
    // A mnemonic clicks its button a moment later, as it shows the button pressed.
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(view->isFollowing());

    // The y axis: Shift with the same keys, a lock, and typed bounds.
    const ValueAxis &axis = first->valueAxis();
    // 'axis' is a reference to the chart's own axis, so the later checks read its present bounds,
    // while 'range' and 'low' are copies from before the keys.
    const double range = axis.high() - axis.low();
    // Changing the range by hand also locks the axis; Shift+Home below gives the lock up again.
    QTest::keyClick(first, Qt::Key_Up, Qt::ShiftModifier);
    QVERIFY(axis.isLocked());
    QCOMPARE(axis.high() - axis.low(), range / 2);
    QTest::keyClick(first, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(axis.high() - axis.low(), range);
    const double low = axis.low();
    QTest::keyClick(first, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(axis.low() > low);
    QTest::keyClick(first, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(axis.low(), low);
    QTest::keyClick(first, Qt::Key_Home, Qt::ShiftModifier);
    QVERIFY(!axis.isLocked());
    QTest::keyClick(first, Qt::Key_L);
    QVERIFY(axis.isLocked());
    QTest::keyClick(first, Qt::Key_L);
    QVERIFY(!axis.isLocked());
    // Y opens the two bound editors with the focus in the lower one. Their old text is selected
    // first, so that typing replaces it.
    QTest::keyClick(first, Qt::Key_Y);
    auto *lowEdit = first->findChild<QLineEdit *>(QStringLiteral("low"));
    QVERIFY(lowEdit && lowEdit->hasFocus());
    lowEdit->selectAll();
    QTest::keyClicks(lowEdit, QStringLiteral("90"));
    QTest::keyClick(lowEdit, Qt::Key_Tab);
    auto *highEdit = first->findChild<QLineEdit *>(QStringLiteral("high"));
    QVERIFY(highEdit->hasFocus());
    highEdit->selectAll();
    QTest::keyClicks(highEdit, QStringLiteral("110"));
    // Return in the upper editor applies both bounds, locks the axis and hands the focus back to
    // the chart, which the next keys need.
    QTest::keyClick(highEdit, Qt::Key_Return);
    QCOMPARE(axis.low(), 90.0);
    QCOMPARE(axis.high(), 110.0);
    QVERIFY(axis.isLocked());
    QVERIFY(first->hasFocus());
    // Back to an unlocked axis, so that the typed bounds do not carry over into the rest of the
    // session.
    QTest::keyClick(first, Qt::Key_Home, Qt::ShiftModifier);

    // The cursors: placed at the centre, moved while selected, the view panned while none is.
    QTest::keyClick(first, Qt::Key_Plus);
    const double centre = view->from() + view->length() / 2;
    QTest::keyClick(first, Qt::Key_A);
    QCOMPARE(cursors->at(CursorPair::Cursor::A), centre);
    // A selected cursor takes the arrow keys from the view and moves by a hundredth of the view's
    // length: 20 steps make 0.2 of it. The view itself must not move, or the expected place would
    // be wrong.
    for (int step = 0; step < 20; ++step)
        QTest::keyClick(first, Qt::Key_Left);
    QVERIFY(qFuzzyCompare(cursors->at(CursorPair::Cursor::A), centre - 0.2 * view->length()));
    QTest::keyClick(first, Qt::Key_B);
    QCOMPARE(cursors->at(CursorPair::Cursor::B), centre);
    QCOMPARE(cursors->selected(), CursorPair::Cursor::B);
    // B was selected by being placed last, so S passes the selection to A.
    QTest::keyClick(first, Qt::Key_S);
    QCOMPARE(cursors->selected(), CursorPair::Cursor::A);
    // Escape only ends the selection. Both cursors stay where they are, as the note and the
    // Between cursors button below depend on them.
    QTest::keyClick(first, Qt::Key_Escape);
    QCOMPARE(cursors->selected(), CursorPair::Cursor::None);
    const double heldFrom = view->from();
    QTest::keyClick(first, Qt::Key_Right);
    QVERIFY(view->from() > heldFrom);
    QVERIFY(viewNote(&window).contains(QStringLiteral("Cursors: A ")));
    QVERIFY(first->accessibleDescription().contains(QStringLiteral("Δt ")));
    // The cursors were set on the first chart, but the third describes them too, as the charts
    // share one pair.
    QVERIFY(chart(&window, 3)->accessibleDescription().contains(QStringLiteral("Δt ")));

    // Between cursors: the table's counts, and Copy takes their cycles.
    QPushButton *between = button(&window, QStringLiteral("Between cursors"));
    QVERIFY(between->isEnabled());
    QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(between->isChecked());
    auto *table = window.findChild<QTableView *>();
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        // Rows count from 0 and queries from 1. The expected count is taken from the series
        // itself, independently of the table's model.
        QCOMPARE(table->model()->index(query - 1, StatisticsModel::Count).data().toString(),
                 QString::number(countBetween(run.series(query), cursors->low(), cursors->high())));
    }
    // Emptied first, so that text left from an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 ReadingsText::tabSeparated(run, cursors->low(), cursors->high()));
    // Shows that the cursors really narrow the copy. They stand a fifth of the held view apart,
    // and that view is half the run, so about 20 of the 200 cycles are taken.
    QVERIFY(QGuiApplication::clipboard()->text() != ReadingsText::tabSeparated(run));

    // Save Charts by its key.
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("charts.png"));
    bool seen = false;
    // Has to be armed before the key: the key press returns only after the dialog has been
    // accepted, which is why 'seen' can be checked without waiting.
    acceptDialogWith(picture, seen);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(seen);
    // An image that could not be read has width 0, so this covers a missing file as well as a
    // broken one.
    QVERIFY2(QImage(picture).width() > 0, qPrintable(window.statusText()));

    // The dialog had the activation, so the window and then the chart must get it back before the
    // next key.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    // Removing the cursors also unchecks and disables Between cursors, and the table returns to
    // all 200 cycles by itself.
    QTest::keyClick(first, Qt::Key_Delete);
    QVERIFY(!cursors->bothPlaced());
    QVERIFY(!between->isChecked());
    QVERIFY(!between->isEnabled());
    QCOMPARE(table->model()->index(0, StatisticsModel::Count).data().toString(),
             QStringLiteral("200"));
}

void TestExploreWindow::pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QStringLiteral("charts.png");
    QTest::newRow("SVG") << QStringLiteral("charts.svg");
}

void TestExploreWindow::pictures() {
    QFETCH(const QString, name);
    ShownRun shown(50);
    ReadingsWindow &window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CursorPair *cursors = shown.cursors();
    // Both places lie inside the run of 50 cycles, which ends at 0.503 s; the SVG check looks for
    // these two times.
    cursors->place(CursorPair::Cursor::A, 0.1);
    cursors->place(CursorPair::Cursor::B, 0.3);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    auto *charts = window.findChild<QWidget *>(QStringLiteral("charts"));
    QVERIFY(charts);
    if (name.endsWith(QStringLiteral(".svg")) && !ChartPicture::svgAvailable()) {
        // A build without Qt SVG refuses the name rather than write PNG under it.
        QVERIFY(!window.saveChartsTo(path));
        QVERIFY(!QFile::exists(path));
        QSKIP("this build has no Qt SVG");
    }
    QVERIFY(window.saveChartsTo(path));
    QVERIFY(window.statusText().contains(QStringLiteral("Saved the charts to")));
    if (name.endsWith(QStringLiteral(".png"))) {
        const QImage image(path);
        // The picture is as large in device pixels as the charts are on screen: 400 by 300 at a
        // ratio of 2 would give 800 by 600.
        QCOMPARE(image.size(), charts->size() * charts->devicePixelRatio());
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QString texts;
    while (!svg.atEnd()) {
        // Text inside nested elements is joined in, so a label split into several parts is still
        // found whole.
        if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == u"text")
            texts += svg.readElementText(QXmlStreamReader::IncludeChildElements) + u'\n';
    }
    // The loop also ends at a parse error, so only this check tells a complete document from a
    // broken one.
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    // Each chart's title must be there as text, such as "Query 2: meas:q2?", where one argument
    // fills both places.
    for (int query = 1; query <= ReadingsRun::Queries; ++query)
        QVERIFY2(texts.contains(QStringLiteral("Query %1: meas:q%1?").arg(query)),
                 qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("A 0.100 s, B 0.300 s")), qPrintable(texts));
}

// The mouse over the lowest chart: a rubber band by Shift+drag, a drag that pans, a click on
// the time ruler for each cursor, a cursor dragged, the hovered reading, a double-click's fit.
void TestExploreWindow::mouse() {
    ShownRun shown(200);
    ReadingsWindow &window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<TimeView *>();
    CursorPair *cursors = shown.cursors();
    StripChart *lowest = chart(&window, 3);
    const int middle = lowest->height() / 2;
    const int width = lowest->width();

    // The band runs from 40 to 60 percent of the chart's width. The plot is narrower than the
    // widget, so the limits checked afterwards are loose: of 2.003 s, less than 0.668 s shown,
    // starting after 0.401 s.
    QTest::mousePress(lowest, Qt::LeftButton, Qt::ShiftModifier, {width * 4 / 10, middle});
    QTest::mouseMove(lowest, {width / 2, middle});
    QTest::mouseMove(lowest, {width * 6 / 10, middle});
    QTest::mouseRelease(lowest, Qt::LeftButton, Qt::ShiftModifier, {width * 6 / 10, middle});
    QVERIFY(!view->isFollowing());
    QVERIFY2(view->length() < view->runEnd() / 3 && view->from() > view->runEnd() / 5,
             qPrintable(view->spanText()));

    const double from = view->from();
    // Without Shift the same drag moves the view. Pulling the plot to the right brings earlier
    // times in, so the left end goes down.
    QTest::mousePress(lowest, Qt::LeftButton, {}, {width / 2, middle});
    QTest::mouseMove(lowest, {width / 2 + 50, middle});
    QTest::mouseMove(lowest, {width / 2 + 100, middle});
    QTest::mouseRelease(lowest, Qt::LeftButton, {}, {width / 2 + 100, middle});
    QVERIFY(view->from() < from);

    // The ruler: the time labels below the lowest chart's plot.
    const int ruler = lowest->height() - 3;
    // The first click on the ruler places A and the second B, so clicking from left to right puts
    // A before B.
    QTest::mouseClick(lowest, Qt::LeftButton, {}, {width * 3 / 10, ruler});
    QTest::mouseClick(lowest, Qt::LeftButton, {}, {width * 7 / 10, ruler});
    QVERIFY(cursors->bothPlaced());
    QVERIFY(cursors->at(CursorPair::Cursor::A) < cursors->at(CursorPair::Cursor::B));
    QVERIFY(cursors->at(CursorPair::Cursor::A) > view->from());
    QVERIFY(cursors->at(CursorPair::Cursor::B) < view->to());
    const double b = cursors->at(CursorPair::Cursor::B);
    // Pressed in the plot at the very place where B was put, the drag takes hold of the cursor
    // instead of panning the view.
    QTest::mousePress(lowest, Qt::LeftButton, {}, {width * 7 / 10, middle});
    QTest::mouseMove(lowest, {width * 8 / 10, middle});
    QTest::mouseRelease(lowest, Qt::LeftButton, {}, {width * 8 / 10, middle});
    QVERIFY(cursors->at(CursorPair::Cursor::B) > b);
    QVERIFY(!view->isFollowing());

    QTest::mouseMove(lowest, {width / 2, middle});
    // The tooltip text is waited for, as it need not be there as soon as the mouse has moved.
    QTRY_VERIFY2(QToolTip::text().startsWith(QStringLiteral("Cycle ")),
                 qPrintable(QToolTip::text()));
    QTest::mouseDClick(lowest, Qt::LeftButton, {}, {width / 2, middle});
    QVERIFY(view->isFollowing());
}

void TestExploreWindow::betweenCursorsSaved() {
    ShownRun shown(50);
    ReadingsRun &run = shown.run;
    ReadingsWindow &window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CursorPair *cursors = shown.cursors();
    cursors->place(CursorPair::Cursor::B, 0.2);
    cursors->place(CursorPair::Cursor::A, 0.1);
    button(&window, QStringLiteral("Between cursors"))->click();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("span.csv"));
    QVERIFY(window.saveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    QCOMPARE(saved, ReadingsText::commaSeparated(run, 0.1, 0.2));
    // Cycles 10 to 19: their first readings lie at 0.101 to 0.191 s.
    const QStringList lines = saved.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header line and ten cycles. Cycle 9 ends at 0.093 s and cycle 20 begins at 0.201 s, so
    // both lie wholly outside the cursors at 0.1 and 0.2 s.
    QCOMPARE(lines.size(), 11);
    QVERIFY(lines[1].startsWith(QStringLiteral("10,0.101,")));
    QVERIFY(lines[10].startsWith(QStringLiteral("19,0.191,")));
}

// With Between cursors on, a histogram covers the readings the table sums up, and the whole
// run again once it is off.
void TestExploreWindow::histogramBetweenCursors() {
    ShownRun shown(50);
    ReadingsWindow &window = shown.window;
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Ctrl and a query's number brings up that query's histogram, here the second's.
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    auto *histogram = window.findChild<HistogramChart *>(QStringLiteral("histogram2"));
    QVERIFY(histogram);
    QTRY_VERIFY(histogram->isVisible());
    QTRY_COMPARE(histogramReadings(histogram), 50);
    // A is put later than B on purpose: the span runs from the earlier cursor to the later one,
    // whichever letter each has.
    shown.cursors()->place(CursorPair::Cursor::A, 0.3);
    shown.cursors()->place(CursorPair::Cursor::B, 0.1);
    button(&window, QStringLiteral("Between cursors"))->click();
    // Query 2 is answered at 0.002 s past each cycle's start, so cycles 10 to 29 fall inside, 20
    // readings. The check below keeps the comparison from passing with none or all of the 50.
    const int between = countBetween(shown.run.series(2), 0.1, 0.3);
    QVERIFY(between > 0 && between < 50);
    QTRY_COMPARE(histogramReadings(histogram), between);
    // Moving B past A turns the span round to 0.3 to 0.45 s, cycles 30 to 44, so the histogram
    // must now cover 15 readings without another click on the button.
    shown.cursors()->place(CursorPair::Cursor::B, 0.45);
    QTRY_COMPARE(histogramReadings(histogram), countBetween(shown.run.series(2), 0.3, 0.45));
    button(&window, QStringLiteral("Between cursors"))->click();
    QTRY_COMPARE(histogramReadings(histogram), 50);
}

void TestExploreWindow::singular() {
    ShownRun shown(1);
    ReadingsRun &run = shown.run;
    ReadingsWindow &window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(
        chart(&window, 1)->accessibleDescription().startsWith(QStringLiteral("1 reading over")),
        qPrintable(chart(&window, 1)->accessibleDescription()));
    // Refilled behind the open window, the run now has two cycles; the view is then given the new
    // end, and the chart's description must change from the singular to the plural.
    fill(run, 2);
    window.findChild<TimeView *>()->setRunEnd(run.lastSeconds());
    QTRY_VERIFY(
        chart(&window, 1)->accessibleDescription().startsWith(QStringLiteral("2 readings over")));
}

// A run against the simulator: zoomed by the wheel while it streams, the view stays put; Home
// follows again.
void TestExploreWindow::zoomHoldsWhileStreaming() {
    // Declared before the main window's fixture, so it is destroyed after it and the link has its
    // peer to the end.
    Simulator simulator;
    QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
    WindowFixture ui(simulator.serverPort(), std::nullopt);
    QVERIFY(ui.connectToLoopback());
    QVERIFY(ui.activate());
    QTest::keyClick(ui.edit("Senddata"), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ReadingsWindow *window = nullptr;
    // The Readings window is looked for among the application's top-level widgets, as it is a
    // window of its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<ReadingsWindow *>(widget))
            window = found;
    }
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(ui.activate());
    // Enough cycles for the run to be still streaming through the zoom, the wait and the return to
    // following.
    ui.edit("RepeatCounter")->setText(QStringLiteral("300"));
    ui.click("SendTCPMultiple");
    const ReadingsRun &run = ui.window.readings();
    QTRY_VERIFY_WITH_TIMEOUT(run.readings() > 60, Patience);
    auto *view = window->findChild<TimeView *>();
    // The run's count can be ahead of what the view has been told, so the view's own end is waited
    // for separately.
    QTRY_VERIFY(view->runEnd() > 0);
    StripChart *second = chart(window, 2);
    const QPointF at(second->width() / 2.0, second->height() / 2.0);
    // A wheel notch is 120 units, so this is three notches forward, at the chart's centre.
    QWheelEvent wheel(at, second->mapToGlobal(at), {}, {0, 3 * 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(second, &wheel);
    QVERIFY(!view->isFollowing());
    const double from = view->from();
    const double to = view->to();
    const std::size_t readings = run.readings();
    QTRY_VERIFY_WITH_TIMEOUT(run.readings() > readings + 60, Patience);
    // Only once the run's end has passed the right edge of the held view does an unchanged view
    // prove anything, since a following one would have moved by then.
    QTRY_VERIFY(view->runEnd() > to);
    QCOMPARE(view->from(), from);
    QCOMPARE(view->to(), to);
    QVERIFY(viewNote(window).startsWith(QStringLiteral("Holding ")));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Home);
    QVERIFY(view->isFollowing());
    // Taken after Home; the end must now grow with the run, which shows that following resumed and
    // was not just one jump to the latest reading.
    const double end = view->to();
    QTRY_VERIFY_WITH_TIMEOUT(view->to() > end, Patience);
    // Ends the run early instead of sitting through the cycles left, and waits until it has really
    // stopped before the window and the simulator are destroyed.
    button(window, QStringLiteral("Stop run"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 30 * Patience);
}

QTEST_MAIN(TestExploreWindow)
#include "tst_explorewindow.moc"
