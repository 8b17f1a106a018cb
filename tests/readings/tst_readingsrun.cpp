// A run's readings: statistics against a direct computation, the chart's min-max index against
// a scan, and the exact text of a copy and a file.

#include "readings/rangeextremes.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

// Drives a ReadingsRun by hand and reads the outcome back through its series, their statistics and
// ReadingsText. A run is started, query lines are handed to it, replies follow with times counted
// from T0, and the tests of the text also finish it first. The times are made up, so nothing waits
// and the expected seconds are known to the digit. RangeExtremes is tested on its own, without a
// run. Each test function builds its own objects, and fill() gives the text tests and the restart
// test the same small run.
class TestReadingsRun : public QObject {
    Q_OBJECT

private slots:
    void statistics_data();
    void statistics();
    void rangeExtremes();
    void specialValuesKeptOut();
    void text_data();
    void text();
    void unansweredNote();
    void newRunClears();
};

namespace {
using namespace std::chrono_literals;
// Replies are timed as T0 plus an offset, so the seconds in the text follow from the offset alone.
// The wall clock below is in UTC, which keeps the printed times the same in every time zone.
const ReadingsRun::Clock::time_point T0{};
QDateTime wall0() {
    return {QDate(2027, 1, 2), QTime(14, 0), Qt::UTC};
}

// The tolerance is relative above 1 and absolute below it: an expected 3 allows 3e-12, and an
// expected value near 0 still allows 1e-12 rather than almost nothing.
bool closeTo(double actual, double expected) {
    return std::fabs(actual - expected) <= 1e-12 * std::max(1.0, std::fabs(expected));
}
} // namespace

void TestReadingsRun::statistics_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("count");
    // A large offset is where a sum of squares cancels and Welford's method does not.
    QTest::newRow("around zero") << 0.0 << 1.0 << 1000;
    QTest::newRow("negative values") << -5.0 << 2.0 << 1000;
    // Values lie within 0.0005 of 1e9. Their squares are near 1e18, where neighbouring doubles are
    // 128 apart, while the variance sought is only about 8e-8.
    QTest::newRow("large offset, small spread") << 1e9 << 1e-3 << 10000;
    QTest::newRow("tiny values") << 1e-12 << 1e-15 << 1000;
    // The smallest count with a sample deviation, since the divisor is then 2 - 1 = 1.
    QTest::newRow("two values") << 3.0 << 1.0 << 2;
}

void TestReadingsRun::statistics() {
    QFETCH(const double, offset);
    QFETCH(const double, spread);
    QFETCH(const int, count);

    ReadingsRun run;
    run.start(T0, wall0());
    // A fixed seed gives the same values each time, so a failure can be repeated.
    QRandomGenerator random(42);
    std::vector<double> values;
    for (int cycle = 1; cycle <= count; ++cycle) {
        // The value that the reply's text spells, so that both sides see the same number.
        const QByteArray text =
            QByteArray::number(offset + spread * (random.generateDouble() - 0.5), 'g', 17);
        values.push_back(text.toDouble());
        // Only query 2 is handed, so its readings are looked up below as series(2): series go by
        // query number, not by order of arrival.
        run.handed(cycle, 2, QStringLiteral("meas:volt?"));
        run.replied(cycle, 2, text, T0 + cycle * 1ms);
    }
    // Two passes in long double over the values less the first, which near values differ
    // from exactly: a sum of values around 1e9 would lose the digits being checked.
    long double sum = 0;
    for (const double v : values)
        sum += (long double)(v - values.front());
    const long double shiftedMean = sum / values.size();
    long double squares = 0;
    for (const double v : values) {
        const long double d = (long double)(v - values.front()) - shiftedMean;
        squares += d * d;
    }
    const double mean = double(values.front() + shiftedMean);
    // Dividing by one less than the count makes this the sample deviation. For 3.1 and 2.9 the
    // squares sum to 0.02, and the root of 0.02 / 1 is about 0.141.
    const double deviation = double(std::sqrt(squares / (values.size() - 1)));

    const RunningStatistics &stats = run.series(2).statistics();
    QCOMPARE(stats.count(), values.size());
    QCOMPARE(stats.last(), values.back());
    QCOMPARE(stats.min(), *std::min_element(values.begin(), values.end()));
    QCOMPARE(stats.max(), *std::max_element(values.begin(), values.end()));
    QVERIFY2(closeTo(stats.mean(), mean), qPrintable(QString::number(stats.mean(), 'g', 17)));
    // Relative to itself, though with a large offset it is far below the values.
    QVERIFY2(std::fabs(stats.standardDeviation() - deviation) <= 1e-12 * deviation,
             qPrintable(QString::number(stats.standardDeviation() / deviation - 1, 'g', 3)));
    QCOMPARE(stats.peakToPeak(), stats.max() - stats.min());
}

