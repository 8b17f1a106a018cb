// The window as it opens: each control's kind, text, place and state, the
// window's title, size and icon, the tab order; and the keys and calls that
// must not close it, or must.

#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int TwipsPerPixel = 15;

bool isPrivateIPv4(const QString &text) {
    const QHostAddress address(text);
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() != text)
        return false;
    return address.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           address.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
           address.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
}

enum class Kind { Label, TextBox, Button };

// The IP box's text: the instrument's address, which is the implementer's choice.
constexpr char AnyPrivateAddress[] = "<a private-range IPv4 address>";

void row(const char *name, Kind kind, const char *text, QRect twips, bool enabled = true) {
    QTest::newRow(name) << kind << QString::fromLatin1(text) << twips << enabled;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestForm : public QObject {
    Q_OBJECT

private slots:
    void init();

    void controlsAtStart_data();
    void controlsAtStart();
    void windowAtStart();
    void tabOrder();
    void addressGivenAtStart();

    void escapeKeepsWindowOpen_data();
    void escapeKeepsWindowOpen();
    void closeHidesWindow();
};

// The window prints nothing on any of these paths.
void TestForm::init() {
    failOnWarnings();
}

void TestForm::controlsAtStart_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("enabled");

    row("Label3", Kind::Label, "VEXA-ETH Sample program", {2640, 480, 4935, 495});
    row("Label2", Kind::Label, "IP Address", {0, 1800, 1095, 495});
    row("ipaddress", Kind::TextBox, AnyPrivateAddress, {1680, 1800, 1335, 375});
    row("Connect", Kind::Button, "Connect", {3240, 1800, 975, 375});
    row("Disconnect", Kind::Button, "Disconnect", {4440, 1800, 975, 375}, false);
    row("Label5", Kind::Label, "Current state:", {5880, 1920, 975, 375});
    row("CurrentState", Kind::Label, "Disconnected", {6960, 1920, 1215, 255});
    row("Label1", Kind::Label, "Command to VEXA:", {0, 2400, 1695, 495});
    row("Senddata", Kind::TextBox, "*idn?", {1680, 2400, 6255, 375});
    row("SendTCPSingle", Kind::Button, "Send single", {8040, 2400, 1215, 375}, false);
    row("Label4", Kind::Label, "Answer:", {0, 3000, 615, 375});
    row("ReceiveData", Kind::TextBox, "", {1680, 3000, 7575, 375}, false);
    row("Label6", Kind::Label, "Commands to VEXA:", {0, 3600, 1575, 255});
    row("SendMultiple1", Kind::TextBox, "measure:voltage?", {1680, 3600, 1455, 375});
    row("SendMultiple2", Kind::TextBox, "measure:current?", {3240, 3600, 1455, 375});
    row("SendMultiple3", Kind::TextBox, "measure:power?", {4800, 3600, 1455, 375});
    row("Label8", Kind::Label, "Repeat", {6480, 3720, 855, 255});
    row("RepeatCounter", Kind::TextBox, "10", {7200, 3600, 735, 375});
    row("SendTCPMultiple", Kind::Button, "Send Multiple", {8040, 3600, 1215, 375}, false);
    row("label7", Kind::Label, "STB Register", {0, 4320, 1215, 495});
    row("STBRegBox", Kind::TextBox, "", {1680, 4320, 1455, 375});
    row("ClearError", Kind::Button, "Clear Error", {3360, 4320, 1215, 375}, false);
    row("ForceInt", Kind::Button, "Force SRQ", {4920, 4320, 1215, 375}, false);
    row("Label9", Kind::Label, "Morvane", {8280, 5880, 1695, 255});
}

void TestForm::controlsAtStart() {
    QFETCH(const Kind, kind);
    QFETCH(const QString, text);
    QFETCH(const QRect, twips);
    QFETCH(const bool, enabled);

    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    auto *control = fixture.window.findChild<QWidget *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), static_cast<QWidget *>(&fixture.window));

    QString shown;
    switch (kind) {
    case Kind::Label:
        QVERIFY(qobject_cast<QLabel *>(control));
        shown = fixture.label(QTest::currentDataTag())->text();
        break;
    case Kind::Button:
        QVERIFY(qobject_cast<QPushButton *>(control));
        shown = fixture.button(QTest::currentDataTag())->text();
        break;
    case Kind::TextBox:
        if (control == fixture.answer()) {
            shown = fixture.answer()->text();
        } else {
            QLineEdit *box = fixture.edit(QTest::currentDataTag());
            QVERIFY(!box->isReadOnly());
            shown = box->text();
        }
        break;
    }
    if (text == QLatin1String(AnyPrivateAddress))
        QVERIFY2(isPrivateIPv4(shown), qPrintable(shown));
    else
        QCOMPARE(shown, text);
    QCOMPARE(control->geometry(),
             QRect(twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel,
                   twips.width() / TwipsPerPixel, twips.height() / TwipsPerPixel));
    QCOMPARE(control->isEnabled(), enabled);
}

