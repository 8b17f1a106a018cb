// The Log window in the real window against a scripted instrument on
// loopback: opened from the Answer box's menu and by its key, hidden when
// closed and gone with the window; each link event reaching the trace and
// the log alike, in order; replies paired with the lines that asked for
// them, with their round trips, and a reply that nothing asked for.

#include "link/trace.h"
#include "log/logwindow.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "tracecapture.h"
#include "windowfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QUdpSocket>

#include <memory>

class TestLogWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFromMenu();
    void opensFromKey_data();
    void opensFromKey();
    void closesWithTheWindow();
    void recordsWhileClosed();
    void eventStream_data();
    void eventStream();
    void pairsDelayedReplies();
    void marksUnaskedReply();
    void columnsWholeAtDefaultSize();

private:
    QMenu *openAnswerMenu();
    // The one Log window, a window of its own beside the main one.
    static LogWindow *logWindow();
    // Opens the Log window by its key and brings its table up to date.
    LogTableModel *openLog();
    // The log's rows as "kind|source|text|answers", and whether each reply has a round trip.
    QStringList logRows();

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
    // The peer's lines that a delayed reply has been planned for.
    qsizetype linesAnswered = 0;
};

namespace {

QString instrument(quint16 port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// What the test does to the link, row by row.
enum class Step { SendSingle, Reply, TwoRepliesInOne, ServiceRequest, Loss, OwnClose, Reconnect };

QList<LogWindow *> logWindows() {
    QList<LogWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *log = qobject_cast<LogWindow *>(widget))
            found.append(log);
    }
    return found;
}

} // namespace

LogWindow *TestLogWindow::logWindow() {
    const QList<LogWindow *> found = logWindows();
    return found.size() == 1 ? found.front() : nullptr;
}

void TestLogWindow::init() {
    linesAnswered = 0;
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    QVERIFY(fixture->activate());
}

void TestLogWindow::cleanup() {
    fixture.reset();
    peer.reset();
    QLoggingCategory::setFilterRules(QString());
}

QMenu *TestLogWindow::openAnswerMenu() {
    const AnswerBox *box = fixture->answer();
    const QPoint at = box->mapTo(&fixture->window, box->rect().center());
    QTest::mouseClick(fixture->window.windowHandle(), Qt::RightButton, {}, at);
    QMenu *menu = nullptr;
    const bool opened = QTest::qWaitFor(
        [&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        Patience);
    return opened ? menu : nullptr;
}

LogTableModel *TestLogWindow::openLog() {
    QTest::keyClick(fixture->edit("Senddata"), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    if (!logWindow())
        return nullptr;
    logWindow()->model()->update();
    return logWindow()->model();
}

QStringList TestLogWindow::logRows() {
    LogTableModel *model = logWindow()->model();
    model->update();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (const int column :
             {ExchangeLog::Kind, ExchangeLog::Source, ExchangeLog::Text, ExchangeLog::Answers})
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(u'|'));
    }
    return rows;
}