void TestReadingsRun::rangeExtremes() {
    RangeExtremes extremes;
    std::vector<double> values;
    QRandomGenerator random(7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 5000; ++i) {
        // About one value in fifty is NaN, which marks a gap; the others lie between -100 and 100.
        const double value = random.bounded(50) == 0 ? nan : random.generateDouble() * 200 - 100;
        values.push_back(value);
        extremes.append(value);
    }
    QCOMPARE(extremes.size(), values.size());
    for (int trial = 0; trial < 2000; ++trial) {
        // bounded(5001) gives 0 to 5000, so the end of the half-open range can equal the size, and
        // equal bounds ask for an empty range.
        std::size_t from = random.bounded(5001);
        std::size_t to = random.bounded(5001);
        if (from > to)
            std::swap(from, to);
        RangeExtremes::Extremes scan;
        for (std::size_t i = from; i < to; ++i) {
            if (std::isnan(values[i])) {
                scan.gap = true;
                continue;
            }
            // The first number sets both bounds, so the count must go up only after both lines.
            // For 3, NaN, -2 the scan ends with min -2, max 3, two values and a gap.
            scan.min = scan.values == 0 ? values[i] : std::min(scan.min, values[i]);
            scan.max = scan.values == 0 ? values[i] : std::max(scan.max, values[i]);
            ++scan.values;
        }
        const RangeExtremes::Extremes found = extremes.over(from, to);
        QCOMPARE(found.values, scan.values);
        QCOMPARE(found.gap, scan.gap);
        // A range that is empty or holds only NaN has no min or max to compare.
        if (scan.values > 0) {
            QCOMPARE(found.min, scan.min);
            QCOMPARE(found.max, scan.max);
        }
    }
}

// Overloads and replies that are no number are counted, never taken as 0.
void TestReadingsRun::specialValuesKeptOut() {
    ReadingsRun run;
    run.start(T0, wall0());
    // Two are numbers (2.5 and -1.5VDC), two are overloads (9.9E37 of either sign), and three are
    // no number (9.91E37, ERR and the empty reply).
    const QByteArrayList replies{"2.5", "9.9E37", "-9.9E37", "9.91E37", "ERR", "", "-1.5VDC"};
    int cycle = 0;
    for (const QByteArray &reply : replies) {
        ++cycle;
        run.handed(cycle, 1, QStringLiteral("meas:volt?"));
        run.replied(cycle, 1, reply, T0 + cycle * 1ms);
    }
    const ReadingSeries &series = run.series(1);
    QCOMPARE(series.size(), std::size_t(7));
    QCOMPARE(series.statistics().count(), std::size_t(2));
    QCOMPARE(series.statistics().min(), -1.5);
    QCOMPARE(series.statistics().max(), 2.5);
    QCOMPARE(series.overloads(), 2);
    QCOMPARE(series.notANumbers(), 3);
    QCOMPARE(series.unit(), QByteArray("VDC"));
    // The empty reply counts as an answer, so no line is left waiting.
    QCOMPARE(series.unanswered(), 0);
    // Readings are indexed from 0, so 4 is the fifth reply. Its value is NaN, but its text is
    // kept.
    QVERIFY(std::isnan(series.at(4).value));
    QCOMPARE(series.text(4), QByteArray("ERR"));
}

namespace {
// Cycle 1 answered whole, query 1 of cycle 2 sent twice by the resend timer, a special value
// in each kind, a box edited during the run, and a header that must be quoted.
void fill(ReadingsRun &run) {
    run.start(T0, wall0());
    run.handed(1, 1, QStringLiteral("meas:volt?"));
    run.handed(1, 2, QStringLiteral("meas:curr?"));
    run.handed(1, 3, QStringLiteral("disp:text \"a,b\";*STB?"));
    // 1.5 ms is printed as 0.002, since the text rounds to whole milliseconds.
    run.replied(1, 1, "+1.25E+00VDC", T0 + 1500us);
    run.replied(1, 2, "-2.5E-03", T0 + 2ms);
    run.replied(1, 3, "0", T0 + 3ms);
    run.handed(2, 1, QStringLiteral("meas:volt?"));
    run.handed(2, 1, QStringLiteral("meas:volt?"));
    run.handed(2, 2, QStringLiteral("meas:curr:dc?"));
    run.handed(2, 3, QStringLiteral("disp:text \"a,b\";*STB?"));
    run.replied(2, 1, "1.5VDC", T0 + 1010ms);
    run.replied(2, 1, "9.9E37VDC", T0 + 1011ms);
    run.replied(2, 2, "9.91E37", T0 + 1012ms);
    run.replied(2, 3, "junk", T0 + 1013ms);
    run.finish();
}
} // namespace

