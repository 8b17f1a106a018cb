#include "commandline.h"
#include "link/trace.h"
#include "readings/englishplurals.h"
#include "window/privatesettings.h"
#include "window/vexaeth.h"

#include <QApplication>
#include <QTextStream>
#ifdef Q_OS_WIN
#include <QMessageBox>
#endif

namespace {

#ifdef Q_OS_WIN
// A GUI program on Windows has no console to print to; it shows its help,
// its version and a refused argument in a message box, as Windows programs
// do. Linux and macOS print them, without a display.
int show(const EarlyExit &early) {
    QMessageBox box(early.isError() ? QMessageBox::Warning : QMessageBox::Information,
                    QApplication::applicationName(),
                    QStringLiteral("<pre>%1</pre>").arg(early.text.toHtmlEscaped()));
    box.setTextFormat(Qt::RichText);
    box.exec();
    return early.status;
}
#else
int show(const EarlyExit &early) {
    QTextStream(early.isError() ? stderr : stdout) << early.text;
    return early.status;
}

// Read before the window's application object exists, so that the command
// line needs no display: help2man runs --help and --version during the
// build, and a refused argument ends the program before anything opens.
std::variant<StartOptions, EarlyExit> readCommandLine(int &argc, char **argv) {
    const QCoreApplication commandLine(argc, argv);
    return readCommandLine(QCoreApplication::arguments());
}
#endif

} // namespace

int main(int argc, char *argv[]) {
    QApplication::setApplicationName(QStringLiteral("vexa-eth"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.vexaeth.VexaEth"));

#ifdef Q_OS_WIN
    // The message box that shows an early exit needs the application first.
    QApplication app(argc, argv);
    const auto commandLine = readCommandLine(QApplication::arguments());
    if (const auto *early = std::get_if<EarlyExit>(&commandLine))
        return show(*early);
#else
    const auto commandLine = readCommandLine(argc, argv);
    if (const auto *early = std::get_if<EarlyExit>(&commandLine))
        return show(*early);
    QApplication app(argc, argv);
#endif

    // Not an early exit, so what to start with (get_if, as std::get could throw).
    const StartOptions &options = *std::get_if<StartOptions>(&commandLine);
    // Where Qt sends a GUI program's messages: stderr, or on Windows the
    // debugger's output unless QT_FORCE_STDERR_LOGGING=1.
    if (options.trace)
        Trace::switchOn();
    // Qt's file dialogs must not leave their history in the user's settings.
    const PrivateSettings qtSettings;
    EnglishPlurals plurals;
    QCoreApplication::installTranslator(&plurals);
    VexaEth window(options.instrumentPort, options.serviceRequestPort);
    if (options.address)
        window.setInstrumentAddress(*options.address);
    window.show();
    return QApplication::exec();
}
