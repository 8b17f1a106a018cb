// The limit test of a query box: limits read from their text, readings judged against them
// (overloads on their side, not-a-numbers never), the verdict in words, and what edits during a
// run, a Clear and the next run do to it.

#include "readings/readingsrun.h"
#include "readings/runlimits.h"

#include <QSignalSpy>
#include <QTest>

namespace {
using namespace std::chrono_literals;
// A default time point, the clock's epoch, instead of now(): each reading's time is then the same
// in every test run.
const ReadingsRun::Clock::time_point T0{};

// A run of box 'query' whose cycle i + 1 reads replies[i].
void addReplies(ReadingsRun &run, const QByteArrayList &replies, int query = 1, int from = 1) {
    // 'from' has to continue the count of earlier calls: after four replies from cycle 1 the next
    // call passes 5, or cycle numbers would repeat.
    for (int i = 0; i < replies.size(); ++i) {
        // A query is handed over before its reply arrives, and both calls name the same cycle and
        // box.
        run.handed(from + i, query, QStringLiteral("meas:volt?"));
        // One millisecond per cycle, so a batch added later also lies later: cycle 5 is at T0 + 5
        // ms.
        run.replied(from + i, query, replies[i], T0 + (from + i) * 1ms);
    }
}

// Calling it again on the same object begins the next run, as nextRunKeepsLimits() does. The date
// is fixed and in UTC, so the machine's time zone plays no part.
void startRun(ReadingsRun &run) {
    run.start(T0, QDateTime(QDate(2027, 1, 2), QTime(14, 0), Qt::UTC));
}
} // namespace

// Each test ties a RunLimits to its own ReadingsRun, sets limits as text, feeds replies and then
// reads result() and verdict(). New readings are judged by update(), so the tests call it after
// adding replies. Edits, clear() and a new start are checked without it, because they must take
// effect at once.
class TestRunLimits : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void lowAboveHighRefused();
    void judged_data();
    void judged();
    void editDuringRun();
    void clearForgetsFailure();
    void nextRunKeepsLimits();
    void otherBoxesUntouched();
};

void TestRunLimits::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("NR1") << "230" << true << 230.0;
    QTest::newRow("NR1 signed") << "-5" << true << -5.0;
    QTest::newRow("NR2") << "229.5" << true << 229.5;
    QTest::newRow("NR3") << "2.3E+2" << true << 230.0;
    QTest::newRow("NR3 small") << "1.5e-3" << true << 0.0015;
    QTest::newRow("blanks around") << "  230.5 " << true << 230.5;
    // Accepted without becoming a limit of 0: the value cell is a filler, and parse() checks that
    // no limit is set.
    QTest::newRow("empty: no limit") << "" << true << 0.0;
    QTest::newRow("blanks: no limit") << "   " << true << 0.0;
    // Stricter than reading a reply, where "1,5" gives 1: a limit silently cut to 229 would fail
    // good readings.
    QTest::newRow("decimal comma") << "229,5" << false << 0.0;
    QTest::newRow("list") << "1;2" << false << 0.0;
    // Replies may carry a unit, limits may not.
    QTest::newRow("unit") << "230V" << false << 0.0;
    QTest::newRow("word") << "high" << false << 0.0;
    // An overload reads as infinity, which is no bound to judge readings against, so it is refused
    // on either side.
    QTest::newRow("overload") << "9.9E37" << false << 0.0;
    QTest::newRow("negative overload") << "-9.9E37" << false << 0.0;
    QTest::newRow("not a number") << "9.91E37" << false << 0.0;
    QTest::newRow("out of range") << "1E400" << false << 0.0;
    // U+2009 lies outside Latin-1 but is white space to QString::trimmed(), so it is stripped like
    // a blank.
    QTest::newRow("thin space around") << QString::fromUtf8("230\u2009") << true << 230.0;
    // U+0663 is a digit in Unicode but not in ASCII. The text must be refused, not cut to 2 or
    // read as 23.
    QTest::newRow("digit beyond Latin-1") << QString::fromUtf8("2\u0663") << false << 0.0;
}

