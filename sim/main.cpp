// vexa-sim: a stand-in for the VEXA-ETH instrument interface, so the program
// can be run and tested without an instrument.

#include "session.h"
#include "simulator.h"
#include "trafficlog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <limits>
#include <optional>

namespace {

std::optional<quint16> portFrom(const QString &text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// A refused command line ends with the status of a usage error, as vexa-eth's
// does; a port that cannot be listened on, with 1.
constexpr int refusedStatus = 2;
constexpr int failedStatus = 1;

int fail(const QString &message, int status = refusedStatus) {
    QTextStream(stderr) << "vexa-sim: " << message << Qt::endl;
    return status;
}

} // namespace

int main(int argc, char *argv[]) {
    // The log is read as it happens. C leaves stderr unbuffered, but the
    // Windows C runtime buffers it in blocks when it is not a console.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexa-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXA_SIM_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates the VEXA-ETH interface of a Morvane instrument."));
    // Qt's own help option would add --help-all, which lists Qt's options
    // too; the simulator has none worth knowing.
    const QCommandLineOption helpOption(
        {QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Displays version information."));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Accept commands on <address>."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Accept commands on TCP <port>; 0 picks a free one."),
        QStringLiteral("port"), QString::number(Vexa::Port));
    const QCommandLineOption srqPortOption(
        QStringLiteral("srq-port"),
        QStringLiteral("Send service requests to UDP <port> of the client."),
        QStringLiteral("port"), QString::number(Vexa::Port));
    const QCommandLineOption replyDelayOption(
        QStringLiteral("reply-delay"),
        QStringLiteral("Hold every reply for <ms> milliseconds before sending it, as a slow "
                       "instrument does; commands are still acknowledged at once (default 0)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption crLfOption(
        QStringLiteral("crlf"),
        QStringLiteral("End every reply with CR LF, as many instruments do, rather than LF."));
    const QCommandLineOption noServiceRequestsOption(
        QStringLiteral("no-service-requests"),
        QStringLiteral("Send no service request datagram, as when a firewall drops them."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Log every line in and out on stderr."));
    parser.addOptions({helpOption, versionOption, listenOption, portOption, srqPortOption,
                       replyDelayOption, crLfOption, noServiceRequestsOption, verboseOption});
    // Answers on the standard handles, always: QCommandLineParser::process()
    // shows them in a message box on Windows when the process has no console
    // window and was given no handles (started detached, or by Wine from a
    // Unix shell), and waits there for a click.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText() << Qt::flush;
        return 0;
    }

    const QHostAddress address(parser.value(listenOption));
    if (address.isNull())
        return fail(QStringLiteral("not an IP address: ") + parser.value(listenOption));
    const auto port = portFrom(parser.value(portOption));
    if (!port)
        return fail(QStringLiteral("not a port: ") + parser.value(portOption));
    const auto srqPort = portFrom(parser.value(srqPortOption));
    if (!srqPort || *srqPort == 0)
        return fail(QStringLiteral("not a port: ") + parser.value(srqPortOption));

    // A timer takes an int of milliseconds: about 24 days at most.
    bool delayIsNumber = false;
    const uint replyDelay = parser.value(replyDelayOption).toUInt(&delayIsNumber);
    if (!delayIsNumber || replyDelay > uint(std::numeric_limits<int>::max()))
        return fail(QStringLiteral("not a delay in milliseconds: ") +
                    parser.value(replyDelayOption));

    QFile log;
    Simulator simulator;
    simulator.setServiceRequestPort(*srqPort);
    simulator.setServiceRequestsSent(!parser.isSet(noServiceRequestsOption));
    simulator.setCrLfReplies(parser.isSet(crLfOption));
    simulator.setReplyDelay(std::chrono::milliseconds(replyDelay));
    if (!simulator.listen(address, *port)) {
        return fail(QStringLiteral("cannot listen on %1: %2")
                        .arg(Session::nameOf(address, *port), simulator.errorString()),
                    failedStatus);
    }

    if (parser.isSet(verboseOption) &&
        log.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        new TrafficLog(&simulator, &log, &simulator);

    QTextStream(stdout) << "vexa-sim listening on "
                        << Session::nameOf(simulator.serverAddress(), simulator.serverPort())
                        << Qt::endl;
    return QCoreApplication::exec();
}
