// The exchange log without a network: the ring and its dropped count, each
// kind of row as the view, the copy and the file show it, the filter and
// the kinds, the view that follows the newest row, and a save that fails.

#include "log/exchangelog.h"
#include "log/logtablemodel.h"
#include "log/logwindow.h"
#include "patience.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Clock = ReplyLedger::Clock;
using Kind = LogRow::Kind;
// The filter's rows carry a QList of LogRow::Kind; with the element type known to the meta-type
// system, QTest can hold such a list in a column and QFETCH can take it out.
Q_DECLARE_METATYPE(LogRow::Kind)

class TestExchangeLog : public QObject {
    Q_OBJECT

private slots:
    void ring_data();
    void ring();
    void cells_data();
    void cells();
    void filter_data();
    void filter();
    void batchesAndDrops();
    void copiesTabSeparated();
    void copiesSelectedRows();
    void savesCsv();
    void failedSave();
    void followsUnlessScrolledAway();
};

namespace {

// 2027-01-02 14:02:11.123 local time, and a second later for each step.
qint64 wallTime(int step = 0) {
    // Built as local time, so the clock reads 14:02:11.123 in whatever zone the test runs, while
    // the milliseconds since the epoch differ. Step 5 gives 14:02:16.123.
    return QDateTime(QDate(2027, 1, 2), QTime(14, 2, 11, 123)).toMSecsSinceEpoch() +
           qint64(step) * 1000;
}

// The local offset as ISO 8601 writes it, from the zone's own answer.
QString isoStamp(int step = 0) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(wallTime(step));
    // offsetFromUtc() is in seconds and is negative west of Greenwich. The sign is written apart
    // from the digits: -12600 s is -210 minutes, then 3 and 30, so -03:30. Dividing with the sign
    // would lose it for an offset of less than an hour.
    const int minutes = local.offsetFromUtc() / 60;
    const QString offset = QStringLiteral("%1%2:%3")
                               .arg(QChar(minutes < 0 ? u'-' : u'+'))
                               .arg(qAbs(minutes) / 60, 2, 10, QChar(u'0'))
                               .arg(qAbs(minutes) % 60, 2, 10, QChar(u'0'));
    // The step is added to the seconds as text with no carry into the minutes, so it must stay
    // between 0 and 48; the rows use up to 5.
    return QStringLiteral("2027-01-02T14:02:%1.123").arg(11 + step) + offset;
}

LinkEvent linkEvent(LinkEvent::Kind kind, const QString &peer, const QString &what,
                    const QByteArray &bytes = {}) {
    LinkEvent event;
    event.kind = kind;
    // Always step 0, so link and service-request rows show the first time even where they stand
    // later in the log.
    event.wallTime = wallTime();
    event.peer = peer;
    event.what = what;
    event.bytes = bytes;
    return event;
}

QStringList rowCells(const ExchangeLog &log, quint64 serial) {
    QStringList row;
    for (int column = 0; column < ExchangeLog::ColumnCount; ++column)
        row.append(ExchangeLog::cell(log.row(serial), column));
    return row;
}

QStringList texts(const LogTableModel &model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, ExchangeLog::Text).data().toString());
    return shown;
}

