// The statistics between two cursors against a direct computation over the same readings: long
// runs with a large offset, empty spans, one reading, swapped cursors, overloads and
// not-a-numbers; and the cycles between the cursors copied and saved, with exact text.

#include "readings/readingseries.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/spanstatistics.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

// againstDirect() builds a series, finds the span between two times and compares SpanStatistics
// with a plain recomputation by direct(). wholeSpanIsWholeRun() sets the two library paths against
// each other, and spanText() checks that the text export picks rows by the same kind of cursor
// pair.
class TestSpanStatistics : public QObject {
    Q_OBJECT

private slots:
    void againstDirect_data();
    void againstDirect();
    void wholeSpanIsWholeRun();
    void spanText_data();
    void spanText();
};

namespace {
using namespace std::chrono_literals;

// The tolerance is relative above 1 and absolute below: at 1e9 it allows 1e-3, for a deviation
// near 3e-4 it allows 1e-12. A purely relative one would demand too much of values close to 0.
bool closeTo(double actual, double expected) {
    return std::fabs(actual - expected) <= 1e-12 * std::max(1.0, std::fabs(expected));
}

// Reading i at i / 100 s; every 'overloadEvery'-th an overload and every 'nanEvery'-th no
// number (0: none).
ReadingSeries makeSeries(int count, double offset, double spread, int overloadEvery, int nanEvery) {
    ReadingSeries series;
    // A fixed seed gives the same readings each time, so a failing row can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        QByteArray reply;
        // With 7 the overloads fall on i = 6, 13, 20 and so on, negative for even i. This test
        // comes first, so an index that matches both patterns, such as 34 with 7 and 5, becomes an
        // overload.
        if (overloadEvery > 0 && i % overloadEvery == overloadEvery - 1)
            reply = i % 2 ? "9.9E37" : "-9.9E37";
        else if (nanEvery > 0 && i % nanEvery == nanEvery - 1)
            reply = i % 2 ? "9.91E37" : "ERR";
        else
            reply = QByteArray::number(offset + spread * (random.generateDouble() - 0.5), 'g', 17);
        // Cycles count from 1. The reading goes in as text, and its 17 significant digits are
        // enough to get the same double back.
        series.add(i + 1, i / 100.0, reply);
    }
    return series;
}

// The zeros are also the answer for a span without ordinary values.
struct Direct {
    std::size_t count = 0;
    double last = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double deviation = 0;
    int overloads = 0;
    int notANumbers = 0;
};

// Two passes in long double over the readings whose time lies from a to b.
Direct direct(const ReadingSeries &series, double a, double b) {
    // The cursors may come in either order, and the expected result has to allow for that too.
    if (b < a)
        std::swap(a, b);
    Direct result;
    std::vector<double> values;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const ReadingSeries::Reading &reading = series.at(i);
        // Both ends belong to the span, so equal cursors on a reading's time select that one
        // reading.
        if (reading.seconds < a || reading.seconds > b)
            continue;
        // Infinities and NaNs are counted apart and kept out of the values, since a single one
        // would spoil the mean and the deviation.
        if (std::isinf(reading.value))
            ++result.overloads;
        else if (std::isnan(reading.value))
            ++result.notANumbers;
        else
            values.push_back(reading.value);
    }
    result.count = values.size();
    // Leaves before the division by the count and before min_element() would be dereferenced on an
    // empty range.
    if (values.empty())
        return result;
    // Subtracting the mean before squaring keeps the reference accurate. Squares of values near
    // 1e9 are about 1e18, and the difference of two such sums would lose a spread of 1e-3.
    long double sum = 0;
    for (double value : values)
        sum += value;
    const long double mean = sum / values.size();
    long double squares = 0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    result.mean = double(mean);
    // The sample deviation, divided by n - 1; a single value gives 0 instead of 0 / 0.
    result.deviation = values.size() > 1 ? double(std::sqrt(squares / (values.size() - 1))) : 0;
    result.min = *std::min_element(values.begin(), values.end());
    result.max = *std::max_element(values.begin(), values.end());
    // The last ordinary value, even if an overload or a not-a-number follows it in the span.
    result.last = values.back();
    return result;
}
} // namespace

