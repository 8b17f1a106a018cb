#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr uint HighestPort = 65535;

QString tr(const char *text) {
    return QCoreApplication::translate("CommandLine", text);
}

bool isDecimal(const QString &text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
}

// The text as given, but on one line: a control character in it would
// break the line that shows it.
QString oneLine(QString text) {
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}

// The value as given, in quotes and on one line.
QString quoted(const QString &value) {
    return u'\'' + oneLine(value) + u'\'';
}

// Reads a port option into port, which keeps its default when the option is
// absent. Returns the line that refuses a value that is missing, is not a
// decimal number, or lies outside lowest to 65535.
std::optional<QString> readPort(const QCommandLineParser &parser, const QCommandLineOption &option,
                                uint lowest, quint16 &port) {
    if (!parser.isSet(option))
        return std::nullopt;
    const QString range = tr("--%1 takes a number from %2 to %3")
                              .arg(option.names().constFirst())
                              .arg(lowest)
                              .arg(HighestPort);
    // The option has no default value, so that one given without its value
    // is told from one not given.
    const QStringList values = parser.values(option);
    if (values.isEmpty())
        return tr("%1, but none was given").arg(range);
    // The last one given counts, as with most programs.
    const QString &value = values.constLast();
    bool isNumber = false;
    const uint number = isDecimal(value) ? value.toUInt(&isNumber) : 0;
    if (!isNumber || number < lowest || number > HighestPort)
        return tr("%1, not %2").arg(range, quoted(value));
    port = quint16(number);
    return std::nullopt;
}

// The address box's text, when --address gives it; taken as typed, since
// the box itself takes any text and Connect says what a bad one does.
std::optional<QString> readAddress(const QCommandLineParser &parser,
                                   const QCommandLineOption &option,
                                   std::optional<QString> &address) {
    if (!parser.isSet(option))
        return std::nullopt;
    const QString wanted =
        tr("--%1 takes a host name or an IP address").arg(option.names().constFirst());
    const QStringList values = parser.values(option);
    if (values.isEmpty())
        return tr("%1, but none was given").arg(wanted);
    const QString &value = values.constLast();
    if (value.isEmpty())
        return tr("%1, not %2").arg(wanted, quoted(value));
    address = value;
    return std::nullopt;
}

// Qt's own options, which QApplication takes from the same command line
// after this: those QGuiApplication and QApplication document (X11's
// traditional ones among them) and those Qt 6.4 reads besides. Each may be
// written with one dash or two, as Qt takes them.
struct QtOption {
    const char *name;
    bool takesValue;
};

constexpr QtOption qtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"reverse", false},      {"session", true},
    {"display", true},       {"geometry", true},
    {"title", true},         {"icon", true},
    {"name", true},          {"visual", true},
    {"ncols", true},         {"cmap", false},
    {"nograb", false},       {"dograb", false},
    {"sync", false},         {"style", true},
    {"stylesheet", true},    {"widgetcount", false},
    {"fontengine", true},    {"testability", false},
};

void acceptQtOptions(QCommandLineParser &parser) {
    for (const QtOption &qt : qtOptions) {
        QCommandLineOption option(QLatin1String(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The unknown option as it was typed (dashes and all, without a value
// after "="), where the parser gives only its name.
QString asTyped(const QStringList &arguments, const QString &name) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        QString typed = argument.section(u'=', 0, 0);
        const qsizetype dashes = typed.startsWith(QLatin1String("--")) ? 2 : 1;
        if (typed.startsWith(u'-') && typed.mid(dashes) == name)
            return typed;
    }
    return u'-' + name;
}

EarlyExit refused(const QString &why) {
    return {QCoreApplication::applicationName() + QLatin1String(": ") + why + u'\n',
            EarlyExit::BadUsage};
}

} // namespace

std::variant<StartOptions, EarlyExit> readCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Operator program for the VEXA-ETH network interface of a Morvane instrument.\n"
           "Qt's own options, such as -platform or -style, apply; any other argument is "
           "refused."));
    // Qt's options are single-dash words: "-reverse" is not -r -e -v ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // addHelpOption() would also offer --help-all, which only process() serves.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        tr("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        tr("Connect to TCP <port> of the instrument, 1 to 65535 (default %1).").arg(Vexa::Port),
        QStringLiteral("port"));
    const QCommandLineOption serviceRequestPort(
        QStringLiteral("srq-port"),
        tr("Receive service requests on UDP <port>, 0 to 65535 (default %1); 0 receives none.")
            .arg(Vexa::Port),
        QStringLiteral("port"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        tr("Writes what goes over the wire on stderr, one line per event: each command line "
           "sent, each arrival, each service-request datagram, the link's start and end."));
    const QCommandLineOption address(
        QStringLiteral("address"),
        tr("Start with <host> in the IP Address box, in place of the example address; "
           "Connect still waits for you."),
        QStringLiteral("host"));
    parser.addOptions({address, port, serviceRequestPort, trace});
    acceptQtOptions(parser);

    // parse(), not process(): process() would exit on its own, with its own
    // texts and, on Windows, without the message box.
    parser.parse(arguments);
    if (parser.isSet(help))
        return EarlyExit{parser.helpText()};
    if (parser.isSet(version))
        return EarlyExit{QCoreApplication::applicationName() + u' ' +
                         QCoreApplication::applicationVersion() + u'\n'};

    // A typing error in an option's name would otherwise start the window
    // with the default.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return refused(tr("unknown option %1; --help lists the options")
                           .arg(quoted(asTyped(arguments, unknown.constFirst()))));
    // The program takes no operands; a word alone is most likely an address
    // without its option.
    const QStringList words = parser.positionalArguments();
    if (!words.isEmpty())
        return refused(tr("unexpected argument %1; an address is given as --address %2")
                           .arg(quoted(words.constFirst()), oneLine(words.constFirst())));

    StartOptions start;
    start.trace = parser.isSet(trace);
    if (const std::optional<QString> refusal = readPort(parser, port, 1, start.instrumentPort))
        return refused(*refusal);
    quint16 listenPort = Vexa::Port;
    if (const std::optional<QString> refusal = readPort(parser, serviceRequestPort, 0, listenPort))
        return refused(*refusal);
    // To a socket, 0 is a free port that no instrument would know; here it is none.
    if (listenPort == 0)
        start.serviceRequestPort = std::nullopt;
    else
        start.serviceRequestPort = listenPort;
    if (const std::optional<QString> refusal = readAddress(parser, address, start.address))
        return refused(*refusal);
    return start;
}
