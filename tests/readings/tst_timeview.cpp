// The charts' shared time span, its cursors and a chart's y axis, driven as the operator and
// the run drive them: each a table of steps and what shows after each.

#include "readings/cursorpair.h"
#include "readings/timeview.h"
#include "readings/valueaxis.h"

#include <QSignalSpy>
#include <QTest>

// Drives a TimeView, a ValueAxis and a CursorPair through short text steps and checks what they
// show. Qt Test runs each function once for every row its `_data` partner adds, so the column
// names and types fetched must match those added there. A fresh object is built for each row, and
// state carries over only between the steps of that row. The time and axis tables are compared
// after each step, the cursor table once at the end; the two tests without a table call the
// classes directly.
class TestTimeView : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void holdingNote();
    void axis_data();
    void axis();
    void axisTicks();
    void cursors_data();
    void cursors();
};

namespace {
// "run S": the latest reading at S seconds; "zoom F T": by factor F about T; "pan S";
// "band A B": a rubber band; "fit"; "new": a new run.
void apply(TimeView &view, const QString &step) {
    const QStringList words = step.split(u' ');
    const auto number = [&words](int i) {
        return words.value(i).toDouble();
    };
    const QString &verb = words.front();
    if (verb == u"run")
        view.setRunEnd(number(1));
    else if (verb == u"zoom")
        view.zoom(number(1), number(2));
    else if (verb == u"pan")
        view.pan(number(1));
    else if (verb == u"band")
        view.zoomTo(number(1), number(2));
    else if (verb == u"fit")
        view.fit();
    else if (verb == u"new")
        view.restart();
    else
        QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
}

// arg() prints a double with six significant digits, so tiny rounding errors in the span do not
// upset the comparison, while 0.5001 still shows in full.
QString shown(const TimeView &view) {
    return QStringLiteral("%1 %2 %3")
        .arg(view.from())
        .arg(view.to())
        .arg(view.isFollowing() ? QStringLiteral("following") : QStringLiteral("held"));
}
} // namespace

void TestTimeView::steps_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("follows while the whole run shows")
        << QStringList{"run 1", "run 2", "run 20"}
        << QStringList{"0 1 following", "0 2 following", "0 20 following"};
    // Each edge's distance from the point is scaled: 10 s on either side of 10 becomes 5 s, giving
    // 5 to 15.
    QTest::newRow("zoom about a point holds while readings stream")
        << QStringList{"run 20", "zoom 0.5 10", "run 25", "run 30"}
        << QStringList{"0 20 following", "5 15 held", "5 15 held", "5 15 held"};
    QTest::newRow("zoom about the left edge keeps it")
        << QStringList{"run 20", "zoom 0.1 0"} << QStringList{"0 20 following", "0 2 held"};
    // Panning keeps the span's length at a limit: 2 to 12 moved by -10 would be -8 to 2, and
    // becomes 0 to 10. The later "pan 100" reaches 30 to 40 because the run's end went on growing
    // while the view was held.
    QTest::newRow("pan stops at the run's ends")
        << QStringList{"run 20", "zoom 0.5 10", "pan -3", "pan -10", "pan 100", "run 40", "pan 100"}
        << QStringList{"0 20 following", "5 15 held",  "2 12 held", "0 10 held",
                       "10 20 held",     "10 20 held", "30 40 held"};
    // Four times 5 to 15 about 10 would be -10 to 30, which covers the whole run, so the view is
    // cut to 0 to 20 and follows again.
    QTest::newRow("zooming out to the whole run follows again")
        << QStringList{"run 20", "zoom 0.5 10", "zoom 4 10", "run 30"}
        << QStringList{"0 20 following", "5 15 held", "0 20 following", "0 30 following"};
    QTest::newRow("Home follows the run")
        << QStringList{"run 20", "zoom 0.5 10", "run 30", "fit", "run 35"}
        << QStringList{"0 20 following", "5 15 held", "5 15 held", "0 30 following",
                       "0 35 following"};
    // A band past the start is shifted, not cut: -5 to 2 is 7 s long and becomes 0 to 7.
    QTest::newRow("rubber band, in either direction")
        << QStringList{"run 20", "band 12 13.5", "band 3 1", "band -5 2"}
        << QStringList{"0 20 following", "12 13.5 held", "1 3 held", "0 7 held"};
    QTest::newRow("a new run follows")
        << QStringList{"run 20", "band 12 13.5", "new", "run 1"}
        << QStringList{"0 20 following", "12 13.5 held", "0 0 following", "0 1 following"};
    // With the run's end still at 0 these steps must not leave the view held, or the first reading
    // would not widen it.
    QTest::newRow("nothing to zoom before the first reading")
        << QStringList{"zoom 0.5 0", "pan 1", "band 1 2", "run 4"}
        << QStringList{"0 0 following", "0 0 following", "0 0 following", "0 4 following"};
    // A shorter span is widened at its upper edge to 0.0001 s, so even an empty band at 0.2 gives
    // 0.2 to 0.2001.
    QTest::newRow("a span no shorter than 0.1 ms")
        << QStringList{"run 1", "zoom 1e-9 0.5", "band 0.2 0.2"}
        << QStringList{"0 1 following", "0.5 0.5001 held", "0.2 0.2001 held"};
    QTest::newRow("pan while following shows the same")
        << QStringList{"run 20", "pan 5", "run 21"}
        << QStringList{"0 20 following", "0 20 following", "0 21 following"};
}

