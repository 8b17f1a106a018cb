// Up and Down in the command box: the lines sent in this run, newest first,
// with real keys in the window against a scripted instrument on loopback.

#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <memory>

class TestCommandRecall : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recalls_data();
    void recalls();
    void keepsOnlyLinesTheLinkTook();
    void keysOnlyInTheCommandBox();
    void describesTheKeys();

private:
    QLineEdit *commandBox() const { return fixture->edit("Senddata"); }
    QPushButton *sendSingle() const { return fixture->button("SendTCPSingle"); }
    // Replaces the command box's text, key by key.
    void typeCommand(const QString &text);
    // Types at the cursor, as an edit of what the box shows.
    void typeAtCursor(const QString &text);
    // Presses a key in the command box, which has the keyboard focus.
    void press(Qt::Key key);
    // Sends what the box holds, with Enter or a click on Send single; an
    // empty box shows the notice instead, which is dismissed.
    void send(Qt::Key key);

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

namespace {
// Given to send() for a click on Send single instead of a key.
constexpr Qt::Key ClickSendSingle = Qt::Key_unknown;
} // namespace

void TestCommandRecall::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    // Keys reach the box's shortcuts only in the active window.
    QVERIFY(fixture->activate());
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
}

void TestCommandRecall::cleanup() {
    fixture.reset();
    peer.reset();
}

void TestCommandRecall::typeCommand(const QString &text) {
    commandBox()->setFocus();
    commandBox()->selectAll();
    QTest::keyClick(commandBox(), Qt::Key_Backspace);
    typeAtCursor(text);
    QCOMPARE(commandBox()->text(), text);
}

void TestCommandRecall::typeAtCursor(const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, commandBox(), Qt::Key_unknown, c, Qt::NoModifier);
}

void TestCommandRecall::press(Qt::Key key) {
    commandBox()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), commandBox(), Patience);
    QTest::keyClick(commandBox(), key);
}

void TestCommandRecall::send(Qt::Key key) {
    const bool empty = commandBox()->text().isEmpty();
    if (key == ClickSendSingle)
        fixture->click("SendTCPSingle");
    else
        press(key);
    if (!empty) {
        QVERIFY(!sendSingle()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(sendSingle()->isEnabled(), Patience);
        return;
    }
    QList<QMessageBox *> notices;
    QTRY_VERIFY_WITH_TIMEOUT((notices = shownNotices(fixture->window)).size() == 1, Patience);
    QCOMPARE(notices.constFirst()->text(), QStringLiteral("No data to send, fill datafield!"));
    const QPointer<QMessageBox> notice = notices.constFirst();
    QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!notice, Patience);
    QVERIFY(fixture->activate());
}

// Each step is "send TEXT" (typed over the box, then Enter), "click TEXT"
// (the same with a click on Send single), "type TEXT" (typed over the box),
// "edit TEXT" (typed at the cursor), "Enter" (sends what the box shows), or
// "Up TEXT" / "Down TEXT": the key, and the text the box then shows. TEXT
// is all that follows the first space.
void TestCommandRecall::recalls_data() {
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("newest first, back to the unfinished line")
        << QStringList{"send a", "send b", "send c", "type d", "Up c",
                       "Up b",   "Up a",   "Down b", "Down c", "Down d"};
    QTest::newRow("click and Enter alike")
        << QStringList{"click a", "send b", "type ", "Up b", "Up a", "Down b", "Down "};
    QTest::newRow("the sent line left in the box is passed over")
        << QStringList{"send a", "send b", "Up a", "Down b", "Down b", "Down b"};
    QTest::newRow("nothing older")
        << QStringList{"send a", "Up a", "type x", "Up a", "Up a", "Down x", "Down x"};
    QTest::newRow("nothing sent yet") << QStringList{"type x", "Up x", "Down x"};
    QTest::newRow("Down without Up") << QStringList{"send a", "type x", "Down x", "Up a"};
    QTest::newRow("an empty unfinished line")
        << QStringList{"send a", "type ", "Up a", "Down ", "Down "};
    QTest::newRow("no repeats in a row, but each time it is sent") << QStringList{
        "send a", "send b", "send b", "send b", "send a", "type x", "Up a", "Up b", "Up a", "Up a"};
    QTest::newRow("kept as sent, spaces and case") << QStringList{
        "send  *idn? ", "send *IDN?", "send   ", "type x", "Up   ", "Up *IDN?", "Up  *idn? "};
    QTest::newRow("empty sends are not kept")
        << QStringList{"send a", "send ", "send ", "Up a", "Up a", "Down ", "Down "};
    QTest::newRow("an edited recalled line is sent as edited")
        << QStringList{"send meas:volt?", "send meas:curr?",      "type ",
                       "Up meas:curr?",   "Up meas:volt?",        "edit ;*opc?",
                       "Enter",           "Up meas:curr?",        "Up meas:volt?",
                       "Down meas:curr?", "Down meas:volt?;*opc?"};
    QTest::newRow("a recalled line sent again") << QStringList{
        "send a", "send b", "type ", "Up b", "Up a", "Enter", "Up b", "Up a", "Down b", "Down a"};
    QTest::newRow("an edit not sent is dropped on Up")
        << QStringList{"send a", "send b", "type u", "Up b", "edit x", "Up a", "Down b", "Down u"};
    QTest::newRow("an edit not sent is dropped on Down")
        << QStringList{"send a", "send b", "type u", "Up b", "Up a", "edit x", "Down b", "Down u"};
    QTest::newRow("an edit past the newest is not the unfinished line")
        << QStringList{"send a", "type u", "Up a", "edit x", "Down u", "Up a", "Down u"};
    QTest::newRow("an edit of the unfinished line is kept")
        << QStringList{"send a", "type u", "Up a", "Down u", "edit v", "Up a", "Down uv"};

    QStringList hundredAndOne;
    for (int n = 0; n <= 100; ++n)
        hundredAndOne << QStringLiteral("send line %1").arg(n);
    hundredAndOne << QStringLiteral("type ");
    for (int n = 100; n >= 1; --n)
        hundredAndOne << QStringLiteral("Up line %1").arg(n);
    // The first line went when the 101st came.
    hundredAndOne << QStringLiteral("Up line 1") << QStringLiteral("Down line 2");
    QTest::newRow("at most 100, the oldest go first") << hundredAndOne;
}