// A short exchange: *idn? and its reply 1.5 ms after the send completed,
// a query whose reply comes 12.25 ms after, the connection's start, a
// service request, and a reply that nothing asked for.
void fillExchange(ExchangeLog &log) {
    // The ledger pairs replies with commands and the log records the outcome, so both commands go
    // to each of the two. The order for a command is handed(), completed(), then arrived(): the
    // round trip counts from the time given to completed().
    ReplyLedger ledger;
    // One arbitrary start and fixed distances from it make the round trips exact without any
    // waiting: 1500 microseconds read 1.500 and 12250 read 12.250.
    const Clock::time_point start = Clock::now();
    log.record(linkEvent(LinkEvent::Kind::Opening, QStringLiteral("127.0.0.1:8462"),
                         QStringLiteral("connected from 127.0.0.1:50312")));
    ledger.handed("*idn?", {CommandOrigin::Kind::Single}, start);
    log.command("*idn?\n", {CommandOrigin::Kind::Single}, wallTime(1));
    ledger.completed(start);
    log.replies(ledger.arrived("MORVANE,\"VEXA\"\r\n"), wallTime(2),
                start + std::chrono::microseconds(1500));
    ledger.handed("meas:volt?", {CommandOrigin::Kind::Query, 3, 2}, start);
    log.command("meas:volt?", {CommandOrigin::Kind::Query, 3, 2}, wallTime(3));
    ledger.completed(start);
    log.replies(ledger.arrived("+1.25E+00\n"), wallTime(4),
                start + std::chrono::microseconds(12250));
    log.record(linkEvent(LinkEvent::Kind::Datagram, QStringLiteral("127.0.0.1:40123"), {},
                         QByteArray("\x01\x44")));
    // Both commands have their reply by now, so this line finds none open: it is marked as unasked
    // and has no round trip, although a time is passed.
    log.replies(ledger.arrived("late\tone\n"), wallTime(5), start);
}

} // namespace

// Rows give the ring's size and how many rows go in.
void TestExchangeLog::ring_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("rows");

    QTest::newRow("below its size") << 5 << 3;
    QTest::newRow("full") << 5 << 5;
    QTest::newRow("one past") << 5 << 6;
    QTest::newRow("twice round") << 5 << 12;
    QTest::newRow("the program's size, past it")
        << int(ExchangeLog::Capacity) << int(ExchangeLog::Capacity) + 17;
}

void TestExchangeLog::ring() {
    QFETCH(int, capacity);
    QFETCH(int, rows);

    ExchangeLog log{std::size_t(capacity)};
    for (int n = 0; n < rows; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    const int kept = qMin(capacity, rows);
    QCOMPARE(log.size(), std::size_t(kept));
    QCOMPARE(log.dropped(), quint64(rows - kept));
    // endSerial() is one past the newest row and counts the dropped ones too. After 12 rows in a
    // ring of 5, rows 7 to 11 stay and 7 are dropped: the oldest kept row holds 7, and serial 11
    // is the newest.
    QCOMPARE(log.endSerial(), quint64(rows));
    // The oldest went first: the newest stay, in order.
    QCOMPARE(log.row(log.firstSerial()).text, QByteArray::number(rows - kept));
    QCOMPARE(log.row(log.endSerial() - 1).text, QByteArray::number(rows - 1));

    // Clearing resets the dropped count along with the rows. The next row is looked up through
    // firstSerial(), so the test does not fix the serial at which numbering goes on.
    log.clear();
    QCOMPARE(log.size(), std::size_t(0));
    QCOMPARE(log.dropped(), quint64(0));
    log.command("again", {}, wallTime());
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log.row(log.firstSerial()).text, QByteArray("again"));
}

// Rows give a row of the short exchange and its cells.
void TestExchangeLog::cells_data() {
    QTest::addColumn<int>("serial");
    QTest::addColumn<QStringList>("expected");

    const QString time = QDateTime::fromMSecsSinceEpoch(wallTime()).toString(u"HH:mm:ss.zzz");
    auto at = [](int step) {
        return QDateTime::fromMSecsSinceEpoch(wallTime(step)).toString(u"HH:mm:ss.zzz");
    };
    QTest::newRow("link") << 0 << QStringList{time, "link",
                                              "",   "127.0.0.1:8462 connected from 127.0.0.1:50312",
                                              "",   ""};
    QTest::newRow("command, LF left out")
        << 1 << QStringList{at(1), "command", "Send single", "*idn?", "", ""};
    // Only the LF is left out as the line's end; the CR before it is part of the text and shows as
    // U+240D. The last two cells name the line answered and the milliseconds it took.
    QTest::newRow("reply, CR as its picture")
        << 2
        << QStringList{at(2), "reply", "Send single", "MORVANE,\"VEXA\"\u240d", "*idn?", "1.500"};
    QTest::newRow("query of a run")
        << 3 << QStringList{at(3), "command", "cycle 3 query 2", "meas:volt?", "", ""};
    QTest::newRow("its reply") << 4 << QStringList{at(4),       "reply",      "cycle 3 query 2",
                                                   "+1.25E+00", "meas:volt?", "12.250"};
    QTest::newRow("service request")
        << 5 << QStringList{time, "service request", "", "68 from 127.0.0.1:40123", "", ""};
    QTest::newRow("unasked, HT as its picture")
        << 6 << QStringList{at(5), "reply", "nothing asked for it", "late\u2409one", "", ""};
}

