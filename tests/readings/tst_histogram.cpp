// A histogram's bins: the automatic count (Freedman-Diaconis, kept to 5..100) or a chosen one,
// every binned reading in exactly one bin, overloads and not-a-numbers beside the bins, a range
// of the readings, and the counts outside limits.

#include "readings/histogram.h"
#include "readings/readingseries.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numeric>

// Checks Histogram::of against series built from instrument reply texts. Helpers make the replies,
// either given, random from a fixed seed or evenly spaced, and seriesOf turns them into a
// ReadingSeries. The table-driven tests fix the bin count, edges and side counts; the others
// recount the bins by hand, cut out a range of readings or set limits. No state is shared between
// tests, so they can run in any order.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {
ReadingSeries seriesOf(const QByteArrayList &replies) {
    ReadingSeries series;
    // Cycles count from 1 while the times start at 0, 10 ms apart.
    for (int i = 0; i < replies.size(); ++i)
        series.add(i + 1, i * 0.01, replies[i]);
    return series;
}

// The fixed default seed gives the same replies on each run, so a failure can be repeated.
QByteArrayList spread(int count, double low, double high, quint32 seed = 7) {
    QRandomGenerator random(seed);
    QByteArrayList replies;
    for (int i = 0; i < count; ++i)
        replies << QByteArray::number(low + (high - low) * random.generateDouble(), 'g', 12);
    return replies;
}

// count readings evenly from low on, a step of (high - low) / count apart.
QByteArrayList evenly(int count, double low, double high) {
    QByteArrayList replies;
    // The step divides by count, not count - 1, so high itself is left out: 1000 readings over
    // 0..1 end at 0.999.
    for (int i = 0; i < count; ++i)
        replies << QByteArray::number(low + (high - low) * i / count, 'g', 12);
    return replies;
}

// Adds up the single bins, so that the histogram's own binned() can be checked against them.
int binnedSum(const Histogram &histogram) {
    int sum = 0;
    for (int bin = 0; bin < histogram.bins(); ++bin)
        sum += histogram.count(bin);
    return sum;
}
} // namespace

class TestHistogram : public QObject {
    Q_OBJECT

private slots:
    void bins_data();
    void bins();
    void eachReadingInItsBin();
    void chosenCount_data();
    void chosenCount();
    void range();
    void outsideLimits();
};

