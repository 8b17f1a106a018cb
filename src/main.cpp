#include "trace.h"
#include "vexaeth.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#ifdef Q_OS_WIN
#include <QMessageBox>
#endif

#include <optional>

namespace {

// What the command line asks for.
struct CommandLine {
    // Help or version text to show instead of the window.
    std::optional<QString> shown;
    bool trace = false;
};

// The part of the command line the program reads: --help, --version and
// --trace. Every other argument is ignored, and Qt's own (-platform,
// -style ...) are left to QApplication.
CommandLine readCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Operator program for the VEXA-ETH network interface of a Morvane instrument.\n"
                "Other arguments are ignored; Qt's own, such as -platform, apply."));
    // Qt's options are single-dash words: "-reverse" is not -r -e -v ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // addHelpOption() would also offer --help-all, which only process() serves.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QCoreApplication::translate("main", "Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QCoreApplication::translate(
            "main", "Writes what goes over the wire on stderr, one line per event: each command "
                    "line sent, each arrival, each service-request datagram, the link's start "
                    "and end."));
    parser.addOption(trace);
    // parse(), not process(): an unknown argument is ignored, not refused.
    parser.parse(arguments);
    CommandLine read;
    read.trace = parser.isSet(trace);
    if (parser.isSet(help))
        read.shown = parser.helpText();
    else if (parser.isSet(version))
        read.shown = QCoreApplication::applicationName() + QLatin1Char(' ') +
                     QCoreApplication::applicationVersion() + QLatin1Char('\n');
    return read;
}

#ifndef Q_OS_WIN
// Read before the window's application object exists, so that --help and
// --version need no display (help2man runs them during the build).
CommandLine readCommandLine(int &argc, char **argv) {
    const QCoreApplication commandLine(argc, argv);
    return readCommandLine(QCoreApplication::arguments());
}
#endif

} // namespace

int main(int argc, char *argv[]) {
    QApplication::setApplicationName(QStringLiteral("vexa-eth"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("vexa-eth"));

#ifdef Q_OS_WIN
    // A GUI program on Windows has no console to print to; it shows its help
    // and version in a message box, as Windows programs do. Linux and macOS
    // print them on stdout, without a display.
    QApplication app(argc, argv);
    const CommandLine commandLine = readCommandLine(QApplication::arguments());
    if (commandLine.shown) {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                        QStringLiteral("<pre>%1</pre>").arg(commandLine.shown->toHtmlEscaped()));
        box.setTextFormat(Qt::RichText);
        box.exec();
        return 0;
    }
#else
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.shown) {
        QTextStream(stdout) << *commandLine.shown;
        return 0;
    }
    QApplication app(argc, argv);
#endif
    // Where Qt sends a GUI program's messages: stderr, or on Windows the
    // debugger's output unless QT_FORCE_STDERR_LOGGING=1.
    if (commandLine.trace)
        Trace::switchOn();

    VexaEth window;
    window.show();
    return QApplication::exec();
}
