// The Readings and Log windows: made hidden, unasked, once the main window
// has been shown, and made at once when asked for before that, as a key or
// the Answer box's menu may ask; one of each either way, the Readings
// window's Stop run wired, and both closed with the main window.

#include "log/logwindow.h"
#include "patience.h"
#include "readings/readingswindow.h"
#include "scriptedpeer.h"
#include "window/vexaeth.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class TestChildWindows : public QObject {
    Q_OBJECT

private slots:
    void madeUnasked();
    void askedBeforeMade_data();
    void askedBeforeMade();
    void stopRunWhenMadeOnDemand();
};

namespace {

template<typename Window> QList<Window *> windowsOfKind() {
    QList<Window *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget))
            found.append(window);
    }
    return found;
}

QAction *windowAction(const VexaEth &window, const QString &text) {
    for (QAction *action : window.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

void TestChildWindows::madeUnasked() {
    ScriptedPeer peer;
    VexaEth window(peer.port(), 0);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(windowsOfKind<ReadingsWindow>().size() == 1 &&
                                 windowsOfKind<LogWindow>().size() == 1,
                             Patience);
    QVERIFY(!windowsOfKind<ReadingsWindow>().constFirst()->isVisible());
    QVERIFY(!windowsOfKind<LogWindow>().constFirst()->isVisible());
    // Windows of their own, none of the main window's controls.
    QVERIFY(window.findChildren<ReadingsWindow *>().isEmpty());
    QVERIFY(window.findChildren<LogWindow *>().isEmpty());
}

// Rows name the window's action, as its key and the Answer box's menu trigger it.
void TestChildWindows::askedBeforeMade_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("readings");

    QTest::newRow("Show Readings") << QStringLiteral("Show Readings") << true;
    QTest::newRow("Show Log") << QStringLiteral("Show Log") << false;
}

void TestChildWindows::askedBeforeMade() {
    QFETCH(const QString, action);
    QFETCH(const bool, readings);
    ScriptedPeer peer;
    VexaEth window(peer.port(), 0);
    window.show();
    QAction *show = windowAction(window, action);
    QVERIFY(show);
    // Before the event loop has run once: the form is not painted yet.
    show->trigger();
    // Guarded: a window made anew would leave it null.
    const QPointer<QWidget> shown =
        readings ? static_cast<QWidget *>(windowsOfKind<ReadingsWindow>().value(0))
                 : windowsOfKind<LogWindow>().value(0);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    // The first paint makes no second one, and the other stays hidden.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QCOMPARE(windowsOfKind<ReadingsWindow>().size(), 1);
    QCOMPARE(windowsOfKind<LogWindow>().size(), 1);
    QWidget *other = readings ? static_cast<QWidget *>(windowsOfKind<LogWindow>().constFirst())
                              : windowsOfKind<ReadingsWindow>().constFirst();
    QVERIFY(!other->isVisible());
    QVERIFY(shown && shown->isVisible());

    // The main window's close takes both.
    QVERIFY(window.close());
    QVERIFY(!shown->isVisible());
    QVERIFY(!other->isVisible());
}

void TestChildWindows::stopRunWhenMadeOnDemand() {
    ScriptedPeer peer;
    VexaEth window(peer.port(), 0);
    window.show();
    windowAction(window, QStringLiteral("Show Readings"))->trigger();
    const QList<ReadingsWindow *> made = windowsOfKind<ReadingsWindow>();
    QCOMPARE(made.size(), 1);
    QPushButton *stop = nullptr;
    for (QPushButton *button : made.constFirst()->findChildren<QPushButton *>()) {
        if (button->text().remove(u'&') == QStringLiteral("Stop run"))
            stop = button;
    }
    QVERIFY(stop);

    window.findChild<QLineEdit *>(QStringLiteral("ipaddress"))
        ->setText(QStringLiteral("127.0.0.1"));
    window.findChild<QPushButton *>(QStringLiteral("Connect"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
    auto *sendMultiple = window.findChild<QPushButton *>(QStringLiteral("SendTCPMultiple"));
    QTRY_VERIFY_WITH_TIMEOUT(sendMultiple->isEnabled(), Patience);
    window.findChild<QLineEdit *>(QStringLiteral("RepeatCounter"))
        ->setText(QStringLiteral("32767"));
    sendMultiple->click();
    QTRY_VERIFY_WITH_TIMEOUT(stop->isEnabled(), Patience);
    stop->click();
    QCOMPARE(window.publicvars().SendMode, Vexa::SingleMode);
}

QTEST_MAIN(TestChildWindows)
#include "tst_childwindows.moc"