void TestReadingsRun::text_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << QStringLiteral("C");
    QTest::newRow("decimal comma") << QStringLiteral("de_DE");
}

void TestReadingsRun::text() {
    QFETCH(const QString, locale);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    ReadingsRun run;
    fill(run);
    const QString tsv = ReadingsText::tabSeparated(run);
    const QString csv = ReadingsText::commaSeparated(run);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the other locale set for later tests.
    QLocale::setDefault(before);

    // Row 2 has the time of its first reply, 1.010, but the value of the resent query's later one,
    // 9.9E37. Special values keep their text, while junk leaves an empty cell.
    QCOMPARE(tsv, QStringLiteral("cycle\tseconds\ttime\tmeas:volt? [VDC]\tmeas:curr:dc?\t"
                                 "disp:text \"a,b\";*STB?\n"
                                 "1\t0.002\t2027-01-02T14:00:00.002Z\t+1.25E+00\t-2.5E-03\t0\n"
                                 "2\t1.010\t2027-01-02T14:00:01.010Z\t9.9E37\t9.91E37\t\n"));
    // The comma form quotes the header that holds a comma and doubles its inner quotes; the tab
    // form above leaves it as it is.
    QCOMPARE(csv, QStringLiteral("cycle,seconds,time,meas:volt? [VDC],meas:curr:dc?,"
                                 "\"disp:text \"\"a,b\"\";*STB?\"\r\n"
                                 "1,0.002,2027-01-02T14:00:00.002Z,+1.25E+00,-2.5E-03,0\r\n"
                                 "2,1.010,2027-01-02T14:00:01.010Z,9.9E37,9.91E37,\r\n"));
    const ReadingSeries &current = run.series(2);
    QCOMPARE(current.query(), QStringLiteral("meas:curr:dc?"));
    QVERIFY(current.queryChanged());
    QVERIFY(!run.series(1).queryChanged());
    // Both replies of the resent query count.
    QCOMPARE(run.series(1).size(), std::size_t(3));
}

// A query that fails gets no reply: the file's last row says how many lines still wait.
void TestReadingsRun::unansweredNote() {
    ReadingsRun run;
    run.start(T0, wall0());
    run.handed(1, 1, QStringLiteral("meas:volt?"));
    run.handed(1, 2, QStringLiteral("bad:query?"));
    // This line asks for nothing, so it must not count as waiting.
    run.handed(1, 3, QStringLiteral("*CLS"));
    run.replied(1, 1, "1", T0 + 1ms);
    run.finish();
    QCOMPARE(run.unanswered(), 1);
    QCOMPARE(run.series(2).unanswered(), 1);
    QCOMPARE(run.series(3).unanswered(), 0);
    const QStringList lines = ReadingsText::commaSeparated(run).split(QStringLiteral("\r\n"));
    // Header, one row and the note, then the empty piece after the last line end.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1], QStringLiteral("1,0.001,2027-01-02T14:00:00.001Z,1,,"));
    QVERIFY2(lines[2].startsWith(QStringLiteral("\"Query lines of the run still unanswered: 1.")),
             qPrintable(lines[2]));
    QVERIFY(lines[2].contains(QStringLiteral("wrong query")));
    // Five commas after the note fill the row to the header's six columns.
    QVERIFY(lines[2].endsWith(QStringLiteral(",,,,,")));
}

void TestReadingsRun::newRunClears() {
    ReadingsRun run;
    fill(run);
    run.start(T0 + 5s, wall0());
    QCOMPARE(run.readings(), std::size_t(0));
    QCOMPARE(run.cycles(), 0);
    QVERIFY(run.isRunning());
    // No row and no earlier query text is left, so the columns are named by number.
    QCOMPARE(ReadingsText::commaSeparated(run),
             QStringLiteral("cycle,seconds,time,query 1,query 2,query 3\r\n"));
}

QTEST_GUILESS_MAIN(TestReadingsRun)
#include "tst_readingsrun.moc"