void TestLogWindow::opensFromMenu() {
    // Made soon after the main window shows, unasked, and hidden.
    QTRY_VERIFY_WITH_TIMEOUT(logWindow(), Patience);
    QVERIFY(!logWindow()->isVisible());
    QMenu *menu = openAnswerMenu();
    QVERIFY(menu);
    // After Copy Answer and Show Readings.
    QAction *show = menu->actions().value(2);
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Show Log"));
    QCOMPARE(show->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    QVERIFY(show->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(show).center());
    QTRY_VERIFY_WITH_TIMEOUT(logWindow() && logWindow()->isVisible(), Patience);
    QCOMPARE(logWindow()->windowTitle(), QStringLiteral("VexaEth log"));
    QVERIFY(logWindow()->isWindow());
    QVERIFY(!logWindow()->isModal());

    // Closing hides it; it keeps what it shows, and opens again as it was.
    LogWindow *first = logWindow();
    first->close();
    QVERIFY(!first->isVisible());
    menu = openAnswerMenu();
    QVERIFY(menu);
    menu->actions().value(2)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(logWindow()->isVisible(), Patience);
    QCOMPARE(logWindow(), first);
    QCOMPARE(logWindows().size(), 1);
    // None of the main window's controls.
    QCOMPARE(fixture->window.findChildren<LogWindow *>().size(), 0);
}

// Rows give the control that has the focus when the key is pressed.
void TestLogWindow::opensFromKey_data() {
    QTest::addColumn<QByteArray>("focus");

    QTest::newRow("command box") << QByteArray("Senddata");
    QTest::newRow("IP address box") << QByteArray("ipaddress");
    QTest::newRow("Connect button") << QByteArray("Connect");
    QTest::newRow("Repeat box") << QByteArray("RepeatCounter");
}

void TestLogWindow::opensFromKey() {
    QFETCH(QByteArray, focus);
    auto *control = fixture->window.findChild<QWidget *>(QLatin1StringView(focus));
    QVERIFY(control);
    control->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), control, Patience);
    const QString typed = fixture->edit("Senddata")->text();
    QTest::keyClick(control, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(logWindow() && logWindow()->isVisible(), Patience);
    QCOMPARE(fixture->edit("Senddata")->text(), typed);
}

// The main window's close takes the Log window with it.
void TestLogWindow::closesWithTheWindow() {
    QVERIFY(openLog());
    QTRY_VERIFY_WITH_TIMEOUT(logWindow()->isVisible(), Patience);
    QVERIFY(fixture->window.close());
    QTRY_VERIFY_WITH_TIMEOUT(!logWindow()->isVisible(), Patience);
}

// Rows from before the window was first opened are there when it opens.
void TestLogWindow::recordsWhileClosed() {
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    fixture->click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer->lines(), QList<QByteArray>{"*idn?"}, Patience);
    peer->send("MORVANE,VEXA-ETH,0,1.0\n");
    QTRY_VERIFY_WITH_TIMEOUT(!fixture->answer()->isEmpty(), Patience);
    QVERIFY(logWindow() && !logWindow()->isVisible());
    QVERIFY(openLog());
    const QStringList rows = logRows();
    QCOMPARE(rows.size(), 5);
    QVERIFY2(rows.at(0).startsWith("link||*:"), qPrintable(rows.at(0)));
    QCOMPARE(rows.at(3), QStringLiteral("command|Send single|*idn?|"));
    QCOMPARE(rows.at(4), QStringLiteral("reply|Send single|MORVANE,VEXA-ETH,0,1.0|*idn?"));
}

// Rows give a step, the trace lines it writes (after their time and the
// instrument's endpoint, "%1"), and the log rows it adds.
void TestLogWindow::eventStream_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("line out") << Step::SendSingle << QStringList{"> %1 6 *idn?<LF>"}
                              << QStringList{"command|Send single|*idn?|"};
    QTest::newRow("arrival") << Step::Reply << QStringList{"< %1 5 A,B<CR><LF>"}
                             << QStringList{"reply|Send single|A,B\u240d|*idn?"};
    QTest::newRow("two lines in one arrival, nothing asked")
        << Step::TwoRepliesInOne << QStringList{"< %1 4 1<LF>2<LF>"}
        << QStringList{"reply|nothing asked for it|1|", "reply|nothing asked for it|2|"};
    QTest::newRow("service request") << Step::ServiceRequest << QStringList{"< %2 SRQ 68 2 <SOH>D"}
                                     << QStringList{"service request||68 from %2|"};
    QTest::newRow("loss") << Step::Loss << QStringList{"- %1 lost: Closed by the instrument"}
                          << QStringList{"link||%1 lost: Closed by the instrument|"};
    QTest::newRow("own close") << Step::OwnClose << QStringList{"- %1 closed"}
                               << QStringList{"link||%1 closed|"};
    QTest::newRow("start") << Step::Reconnect
                           << QStringList{"+ %1 connecting", "+ %1 connected from %3"}
                           << QStringList{"link||%1 connecting|", "link||%1 connected from %3|"};
}