void TestRunLimits::parse() {
    QFETCH(const QString, text);
    QFETCH(const bool, accepted);
    QFETCH(const double, value);
    const ReadingLimits::Parsed parsed = ReadingLimits::parse(text);
    QCOMPARE(parsed.refusal.isEmpty(), accepted);
    // A refused text must yield no limit beside its reason, so a caller cannot store half a
    // result.
    if (!accepted) {
        QVERIFY(!parsed.limit);
        return;
    }
    // There are three outcomes: a reason and no limit, neither of them for blank text, or a limit
    // without a reason.
    QCOMPARE(bool(parsed.limit), !text.trimmed().isEmpty());
    if (parsed.limit) {
        QCOMPARE(parsed.limit->value, value);
        // The text is kept as typed apart from the outer blanks: "2.3E+2" does not turn into
        // "230".
        QCOMPARE(parsed.limit->text, text.trimmed());
    }
}

void TestRunLimits::lowAboveHighRefused() {
    ReadingsRun run;
    RunLimits limits(&run);
    // setLimitText() returns the reason for a refusal, so an empty string means the text was
    // taken.
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("230")).isEmpty());
    // 231 is a valid limit by itself and is refused only because the high limit already stands at
    // 230. The order of the two calls matters.
    const QString refusal = limits.setLimitText(1, ReadingLimits::Side::Low, QStringLiteral("231"));
    QCOMPARE(refusal, QStringLiteral("The low limit 231 would be above the high limit 230."));
    QVERIFY(!limits.limits(1).low);
    QCOMPARE(limits.limits(1).high->value, 230.0);
    // Equal limits are a window of one value, and taken.
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::Low, QStringLiteral("230")).isEmpty());
    // A refused text leaves what was set.
    QVERIFY(!limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("x")).isEmpty());
    // Only empty or blank text removes a limit; a text that cannot be read leaves 230 in force.
    QCOMPARE(limits.limits(1).high->text, QStringLiteral("230"));
}

// Bare literals suit the QString columns here, while the replies need a QByteArrayList. An empty
// limit cell means no limit on that side.
void TestRunLimits::judged_data() {
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<int>("below");
    QTest::addColumn<int>("above");
    QTest::addColumn<QString>("verdict");
    const QByteArrayList steady{"229.9", "230.0", "230.1"};
    // Without a limit nothing was tested, so the verdict is empty and not "Pass".
    QTest::newRow("no limits") << steady << ""
                               << "" << 0 << 0 << "";
    QTest::newRow("inside both") << steady << "229"
                                 << "231" << 0 << 0 << "Pass";
    // Both bounds are inclusive: 229.9 and 230.1 are read from the same digits on both sides and
    // compare equal.
    QTest::newRow("a limit itself is inside") << steady << "229.9"
                                              << "230.1" << 0 << 0 << "Pass";
    // 230.2 and 230.3 lie above 230.1, which makes two. The verdict names the first of them, cycle
    // 2, although cycle 3 was back inside.
    QTest::newRow("above from cycle 2") << QByteArrayList{"229.9", "230.2", "230.0", "230.3"} << ""
                                        << "230.1" << 0 << 2 << "Fail from cycle 2";
    QTest::newRow("below from cycle 3") << QByteArrayList{"230", "230", "228", "230"} << "229"
                                        << "" << 1 << 0 << "Fail from cycle 3";
    // 232 is above 231 in cycle 1 and 228 below 229 in cycle 2. The sides count separately, but
    // the verdict takes the earliest failure of either.
    QTest::newRow("both sides") << QByteArrayList{"232", "228", "230"} << "229"
                                << "231" << 1 << 1 << "Fail from cycle 1";
    QTest::newRow("NR3 readings") << QByteArrayList{"+2.30E+02", "+2.32E+02"} << "2.3E2"
                                  << "2.31E+2" << 0 << 1 << "Fail from cycle 2";
    // The overload counts as infinity, so it exceeds even a limit as high as 1E30.
    QTest::newRow("overload above a high limit") << QByteArrayList{"230", "9.9E37"} << ""
                                                 << "1E30" << 0 << 1 << "Fail from cycle 2";
    // Plus infinity is not below 229, and with no high limit there is nothing for it to exceed.
    QTest::newRow("overload inside a low limit alone") << QByteArrayList{"230", "9.9E37"} << "229"
                                                       << "" << 0 << 0 << "Pass";
    QTest::newRow("negative overload below a low limit")
        << QByteArrayList{"-9.9E37", "230"} << "-1E30"
        << "" << 1 << 0 << "Fail from cycle 1";
    QTest::newRow("negative overload inside a high limit alone") << QByteArrayList{"-9.9E37"} << ""
                                                                 << "231" << 0 << 0 << "Pass";
    // None of the four replies can be compared with a limit. Nothing was judged, so the verdict
    // stays empty although both limits are set.
    QTest::newRow("not-a-numbers never judged")
        << QByteArrayList{"9.91E37", "ERR", "", "1E400"} << "229"
        << "231" << 0 << 0 << "";
    // The unread reply still takes up its cycle: 232 is the second reading judged, but the verdict
    // says cycle 3.
    QTest::newRow("not-a-number between") << QByteArrayList{"230", "9.91E37", "232"} << ""
                                          << "231" << 0 << 1 << "Fail from cycle 3";
    // -5.1 lies between -5.2 and -5; -4.9 is above and -5.3 below. Order follows the value, not
    // the magnitude.
    QTest::newRow("negative values") << QByteArrayList{"-5.1", "-4.9", "-5.3"} << "-5.2"
                                     << "-5" << 1 << 1 << "Fail from cycle 2";
    QTest::newRow("no readings") << QByteArrayList{} << "229"
                                 << "231" << 0 << 0 << "";
}