void TestSpanStatistics::againstDirect_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("overloadEvery");
    QTest::addColumn<int>("nanEvery");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    // Seconds: reading i lies at i / 100.
    QTest::newRow("middle of a long run") << 98304 << 230.0 << 1.0 << 0 << 0 << 100.0 << 700.0;
    // Doubles near 1e9 lie about 1.2e-7 apart, so a spread of 1e-3 leaves few digits. The start,
    // 12.345 s, falls between readings 1234 and 1235.
    QTest::newRow("large offset, small spread")
        << 98304 << 1e9 << 1e-3 << 0 << 0 << 12.345 << 900.0;
    // Only six readings, 50000 to 50005, far into the run: errors carried along from the earlier
    // ones would show here.
    QTest::newRow("large offset, a few readings")
        << 98304 << 1e9 << 1e-3 << 0 << 0 << 500.0 << 500.05;
    // The last reading is at 49.99 s, so the end cursor lies just beyond the run.
    QTest::newRow("the whole run") << 5000 << 5.0 << 0.1 << 0 << 0 << 0.0 << 50.0;
    QTest::newRow("swapped cursors") << 5000 << 5.0 << 0.1 << 0 << 0 << 30.0 << 10.0;
    QTest::newRow("one reading") << 5000 << 5.0 << 0.1 << 0 << 0 << 10.0 << 10.0;
    // The neighbours are at 10.00 and 10.01 s, so the span is empty although it lies inside the
    // run.
    QTest::newRow("empty: between two readings")
        << 5000 << 5.0 << 0.1 << 0 << 0 << 10.001 << 10.009;
    QTest::newRow("empty: after the run") << 5000 << 5.0 << 0.1 << 0 << 0 << 60.0 << 70.0;
    QTest::newRow("overloads and not-a-numbers") << 5000 << 5.0 << 0.1 << 7 << 5 << 3.0 << 40.0;
    // An interval of 1 makes every reading an overload: the span has readings but no ordinary
    // value.
    QTest::newRow("only special values") << 5000 << 5.0 << 0.1 << 1 << 0 << 3.0 << 4.0;
    QTest::newRow("ends on an overload") << 5000 << 5.0 << 0.1 << 7 << 0 << 1.0 << 1.06;
    QTest::newRow("empty run") << 0 << 5.0 << 0.1 << 0 << 0 << 0.0 << 1.0;
}

void TestSpanStatistics::againstDirect() {
    QFETCH(const int, count);
    QFETCH(const double, offset);
    QFETCH(const double, spread);
    QFETCH(const int, overloadEvery);
    QFETCH(const int, nanEvery);
    QFETCH(const double, a);
    QFETCH(const double, b);
    const ReadingSeries series = makeSeries(count, offset, spread, overloadEvery, nanEvery);
    const ReadingSpan span = ReadingSpan::between(series, a, b);
    const SpanStatistics stats = SpanStatistics::over(series, span);
    const Direct expected = direct(series, a, b);

    // The span's size covers all readings in it, while count() leaves out overloads and
    // not-a-numbers.
    QCOMPARE(span.size(), expected.count + std::size_t(expected.overloads + expected.notANumbers));
    QCOMPARE(stats.count(), expected.count);
    QCOMPARE(stats.overloads(), expected.overloads);
    QCOMPARE(stats.notANumbers(), expected.notANumbers);
    // Without ordinary values nothing is required of min, max, last, mean and deviation.
    if (expected.count == 0)
        return;
    QCOMPARE(stats.min(), expected.min);
    QCOMPARE(stats.max(), expected.max);
    QCOMPARE(stats.last(), expected.last);
    QVERIFY2(closeTo(stats.mean(), expected.mean), qPrintable(QStringLiteral("%1 against %2")
                                                                  .arg(stats.mean(), 0, 'g', 17)
                                                                  .arg(expected.mean, 0, 'g', 17)));
    // A deviation needs two values; what a single one gives is not checked here.
    if (expected.count > 1) {
        QVERIFY2(closeTo(stats.standardDeviation(), expected.deviation),
                 qPrintable(QStringLiteral("%1 against %2")
                                .arg(stats.standardDeviation(), 0, 'g', 17)
                                .arg(expected.deviation, 0, 'g', 17)));
    }
}