void TestLogWindow::eventStream() {
    QFETCH(Step, step);
    QFETCH(QStringList, trace);
    QFETCH(QStringList, log);

    // A window made with the trace on, so that both readers see its start.
    fixture.reset();
    Trace::switchOn();
    const TraceCapture capture;
    TraceCapture::lines().clear();
    fixture = std::make_unique<WindowFixture>(peer->port());
    QVERIFY(fixture->activate());
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    QVERIFY(openLog());
    if (step == Step::Reply) {
        fixture->click("SendTCPSingle");
        QTRY_COMPARE_WITH_TIMEOUT(peer->lines().size(), 1, Patience);
    }
    // Both readers have everything before the step; only the step's own events count.
    QTRY_COMPARE_WITH_TIMEOUT(logRows().size(), TraceCapture::lines().size(), Patience);
    const qsizetype traceBefore = TraceCapture::lines().size();
    const qsizetype logBefore = logRows().size();
    QUdpSocket srqSender;
    QVERIFY(srqSender.bind(QHostAddress::LocalHost, 0));

    switch (step) {
    case Step::SendSingle:
        fixture->click("SendTCPSingle");
        break;
    case Step::Reply:
        peer->send("A,B\r\n");
        break;
    case Step::TwoRepliesInOne:
        peer->send("1\n2\n");
        break;
    case Step::ServiceRequest:
        srqSender.writeDatagram(QNetworkDatagram(QByteArray("\x01\x44"), QHostAddress::LocalHost,
                                                 fixture->window.serviceRequestPort()));
        break;
    case Step::Loss:
        peer->closeClient();
        break;
    case Step::OwnClose:
        fixture->click("Disconnect");
        break;
    case Step::Reconnect:
        fixture->click("Disconnect");
        QTRY_COMPARE_WITH_TIMEOUT(TraceCapture::lines().size(), traceBefore + 1, Patience);
        break;
    }
    const qsizetype skipped = step == Step::Reconnect ? 1 : 0;
    if (step == Step::Reconnect)
        QVERIFY(fixture->connectToLoopback());
    QTRY_COMPARE_WITH_TIMEOUT(TraceCapture::lines().size(), traceBefore + skipped + trace.size(),
                              Patience);
    QTRY_COMPARE_WITH_TIMEOUT(logRows().size(), logBefore + skipped + log.size(), Patience);

    // The system chooses the connection's local port.
    auto normal = [](QStringList lines) {
        static const QRegularExpression localPort(
            QStringLiteral("connected from 127\\.0\\.0\\.1:\\d+"));
        lines.replaceInStrings(localPort, QStringLiteral("connected from 127.0.0.1:N"));
        return lines;
    };
    auto fill = [this, &srqSender](QStringList lines) {
        lines.replaceInStrings(QStringLiteral("%1"), instrument(peer->port()));
        lines.replaceInStrings(QStringLiteral("%2"), instrument(srqSender.localPort()));
        lines.replaceInStrings(QStringLiteral("%3"), QStringLiteral("127.0.0.1:N"));
        return lines;
    };
    QCOMPARE(normal(TraceCapture::lines().mid(traceBefore + skipped)), fill(trace));
    QCOMPARE(normal(logRows().mid(logBefore + skipped)), fill(log));
}