void TestCommandRecall::recalls() {
    QFETCH(const QStringList, steps);

    QByteArray sent;
    for (const QString &step : steps) {
        const QString verb = step.section(u' ', 0, 0);
        const QString text = step.mid(verb.size() + 1);
        if (verb == QLatin1String("send") || verb == QLatin1String("click")) {
            typeCommand(text);
            send(verb == QLatin1String("send") ? Qt::Key_Return : ClickSendSingle);
        } else if (verb == QLatin1String("Enter")) {
            send(Qt::Key_Return);
        } else if (verb == QLatin1String("type")) {
            typeCommand(text);
        } else if (verb == QLatin1String("edit")) {
            typeAtCursor(text);
        } else if (verb == QLatin1String("Up") || verb == QLatin1String("Down")) {
            press(verb == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
            QVERIFY2(commandBox()->text() == text,
                     qPrintable(QStringLiteral("after \"%1\" the box reads \"%2\"")
                                    .arg(step, commandBox()->text())));
        } else {
            QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
        }
        if (QTest::currentTestFailed())
            return;
        if ((verb == QLatin1String("send") || verb == QLatin1String("click") ||
             verb == QLatin1String("Enter")) &&
            !commandBox()->text().isEmpty())
            sent += commandBox()->text().toLatin1() + '\n';
    }
    // Recalling sends nothing: the instrument got the sends and only them.
    QTRY_COMPARE_WITH_TIMEOUT(peer->received(), sent, Patience);
}

// A line the link does not take is not a line that was sent. Send single is
// enabled only while connected, so the test enables it after Disconnect.
void TestCommandRecall::keepsOnlyLinesTheLinkTook() {
    typeCommand(QStringLiteral("a"));
    send(Qt::Key_Return);
    fixture->click("Disconnect");
    QTRY_COMPARE_WITH_TIMEOUT(fixture->state(), QStringLiteral("Disconnected"), Patience);

    typeCommand(QStringLiteral("not taken"));
    sendSingle()->setEnabled(true);
    fixture->click("SendTCPSingle");
    QVERIFY(sendSingle()->isEnabled());

    typeCommand(QStringLiteral("x"));
    press(Qt::Key_Up);
    QCOMPARE(commandBox()->text(), QStringLiteral("a"));
    press(Qt::Key_Up);
    QCOMPARE(commandBox()->text(), QStringLiteral("a"));
}

// Up and Down keep their own meaning in the other boxes and leave the
// command box alone.
void TestCommandRecall::keysOnlyInTheCommandBox() {
    typeCommand(QStringLiteral("a"));
    send(Qt::Key_Return);
    typeCommand(QStringLiteral("b"));
    send(Qt::Key_Return);

    QLineEdit *repeat = fixture->edit("RepeatCounter");
    repeat->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), repeat, Patience);
    const QString repeatBefore = repeat->text();
    QTest::keyClick(repeat, Qt::Key_Up);
    QTest::keyClick(repeat, Qt::Key_Down);
    QCOMPARE(repeat->text(), repeatBefore);
    QCOMPARE(commandBox()->text(), QStringLiteral("b"));

    press(Qt::Key_Up);
    QCOMPARE(commandBox()->text(), QStringLiteral("a"));
    // The keypad's arrows, with Num Lock off, do the same.
    QTest::keyClick(commandBox(), Qt::Key_Down, Qt::KeypadModifier);
    QCOMPARE(commandBox()->text(), QStringLiteral("b"));
    QTest::keyClick(commandBox(), Qt::Key_Up, Qt::KeypadModifier);
    QCOMPARE(commandBox()->text(), QStringLiteral("a"));
}

void TestCommandRecall::describesTheKeys() {
    QCOMPARE(commandBox()->accessibleDescription(),
             QStringLiteral("Up and Down recall earlier commands"));
}

QTEST_MAIN(TestCommandRecall)
#include "tst_commandrecall.moc"
