#include "vexaeth.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#ifdef Q_OS_WIN
#include <QMessageBox>
#endif

#include <optional>

namespace {

// The one part of the command line the program reads: --help and --version.
// Every other argument is ignored, and Qt's own (-platform, -style ...) are
// left to QApplication. Returns what to show, if one of the two was given.
std::optional<QString> helpOrVersion(const QStringList &arguments) {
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
    // parse(), not process(): an unknown argument is ignored, not refused.
    parser.parse(arguments);
    if (parser.isSet(help))
        return parser.helpText();
    if (parser.isSet(version))
        return QCoreApplication::applicationName() + QLatin1Char(' ') +
               QCoreApplication::applicationVersion() + QLatin1Char('\n');
    return std::nullopt;
}

#ifndef Q_OS_WIN
// Read before the window's application object exists, so that --help and
// --version need no display (help2man runs them during the build).
std::optional<QString> helpOrVersion(int &argc, char **argv) {
    const QCoreApplication commandLine(argc, argv);
    return helpOrVersion(QCoreApplication::arguments());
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
    if (const std::optional<QString> text = helpOrVersion(QApplication::arguments())) {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                        QStringLiteral("<pre>%1</pre>").arg(text->toHtmlEscaped()));
        box.setTextFormat(Qt::RichText);
        box.exec();
        return 0;
    }
#else
    if (const std::optional<QString> text = helpOrVersion(argc, argv)) {
        QTextStream(stdout) << *text;
        return 0;
    }
    QApplication app(argc, argv);
#endif

    VexaEth window;
    window.show();
    return QApplication::exec();
}
