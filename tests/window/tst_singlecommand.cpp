// Send single, the send-completion dispatcher and the reply display, through
// the window against a scripted instrument on loopback.

#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

class TestSingleCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendsCommandLine();
    void sendsCommandAsTyped_data();
    void sendsCommandAsTyped();
    void clearsAnswerOnSend();
    void showsArrivals_data();
    void showsArrivals();
    void emptyCommandShowsNotice();
    void enterPressesSendSingle_data();
    void enterPressesSendSingle();
    void waitsForWholeSend();

private:
    QPushButton *sendSingle() const { return fixture->button("SendTCPSingle"); }
    void typeCommand(const QString &text);

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
    // Send progress as the window saw it: bytes remaining, and whether
    // Send single was enabled once the window had dealt with the report.
    QList<std::pair<qint64, bool>> reports;
};

namespace {
QMessageBox *openMessageBox(const QWidget &window) {
    return window.findChild<QMessageBox *>();
}
} // namespace

void TestSingleCommand::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    QVERIFY(sendSingle()->isEnabled());
}

void TestSingleCommand::cleanup() {
    fixture.reset();
    peer.reset();
    reports.clear();
}

void TestSingleCommand::typeCommand(const QString &text) {
    QLineEdit *command = fixture->edit("Senddata");
    command->selectAll();
    QTest::keyClick(command, Qt::Key_Backspace);
    // Key by key, each carrying its text; keyClicks() would narrow it to Latin-1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, command, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length - 1;
    }
    QCOMPARE(command->text(), text);
}

// The button guards against a second send until the first has gone out.
void TestSingleCommand::sendsCommandLine() {
    fixture->click("SendTCPSingle");
    QVERIFY(!sendSingle()->isEnabled());
    QCOMPARE(fixture->sendMode(), Vexa::SingleMode);

    QTRY_COMPARE_WITH_TIMEOUT(peer->received(), QByteArray("*idn?\n"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(sendSingle()->isEnabled(), Patience);

    peer->send("VEXA-ETH,Sim,0,1.0\n");
    QTRY_COMPARE_WITH_TIMEOUT(fixture->answer()->text(), QStringLiteral("VEXA-ETH,Sim,0,1.0<LF>"),
                              Patience);
}

void TestSingleCommand::sendsCommandAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("spaces around") << QStringLiteral("  *idn? ") << QByteArray("  *idn? \n");
    QTest::newRow("only spaces") << QStringLiteral("   ") << QByteArray("   \n");
    QTest::newRow("case kept") << QStringLiteral("MEAS:Volt?") << QByteArray("MEAS:Volt?\n");
    QTest::newRow("Latin-1") << QStringLiteral("unit \u00b5A")
                             << QByteArray("unit \xb5"
                                           "A\n");
    QTest::newRow("no single-byte form") << QStringLiteral("R=5\u2126") << QByteArray("R=5?\n");
    QTest::newRow("character beyond 16 bits")
        << QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b")
        << QByteArray("a?b\n");
}

void TestSingleCommand::sendsCommandAsTyped() {
    QFETCH(const QString, typed);
    QFETCH(const QByteArray, line);

    typeCommand(typed);
    fixture->click("SendTCPSingle");
    QVERIFY(!sendSingle()->isEnabled());
    QVERIFY(!openMessageBox(fixture->window));
    QTRY_COMPARE_WITH_TIMEOUT(peer->received(), line, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(sendSingle()->isEnabled(), Patience);
}

void TestSingleCommand::clearsAnswerOnSend() {
    peer->send("old reply\n");
    QTRY_COMPARE_WITH_TIMEOUT(fixture->answer()->text(), QStringLiteral("old reply<LF>"), Patience);

    fixture->click("SendTCPSingle");
    QCOMPARE(fixture->answer()->text(), QString());
}

// Each row is a series of sends from the instrument; each send is shown
// before the next goes, so they arrive apart.
void TestSingleCommand::showsArrivals_data() {
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one reply") << QByteArrayList{"1.23\n"} << QStringLiteral("1.23<LF>");
    QTest::newRow("reply split in two") << QByteArrayList{"AB", "C\n"} << QStringLiteral("ABC<LF>");
    QTest::newRow("two replies joined") << QByteArrayList{"5\n6\n"} << QStringLiteral("5<LF>6<LF>");
    QTest::newRow("split at the LF")
        << QByteArrayList{"+1.0E-3", "\n", "+2.0E-3\n"} << QStringLiteral("+1.0E-3<LF>+2.0E-3<LF>");
    QTest::newRow("without LF") << QByteArrayList{"partial"} << QStringLiteral("partial");
    QTest::newRow("CR, NUL and high bytes")
        << QByteArrayList{QByteArray("a\r\0\xb5\xff\n", 6)}
        << QStringLiteral("a\r") + QChar(0) + QChar(0xb5) + QChar(0xff) + QStringLiteral("<LF>");
    QTest::newRow("reply of 100000 bytes") << QByteArrayList{QByteArray(100000, '7') + "\n"}
                                           << QString(100000, u'7') + QStringLiteral("<LF>");
}

void TestSingleCommand::showsArrivals() {
    QFETCH(const QByteArrayList, arrivals);
    QFETCH(const QString, shown);

    qsizetype sent = 0;
    for (const QByteArray &arrival : arrivals) {
        peer->send(arrival);
        sent += arrival.size();
        // The next piece goes only once this one has been taken in.
        QTRY_VERIFY_WITH_TIMEOUT(fixture->answer()->text().size() >= sent, Patience);
    }
    QTRY_COMPARE_WITH_TIMEOUT(fixture->answer()->text(), shown, Patience);
}

void TestSingleCommand::emptyCommandShowsNotice() {
    peer->send("old reply\n");
    QTRY_COMPARE_WITH_TIMEOUT(fixture->answer()->text(), QStringLiteral("old reply<LF>"), Patience);
    typeCommand(QString());

    // A nested event loop would run this timer while the click is still in
    // progress; it closes the box so that the test fails instead of hanging.
    bool clickReturned = false;
    bool closedFromWithinClick = false;
    QTimer::singleShot(0, &fixture->window, [&clickReturned, &closedFromWithinClick] {
        if (clickReturned)
            return;
        closedFromWithinClick = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    fixture->click("SendTCPSingle");
    clickReturned = true;
    QVERIFY(!closedFromWithinClick);

    QCOMPARE(fixture->answer()->text(), QString());
    QCOMPARE(fixture->sendMode(), Vexa::SingleMode);
    QVERIFY(sendSingle()->isEnabled());

    const QPointer<QMessageBox> notice = openMessageBox(fixture->window);
    QVERIFY(notice);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), Patience);
    QCOMPARE(notice->text(), QStringLiteral("No data to send, fill datafield!"));
    QCOMPARE(notice->windowTitle(), QStringLiteral("VexaEth"));
    QVERIFY(notice->isModal());
    QCOMPARE(notice->buttons().size(), 1);
    QCOMPARE(notice->standardButtons(), QMessageBox::Ok);

    // Sockets are still served while the notice is up.
    peer->send("late reply\n");
    QTRY_COMPARE_WITH_TIMEOUT(fixture->answer()->text(), QStringLiteral("late reply<LF>"),
                              Patience);

    QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!notice, Patience);

    // Nothing went out for the empty command, not even a line end: the
    // first bytes on the wire are those of the next one.
    QVERIFY(sendSingle()->isEnabled());
    typeCommand(QStringLiteral("*idn?"));
    fixture->click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer->received(), QByteArray("*idn?\n"), Patience);
}

