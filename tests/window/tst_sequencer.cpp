// The measurement sequence against a scripted instrument that records every
// line on the wire. The window's own resend timer and command link are
// watched through signals, so each step is seen at the moment it is taken.

#include "packetfilter.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "shortlimits.h"
#include "timing/precisetimer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace {

constexpr char Voltage[] = "measure:voltage?";
constexpr char Current[] = "measure:current?";
constexpr char Power[] = "measure:power?";

// The lines of that many whole cycles of the default queries.
QList<QByteArray> cycleLines(int count) {
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines << Voltage << Current << Power;
    return lines;
}

// A window connected to a scripted instrument.
class SequenceRig {
public:
    explicit SequenceRig(const Vexa::LinkTiming &timing = {})
        : ui(peer.port(), 0, timing) {}

    ScriptedPeer peer;
    WindowFixture ui;

    PreciseTimer *timer() const {
        return ui.window.findChild<PreciseTimer *>(QStringLiteral("ResendTimer"));
    }
    TcpLink *link() const { return ui.window.findChild<TcpLink *>(QStringLiteral("vexa_eth_tcp")); }
    QLineEdit *repeat() const { return ui.edit("RepeatCounter"); }
    qint16 repeatsLeft() const { return ui.window.publicvars().RepeatsLeft; }
    bool sendMultipleEnabled() const { return ui.button("SendTCPMultiple")->isEnabled(); }

    bool connect() {
        return ui.connectToLoopback() && QTest::qWaitFor(
                                             [this] {
                                                 return peer.hasClient();
                                             },
                                             Patience);
    }

    // The peer takes one client at a time: let it see the old one go first.
    bool reconnect() {
        ui.click("Disconnect");
        return QTest::qWaitFor(
                   [this] {
                       return !peer.hasClient();
                   },
                   Patience) &&
               connect();
    }

    QString snapshot(const char *event) const {
        return QStringLiteral(
                   "%1: mode %2, left %3, timer %4, repeat %5, answer \"%6\", multiple %7")
            .arg(QLatin1StringView(event))
            .arg(ui.sendMode())
            .arg(repeatsLeft())
            .arg(timer()->isActive() ? QLatin1StringView("on") : QLatin1StringView("off"))
            .arg(repeat()->text(), ui.answer()->text(),
                 sendMultipleEnabled() ? QLatin1StringView("on") : QLatin1StringView("off"));
    }
};

} // namespace

class TestSequencer : public QObject {
    Q_OBJECT

private slots:
    void walkThroughWithRepeatOne();
    void repeatText_data();
    void repeatText();
    void typingTakesDigitsOnly();
    void readsEachQueryBoxWhenItsQueryIsSent();
    void serviceButtonAdvancesRunOneStep_data();
    void serviceButtonAdvancesRunOneStep();
    void sendSingleEndsRun();
    void runEndsWithConnection_data();
    void runEndsWithConnection();
    void lossInEachModeLeavesNoStaleStep_data();
    void lossInEachModeLeavesNoStaleStep();
    void escapeStopsRun_data();
    void escapeStopsRun();
    void escapeOnNoticeOnlyDismissesIt();
    void escapeWhileIdleKeepsWindow();
};