void TestExchangeLog::cells() {
    QFETCH(int, serial);
    QFETCH(QStringList, expected);

    ExchangeLog log;
    fillExchange(log);
    // A fresh log numbers from 0, so the serial in the table is the row's place in the exchange;
    // the count makes sure that each serial named exists.
    QCOMPARE(log.size(), std::size_t(7));
    QCOMPARE(rowCells(log, quint64(serial)), expected);
}

// Rows give the filter's text, the kinds hidden, and the texts that stay.
void TestExchangeLog::filter_data() {
    QTest::addColumn<QString>("contained");
    QTest::addColumn<QList<LogRow::Kind>>("hidden");
    QTest::addColumn<QStringList>("shown");

    const QString link = QStringLiteral("127.0.0.1:8462 connected from 127.0.0.1:50312");
    const QString idn = QStringLiteral("MORVANE,\"VEXA\"\u240d");
    const QString srq = QStringLiteral("68 from 127.0.0.1:40123");
    const QString late = QStringLiteral("late\u2409one");
    QTest::newRow("all") << QString() << QList<Kind>()
                         << QStringList{link, "*idn?", idn, "meas:volt?", "+1.25E+00", srq, late};
    QTest::newRow("text, any case") << "vexa" << QList<Kind>() << QStringList{idn};
    // The command matches by its own text, and the reply, whose text +1.25E+00 holds no such word,
    // by the line it answers.
    QTest::newRow("the answered line counts")
        << "MEAS" << QList<Kind>() << QStringList{"meas:volt?", "+1.25E+00"};
    QTest::newRow("the source counts")
        << "cycle 3" << QList<Kind>() << QStringList{"meas:volt?", "+1.25E+00"};
    QTest::newRow("the unasked mark counts")
        << "nothing asked" << QList<Kind>() << QStringList{late};
    QTest::newRow("the control picture, not the byte")
        << "\u2409" << QList<Kind>() << QStringList{late};
    QTest::newRow("no commands") << QString() << QList<Kind>{Kind::Command}
                                 << QStringList{link, idn, "+1.25E+00", srq, late};
    QTest::newRow("replies only") << QString()
                                  << QList<Kind>{Kind::Command, Kind::Link, Kind::ServiceRequest}
                                  << QStringList{idn, "+1.25E+00", late};
    QTest::newRow("text and kind") << "127.0.0.1" << QList<Kind>{Kind::Link} << QStringList{srq};
    QTest::newRow("nothing") << "no such text" << QList<Kind>() << QStringList();
}

void TestExchangeLog::filter() {
    QFETCH(QString, contained);
    QFETCH(QList<LogRow::Kind>, hidden);
    QFETCH(QStringList, shown);

    ExchangeLog log;
    fillExchange(log);
    // The model is made over a filled log and shows its rows without a call to update(); rows
    // recorded afterwards need one, or the wait for a batch.
    LogTableModel model(&log);
    for (const Kind kind : hidden)
        model.setKindShown(kind, false);
    model.setFilterText(contained);
    QCOMPARE(texts(model), shown);

    // Rows that come later pass the same filter.
    log.clear();
    fillExchange(log);
    // The same list must come out again: the cleared rows leave the model, and the new ones do not
    // pile up behind them.
    model.update();
    QCOMPARE(texts(model), shown);
}