void TestRunLimits::judged() {
    QFETCH(const QByteArrayList, replies);
    QFETCH(const QString, low);
    QFETCH(const QString, high);
    QFETCH(const int, below);
    QFETCH(const int, above);
    QFETCH(const QString, verdict);

    ReadingsRun run;
    RunLimits limits(&run);
    // An empty cell goes through the same call, is accepted and leaves that side open. Box 2 is
    // used so that nothing rests on the default box 1.
    QVERIFY(limits.setLimitText(2, ReadingLimits::Side::Low, low).isEmpty());
    QVERIFY(limits.setLimitText(2, ReadingLimits::Side::High, high).isEmpty());
    startRun(run);
    // Judged as they come, in two updates, and judged at once after the run: the same.
    addReplies(run, replies.mid(0, replies.size() / 2), 2);
    limits.update();
    // Numbering goes on after the first half: three replies split into cycle 1 and then cycles 2
    // and 3, because 3 / 2 is 1.
    addReplies(run, replies.mid(replies.size() / 2), 2, int(replies.size() / 2) + 1);
    // The second update must add to the first one's counts without judging the earlier readings
    // twice.
    limits.update();
    QCOMPARE(limits.result(2).below, below);
    QCOMPARE(limits.result(2).above, above);
    QCOMPARE(limits.result(2).outside(), below + above);
    QCOMPARE(limits.verdict(2), verdict);
}

// An edit judges again the readings so far, as if the limit had been set at the start.
void TestRunLimits::editDuringRun() {
    ReadingsRun run;
    RunLimits limits(&run);
    startRun(run);
    addReplies(run, {"230.0", "230.4", "230.2", "230.6"});
    limits.update();
    QCOMPARE(limits.verdict(1), QString());
    // Created after the first update(), so it records only the signals of the edits below.
    QSignalSpy changed(&limits, &RunLimits::changed);
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("230.5")).isEmpty());
    // One edit, one signal, and its argument is the box that changed.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);
    // Only 230.6 in cycle 4 exceeds 230.5, and no update() was needed to find it.
    QCOMPARE(limits.result(1).above, 1);
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 4"));
    // Tighter: an earlier cycle fails.
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("230.3")).isEmpty());
    // 230.4 and 230.6 now exceed 230.3. The count is 2 and not 3, so judging again replaces the
    // old result.
    QCOMPARE(limits.result(1).above, 2);
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 2"));
    // Looser: the readings so far pass, and the next ones are judged as they come.
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("231")).isEmpty());
    QCOMPARE(limits.verdict(1), QStringLiteral("Pass"));
    addReplies(run, {"231.5"}, 1, 5);
    limits.update();
    // 231.5 exceeds 231. The looser limit had wiped the earlier failures, so cycle 5 is now the
    // first.
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 5"));
    // Removed: no verdict.
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QString()).isEmpty());
    QCOMPARE(limits.verdict(1), QString());
    QCOMPARE(limits.result(1).outside(), 0);
}

