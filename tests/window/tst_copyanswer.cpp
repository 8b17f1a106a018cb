// Copy Answer: the Answer box's context menu and the window-wide shortcut
// put the box's text on the clipboard as it is drawn, "<LF>" marks and all.

#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <memory>

class TestCopyAnswer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesFromMenu_data();
    void copiesFromMenu();
    void copiesFromShortcut_data();
    void copiesFromShortcut();
    void copiesControlPictures();
    void menuItemDisabledWhileEmpty();
    void menuOnlyOverTheBox();

private:
    AnswerBox *answer() const { return fixture->answer(); }
    // Has the peer send the reply and waits until the box holds all of it.
    bool receive(const QByteArray &reply);
    // Right-clicks the control as the window system would: through the
    // window, which finds the control under the pointer.
    void rightClick(const QWidget *control);
    // Right-clicks the Answer box and returns the menu that opens.
    QMenu *openAnswerMenu();

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

namespace {
QString untouched() {
    return QStringLiteral("clipboard before the test");
}

// About 40,000 characters of readings, several lines, and no stretch that repeats.
QByteArray longReply() {
    QByteArray reply;
    for (int n = 0; reply.size() < 40000; ++n)
        reply += "+" + QByteArray::number(n) + ".25E+00" + (n % 100 == 99 ? "\n" : ",");
    return reply + "\n";
}

void addReplies() {
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("identification") << QByteArray("MORVANE,VEXA-ETH,0,1.0\n");
    QTest::newRow("two lines in one arrival") << QByteArray("+2.301E+02\n+5.002E+00\n");
    QTest::newRow("control characters") << QByteArray("A\tB\rC\x01"
                                                      "D\x7f\n");
    QTest::newRow("40,000 characters") << longReply();
}
} // namespace

void TestCopyAnswer::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    // A window shortcut fires only in the active window.
    QVERIFY(fixture->activate());
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    QGuiApplication::clipboard()->setText(untouched());
}

void TestCopyAnswer::cleanup() {
    fixture.reset();
    peer.reset();
}

bool TestCopyAnswer::receive(const QByteArray &reply) {
    peer->send(reply);
    const QString expected = answerWithPictures(reply);
    return QTest::qWaitFor(
        [this, &expected] {
            return answer()->drawnText() == expected;
        },
        Patience);
}

void TestCopyAnswer::rightClick(const QWidget *control) {
    const QPoint at = control->mapTo(&fixture->window, control->rect().center());
    QTest::mouseClick(fixture->window.windowHandle(), Qt::RightButton, {}, at);
}

QMenu *TestCopyAnswer::openAnswerMenu() {
    rightClick(answer());
    QMenu *menu = nullptr;
    const bool opened = QTest::qWaitFor(
        [&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        Patience);
    return opened ? menu : nullptr;
}

void TestCopyAnswer::copiesFromMenu_data() {
    addReplies();
}

void TestCopyAnswer::copiesFromMenu() {
    QFETCH(QByteArray, reply);
    QVERIFY(receive(reply));

    QMenu *menu = openAnswerMenu();
    QVERIFY(menu);
    const QList<QAction *> items = menu->actions();
    // Copy Answer first; the windows of their own follow it.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(1)->text(), QStringLiteral("Show Readings"));
    QCOMPARE(items.at(2)->text(), QStringLiteral("Show Log"));
    QAction *copy = items.front();
    QCOMPARE(copy->text(), QStringLiteral("Copy Answer"));
    QCOMPARE(copy->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    QVERIFY(copy->isEnabled());

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), answerWithPictures(reply),
                              Patience);
    QVERIFY(!menu->isVisible());
}

// Rows give the control that has the keyboard focus when the shortcut is pressed.
void TestCopyAnswer::copiesFromShortcut_data() {
    QTest::addColumn<QByteArray>("focus");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("command box, identification")
        << QByteArray("Senddata") << QByteArray("MORVANE,VEXA-ETH,0,1.0\n");
    QTest::newRow("command box, 40,000 characters") << QByteArray("Senddata") << longReply();
    QTest::newRow("IP address box") << QByteArray("ipaddress") << QByteArray("+2.301E+02\n");
    QTest::newRow("Send Multiple button") << QByteArray("SendTCPMultiple")
                                          << QByteArray("A\tB\rC\x01"
                                                        "D\n");
}

void TestCopyAnswer::copiesFromShortcut() {
    QFETCH(QByteArray, focus);
    QFETCH(QByteArray, reply);
    QVERIFY(receive(reply));

    auto *control = fixture->window.findChild<QWidget *>(QLatin1StringView(focus));
    QVERIFY(control);
    control->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), control, Patience);
    const QString typedBefore = fixture->edit("Senddata")->text();

    QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), answerWithPictures(reply),
                              Patience);
    // The keys went to the shortcut, not into the focused box.
    QCOMPARE(fixture->edit("Senddata")->text(), typedBefore);
}

// What a paste into a bug report shows of a reply ended by CR LF, and of
// other control characters: their control pictures; a C1 control as it is.
void TestCopyAnswer::copiesControlPictures() {
    QVERIFY(receive(QByteArrayLiteral("MANUFACTURE,INSTR2013,0,01-02\r\n\x00\t\x7f\x9b")));
    QTest::keyClick(fixture->edit("Senddata"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("MANUFACTURE,INSTR2013,0,01-02\u240d<LF>\u2400\u2409\u2421\u009b"),
        Patience);
}

// Nothing to copy before a reply and after Send single clears the box; the
// shortcut then leaves the clipboard alone.
void TestCopyAnswer::menuItemDisabledWhileEmpty() {
    QMenu *menu = openAnswerMenu();
    QVERIFY(menu);
    QVERIFY(!menu->actions().constFirst()->isEnabled());
    menu->close();

    QVERIFY(receive("+2.301E+02\n"));
    menu = openAnswerMenu();
    QVERIFY(menu);
    QVERIFY(menu->actions().constFirst()->isEnabled());
    menu->close();

    fixture->click("SendTCPSingle");
    QVERIFY(answer()->isEmpty());
    menu = openAnswerMenu();
    QVERIFY(menu);
    QVERIFY(!menu->actions().constFirst()->isEnabled());
    menu->close();

    QTest::keyClick(fixture->edit("Senddata"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), untouched());
}

void TestCopyAnswer::menuOnlyOverTheBox() {
    QVERIFY(receive("+2.301E+02\n"));
    rightClick(fixture->label("Label4"));
    rightClick(fixture->label("CurrentState"));
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(QGuiApplication::clipboard()->text(), untouched());
}

QTEST_MAIN(TestCopyAnswer)
#include "tst_copyanswer.moc"