void TestForm::windowAtStart() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    const VexaEth &window = fixture.window;

    QCOMPARE(window.windowTitle(), QStringLiteral("VEXA_eth sample"));
    QCOMPARE(window.size(), QSize(11610, 6255) / TwipsPerPixel);
    QVERIFY(window.windowIcon().availableSizes().contains(QSize(32, 32)));
    QCOMPARE(fixture.connectionState(), QStringLiteral("Disconnected: Connect"));

    const QFont state = fixture.label("CurrentState")->font();
    QVERIFY(state.bold());
    QCOMPARE(state.pointSizeF(), window.font().pointSizeF());
    const QFont title = fixture.label("Label3")->font();
    QCOMPARE(title.pointSizeF(), 18.0);
    QVERIFY(!title.bold());

    QCOMPARE(window.focusWidget(), static_cast<QWidget *>(fixture.button("Connect")));
    QCOMPARE(window.publicvars().SendMode, Vexa::SingleMode);
    QCOMPARE(window.publicvars().RepeatsLeft, qint16(0));
}

void TestForm::tabOrder() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    const QStringList order{"Connect",       "Disconnect",    "ipaddress",       "Senddata",
                            "SendTCPSingle", "ReceiveData",   "SendTCPMultiple", "SendMultiple1",
                            "SendMultiple2", "SendMultiple3", "STBRegBox",       "ForceInt",
                            "ClearError",    "RepeatCounter"};

    // The chain holds every control of the window in this order...
    QStringList chain;
    QWidget *widget = fixture.button("Connect");
    do {
        if (order.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != fixture.button("Connect"));
    QCOMPARE(chain, order);

    // ...and Tab moves among those enabled at start, round to Connect again.
    fixture.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    const QStringList visited{"ipaddress",     "Senddata",  "SendMultiple1", "SendMultiple2",
                              "SendMultiple3", "STBRegBox", "RepeatCounter", "Connect"};
    QStringList tabbed;
    for (qsizetype i = 0; i < visited.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(tabbed, visited);
}

// main() gives the window the address of --address: it shows in the IP box
// as given, nothing else changes, and Connect goes there once pressed.
void TestForm::addressGivenAtStart() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    fixture.window.setInstrumentAddress(QStringLiteral("127.0.0.1"));

    QCOMPARE(fixture.edit("ipaddress")->text(), QStringLiteral("127.0.0.1"));
    QVERIFY(!fixture.edit("ipaddress")->isModified());
    QCOMPARE(fixture.window.focusWidget(), static_cast<QWidget *>(fixture.button("Connect")));
    // No attempt was started: that would have enabled Disconnect.
    QCOMPARE(fixture.connectionState(), QStringLiteral("Disconnected: Connect"));

    fixture.click("Connect");
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.state(), QStringLiteral("Connected"), Patience);
}

void TestForm::escapeKeepsWindowOpen_data() {
    QTest::addColumn<QByteArray>("focus");

    QTest::newRow("on Connect") << QByteArray("Connect");
    QTest::newRow("in a text box") << QByteArray("Senddata");
}

void TestForm::escapeKeepsWindowOpen() {
    QFETCH(const QByteArray, focus);

    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    auto *control = fixture.window.findChild<QWidget *>(QLatin1String(focus));
    QVERIFY(control);
    control->setFocus();
    QSignalSpy finished(&fixture.window, &QDialog::finished);

    QTest::keyClick(control, Qt::Key_Escape);
    QVERIFY(fixture.window.isVisible());
    QCOMPARE(finished.count(), 0);
}

void TestForm::closeHidesWindow() {
    ScriptedPeer peer;
    WindowFixture fixture(peer.port());
    QVERIFY(fixture.connectToLoopback());

    QVERIFY(fixture.window.close());
    QVERIFY(!fixture.window.isVisible());
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
