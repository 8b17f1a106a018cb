// The statistics table as Copy Statistics gives it, with limits, the verdict and the round
// trips, in a locale with a decimal comma; the round trips' median and percentiles exact; and
// the readings' own copy and file untouched by limits.

#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/roundtripsummary.h"
#include "readings/runlimits.h"
#include "readings/statisticsmodel.h"
#include "readings/statisticstext.h"

#include <QSignalSpy>
#include <QTest>

#include <numeric>
#include <random>

namespace {
using namespace std::chrono_literals;
// A fixed origin; fill() places the replies of cycle n at n x 100 ms after it.
const ReadingsRun::Clock::time_point T0{};

struct Reply {
    int cycle;
    int query;
    QByteArray text;
    // Empty when the time between query and reply is not known.
    std::optional<ReadingsRun::Clock::duration> roundTrip;
};

// Plays a complete run, from start to finish. Limits and model may be attached before or after it,
// and the tests below do both.
void fill(ReadingsRun &run, const std::vector<Reply> &replies) {
    run.start(T0, QDateTime(QDate(2027, 1, 2), QTime(14, 0), Qt::UTC));
    for (const Reply &reply : replies) {
        run.handed(reply.cycle, reply.query,
                   reply.query == 1 ? QStringLiteral("meas:volt?") : QStringLiteral("meas:curr?"));
        run.replied(reply.cycle, reply.query, reply.text, T0 + reply.cycle * 100ms,
                    reply.roundTrip);
    }
    run.finish();
}

// Box 1 has three ordinary readings with mean 230.5 and deviation 1. Box 2 has one ordinary
// reading, an overload and a reply that is no number, and the last of these has no round trip.
std::vector<Reply> replies() {
    return {
        {1, 1, "229.5", 10ms},    {1, 2, "5.25", 1500us}, {2, 1, "230.5", 20ms},
        {2, 2, "9.9E37", 2500us}, {3, 1, "231.5", 40ms},  {3, 2, "ERR", std::nullopt},
    };
}
} // namespace

// The tests play the same short run through fill() and read it by way of RunLimits and
// StatisticsModel, as text or cell by cell. roundTrips() stands apart: it feeds a bare
// ReadingSeries to RoundTripSummary. The default locale is shared by the whole process, so a test
// that changes it relies on cleanup().
class TestStatisticsText : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each test function, also after one that failed and returned early, so
    // the German locale cannot leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void copyWithDecimalComma();
    void limitEditedInTable();
    void readingsTextUnchangedByLimits();
    void roundTrips_data();
    void roundTrips();
};

void TestStatisticsText::copyWithDecimalComma() {
    // Set before the model exists and before any number is formatted. Limits are still typed with
    // a point and shown as typed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ReadingsRun run;
    RunLimits limits(&run);
    StatisticsModel model(&run);
    model.setLimits(&limits);
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("231")).isEmpty());
    // 5.25 is above 5, and the overload is infinite, so a low limit alone lets it pass: 0 out of
    // limits and "Pass".
    QVERIFY(limits.setLimitText(2, ReadingLimits::Side::Low, QStringLiteral("5")).isEmpty());
    fill(run, replies());
    // Brings the finished run into the table before it is copied. For box 2 the known round trips
    // are 1.5 and 2.5 ms, which gives a median of 2.000 and a 99 % value of 2.500.
    model.refresh();
    // clang-format off: a line of the literal for each line of the text
    const QString expected = QStringLiteral(
        "\tQuery\tUnit\tLow limit\tHigh limit\tOut of limits\tPass/Fail\tCount\tLast\tMin\tMean\t"
        "Max\tStd dev\tPeak to peak\tOverloads\tNot a number\tUnanswered\t"
        "Round trip median\tRound trip 99 %\tRound trip max\n"
        "Query 1\tmeas:volt?\t\t\t231\t1\tFail from cycle 3\t"
        "3\t231,5\t229,5\t230,5\t231,5\t1\t2\t0\t0\t0\t20,000\t40,000\t40,000\n"
        "Query 2\tmeas:curr?\t\t5\t\t0\tPass\t"
        "1\t5,25\t5,25\t5,25\t5,25\t\t0\t1\t1\t0\t2,000\t2,500\t2,500\n"
        "Query 3\t\t\t\t\t\t\t"
        "0\t\t\t\t\t\t\t0\t0\t0\t\t\t\n");
    // clang-format on
    QCOMPARE(StatisticsText::tabSeparated(model), expected);
}