void TestSingleCommand::enterPressesSendSingle_data() {
    QTest::addColumn<QByteArray>("textBox");
    QTest::addColumn<int>("key");

    for (const char *name : {"ipaddress", "Senddata", "SendMultiple1", "SendMultiple2",
                             "SendMultiple3", "RepeatCounter", "STBRegBox"}) {
        QTest::addRow("Return in %s", name) << QByteArray(name) << int(Qt::Key_Return);
        QTest::addRow("keypad Enter in %s", name) << QByteArray(name) << int(Qt::Key_Enter);
    }
}

void TestSingleCommand::enterPressesSendSingle() {
    QFETCH(const QByteArray, textBox);
    QFETCH(const int, key);
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    QLineEdit *box = fixture->edit(textBox.constData());
    QVERIFY(box->isEnabled());
    fixture->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture->window));
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), Patience);

    QTest::keyClick(box, Qt::Key(key), modifiers);
    QVERIFY(!sendSingle()->isEnabled());
    // Pressed again before the first send has gone out: nothing happens.
    QTest::keyClick(box, Qt::Key(key), modifiers);

    QTRY_VERIFY_WITH_TIMEOUT(sendSingle()->isEnabled(), Patience);
    typeCommand(QStringLiteral("next"));
    fixture->click("SendTCPSingle");
    QTRY_COMPARE_WITH_TIMEOUT(peer->received(), QByteArray("*idn?\nnext\n"), Patience);
}

// A command far larger than the socket buffers goes out in many steps;
// only the report that nothing remains may enable the button.
void TestSingleCommand::waitsForWholeSend() {
    constexpr qsizetype Size = 16 << 20; // beyond what one write to the kernel takes
    QLineEdit *command = fixture->edit("Senddata");
    command->setMaxLength(int(Size));
    // Spares the box laying out 16 million characters; text() stays whole.
    command->setEchoMode(QLineEdit::NoEcho);
    const QByteArray body(Size, 'D');
    command->setText(QString::fromLatin1(body));

    // Connected after the window's dispatcher, so each entry holds the
    // button's state once the dispatcher has dealt with that report.
    auto *link = fixture->window.findChild<TcpLink *>(QStringLiteral("vexa_eth_tcp"));
    QVERIFY(link);
    const QObject watcher;
    connect(link, &TcpLink::sendProgress, &watcher, [this](qint64, qint64 remaining) {
        reports.append({remaining, sendSingle()->isEnabled()});
    });

    peer->setReading(false);
    fixture->click("SendTCPSingle");
    QVERIFY(!sendSingle()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), Patience);
    peer->setReading(true);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.constLast().first == 0, 60000);

    QVERIFY(reports.size() > 1);
    for (qsizetype i = 0; i + 1 < reports.size(); ++i) {
        QVERIFY(reports.at(i).first > 0);
        QVERIFY2(!reports.at(i).second, "enabled while bytes remained");
    }
    QVERIFY(reports.constLast().second);
    QTRY_COMPARE_WITH_TIMEOUT(peer->received().size(), body.size() + 1, 60000);
    QVERIFY(peer->received() == body + '\n');
}

QTEST_MAIN(TestSingleCommand)
#include "tst_singlecommand.moc"