// A peer that answers each query 40 ms after it came: every reply names the
// line that asked for it and took at least that long; a setting gets none.
void TestLogWindow::pairsDelayedReplies() {
    constexpr int Delay = 40;
    connect(peer.get(), &ScriptedPeer::bytesReceived, this, [this] {
        const QList<QByteArray> lines = peer->lines();
        for (; linesAnswered < lines.size(); ++linesAnswered) {
            if (!lines.at(linesAnswered).contains('?'))
                continue;
            const QByteArray reply = "R" + QByteArray::number(linesAnswered) + "\n";
            QTimer::singleShot(Delay, peer.get(), [this, reply] {
                peer->send(reply);
            });
        }
    });
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    QVERIFY(openLog());
    fixture->edit("RepeatCounter")->setText(QStringLiteral("1"));
    fixture->click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(fixture->button("SendTCPMultiple")->isEnabled(), Patience);
    // Lines 0 to 5 are the run's; then a setting and a query of Send single.
    QLineEdit *command = fixture->edit("Senddata");
    command->setText(QStringLiteral("*RST"));
    fixture->click("SendTCPSingle");
    QTRY_VERIFY_WITH_TIMEOUT(fixture->button("SendTCPSingle")->isEnabled(), Patience);
    command->setText(QStringLiteral("*idn?"));
    fixture->click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer->lines().size(), 8, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(fixture->answer()->text().contains("R7"), Patience);

    LogTableModel *model = logWindow()->model();
    model->setKindShown(LogRow::Kind::Link, false);
    model->setKindShown(LogRow::Kind::Command, false);
    QStringList replies;
    for (int row = 0; row < model->rowCount(); ++row) {
        const LogRow &logRow = model->logRow(row);
        replies.append(ExchangeLog::cell(logRow, ExchangeLog::Source) + u'|' +
                       QString::fromLatin1(logRow.text) + u'|' +
                       QString::fromLatin1(logRow.answers));
        QVERIFY2(logRow.roundTrip >= Delay * 1000,
                 qPrintable(QStringLiteral("%1 µs").arg(logRow.roundTrip)));
    }
    const QList<QByteArray> sent = peer->lines();
    QCOMPARE(replies, (QStringList{
                          "cycle 1 query 1|R0|" + sent.at(0),
                          "cycle 1 query 2|R1|" + sent.at(1),
                          "cycle 1 query 3|R2|" + sent.at(2),
                          "cycle 2 query 1|R3|" + sent.at(3),
                          "cycle 2 query 2|R4|" + sent.at(4),
                          "cycle 2 query 3|R5|" + sent.at(5),
                          "Send single|R7|*idn?",
                      }));
}

// A reply while nothing waits is kept and marked; the next query still
// gets its own reply.
void TestLogWindow::marksUnaskedReply() {
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    QVERIFY(openLog());
    peer->send("stray\n");
    QTRY_VERIFY_WITH_TIMEOUT(fixture->answer()->text().contains("stray"), Patience);
    fixture->click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer->lines().size(), 1, Patience);
    peer->send("MORVANE\n");
    QTRY_VERIFY_WITH_TIMEOUT(fixture->answer()->text().contains("MORVANE"), Patience);
    const QStringList rows = logRows();
    QCOMPARE(rows.mid(rows.size() - 3),
             (QStringList{"reply|nothing asked for it|stray|", "command|Send single|*idn?|",
                          "reply|Send single|MORVANE|*idn?"}));
    LogTableModel *model = logWindow()->model();
    QCOMPARE(model->logRow(model->rowCount() - 3).roundTrip, LogRow::NoRoundTrip);
    QVERIFY(model->logRow(model->rowCount() - 1).roundTrip >= 0);
    QVERIFY(
        !model->index(model->rowCount() - 1, ExchangeLog::RoundTrip).data().toString().isEmpty());
}

// Every column's title whole, the last one's too, without scrolling sideways.
void TestLogWindow::columnsWholeAtDefaultSize() {
    QVERIFY(openLog());
    LogWindow *log = logWindow();
    QVERIFY(QTest::qWaitForWindowExposed(log));
    auto *table = log->findChild<QTableView *>(QStringLiteral("logTable"));
    QVERIFY(table);
    const QHeaderView *columns = table->horizontalHeader();
    for (int column = 0; column < ExchangeLog::ColumnCount; ++column) {
        QVERIFY2(columns->sectionSize(column) >= columns->sectionSizeHint(column),
                 qPrintable(QStringLiteral("%1: %2 px of %3")
                                .arg(table->model()->headerData(column, Qt::Horizontal).toString())
                                .arg(columns->sectionSize(column))
                                .arg(columns->sectionSizeHint(column))));
    }
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
