// FocusKeeper: where the keyboard focus waits while an action button is
// disabled, and whether it comes back. First the keeper on a few widgets of
// its own, then its wiring in the window, button by button, each disabled
// and enabled again the way the window does it.

#include "accessibility/focuskeeper.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Return = FocusKeeper::Return;

// A button, the box where its focus waits, and another control, in a
// window of their own.
struct Widgets {
    QWidget window;
    QPushButton *button = new QPushButton(QStringLiteral("Send"), &window);
    QLineEdit *place = new QLineEdit(&window);
    QPushButton *other = new QPushButton(QStringLiteral("Other"), &window);
    FocusKeeper keeper;

    explicit Widgets(Return comesBack) {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(place);
        layout->addWidget(other);
        keeper.keep(button, place, comesBack);
    }
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// How the window takes an action button away, and brings it back.
enum class Away { Pressed, InstrumentCloses };
enum class Back { ByItself, ClearErrorPressed, Reconnected, InstrumentCloses };

} // namespace

Q_DECLARE_METATYPE(Return)
Q_DECLARE_METATYPE(Away)
Q_DECLARE_METATYPE(Back)

class TestFocusKeeper : public QObject {
    Q_OBJECT

private slots:
    void waits_data();
    void waits();
    void dropsRepeats_data();
    void dropsRepeats();
    void staysWithoutFocus();
    void windowButtons_data();
    void windowButtons();
};

void TestFocusKeeper::waits_data() {
    QTest::addColumn<Return>("comesBack");
    QTest::addColumn<bool>("operatorMoves");
    QTest::addColumn<bool>("backAtButton");

    QTest::newRow("returns") << Return::WhenEnabled << false << true;
    QTest::newRow("returns, but the operator moved on") << Return::WhenEnabled << true << false;
    QTest::newRow("never returns") << Return::Never << false << false;
    QTest::newRow("never returns, the operator moved on") << Return::Never << true << false;
}

void TestFocusKeeper::waits() {
    QFETCH(const Return, comesBack);
    QFETCH(const bool, operatorMoves);
    QFETCH(const bool, backAtButton);

    Widgets widgets(comesBack);
    QVERIFY(widgets.show());
    widgets.button->setFocus();
    QVERIFY(widgets.button->hasFocus());

    widgets.keeper.disable(widgets.button);
    QVERIFY(!widgets.button->isEnabled());
    QVERIFY(widgets.place->hasFocus());

    QWidget *moved = operatorMoves ? static_cast<QWidget *>(widgets.other) : widgets.place;
    if (operatorMoves)
        widgets.other->setFocus(Qt::TabFocusReason);
    widgets.button->setEnabled(true);
    QCOMPARE(QApplication::focusWidget(),
             backAtButton ? static_cast<QWidget *>(widgets.button) : moved);
}