// Each completion is seen right after the window has handled it, each tick
// right after its first query has been handed to the link. A reply standing
// in the Answer box once the third query is out is cleared by the next
// cycle's start, but not after the last cycle.
void TestSequencer::walkThroughWithRepeatOne() {
    SequenceRig rig;
    QVERIFY(rig.connect());
    QVERIFY(rig.timer());
    QVERIFY(rig.link());

    QStringList trace;
    QObject watcher;
    connect(rig.timer(), &PreciseTimer::timeout, &watcher, [&] {
        trace << rig.snapshot("tick");
    });
    connect(rig.link(), &TcpLink::sendProgress, &watcher, [&](qint64, qint64 remaining) {
        if (remaining != 0)
            return;
        trace << rig.snapshot("done");
        if (rig.ui.sendMode() == Vexa::ThirdQueryMode)
            rig.ui.answer()->append(QStringLiteral("late<LF>"));
    });

    rig.ui.answer()->append(QStringLiteral("old<LF>"));
    rig.repeat()->setText(QStringLiteral("1"));
    rig.ui.click("SendTCPMultiple");
    trace << rig.snapshot("click");
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);

    const QStringList expected = {
        QStringLiteral("click: mode 1, left 1, timer on, repeat 1, answer \"\", multiple off"),
        QStringLiteral("tick: mode 1, left 1, timer on, repeat 1, answer \"\", multiple off"),
        QStringLiteral("done: mode 2, left 1, timer off, repeat 1, answer \"\", multiple off"),
        QStringLiteral("done: mode 3, left 1, timer off, repeat 1, answer \"\", multiple off"),
        QStringLiteral("done: mode 1, left 0, timer on, repeat 0, answer \"\", multiple off"),
        QStringLiteral("tick: mode 1, left 0, timer on, repeat 0, answer \"\", multiple off"),
        QStringLiteral("done: mode 2, left 0, timer off, repeat 0, answer \"\", multiple off"),
        QStringLiteral("done: mode 3, left 0, timer off, repeat 0, answer \"\", multiple off"),
        QStringLiteral(
            "done: mode 0, left 0, timer off, repeat 0, answer \"late<LF>\", multiple on"),
    };
    QCOMPARE(trace, expected);
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), cycleLines(2), Patience);
    QCOMPARE(rig.ui.answer()->text(), QStringLiteral("late<LF>"));
}

// A count from 0 to 32767 runs that many more cycles, and the box then
// shows 0, so the next click runs one. Any other text starts nothing and
// points the operator at the box.
void TestSequencer::repeatText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cycles"); // 0: no run
    QTest::addColumn<QString>("refusal");

    const QString range = QStringLiteral("Repeat takes a whole number from 0 to 32767");
    const auto not_ = [&](const char *text) {
        return range + QStringLiteral(", not '%1'").arg(QLatin1String(text));
    };
    QTest::newRow("zero") << QStringLiteral("0") << 1 << QString();
    QTest::newRow("three") << QStringLiteral("3") << 4 << QString();
    QTest::newRow("plus sign") << QStringLiteral("+2") << 3 << QString();
    QTest::newRow("spaces around") << QStringLiteral(" 4 ") << 5 << QString();
    QTest::newRow("empty") << QString() << 0 << range + QStringLiteral(", but none was given");
    QTest::newRow("spaces only") << QStringLiteral("  ") << 0
                                 << range + QStringLiteral(", but none was given");
    QTest::newRow("letters") << QStringLiteral("ten") << 0 << not_("ten");
    QTest::newRow("minus one") << QStringLiteral("-1") << 0 << not_("-1");
    QTest::newRow("lowest short") << QStringLiteral("-32768") << 0 << not_("-32768");
    QTest::newRow("beyond 32767") << QStringLiteral("32768") << 0 << not_("32768");
    QTest::newRow("pasted 99999") << QStringLiteral("99999") << 0 << not_("99999");
    QTest::newRow("fraction") << QStringLiteral("1.5") << 0 << not_("1.5");
}