void TestHistogram::bins_data() {
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<int>("bins");
    QTest::addColumn<int>("binned");
    // The index of the fullest bin: -1 is a real expectation, for a histogram without bins, while
    // -2 leaves it unchecked.
    QTest::addColumn<int>("fullest");
    QTest::addColumn<int>("overloadsAbove");
    QTest::addColumn<int>("overloadsBelow");
    QTest::addColumn<int>("notANumbers");
    // In both edge columns -1.0 means unchecked, so a row cannot expect an edge of exactly -1.
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    QTest::newRow("no readings") << QByteArrayList{} << 0 << 0 << -1 << 0 << 0 << 0 << 0.0 << 0.0;
    // One reading, or all equal: five bins around the value, the value in the middle one.
    QTest::newRow("one reading") << QByteArrayList{"230"} << 5 << 1 << 2 << 0 << 0 << 0 << 227.7
                                 << 232.3;
    QTest::newRow("all equal") << QByteArrayList(50, "5.000") << 5 << 50 << 2 << 0 << 0 << 0 << 4.95
                               << 5.05;
    QTest::newRow("all zero") << QByteArrayList(3, "0") << 5 << 3 << 2 << 0 << 0 << 0 << -0.5
                              << 0.5;
    // The quartiles equal: Sturges' count, log2(n) + 1, at least five.
    QTest::newRow("two levels") << QByteArrayList{"1", "1", "1", "1", "1", "1", "1", "2"} << 5 << 8
                                << 0 << 0 << 0 << 0 << 1.0 << 2.0;
    // n = 1000 evenly over [0, 1): IQR 0.5, width 2 * 0.5 / 10 = 0.1: ten bins.
    QTest::newRow("evenly, 1000") << evenly(1000, 0, 1) << 10 << 1000 << -2 << 0 << 0 << 0 << -1.0
                                  << -1.0;
    QTest::newRow("negative values")
        << evenly(1000, -20, -10) << 10 << 1000 << -2 << 0 << 0 << 0 << -1.0 << -1.0;
    // A few readings spread over eight decades: the bins are kept to 100.
    QByteArrayList wide = spread(200, 0, 1);
    wide << "1E8";
    QByteArrayList quartilesAlike(500, "7");
    quartilesAlike << "6"
                   << "8";
    // log2(502) + 1 is 9.97, hence ten bins, although nearly all readings are 7.
    QTest::newRow("quartiles alike, 502")
        << quartilesAlike << 10 << 502 << -2 << 0 << 0 << 0 << 6.0 << 8.0;
    // An IQR near 0.5 asks for a width of about 0.17, some 6e8 bins over this range. With 100 bins
    // each is 1e6 wide, so the 200 small readings share bin 0.
    QTest::newRow("widely spread") << wide << 100 << 201 << 0 << 0 << 0 << 0 << -1.0 << 1e8;
    // Few readings: still five bins at least.
    QTest::newRow("three readings")
        << QByteArrayList{"1", "2", "3"} << 5 << 3 << 0 << 0 << 0 << 0 << 1.0 << 3.0;
    QTest::newRow("overloads beside the bins")
        << QByteArrayList{"9.9E37", "1", "-9.9E37", "2", "9.9E37", "3"} << 5 << 3 << 0 << 2 << 1
        << 0 << 1.0 << 3.0;
    // 9.91E37 and a reply that is no number at all land in the same count, and neither stretches
    // the edges.
    QTest::newRow("not-a-numbers beside the bins")
        << QByteArrayList{"9.91E37", "1", "ERR", "3"} << 5 << 2 << 0 << 0 << 0 << 2 << 1.0 << 3.0;
    QTest::newRow("only overloads")
        << QByteArrayList{"9.9E37", "-9.9E37"} << 0 << 0 << -1 << 1 << 1 << 0 << 0.0 << 0.0;
}

void TestHistogram::bins() {
    QFETCH(const QByteArrayList, replies);
    QFETCH(const int, bins);
    QFETCH(const int, binned);
    QFETCH(const int, fullest);
    QFETCH(const int, overloadsAbove);
    QFETCH(const int, overloadsBelow);
    QFETCH(const int, notANumbers);
    QFETCH(const double, low);
    QFETCH(const double, high);

    const ReadingSeries series = seriesOf(replies);
    const Histogram histogram = Histogram::of(series, 0, series.size());
    QCOMPARE(histogram.bins(), bins);
    QCOMPARE(histogram.binned(), binned);
    QCOMPARE(binnedSum(histogram), binned);
    if (fullest != -2) // -2: any
        QCOMPARE(histogram.fullest(), fullest);
    QCOMPARE(histogram.overloadsAbove(), overloadsAbove);
    QCOMPARE(histogram.overloadsBelow(), overloadsBelow);
    QCOMPARE(histogram.notANumbers(), notANumbers);
    // No reading may be lost or counted twice: the bins and the three side counts together make up
    // the series.
    QCOMPARE(histogram.binned() + histogram.overloadsAbove() + histogram.overloadsBelow() +
                 histogram.notANumbers(),
             int(series.size()));
    if (low != -1.0)
        QVERIFY2(std::fabs(histogram.low() - low) < 1e-9,
                 qPrintable(QString::number(histogram.low())));
    // Near 1e8 neighbouring doubles lie about 1.5e-8 apart, so for that row this tolerance demands
    // the exact value.
    if (high != -1.0)
        QVERIFY2(std::fabs(histogram.high() - high) < 1e-9,
                 qPrintable(QString::number(histogram.high())));
    if (bins > 0) {
        QCOMPARE(histogram.binLow(0), histogram.low());
        QCOMPARE(histogram.binHigh(bins - 1), histogram.high());
    }
}