// Through the model, as the table's editor sets it: refused with the reason, or shown.
void TestStatisticsText::limitEditedInTable() {
    ReadingsRun run;
    RunLimits limits(&run);
    StatisticsModel model(&run);
    model.setLimits(&limits);
    fill(run, replies());
    // Rows count from 0 and boxes from 1, so row 0 is box 1.
    const QModelIndex high = model.index(0, StatisticsModel::HighLimit);
    QVERIFY(model.flags(high) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, StatisticsModel::Max)) & Qt::ItemIsEditable));
    QSignalSpy refused(&model, &StatisticsModel::limitRefused);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The comma is refused: setData() returns false, and the reason travels by the signal, quoting
    // the text.
    QVERIFY(!model.setData(high, QStringLiteral("231,0")));
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.first().first().toString().contains(QStringLiteral("'231,0'")));
    // A refused edit must leave the cell as it was, here empty.
    QCOMPARE(model.data(high).toString(), QString());
    QVERIFY(model.setData(high, QStringLiteral(" 2.31E+2 ")));
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model.data(high).toString(), QStringLiteral("2.31E+2"));
    // The editor opens with the text as typed, not with 231, so confirming it unchanged alters
    // nothing.
    QCOMPARE(model.data(high, Qt::EditRole).toString(), QStringLiteral("2.31E+2"));
    // 231.5 in cycle 3 is above 231. No refresh() comes between the edit and this check.
    QCOMPARE(model.data(model.index(0, StatisticsModel::PassFail)).toString(),
             QStringLiteral("Fail from cycle 3"));
    QCOMPARE(model.data(model.index(0, StatisticsModel::OutOfLimits)).toString(),
             QStringLiteral("1"));
    // Empty text removes the limit; verdict and count then go blank instead of showing "Pass" and
    // 0.
    QVERIFY(model.setData(high, QString()));
    QCOMPARE(model.data(model.index(0, StatisticsModel::PassFail)).toString(), QString());
    QCOMPARE(model.data(model.index(0, StatisticsModel::OutOfLimits)).toString(), QString());
}

void TestStatisticsText::readingsTextUnchangedByLimits() {
    ReadingsRun run;
    fill(run, replies());
    // Both texts are taken before a RunLimits exists and serve as the reference for the comparison
    // below.
    const QString tabs = ReadingsText::tabSeparated(run);
    const QString commas = ReadingsText::commaSeparated(run);
    RunLimits limits(&run);
    StatisticsModel model(&run);
    model.setLimits(&limits);
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::Low, QStringLiteral("230")).isEmpty());
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("231")).isEmpty());
    QVERIFY(limits.setLimitText(2, ReadingLimits::Side::High, QStringLiteral("1")).isEmpty());
    model.refresh();
    // Shows first that the limits are in force, 229.5 being below 230 in cycle 1; otherwise equal
    // texts would prove nothing. The run was already finished when they were set.
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 1"));
    QCOMPARE(ReadingsText::tabSeparated(run), tabs);
    QCOMPARE(ReadingsText::commaSeparated(run), commas);
    QVERIFY(tabs.startsWith(QStringLiteral("cycle\tseconds\ttime\tmeas:volt?\tmeas:curr?\t")));
}