void TestSequencer::repeatText() {
    QFETCH(QString, text);
    QFETCH(int, cycles);
    QFETCH(QString, refusal);
    SequenceRig rig;
    QVERIFY(rig.connect());
    QVERIFY(QTest::qWaitForWindowActive(&rig.ui.window));
    rig.ui.answer()->append(QStringLiteral("old<LF>"));
    rig.repeat()->setText(text); // past the validator, as a paste or a script could
    rig.ui.click("SendTCPMultiple");

    if (cycles == 0) {
        QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
        QCOMPARE(rig.repeatsLeft(), qint16(0));
        QVERIFY(!rig.timer()->isActive());
        QVERIFY(rig.sendMultipleEnabled());
        QCOMPARE(rig.ui.answer()->text(), QStringLiteral("old<LF>"));
        QVERIFY(rig.repeat()->hasFocus());
        QCOMPARE(rig.repeat()->selectedText(), text);
        QCOMPARE(rig.repeat()->text(), text);
        QCOMPARE(balloonAt(rig.repeat()), refusal);
        QVERIFY(rig.peer.received().isEmpty());
        return;
    }
    QCOMPARE(balloonAt(rig.repeat()), QString());
    QCOMPARE(rig.repeatsLeft(), qint16(cycles - 1));
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QCOMPARE(rig.peer.lines(), cycleLines(cycles));
    QCOMPARE(rig.repeat()->text(), QStringLiteral("0"));

    rig.ui.click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), cycleLines(cycles + 1), Patience);
}

// What the operator can type is what a click accepts: no sign, no group
// separator, whatever the locale.
void TestSequencer::typingTakesDigitsOnly() {
    SequenceRig rig;
    rig.repeat()->clear();
    QTest::keyClicks(rig.repeat(), QStringLiteral("-1,0 0"));
    QCOMPARE(rig.repeat()->text(), QStringLiteral("100"));
}

// Edits made during a run reach the later queries; an empty box goes out as
// a bare LF.
void TestSequencer::readsEachQueryBoxWhenItsQueryIsSent() {
    SequenceRig rig;
    QVERIFY(rig.connect());
    QLineEdit *first = rig.ui.edit("SendMultiple1");
    QLineEdit *second = rig.ui.edit("SendMultiple2");
    rig.ui.edit("SendMultiple3")->clear();

    rig.repeat()->setText(QStringLiteral("1"));

    QObject watcher;
    connect(rig.timer(), &PreciseTimer::timeout, &watcher, [&] {
        if (rig.repeatsLeft() == 1)
            second->setText(QStringLiteral("edited during the first cycle"));
    });
    connect(rig.repeat(), &QLineEdit::textChanged, &watcher, [&] {
        first->setText(QStringLiteral("*stb?"));
        second->setText(QStringLiteral("edited between cycles"));
    });

    rig.ui.click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.received(),
                              QByteArray("measure:voltage?\nedited during the first cycle\n\n"
                                         "*stb?\nedited between cycles\n\n"),
                              Patience);
}

// A completion does not say which send it belongs to: the service command's
// completion counts as a step, so the run ends one completion early.
void TestSequencer::serviceButtonAdvancesRunOneStep_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("Force SRQ") << QByteArray("ForceInt") << QByteArray(Vexa::ForceSrqCommand);
    QTest::newRow("Clear Error") << QByteArray("ClearError") << QByteArray(Vexa::ClearErrorCommand);
}

void TestSequencer::serviceButtonAdvancesRunOneStep() {
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, command);
    SequenceRig rig;
    QVERIFY(rig.connect());
    QObject watcher;
    connect(rig.timer(), &PreciseTimer::timeout, &watcher, [&] {
        rig.ui.click(button.constData());
    });

    rig.repeat()->setText(QStringLiteral("0"));
    rig.ui.click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(),
                              (QList<QByteArray>{Voltage, command, Current, Power}), Patience);
}

// Send single ends the run and stops the timer, so the first query is not
// sent on and on; Send Multiple comes back with the next connect only.
void TestSequencer::sendSingleEndsRun() {
    SequenceRig rig;
    QVERIFY(rig.connect());
    int completions = 0;
    QObject watcher;
    connect(rig.timer(), &PreciseTimer::timeout, &watcher, [&] {
        rig.ui.click("SendTCPSingle");
    });
    connect(rig.link(), &TcpLink::sendProgress, &watcher, [&](qint64, qint64 remaining) {
        if (remaining == 0)
            ++completions;
    });

    rig.repeat()->setText(QStringLiteral("3"));
    rig.ui.click("SendTCPMultiple");
    QTRY_COMPARE_WITH_TIMEOUT(completions, 2, Patience);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    QVERIFY(rig.ui.button("SendTCPSingle")->isEnabled());
    QVERIFY(!rig.sendMultipleEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), (QList<QByteArray>{Voltage, "*idn?"}), Patience);

    QVERIFY(rig.reconnect());
    QVERIFY(rig.sendMultipleEnabled());
    QCOMPARE(completions, 2);
    QCOMPARE(rig.peer.lines().size(), 2);
}