// Against a direct count: each reading in the bin whose edges hold it (the top edge in the last).
void TestHistogram::eachReadingInItsBin() {
    const QByteArrayList replies = spread(5000, 229.5, 230.5, 11);
    const ReadingSeries series = seriesOf(replies);
    const Histogram histogram = Histogram::of(series, 0, series.size());
    std::vector<int> expected(std::size_t(histogram.bins()), 0);
    for (const QByteArray &reply : replies) {
        const double value = reply.toDouble();
        int bin = 0;
        // A value on an inner edge moves on to the upper bin. Stopping at the last bin keeps the
        // largest reading, which equals the top edge, from running past the end.
        while (bin + 1 < histogram.bins() && value >= histogram.binHigh(bin))
            ++bin;
        ++expected[std::size_t(bin)];
    }
    for (int bin = 0; bin < histogram.bins(); ++bin)
        QCOMPARE(histogram.count(bin), expected[std::size_t(bin)]);
    double sum = 0;
    for (const QByteArray &reply : replies)
        sum += reply.toDouble();
    QVERIFY(std::fabs(histogram.mean() - sum / double(replies.size())) < 1e-9);
    // Uniform over 1: sigma is 1 / sqrt(12).
    QVERIFY(std::fabs(histogram.standardDeviation() - 1 / std::sqrt(12.0)) < 0.01);
}

void TestHistogram::chosenCount_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("bins");
    // A range of 9.97 over a width of 1.49 is 6.7 widths, hence seven bins.
    QTest::newRow("automatic") << int(Histogram::Automatic) << 7;
    QTest::newRow("20") << 20 << 20;
    // The minimum of five holds for the automatic count only; a chosen count may go below it.
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("above the bound") << 1000 << Histogram::MaxBins;
}

void TestHistogram::chosenCount() {
    QFETCH(const int, chosen);
    QFETCH(const int, bins);
    // IQR 5 of 300 readings: a width of 10 / cbrt(300), 1.49, over a range of 9.97.
    const ReadingSeries series = seriesOf(evenly(300, 0, 10));
    const Histogram histogram = Histogram::of(series, 0, series.size(), chosen);
    QCOMPARE(histogram.bins(), bins);
    QCOMPARE(binnedSum(histogram), 300);
}

void TestHistogram::range() {
    const ReadingSeries series = seriesOf({"1", "2", "9.9E37", "4", "5", "ERR"});
    // The range is half open: indexes 1 to 3, that is 2, the overload and 4. ERR at index 5 stays
    // out.
    const Histogram histogram = Histogram::of(series, 1, 4);
    QCOMPARE(histogram.binned(), 2);
    QCOMPARE(histogram.overloadsAbove(), 1);
    QCOMPARE(histogram.notANumbers(), 0);
    QCOMPARE(histogram.low(), 2.0);
    QCOMPARE(histogram.high(), 4.0);
    // Past the end: as far as the readings go.
    QCOMPARE(Histogram::of(series, 4, 100).binned(), 1);
    QCOMPARE(Histogram::of(series, 4, 100).notANumbers(), 1);
    // An empty range gives no bins, as an empty series does.
    QCOMPARE(Histogram::of(series, 3, 3).bins(), 0);
}

void TestHistogram::outsideLimits() {
    const ReadingSeries series =
        seriesOf({"228", "229", "230", "231", "232", "9.9E37", "-9.9E37", "ERR"});
    ReadingLimits limits;
    limits.low = ReadingLimits::Limit{229, QStringLiteral("229")};
    limits.high = ReadingLimits::Limit{231, QStringLiteral("231")};
    const Histogram histogram =
        Histogram::of(series, 0, series.size(), Histogram::Automatic, limits);
    // 228 and the negative overload; 229 lies on the limit and is not outside. Likewise 232 and
    // the positive overload are above, and ERR counts on neither side.
    QCOMPARE(histogram.below(), 2);
    QCOMPARE(histogram.above(), 2);
}

// The guiless main makes a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestHistogram)
#include "tst_histogram.moc"
