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

// The value as given, in quotes and on one line: a control character in it
// would break the line that quotes it.
QString quoted(QString value) {
    for (QChar &c : value) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return u'\'' + value + u'\'';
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

EarlyExit refused(const QString &why) {
    return {QCoreApplication::applicationName() + QLatin1String(": ") + why + u'\n',
            EarlyExit::BadUsage};
}

} // namespace

std::variant<StartOptions, EarlyExit> readCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Operator program for the VEXA-ETH network interface of a Morvane instrument.\n"
           "Other arguments are ignored; Qt's own, such as -platform, apply."));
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
    parser.addOptions({port, serviceRequestPort, trace});

    // parse(), not process(): an unknown argument is ignored, not refused.
    parser.parse(arguments);
    if (parser.isSet(help))
        return EarlyExit{parser.helpText()};
    if (parser.isSet(version))
        return EarlyExit{QCoreApplication::applicationName() + u' ' +
                         QCoreApplication::applicationVersion() + u'\n'};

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
    return start;
}