void TestSequencer::runEndsWithConnection_data() {
    QTest::addColumn<QString>("end");

    QTest::newRow("Disconnect") << QStringLiteral("Disconnect");
    QTest::newRow("the instrument closes") << QStringLiteral("close");
    QTest::newRow("dead link") << QStringLiteral("dead");
}

// However the connection ends, the run ends with it: nothing is sent on the
// next connection until the operator asks, and then exactly what was asked.
// The Repeat box keeps the cycles that were left, and the buttons switch as
// every connection switches them.
void TestSequencer::runEndsWithConnection() {
    QFETCH(const QString, end);
    const bool dead = end == QLatin1String("dead");
    if (const QString why = PacketFilter::unavailable(); dead && !why.isEmpty())
        QSKIP(qPrintable(why));

    SequenceRig rig(shortLimits());
    PacketFilter filter(rig.peer.port());
    QVERIFY(rig.connect());
    rig.repeat()->setText(QStringLiteral("3000"));
    rig.ui.click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(rig.repeatsLeft() < 2990, Patience);

    // The loss is told once on stderr, and nothing else is.
    if (end == QLatin1String("close"))
        QTest::ignoreMessage(QtWarningMsg, "Closed by the instrument");
    else if (dead)
        QTest::ignoreMessage(QtWarningMsg, "Connection lost: the instrument stopped answering");
    failOnWarnings();
    if (end == QLatin1String("Disconnect"))
        rig.ui.click("Disconnect");
    else if (end == QLatin1String("close"))
        rig.peer.closeClient();
    else
        QVERIFY2(filter.dropAll(), qPrintable(filter.error()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.ui.state(), QStringLiteral("Disconnected"), Patience);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    const qint16 left = rig.repeatsLeft();
    QVERIFY(left > 0);
    QCOMPARE(rig.repeat()->text(), QString::number(left));
    QVERIFY(!rig.sendMultipleEnabled());

    QVERIFY2(filter.clear(), qPrintable(filter.error()));
    rig.peer.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.peer.hasClient(), Patience);
    const qsizetype before = rig.peer.lines().size();
    QVERIFY(rig.connect());
    QVERIFY(rig.sendMultipleEnabled());
    QCOMPARE(rig.repeat()->text(), QString::number(left));
    // Send single goes out alone, with no query of the old run before it.
    rig.ui.click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines().mid(before), QList<QByteArray>{"*idn?"}, Patience);

    rig.repeat()->setText(QStringLiteral("1"));
    rig.ui.click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines().mid(before + 1), cycleLines(2), Patience);
    QCOMPARE(rig.repeat()->text(), QStringLiteral("0"));
}

void TestSequencer::lossInEachModeLeavesNoStaleStep_data() {
    QTest::addColumn<int>("mode");

    QTest::newRow("waiting for the first query") << int(Vexa::FirstQueryMode);
    QTest::newRow("waiting for the second query") << int(Vexa::SecondQueryMode);
    QTest::newRow("waiting for the third query") << int(Vexa::ThirdQueryMode);
}