// The table's two views agree where they cover the same readings.
void TestSpanStatistics::wholeSpanIsWholeRun() {
    // Overloads and not-a-numbers are mixed in, so both ways must also sort them alike.
    const ReadingSeries series = makeSeries(20000, 1e9, 1e-3, 11, 13);
    const SpanStatistics run = SpanStatistics::ofRun(series);
    const SpanStatistics span = SpanStatistics::over(series, ReadingSpan::whole(series));
    QCOMPARE(span.count(), run.count());
    QCOMPARE(span.overloads(), run.overloads());
    QCOMPARE(span.notANumbers(), run.notANumbers());
    QCOMPARE(span.min(), run.min());
    QCOMPARE(span.max(), run.max());
    QCOMPARE(span.last(), run.last());
    // Mean and deviation are rounded results and may differ in the last digits if summed
    // differently, so they get a tolerance.
    QVERIFY(closeTo(span.mean(), run.mean()));
    QVERIFY(closeTo(span.standardDeviation(), run.standardDeviation()));
}

void TestSpanStatistics::spanText_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("rows");
    // The reply arrives at 1.5 ms and shows as 0.002, rounded to milliseconds. Its unit is missing
    // here because it stands in the column header; boxes 2 and 3 stay empty in this cycle.
    const QString first = QStringLiteral("1\t0.002\t2027-01-02T14:00:00.002Z\t+1.25E+00\t\t\n");
    const QString second =
        QStringLiteral("2\t1.010\t2027-01-02T14:00:01.010Z\t9.9E37\t-2.5E-03\t\n");
    const QString third = QStringLiteral("3\t2.000\t2027-01-02T14:00:02.000Z\t7\t\t\n");
    QTest::newRow("all") << 0.0 << 5.0 << first + second + third;
    // The row carries 1.010, the time of the first reply, although the second came at 1.012.
    QTest::newRow("the middle cycle") << 0.5 << 1.5 << second;
    QTest::newRow("swapped") << 1.5 << 0.5 << second;
    // A cycle counts by its row's time, its first reading's.
    QTest::newRow("ends at a row's time") << 1.010 << 2.0 << second + third;
    // The second reading at 1.012 lies inside this span, but the row's time of 1.010 does not, so
    // the whole cycle is left out.
    QTest::newRow("starts after a cycle's first reading") << 1.011 << 2.5 << third;
    // Without rows the header is still expected.
    QTest::newRow("none") << 2.5 << 3.0 << QString();
}

void TestSpanStatistics::spanText() {
    QFETCH(const double, a);
    QFETCH(const double, b);
    QFETCH(const QString, rows);
    const ReadingsRun::Clock::time_point t0{};
    ReadingsRun run;
    run.start(t0, {QDate(2027, 1, 2), QTime(14, 0), Qt::UTC});
    run.handed(1, 1, QStringLiteral("meas:volt?"));
    run.replied(1, 1, "+1.25E+00VDC", t0 + 1500us);
    // Both boxes are handed over before either reply, so cycle 2 has two readings in one row.
    run.handed(2, 1, QStringLiteral("meas:volt?"));
    run.handed(2, 2, QStringLiteral("meas:curr?"));
    run.replied(2, 1, "9.9E37", t0 + 1010ms);
    run.replied(2, 2, "-2.5E-03", t0 + 1012ms);
    run.handed(3, 1, QStringLiteral("meas:volt?"));
    run.replied(3, 1, "7", t0 + 2s);
    run.finish();
    // The unit joins the header of the box whose reply carried one. Box 3 sent nothing and still
    // has a column, under its default name.
    const QString header =
        QStringLiteral("cycle\tseconds\ttime\tmeas:volt? [VDC]\tmeas:curr?\tquery 3\n");
    QCOMPARE(ReadingsText::tabSeparated(run, a, b), header + rows);
    // Plain replacement is enough because no field here holds a comma, a quote or a line break
    // that CSV would have to quote.
    QString csv = header + rows;
    csv.replace(u'\t', u',');
    csv.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(ReadingsText::commaSeparated(run, a, b), csv);
}

QTEST_GUILESS_MAIN(TestSpanStatistics)
#include "tst_spanstatistics.moc"
