#include "windowfixture.h"

#include <QMessageBox>
#include <QTest>

namespace {
constexpr int Patience = 10000; // ms
}

WindowFixture::WindowFixture(quint16 instrumentPort, quint16 serviceRequestPort)
    : window(instrumentPort, serviceRequestPort) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("WindowFixture: the window was not exposed");
}

QLineEdit *WindowFixture::edit(const char *name) const {
    auto *found = window.findChild<QLineEdit *>(QLatin1StringView(name));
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
    return window.findChild<AnswerBox *>(QStringLiteral("ReceiveData"));
}

void WindowFixture::typeLoopbackAddress() {
    QLineEdit *address = edit("ipaddress");
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1"));
}

bool WindowFixture::pressConnectOnLoopback() {
    typeLoopbackAddress();
    if (edit("ipaddress")->text() != QLatin1String("127.0.0.1"))
        return false;
    click("Connect");
    return true;
}

bool WindowFixture::connectToLoopback() {
    if (!pressConnectOnLoopback())
        return false;
    return QTest::qWaitFor(
        [this] {
            return state() == QLatin1String("Connected");
        },
        Patience);
}

void WindowFixture::click(const char *buttonName) {
    QTest::mouseClick(button(buttonName), Qt::LeftButton);
}

QList<QMessageBox *> shownNotices(const QWidget &window) {
    QList<QMessageBox *> shown;
    const auto boxes = window.findChildren<QMessageBox *>();
    for (QMessageBox *box : boxes) {
        if (box->isVisible())
            shown.append(box);
    }
    return shown;
}
