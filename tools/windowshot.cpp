// Renders the window as an operator sees it in use, for the README:
// connected to the simulator, with a reply in the Answer box and the status
// byte of a service request shown. scripts/screenshot runs it offscreen.

#include "patience.h"
#include "simulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

namespace {
int fail(const QString &message) {
    QTextStream(stderr) << "vexa-windowshot: " << message << Qt::endl;
    return 1;
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2)
        return fail(QStringLiteral("usage: vexa-windowshot PICTURE.png"));

    Simulator simulator;
    if (!simulator.listen(QHostAddress::LocalHost, 0))
        return fail(simulator.errorString());
    WindowFixture fixture(simulator.serverPort());
    simulator.setServiceRequestPort(fixture.window.serviceRequestPort());
    if (!fixture.connectToLoopback())
        return fail(QStringLiteral("no connection to the simulator"));

    fixture.click("ForceInt");
    if (!QTest::qWaitFor(
            [&] {
                return !fixture.edit("STBRegBox")->text().isEmpty();
            },
            Patience))
        return fail(QStringLiteral("no service request"));
    if (!QTest::qWaitFor(
            [&] {
                return shownNotice(fixture.window) != nullptr;
            },
            Patience))
        return fail(QStringLiteral("no notice of the service request"));
    // The notice only covers the window; the picture shows what it left behind.
    dismissNotice(fixture.window);

    fixture.click("SendTCPSingle");
    if (!QTest::qWaitFor(
            [&] {
                return fixture.answer()->text().endsWith(u"<LF>");
            },
            Patience))
        return fail(QStringLiteral("no reply"));
    if (!QTest::qWaitFor(
            [&] {
                return fixture.button("SendTCPSingle")->isEnabled();
            },
            Patience))
        return fail(QStringLiteral("Send single stayed disabled"));

    if (!fixture.window.grab().save(arguments.at(1), "PNG"))
        return fail(QStringLiteral("cannot write ") + arguments.at(1));
    return 0;
}
