// The form's boxes and labels as a screen reader is given them: their
// names, what the state label tells and describes.

#include "announcements.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QTest>

#include <memory>

// Drives a real form connected to a scripted peer and reads its controls through the accessibility
// interfaces that Qt hands to a screen reader. Recording of announcements is switched on once,
// before the first test; the record is shared by the tests, so it is emptied before each of them.
// Each test gets a new peer and a new window pointed at that peer's port. The text boxes are
// checked as they stand, by name, role and place on the screen, while the state label is followed
// through a connection and its end.
class TestAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textBoxesCarryTheirLabels_data();
    void textBoxesCarryTheirLabels();
    void everyTextBoxIsNamed();
    void stateLabelAnnouncesChanges();
    void stateLabelDescribesWhy();

private:
    QAccessibleInterface *accessible(const char *name) const;

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

void TestAccessibleNames::initTestCase() {
    recordAnnouncements();
    // Without active accessibility Qt sends out no updates, and the tests that count announcements
    // would fail for a reason hard to see there.
    QVERIFY(QAccessible::isActive());
}

void TestAccessibleNames::init() {
    peer = std::make_unique<ScriptedPeer>();
    // The window needs the peer's port, so the peer has to be made first.
    fixture = std::make_unique<WindowFixture>(peer->port());
    // Emptied after the window is made, so that updates from building it are not counted in the
    // test.
    announcements().clear();
}

void TestAccessibleNames::cleanup() {
    // The window goes first, while the peer it may still be connected to exists.
    fixture.reset();
    peer.reset();
}

// Finds the control by its object name at any depth in the window. An unknown name ends the whole
// program, so a null result can only mean that Qt has no interface for the widget. The interface
// belongs to Qt and must not be deleted.
QAccessibleInterface *TestAccessibleNames::accessible(const char *name) const {
    auto *widget = fixture->window.findChild<QWidget *>(QLatin1StringView(name));
    if (!widget)
        qFatal("no control %s", name);
    return QAccessible::queryAccessibleInterface(widget);
}

void TestAccessibleNames::textBoxesCarryTheirLabels_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("name");

    QTest::newRow("IP address") << QByteArray("ipaddress") << QByteArray("Label2") << "IP Address";
    QTest::newRow("command") << QByteArray("Senddata") << QByteArray("Label1") << "Command to VEXA";
    QTest::newRow("answer") << QByteArray("ReceiveData") << QByteArray("Label4") << "Answer";
    // The three query boxes share one label, so a number at the end keeps their names apart. This
    // is why the test asks only that the name begins with the caption.
    QTest::newRow("query 1") << QByteArray("SendMultiple1") << QByteArray("Label6")
                             << "Commands to VEXA 1";
    QTest::newRow("query 2") << QByteArray("SendMultiple2") << QByteArray("Label6")
                             << "Commands to VEXA 2";
    QTest::newRow("query 3") << QByteArray("SendMultiple3") << QByteArray("Label6")
                             << "Commands to VEXA 3";
    QTest::newRow("repeat") << QByteArray("RepeatCounter") << QByteArray("Label8") << "Repeat";
    QTest::newRow("status byte") << QByteArray("STBRegBox") << QByteArray("label7")
                                 << "STB Register";
}

// The name a screen reader says is the label the eye finds on the box's row.
void TestAccessibleNames::textBoxesCarryTheirLabels() {
    QFETCH(QByteArray, box);
    QFETCH(QByteArray, label);
    QFETCH(QString, name);

    QAccessibleInterface *boxInterface = accessible(box.constData());
    QVERIFY(boxInterface);
    QCOMPARE(boxInterface->text(QAccessible::Name), name);
    QCOMPARE(boxInterface->role(), QAccessible::EditableText);

    QLabel *beside = fixture->label(label.constData());
    QString caption = beside->text();
    // The spoken name has no colon, though the caption on the form may have one.
    caption.remove(u':');
    QVERIFY2(name.startsWith(caption), qPrintable(caption));

    // Accessible rectangles are in screen coordinates, so the two can be compared whatever parents
    // the widgets have.
    const QRect boxArea = boxInterface->rect();
    const QRect labelArea = QAccessible::queryAccessibleInterface(beside)->rect();
    QVERIFY(labelArea.left() < boxArea.left());
    // True when the two overlap in height: a label from 10 to 25 shares a row with a box from 8 to
    // 30, but one that starts at 40 does not.
    QVERIFY(labelArea.top() < boxArea.bottom() && boxArea.top() < labelArea.bottom());
}

// A box added later without a name would be announced only as "text".
void TestAccessibleNames::everyTextBoxIsNamed() {
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&fixture->window);
    int boxes = 0;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        if (child->role() != QAccessible::EditableText)
            continue;
        ++boxes;
        QVERIFY2(!child->text(QAccessible::Name).isEmpty(),
                 qPrintable(child->object()->objectName()));
    }
    // One for each row of the table above. A new box fails here until it is counted, and so does a
    // walk that finds no boxes at all.
    QCOMPARE(boxes, 8);
}

// The state label is read by its text, so it must stay without a fixed
// accessible name: Qt reports a label's new text only then.
void TestAccessibleNames::stateLabelAnnouncesChanges() {
    QLabel *state = fixture->label("CurrentState");
    QAccessibleInterface *stateInterface = QAccessible::queryAccessibleInterface(state);
    QCOMPARE(stateInterface->text(QAccessible::Name), QStringLiteral("Disconnected"));

    QVERIFY(fixture->connectToLoopback());
    // Exactly one: a second change of name for the same connection could be spoken twice.
    QCOMPARE(announcementsOf(state, QAccessible::NameChanged).size(), size_t(1));
    QCOMPARE(stateInterface->text(QAccessible::Name), QStringLiteral("Connected"));

    // Leaves only what the disconnect announces for the next count.
    announcements().clear();
    fixture->click("Disconnect");
    QCOMPARE(announcementsOf(state, QAccessible::NameChanged).size(), size_t(1));
    QCOMPARE(stateInterface->text(QAccessible::Name), QStringLiteral("Disconnected"));
}

// A screen reader gets the tooltip's reason as the label's description.
void TestAccessibleNames::stateLabelDescribesWhy() {
    QAccessibleInterface *state = accessible("CurrentState");
    QVERIFY(fixture->connectToLoopback());
    QCOMPARE(state->text(QAccessible::Description),
             QStringLiteral("Connected to 127.0.0.1 port %1").arg(peer->port()));

    // Set before the close that causes the warning. It also demands the warning: the test fails if
    // it never comes.
    QTest::ignoreMessage(QtWarningMsg, "Closed by the instrument");
    // The window can be connected before the peer has accepted, and until then the peer has no
    // client to close.
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    peer->closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(state->text(QAccessible::Description),
                              QStringLiteral("Closed by the instrument"), Patience);
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
