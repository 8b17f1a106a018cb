/*
 * Drives a real main window the way an operator would, and turns what it shows into strings that
 * tests can compare. Construction shows the window; the lookups then find its controls by object
 * name, and the typing, clicking and waiting helpers are built on those lookups. Connecting runs
 * from the address check through typed keys to a click, and only connectToLoopback() also waits
 * for the resulting state. The free functions at the end need no fixture: they render reply bytes,
 * turn warnings into failures and find a tooltip by its place on screen.
 */
#include "windowfixture.h"

#include "link/controlnames.h"
#include "patience.h"

#include <QApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

WindowFixture::WindowFixture(quint16 instrumentPort, std::optional<quint16> serviceRequestPort,
                             const Vexa::LinkTiming &linkTiming,
                             std::chrono::milliseconds serviceRequestWait)
    : window(instrumentPort, serviceRequestPort, linkTiming, serviceRequestWait) {
    window.show();
    // A window that is not exposed in time only logs a warning here, so construction still
    // completes.
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("WindowFixture: the window was not exposed");
}

QLineEdit *WindowFixture::edit(const char *name) const {
    auto *found = window.findChild<QLineEdit *>(QLatin1StringView(name));
    // qFatal ends the whole test program, so callers use the result without a null check.
    if (!found)
        qFatal("no text box %s", name);
    return found;
}

QPushButton *WindowFixture::button(const char *name) const {
    auto *found = window.findChild<QPushButton *>(QLatin1StringView(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

QLabel *WindowFixture::label(const char *name) const {
    auto *found = window.findChild<QLabel *>(QLatin1StringView(name));
    if (!found)
        qFatal("no label %s", name);
    return found;
}

AnswerBox *WindowFixture::answer() const {
    // Unlike the lookups above, this returns null if the box is not found.
    return window.findChild<AnswerBox *>(QStringLiteral("ReceiveData"));
}

QString WindowFixture::connectionState() const {
    QStringList enabled;
    // The order of this list fixes the order of names in the result, which tests compare as text.
    for (const char *name :
         {"Connect", "Disconnect", "SendTCPSingle", "SendTCPMultiple", "ForceInt", "ClearError"}) {
        if (button(name)->isEnabled())
            enabled.append(QLatin1String(name));
    }
    return state() + QLatin1String(": ") + enabled.join(u' ');
}

void WindowFixture::typeLoopbackAddress() {
    QLineEdit *address = edit("ipaddress");
    address->clear();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1"));
}

bool WindowFixture::pressConnectOnLoopback() {
    return pressConnectOn(QStringLiteral("127.0.0.1"));
}

bool WindowFixture::pressConnectOn(const QString &host) {
    const QHostAddress address(host);
    const bool loopback = address.protocol() == QAbstractSocket::IPv4Protocol &&
                          address.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8);
    // A host name does not parse as an address and so leaves it null; the suffix then decides.
    const bool invalidName = address.isNull() && host.endsWith(QLatin1String(".invalid"));
    if (!loopback && !invalidName && !host.isEmpty())
        return false;
    QLineEdit *box = edit("ipaddress");
    // Typed keys are inserted at the caret, so old text would otherwise remain around the host.
    box->clear();
    QTest::keyClicks(box, host);
    // With accessibility on, as on a desktop with a screen reader, Qt offers
    // each key to the screen reader first and delivers it once answered,
    // after the box may have lost a selection.
    const bool typed = QTest::qWaitFor(
        [box, &host] {
            return box->text() == host;
        },
        Patience);
    if (!typed)
        return false;
    click("Connect");
    return true;
}

bool WindowFixture::connectToLoopback() {
    if (!pressConnectOnLoopback())
        return false;
    // Waiting this way keeps the event loop running, which the socket needs to make progress.
    return QTest::qWaitFor(
        [this] {
            return state() == QLatin1String("Connected");
        },
        Patience);
}

bool WindowFixture::activate() {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void WindowFixture::click(const char *buttonName) {
    QTest::mouseClick(button(buttonName), Qt::LeftButton);
}

void WindowFixture::startRun(int repeats) {
    edit("RepeatCounter")->setText(QString::number(repeats));
    click("SendTCPMultiple");
}

bool WindowFixture::runDone() const {
    const ReadingsRun &run = window.readings();
    return !run.isRunning() && run.unanswered() == 0 && button("SendTCPMultiple")->isEnabled();
}

QString answerText(const QByteArray &reply) {
    QString text;
    // Without the uchar cast, a byte such as 0x85 could be sign-extended where char is signed.
    for (const char byte : reply)
        text += byte == '\n' ? QStringLiteral("<LF>") : QString(QChar(uchar(byte)));
    return text;
}

QString answerWithPictures(const QByteArray &reply) {
    return Vexa::readableText(answerText(reply));
}

void failOnWarnings() {
    // The negative lookahead matches every message except the two exempted ones, which must match
    // in full.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support (propagateSizeHints|raise)\\(\\)$)")));
}

QString balloonAt(const QWidget *widget) {
    if (!QToolTip::isVisible())
        return {};
    const QRect at(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const auto topLevels = QApplication::topLevelWidgets();
    for (const QWidget *tip : topLevels) {
        // Qt places the balloon a little below where it is asked, and to the
        // left of it where the screen's edge leaves no room on the right.
        const QRect placed = tip->geometry();
        // QTipLabel is private to Qt, hence the match by class name. For a widget with top 100 and
        // height 20, bottom() is 119, so a balloon top from 100 to 167 is accepted.
        if (tip->inherits("QTipLabel") && tip->isVisible() && placed.top() >= at.top() &&
            placed.top() <= at.bottom() + 48 && placed.right() >= at.left() - 8 &&
            placed.left() <= at.right())
            return QToolTip::text();
    }
    return {};
}