// Input is in microseconds, the expected figures are in milliseconds.
void TestStatisticsText::roundTrips_data() {
    QTest::addColumn<std::vector<int>>("microseconds"); // each reading's round trip; -1: unknown
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("percentile99");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << std::vector<int>{} << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("all unknown") << std::vector<int>{-1, -1} << 0.0 << 0.0 << 0.0 << 0;
    QTest::newRow("one") << std::vector<int>{20000} << 20.0 << 20.0 << 20.0 << 1;
    // Sorted, these are 1, 2 and 3 ms. The 99 % value is the reading of rank 0.99 x 3 = 2.97,
    // rounded up to 3, so it is 3 ms.
    QTest::newRow("odd") << std::vector<int>{3000, 1000, 2000} << 2.0 << 3.0 << 3.0 << 3;
    // The 99 % value is not interpolated: rank 3.96 rounds up to 4, which is the largest reading.
    QTest::newRow("even: the middle two's mean")
        << std::vector<int>{4000, 1000, 3000, 2000} << 2.5 << 4.0 << 4.0 << 4;
    // Three of the five are known, and ranks are taken among those three only.
    QTest::newRow("unknown ones left out")
        << std::vector<int>{-1, 5000, -1, 1000, 3000} << 3.0 << 5.0 << 5.0 << 3;
    // 1 to 100 ms: the 99th of 100 is 99; 1 to 1000: the 990th.
    std::vector<int> hundred(100);
    std::iota(hundred.begin(), hundred.end(), 1);
    for (int &us : hundred)
        us *= 1000;
    // The input is shuffled so that a result relying on arrival order would fail; the seed is
    // fixed to make it repeatable.
    std::shuffle(hundred.begin(), hundred.end(), std::mt19937(5));
    // The median is the mean of 50 and 51 ms.
    QTest::newRow("1 to 100 ms") << hundred << 50.5 << 99.0 << 100.0 << 100;
    std::vector<int> thousand(1000);
    std::iota(thousand.begin(), thousand.end(), 1);
    std::shuffle(thousand.begin(), thousand.end(), std::mt19937(6));
    // The middle two are 500 and 501 us, which gives 0.5005 ms.
    QTest::newRow("1 to 1000 us") << thousand << 0.5005 << 0.990 << 1.0 << 1000;
    // 98,304 readings, one slow: the median and 99 % untouched by it.
    std::vector<int> long_(98304, 20000);
    // The slow one sorts to the very end, far past rank 97,321 where the 99 % value is read, so
    // only the maximum shows it.
    long_[777] = 900000;
    QTest::newRow("a long run, one slow") << long_ << 20.0 << 20.0 << 900.0 << 98304;
}

void TestStatisticsText::roundTrips() {
    QFETCH(const std::vector<int>, microseconds);
    QFETCH(const double, median);
    QFETCH(const double, percentile99);
    QFETCH(const double, max);
    QFETCH(const int, count);
    ReadingSeries series;
    for (std::size_t i = 0; i < microseconds.size(); ++i) {
        const int us = microseconds[i];
        // An unknown round trip is stored as NaN. The reading itself, "1", plays no part in the
        // summary.
        series.add(int(i) + 1, double(i), "1",
                   us < 0 ? std::numeric_limits<float>::quiet_NaN() : float(us) / 1000.0F);
    }
    const RoundTripSummary summary = RoundTripSummary::of(series);
    // Only known round trips are counted: two unknown ones give 0.
    QCOMPARE(int(summary.count), count);
    // Kept as float ms: exact to well under a microsecond at these sizes.
    QVERIFY2(std::fabs(summary.medianMs - median) < 1e-6,
             qPrintable(QString::number(summary.medianMs)));
    QVERIFY2(std::fabs(summary.percentile99Ms - percentile99) < 1e-6,
             qPrintable(QString::number(summary.percentile99Ms)));
    QVERIFY2(std::fabs(summary.maxMs - max) < 1e-6, qPrintable(QString::number(summary.maxMs)));
}

QTEST_GUILESS_MAIN(TestStatisticsText)
#include "tst_statisticstext.moc"