void TestTimeView::steps() {
    QFETCH(const QStringList, steps);
    QFETCH(const QStringList, after);
    TimeView view;
    // Both lists need the same length, since `after` is indexed by the step's number. A mismatch
    // ends the row there, as later steps build on the earlier ones.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        apply(view, steps[i]);
        QCOMPARE(shown(view), after[i]);
    }
}

void TestTimeView::holdingNote() {
    TimeView view;
    QSignalSpy changes(&view, &TimeView::changed);
    view.setRunEnd(20);
    QCOMPARE(view.holdingNote(), QString());
    view.zoomTo(12, 13.5);
    QCOMPARE(view.holdingNote(), QStringLiteral("Holding 12.0–13.5 s; Home follows the run"));
    // One change came from the run's end and one from the zoom.
    QCOMPARE(changes.size(), 2);
    // Readings that come while held change nothing in view.
    view.setRunEnd(21);
    QCOMPARE(changes.size(), 2);
    view.zoomTo(12.001, 12.004);
    // The decimals grow as the span shrinks: one for 1.5 s, four for 0.003 s, so that the two ends
    // stay distinguishable.
    QCOMPARE(view.holdingNote(), QStringLiteral("Holding 12.0010–12.0040 s; Home follows the run"));
    view.fit();
    // The end at 21 was taken in while the view was held, and shows once it follows.
    QCOMPARE(view.spanText(), QStringLiteral("0.0–21.0 s, following the run"));
}

void TestTimeView::axis_data() {
    // Each step the min and max of the readings in view; after it the axis's low and high.
    // "lock" and "unlock" lock the axis, "type L H" types its bounds, "auto" autoscales.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first readings set round bounds")
        << QStringList{"229.6 230.4"} << QStringList{"229.5 230.5"};
    QTest::newRow("widens at once to a new extreme")
        << QStringList{"229.6 230.4", "229.6 230.7", "228.1 230.7"}
        << QStringList{"229.5 230.5", "229.5 231", "228 231"};
    // The axis spans 3, so readings spanning 2.1 and 1.6 keep it, while 0.8 is under half and
    // rescales it.
    QTest::newRow("holds while the readings use at least half")
        << QStringList{"228.1 230.7", "228.6 230.7", "229.3 230.9", "229.6 230.4"}
        << QStringList{"228 231", "228 231", "228 231", "229.5 230.5"};
    // Readings wholly outside the old bounds replace them; widening to include both would flatten
    // the spike.
    QTest::newRow("a zoom into a spike scales to the spike")
        << QStringList{"229.6 230.4", "500 510"} << QStringList{"229.5 230.5", "500 510"};
    // A single value has no span to scale by: 5 gets 1% on either side, and 0, where a percentage
    // would give nothing, gets 1.
    QTest::newRow("one value in view")
        << QStringList{"5 5", "5 5", "0 0"} << QStringList{"4.95 5.05", "4.95 5.05", "-1 1"};
    // Unlocking moves nothing by itself; the next readings rescale the axis.
    QTest::newRow("a lock keeps the bounds")
        << QStringList{"229.6 230.4", "lock", "100 400", "unlock", "100 400"}
        << QStringList{"229.5 230.5", "229.5 230.5", "229.5 230.5", "229.5 230.5", "100 400"};
    // Typed bounds are sorted and lock the axis. "auto" releases it, but the bounds stay until the
    // next readings.
    QTest::newRow("typed bounds hold, in either order")
        << QStringList{"229.6 230.4", "type 240 220", "100 400", "auto", "229.6 230.4"}
        << QStringList{"229.5 230.5", "220 240", "220 240", "220 240", "229.5 230.5"};
}