// The link dies while the run waits for the completion of one of its
// queries, which is too long for a small send buffer. After the
// next connect, a service command's completion is its own: Force SRQ sends
// only its command, and no query of the old run follows it.
void TestSequencer::lossInEachModeLeavesNoStaleStep() {
    QFETCH(const int, mode);
    if (const QString why = PacketFilter::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));

    SequenceRig rig(shortLimits());
    PacketFilter filter(rig.peer.port());
    QVERIFY(rig.connect());
    auto *socket = rig.link()->findChild<QTcpSocket *>();
    QVERIFY(socket);
    // The system takes one segment's worth however small the buffer; the
    // rest of the query waits, with no acknowledgement to make room.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    const QString longQuery(256 * 1024, u'x');
    QLineEdit *box = rig.ui.edit(("SendMultiple" + QByteArray::number(mode)).constData());
    box->setMaxLength(int(longQuery.size()));
    box->setText(longQuery);

    QVERIFY2(filter.dropAll(), qPrintable(filter.error()));
    rig.repeat()->setText(QStringLiteral("5"));
    rig.ui.click("SendTCPMultiple");
    QTRY_COMPARE_WITH_TIMEOUT(rig.ui.sendMode(), quint8(mode), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(rig.ui.state(), QStringLiteral("Disconnected"), Patience);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    QCOMPARE(rig.repeat()->text(), QStringLiteral("5"));

    QVERIFY2(filter.clear(), qPrintable(filter.error()));
    rig.peer.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.peer.hasClient(), Patience);
    QVERIFY(rig.connect());
    rig.ui.click("ForceInt");
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), QList<QByteArray>{Vexa::ForceSrqCommand}, Patience);
    // A stale step would have followed that command's completion, and its
    // query would go out before this one.
    rig.ui.click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), (QList<QByteArray>{Vexa::ForceSrqCommand, "*idn?"}),
                              Patience);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
}

namespace {
// Where in a run Escape is pressed: at the click, at a tick, or at the
// completion that moved the run into a mode.
enum class StopAt { Click, Tick, Completion };
} // namespace
Q_DECLARE_METATYPE(StopAt)

void TestSequencer::escapeStopsRun_data() {
    QTest::addColumn<StopAt>("at");
    QTest::addColumn<int>("mode"); // the run's SendMode when Escape comes
    QTest::addColumn<int>("repeatsLeft");
    QTest::addColumn<int>("sent");     // lines on the wire by then
    QTest::addColumn<bool>("sendDue"); // a completion of the run still to come

    QTest::newRow("resend timer running, nothing sent")
        << StopAt::Click << int(Vexa::FirstQueryMode) << 2 << 0 << false;
    QTest::newRow("first query sent")
        << StopAt::Tick << int(Vexa::FirstQueryMode) << 2 << 1 << true;
    QTest::newRow("second query sent")
        << StopAt::Completion << int(Vexa::SecondQueryMode) << 2 << 2 << true;
    QTest::newRow("third query sent")
        << StopAt::Completion << int(Vexa::ThirdQueryMode) << 2 << 3 << true;
    QTest::newRow("resend timer running between cycles")
        << StopAt::Completion << int(Vexa::FirstQueryMode) << 1 << 3 << false;
}