// The table takes new rows in batches, and the ring's dropped rows leave
// from its top.
void TestExchangeLog::batchesAndDrops() {
    ExchangeLog log(5);
    LogTableModel model(&log);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (int n = 0; n < 3; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    // The rows are in the log, but the model waits for the event loop, which has not run yet; then
    // all three come in one insertion.
    QCOMPARE(model.rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 3, Patience);
    QCOMPARE(inserted.size(), 1);

    for (int n = 3; n < 8; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    model.update();
    // Eight rows went through five places, so 0, 1 and 2 are gone. They leave in one removal,
    // model rows 0 to 2, and 3 to 7 come in one insertion, the second in all.
    QCOMPARE(texts(model), (QStringList{"3", "4", "5", "6", "7"}));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.constFirst().at(1).toInt(), 0);
    QCOMPARE(removed.constFirst().at(2).toInt(), 2);
    QCOMPARE(inserted.size(), 2);
}

void TestExchangeLog::copiesTabSeparated() {
    ExchangeLog log;
    fillExchange(log);
    LogWindow window(&log);
    window.model()->update();
    // With nothing selected the copy takes every row. Fields are not quoted as in the CSV; the HT
    // inside the last reply goes out as U+2409, so it cannot be taken for a separator and each
    // line keeps five tabs.
    const QString expected = "time\tkind\tsource\ttext\tanswers\tround_trip_ms\n" + isoStamp() +
                             "\tlink\t\t127.0.0.1:8462 connected from 127.0.0.1:50312\t\t\n" +
                             isoStamp(1) + "\tcommand\tSend single\t*idn?\t\t\n" + isoStamp(2) +
                             "\treply\tSend single\tMORVANE,\"VEXA\"\u240d\t*idn?\t1.500\n" +
                             isoStamp(3) + "\tcommand\tcycle 3 query 2\tmeas:volt?\t\t\n" +
                             isoStamp(4) +
                             "\treply\tcycle 3 query 2\t+1.25E+00\tmeas:volt?\t12.250\n" +
                             isoStamp() + "\tservice request\t\t68 from 127.0.0.1:40123\t\t\n" +
                             isoStamp(5) + "\treply\tnothing asked for it\tlate\u2409one\t\t\n";
    QCOMPARE(window.copiedText(), expected);

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Emptied first, so that text left from an earlier copy cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window.view(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), expected, Patience);
}