// A failure stays, readings back inside or not, until a Clear; then only later readings count.
void TestRunLimits::clearForgetsFailure() {
    ReadingsRun run;
    RunLimits limits(&run);
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("231")).isEmpty());
    startRun(run);
    addReplies(run, {"230", "232", "230", "230"});
    limits.update();
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 2"));
    limits.clear(1);
    // The limit is still set, but no reading has come since the Clear, so there is neither a pass
    // nor a failure.
    QCOMPARE(limits.verdict(1), QString());
    QCOMPARE(limits.result(1).outside(), 0);
    addReplies(run, {"230"}, 1, 5);
    limits.update();
    QCOMPARE(limits.verdict(1), QStringLiteral("Pass"));
    // An edit after a Clear judges again from the Clear on, not from the start.
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("231.5")).isEmpty());
    // Judged from the start, the 232 of cycle 2 would exceed 231.5 and fail; only cycle 5 counts.
    QCOMPARE(limits.verdict(1), QStringLiteral("Pass"));
    addReplies(run, {"233"}, 1, 6);
    limits.update();
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 6"));
    // 233 alone is counted; 232 would also be outside 231.5 but came before the Clear.
    QCOMPARE(limits.result(1).outside(), 1);
}

void TestRunLimits::nextRunKeepsLimits() {
    ReadingsRun run;
    RunLimits limits(&run);
    QVERIFY(limits.setLimitText(3, ReadingLimits::Side::Low, QStringLiteral("1000")).isEmpty());
    startRun(run);
    addReplies(run, {"900"}, 3);
    limits.update();
    QCOMPARE(limits.verdict(3), QStringLiteral("Fail from cycle 1"));
    // A new start drops the last run's verdict at once, without an update(), and keeps the limit.
    startRun(run);
    QCOMPARE(limits.verdict(3), QString());
    QCOMPARE(limits.limits(3).low->text, QStringLiteral("1000"));
    // The box's limits, whatever text the box sends now.
    run.handed(1, 3, QStringLiteral("meas:pow?"));
    // 1100 meets the low limit of 1000. In cycle 2 the box sends another query and reads 5, which
    // fails: limits belong to the box number, not to the query text.
    run.replied(1, 3, "1100", T0 + 1ms);
    run.handed(2, 3, QStringLiteral("meas:curr?"));
    run.replied(2, 3, "5", T0 + 2ms);
    limits.update();
    QCOMPARE(limits.verdict(3), QStringLiteral("Fail from cycle 2"));
}

void TestRunLimits::otherBoxesUntouched() {
    ReadingsRun run;
    RunLimits limits(&run);
    QVERIFY(limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("1")).isEmpty());
    startRun(run);
    addReplies(run, {"5"}, 1);
    addReplies(run, {"5"}, 2);
    limits.update();
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 1"));
    // Box 2 got the same reply as box 1, so only its missing limit can explain the empty verdict.
    QCOMPARE(limits.verdict(2), QString());
    QVERIFY(!limits.limits(2).any());
    // Clearing a box without limits is allowed and must not reach the failure of box 1.
    limits.clear(2);
    QCOMPARE(limits.verdict(1), QStringLiteral("Fail from cycle 1"));
}

QTEST_GUILESS_MAIN(TestRunLimits)
#include "tst_runlimits.moc"