// Escape ends the run where it stands, as a lost connection would, but the
// connection stays: the timer stops, the mode returns to single and the
// Repeat box keeps the cycles left. A completion of the stopped run still
// due enables Send Multiple and steps nothing; a reply still arriving is
// shown. The next run then sends exactly its own cycle.
void TestSequencer::escapeStopsRun() {
    QFETCH(const StopAt, at);
    QFETCH(const int, mode);
    QFETCH(const int, repeatsLeft);
    QFETCH(const int, sent);
    QFETCH(const bool, sendDue);
    SequenceRig rig;
    QVERIFY(rig.connect());
    QVERIFY(rig.ui.activate());

    QString stopped;
    const auto escape = [&] {
        if (!stopped.isEmpty())
            return;
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &rig.ui.window, Qt::Key_Escape);
        stopped = rig.snapshot("stopped");
        QCOMPARE(rig.link()->unfinishedSends() != 0, sendDue);
    };
    QObject watcher;
    if (at == StopAt::Tick)
        connect(rig.timer(), &PreciseTimer::timeout, &watcher, escape);
    // After the window's own handler: the step it takes has been taken.
    connect(rig.link(), &TcpLink::sendProgress, &watcher, [&](qint64, qint64 remaining) {
        if (at == StopAt::Completion && remaining == 0 && rig.ui.sendMode() == mode &&
            rig.repeatsLeft() == repeatsLeft)
            escape();
    });

    rig.repeat()->setText(QStringLiteral("2"));
    rig.ui.click("SendTCPMultiple");
    if (at == StopAt::Click) {
        QCOMPARE(rig.ui.sendMode(), quint8(mode));
        escape();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), Patience);
    const QString left = QString::number(repeatsLeft);
    QCOMPARE(stopped, QStringLiteral("stopped: mode %1, left %2, timer off, repeat %2, answer "
                                     "\"\", multiple %3")
                          .arg(int(Vexa::SingleMode))
                          .arg(left, sendDue ? QLatin1String("off") : QLatin1String("on")));
    QVERIFY(rig.ui.window.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QCOMPARE(rig.link()->unfinishedSends(), std::size_t(0));
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QVERIFY(!rig.timer()->isActive());
    QCOMPARE(rig.repeat()->text(), left);
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), cycleLines(1).mid(0, sent), Patience);

    rig.peer.send("230.1\n");
    QTRY_COMPARE_WITH_TIMEOUT(rig.ui.answer()->text(), QStringLiteral("230.1<LF>"), Patience);
    QVERIFY(rig.ui.button("SendTCPSingle")->isEnabled());

    // Nothing of the stopped run went out meanwhile: the new run's lines
    // follow its own directly.
    rig.repeat()->setText(QStringLiteral("0"));
    rig.ui.click("SendTCPMultiple");
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QTRY_COMPARE_WITH_TIMEOUT(rig.peer.lines(), cycleLines(1).mid(0, sent) + cycleLines(1),
                              Patience);
    QCOMPARE(rig.repeat()->text(), QStringLiteral("0"));
}

// A notice takes Escape for itself: it closes, and the run goes on.
void TestSequencer::escapeOnNoticeOnlyDismissesIt() {
    SequenceRig rig;
    QVERIFY(rig.connect());
    QVERIFY(rig.ui.activate());
    rig.repeat()->setText(QStringLiteral("3000"));
    rig.ui.click("SendTCPMultiple");

    // A service request during the run opens its notice.
    QUdpSocket instrument;
    const QByteArray request = QByteArray(1, Vexa::ServiceRequestMarker) + char(68);
    QCOMPARE(instrument.writeDatagram(request, QHostAddress::LocalHost,
                                      rig.ui.window.serviceRequestPort()),
             qint64(request.size()));
    QTRY_VERIFY_WITH_TIMEOUT(shownNotice(rig.ui.window), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(shownNotice(rig.ui.window)->isActiveWindow(), Patience);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownNotice(rig.ui.window), Patience);
    QVERIFY(rig.ui.window.isVisible());
    QVERIFY(rig.ui.sendMode() != Vexa::SingleMode);
    const qint16 left = rig.repeatsLeft();
    QTRY_VERIFY_WITH_TIMEOUT(rig.repeatsLeft() < left, Patience);

    // With the notice gone, Escape reaches the window and stops the run.
    QVERIFY(rig.ui.activate());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(rig.ui.sendMode(), Vexa::SingleMode);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendMultipleEnabled(), Patience);
    QVERIFY(rig.ui.window.isVisible());
}

// Without a run, Escape does nothing at all; the window stays.
void TestSequencer::escapeWhileIdleKeepsWindow() {
    SequenceRig rig;
    QVERIFY(rig.connect());
    QVERIFY(rig.ui.activate());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(rig.ui.window.isVisible());
    QVERIFY(rig.sendMultipleEnabled());
    QVERIFY(rig.peer.received().isEmpty());
    QVERIFY(
        rig.ui.button("SendTCPMultiple")->toolTip().contains(QStringLiteral("Escape stops a run")));
}

QTEST_MAIN(TestSequencer)
#include "tst_sequencer.moc"