void TestExchangeLog::copiesSelectedRows() {
    ExchangeLog log;
    fillExchange(log);
    LogWindow window(&log);
    window.model()->update();
    // Row 4 is picked before row 1, yet the copy must come in the log's order. Select without
    // Clear adds to the selection, and Rows widens the one cell to its row.
    window.view()->selectRow(4);
    window.view()->selectionModel()->select(
        window.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(window.copiedText(), "time\tkind\tsource\ttext\tanswers\tround_trip_ms\n" +
                                      isoStamp(1) + "\tcommand\tSend single\t*idn?\t\t\n" +
                                      isoStamp(4) +
                                      "\treply\tcycle 3 query 2\t+1.25E+00\tmeas:volt?\t12.250\n");
}

// RFC 4180: CR LF after each record, quotes around a field with a comma or
// a quote, its quotes doubled; UTF-8 for the control pictures.
void TestExchangeLog::savesCsv() {
    ExchangeLog log;
    fillExchange(log);
    LogWindow window(&log);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("log.csv"));
    QVERIFY(window.saveTo(fileName));
    QFile file(fileName);
    // Opened without the Text flag, so the CR LF pairs are compared as they stand in the file.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Just one field needs quotes, the first reply's text, for its comma and its own quotes, which
    // are doubled. A control picture alone calls for none, as the last record shows.
    const QString expected = "time,kind,source,text,answers,round_trip_ms\r\n" + isoStamp() +
                             ",link,,127.0.0.1:8462 connected from 127.0.0.1:50312,,\r\n" +
                             isoStamp(1) + ",command,Send single,*idn?,,\r\n" + isoStamp(2) +
                             ",reply,Send single,\"MORVANE,\"\"VEXA\"\"\u240d\",*idn?,1.500\r\n" +
                             isoStamp(3) + ",command,cycle 3 query 2,meas:volt?,,\r\n" +
                             isoStamp(4) +
                             ",reply,cycle 3 query 2,+1.25E+00,meas:volt?,12.250\r\n" + isoStamp() +
                             ",service request,,68 from 127.0.0.1:40123,,\r\n" + isoStamp(5) +
                             ",reply,nothing asked for it,late\u2409one,,\r\n";
    QCOMPARE(file.readAll(), expected.toUtf8());
    const auto *status = window.findChild<QLabel *>(QStringLiteral("logStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), "Saved 7 rows to " + fileName);
}

// A folder that cannot be made (a file stands where it would be), whoever
// runs the test: the status line says so, and an earlier file stays whole.
void TestExchangeLog::failedSave() {
    ExchangeLog log;
    fillExchange(log);
    LogWindow window(&log);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("earlier\n");
    // Closing writes the bytes out before the save is tried, and lets the same QFile be opened
    // again below for reading.
    blocker.close();
    const QString fileName = dir.filePath(QStringLiteral("not-a-folder/log.csv"));
    QVERIFY(!window.saveTo(fileName));
    const auto *status = window.findChild<QLabel *>(QStringLiteral("logStatus"));
    QVERIFY(status);
    QVERIFY2(status->text().startsWith("Not saved: " + fileName + ": "),
             qPrintable(status->text()));
    QVERIFY(status->text().size() > QString("Not saved: " + fileName + ": ").size());
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("earlier\n"));
}

// As a terminal does: the newest row stays in sight until the operator
// scrolls away from the end, and again once they scroll back to it.
void TestExchangeLog::followsUnlessScrolledAway() {
    ExchangeLog log;
    for (int n = 0; n < 300; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    LogWindow window(&log);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *scroll = window.view()->verticalScrollBar();
    // The range is 0 until rows have reached the view and it is laid out; comparing value and
    // maximum before that would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->maximum() > 0, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(scroll->value(), scroll->maximum(), Patience);
    QVERIFY(window.isFollowing());

    for (int n = 300; n < 400; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    // Read before the event loop can run, so the new batch is not in it yet; a larger maximum
    // later shows that the rows came. That needs a ring with room for all 600 rows: once full, it
    // would drop as many as it takes and the range would stop growing.
    const int before = scroll->maximum();
    QTRY_VERIFY_WITH_TIMEOUT(scroll->maximum() > before, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(scroll->value(), scroll->maximum(), Patience);

    scroll->setValue(10);
    QVERIFY(!window.isFollowing());
    for (int n = 400; n < 500; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    const int grown = scroll->maximum();
    QTRY_VERIFY_WITH_TIMEOUT(scroll->maximum() > grown, Patience);
    // Checked only after the range has grown, so the place was held while rows came in, not merely
    // before they did.
    QCOMPARE(scroll->value(), 10);

    scroll->setValue(scroll->maximum());
    QVERIFY(window.isFollowing());
    for (int n = 500; n < 600; ++n)
        log.command(QByteArray::number(n), {}, wallTime());
    const int regrown = scroll->maximum();
    QTRY_VERIFY_WITH_TIMEOUT(scroll->maximum() > regrown, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(scroll->value(), scroll->maximum(), Patience);
}

QTEST_MAIN(TestExchangeLog)
#include "tst_exchangelog.moc"