void TestTimeView::axis() {
    QFETCH(const QStringList, steps);
    QFETCH(const QStringList, after);
    ValueAxis axis;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList words = steps[i].split(u' ');
        if (words[0] == u"lock")
            axis.setLocked(true);
        else if (words[0] == u"unlock")
            axis.setLocked(false);
        else if (words[0] == u"type")
            axis.setBounds(words[1].toDouble(), words[2].toDouble());
        else if (words[0] == u"auto")
            axis.autoscale();
        else
            axis.fit(words[0].toDouble(), words[1].toDouble());
        QCOMPARE(QStringLiteral("%1 %2").arg(axis.low()).arg(axis.high()), after[i]);
    }
}

void TestTimeView::axisTicks() {
    ValueAxis axis;
    axis.fit(0.1, 3.9);
    // The outer parentheses keep the macro from taking the commas in the braces as separators of
    // its arguments.
    QCOMPARE(axis.ticks(), (std::vector<double>{0, 1, 2, 3, 4}));
    // Typed bounds that are not round keep round ticks inside them.
    axis.setBounds(0.3, 9.7);
    QCOMPARE(axis.ticks(), (std::vector<double>{5}));
    // Setting bounds locked the axis without a call to setLocked().
    QVERIFY(axis.isLocked());
    // A zoom still works on a locked axis, about its middle: the half span of 4.7 around 5 becomes
    // 2.35, giving 2.65 to 7.35.
    axis.zoom(0.5);
    QCOMPARE(axis.low(), 2.65);
    QCOMPARE(axis.high(), 7.35);
}

void TestTimeView::cursors_data() {
    // "A S" / "B S": place at S seconds; "step S"; "select A|B|none"; "clear".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("A then B") << QStringList{"A 1.2", "B 1.7"}
                              << QStringLiteral("A 1.200 s, B 1.700 s, Δt 0.5 s, 1/Δt 2 Hz") << 1.2
                              << 1.7;
    // The readout keeps each letter with its own time, while low and high are ordered by time and
    // Δt stays positive.
    QTest::newRow("swapped") << QStringList{"A 3", "B 1"}
                             << QStringLiteral("A 3.000 s, B 1.000 s, Δt 2 s, 1/Δt 0.5 Hz") << 1.0
                             << 3.0;
    // Placing a cursor selects it, so the first step moves B to 2.25. After A is selected, the
    // second moves A to 0.5; 1/1.75 is shown to four significant digits.
    QTest::newRow("the selected one moves")
        << QStringList{"A 1", "B 2", "step 0.25", "select A", "step -0.5"}
        << QStringLiteral("A 0.500 s, B 2.250 s, Δt 1.75 s, 1/Δt 0.5714 Hz") << 0.5 << 2.25;
    // With one cursor placed, the low and high given here are not compared.
    QTest::newRow("none selected: nothing moves")
        << QStringList{"A 1", "select none", "step 1"} << QStringLiteral("A 1.000 s") << 1.0 << 0.0;
    // A Δt of 0 has no reciprocal, so that part is left out of the readout.
    QTest::newRow("on one another: no 1/Δt")
        << QStringList{"A 1", "B 1"} << QStringLiteral("A 1.000 s, B 1.000 s, Δt 0 s") << 1.0
        << 1.0;
    QTest::newRow("cleared") << QStringList{"A 1", "B 2", "clear"} << QString() << 0.0 << 0.0;
}

void TestTimeView::cursors() {
    QFETCH(const QStringList, steps);
    QFETCH(const QString, readout);
    QFETCH(const double, low);
    QFETCH(const double, high);
    CursorPair cursors;
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        if (words[0] == u"A")
            cursors.place(CursorPair::Cursor::A, words[1].toDouble());
        else if (words[0] == u"B")
            cursors.place(CursorPair::Cursor::B, words[1].toDouble());
        else if (words[0] == u"step")
            cursors.step(words[1].toDouble());
        else if (words[0] == u"select")
            cursors.select(words[1] == u"A"   ? CursorPair::Cursor::A
                           : words[1] == u"B" ? CursorPair::Cursor::B
                                              : CursorPair::Cursor::None);
        else if (words[0] == u"clear")
            cursors.clear();
    }
    QCOMPARE(cursors.readout(), readout);
    // Low and high are compared only when both cursors are placed; other rows carry values just to
    // fill the columns.
    if (cursors.bothPlaced()) {
        QCOMPARE(cursors.low(), low);
        QCOMPARE(cursors.high(), high);
    }
}

// These classes are tested without a window, so no GUI application is started. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestTimeView)
#include "tst_timeview.moc"