// A Space, Enter or Return that follows at once at the waiting place was
// meant for a button that comes back; any other key ends the dropping.
void TestFocusKeeper::dropsRepeats_data() {
    QTest::addColumn<Return>("comesBack");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("returnsPressed");

    const QList<int> space{Qt::Key_Space};
    const QList<int> repeats{Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    const QList<int> letterFirst{Qt::Key_A, Qt::Key_Space, Qt::Key_Return};
    QTest::newRow("space, returning") << Return::WhenEnabled << space << QString() << 0;
    QTest::newRow("space, never returning") << Return::Never << space << " " << 0;
    QTest::newRow("repeats, returning") << Return::WhenEnabled << repeats << QString() << 0;
    QTest::newRow("repeats, never returning") << Return::Never << repeats << "  " << 2;
    QTest::newRow("a letter ends the dropping") << Return::WhenEnabled << letterFirst << "a " << 1;
}

void TestFocusKeeper::dropsRepeats() {
    QFETCH(const Return, comesBack);
    QFETCH(const QList<int>, keys);
    QFETCH(const QString, text);
    QFETCH(const int, returnsPressed);

    Widgets widgets(comesBack);
    QVERIFY(widgets.show());
    widgets.button->setFocus();
    widgets.keeper.disable(widgets.button);
    QVERIFY(widgets.place->hasFocus());

    QSignalSpy returns(widgets.place, &QLineEdit::returnPressed);
    for (const int key : keys)
        QTest::keyClick(widgets.place, Qt::Key(key));
    QCOMPARE(widgets.place->text(), text);
    QCOMPARE(returns.count(), returnsPressed);
}

// A button disabled while the focus is elsewhere moves nothing, and takes
// nothing back when it returns.
void TestFocusKeeper::staysWithoutFocus() {
    Widgets widgets(Return::WhenEnabled);
    QVERIFY(widgets.show());
    widgets.other->setFocus();
    widgets.keeper.disable(widgets.button);
    QVERIFY(widgets.other->hasFocus());
    widgets.button->setEnabled(true);
    QVERIFY(widgets.other->hasFocus());
    QTest::keyClick(widgets.place, Qt::Key_Space);
    QCOMPARE(widgets.place->text(), QStringLiteral(" "));
}

void TestFocusKeeper::windowButtons_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<Away>("away");
    QTest::addColumn<QByteArray>("place");
    QTest::addColumn<Back>("back");
    QTest::addColumn<bool>("returns");

    // The box each action works on; for Disconnect the address to connect
    // to next. Only the two sends come back to their button: the operator
    // who pressed one will want it again.
    QTest::newRow("Connect") << QByteArray("Connect") << Away::Pressed << QByteArray("Senddata")
                             << Back::InstrumentCloses << false;
    QTest::newRow("Disconnect") << QByteArray("Disconnect") << Away::Pressed
                                << QByteArray("ipaddress") << Back::Reconnected << false;
    QTest::newRow("Send single") << QByteArray("SendTCPSingle") << Away::Pressed
                                 << QByteArray("Senddata") << Back::ByItself << true;
    QTest::newRow("Send Multiple") << QByteArray("SendTCPMultiple") << Away::Pressed
                                   << QByteArray("SendMultiple1") << Back::ByItself << true;
    QTest::newRow("Force SRQ") << QByteArray("ForceInt") << Away::Pressed << QByteArray("STBRegBox")
                               << Back::ClearErrorPressed << false;
    QTest::newRow("Clear Error") << QByteArray("ClearError") << Away::InstrumentCloses
                                 << QByteArray("STBRegBox") << Back::Reconnected << false;
}

void TestFocusKeeper::windowButtons() {
    QFETCH(const QByteArray, button);
    QFETCH(const Away, away);
    QFETCH(const QByteArray, place);
    QFETCH(const Back, back);
    QFETCH(const bool, returns);

    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    fixture.window.show();
    QVERIFY(fixture.activate());
    fixture.typeLoopbackAddress();
    fixture.edit("Senddata")->setText(QStringLiteral("*IDN?"));
    fixture.edit("RepeatCounter")->setText(QStringLiteral("0"));
    QPushButton *action = fixture.button(button.constData());
    QWidget *waitingPlace = fixture.window.findChild<QWidget *>(QLatin1String(place));
    QVERIFY(waitingPlace);
    // Buttons reached without the mouse, which would take the focus. The
    // peer takes one client at a time: the last must have gone.
    const auto reconnect = [&fixture, &peer] {
        if (!QTest::qWaitFor(
                [&peer] {
                    return !peer.hasClient();
                },
                Patience))
            return false;
        fixture.button("Connect")->click();
        return QTest::qWaitFor(
                   [&fixture] {
                       return fixture.state() == QLatin1String("Connected");
                   },
                   Patience) &&
               QTest::qWaitFor(
                   [&peer] {
                       return peer.hasClient();
                   },
                   Patience);
    };
    if (button != "Connect")
        QVERIFY(reconnect());

    action->setFocus(Qt::TabFocusReason);
    QVERIFY(action->hasFocus());
    if (away == Away::Pressed) {
        QTest::keyClick(action, Qt::Key_Space);
    } else {
        peer.closeClient();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!action->isEnabled(), Patience);
    QCOMPARE(QApplication::focusWidget(), waitingPlace);

    switch (back) {
    case Back::ByItself:
        break;
    case Back::ClearErrorPressed:
        fixture.button("ClearError")->click();
        break;
    case Back::Reconnected:
        QVERIFY(reconnect());
        break;
    case Back::InstrumentCloses:
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
        peer.closeClient();
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), Patience);
    QCOMPARE(QApplication::focusWidget(), returns ? static_cast<QWidget *>(action) : waitingPlace);
}

QTEST_MAIN(TestFocusKeeper)
#include "tst_focuskeeper.moc"
