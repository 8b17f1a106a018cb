/*
 * Writes small nftables scripts and feeds them to the nft program, one table per filtered port.
 * Each drop method only composes its rules; load() checks the namespace, removes the former table
 * and installs the new one, so one set of rules is in force at a time. The loaded flag tells
 * clear() and the destructor whether there is a table to delete, and failure keeps the last error
 * text.
 */
#include "packetfilter.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int NftPatience = 10000; // ms

// Runs nft with a script on its standard input; the error text, or empty.
QString runNft(const QStringList &arguments, const QByteArray &script = {}) {
    // Only these two directories are searched, not PATH, which often leaves them out for ordinary
    // users.
    const QString nft = QStandardPaths::findExecutable(
        QStringLiteral("nft"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (nft.isEmpty())
        return QStringLiteral("nft is not installed (package nftables)");
    QProcess process;
    process.start(nft, arguments);
    if (!process.waitForStarted(NftPatience))
        return QStringLiteral("nft does not start: ") + process.errorString();
    process.write(script);
    // With "-f -" nft reads its script up to the end of input, so without this it would wait until
    // the patience runs out.
    process.closeWriteChannel();
    if (!process.waitForFinished(NftPatience))
        return QStringLiteral("nft does not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("nft failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {};
}

} // namespace

QString PacketFilter::whyNoAttempt(const QString &kind) {
    if (kind == QLatin1String("unanswered"))
        return unavailable();
    if (kind == QLatin1String("no such name") && !notPrivate().isEmpty())
        return QStringLiteral("no name is looked up outside: ") + notPrivate();
    return {};
}

// The name follows from the port, 5025 giving vexa_link_test_5025, so two filters alive on the
// same port would share a table.
PacketFilter::PacketFilter(quint16 filteredPort)
    : port(filteredPort)
    , table(QStringLiteral("vexa_link_test_%1").arg(filteredPort)) {}

// A destructor can return no error, so a table that stays behind is reported as a warning.
PacketFilter::~PacketFilter() {
    if (loaded && !clear())
        qWarning("PacketFilter: %s", qPrintable(failure));
}

QString PacketFilter::notPrivate() {
#ifndef Q_OS_LINUX
    return QStringLiteral("nftables and network namespaces are Linux only");
#else
    if (qEnvironmentVariable("VEXA_PRIVATE_NETNS") != QLatin1String("1"))
        return QStringLiteral("not in the private network namespace of "
                              "scripts/in-loopback-namespace (VEXA_PRIVATE_NETNS=1 not set)");
    // A second check, in case the variable was inherited by a process on the host.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return QStringLiteral("the network namespace has an interface besides loopback: ") +
                   interface.name();
    }
    return {};
#endif
}

QString PacketFilter::unavailable() {
    if (const QString reason = notPrivate(); !reason.isEmpty())
        return reason;
    // A rule that can be loaded at all, in a table that is gone again at once.
    const QString probe =
        QStringLiteral("vexa_link_probe_%1").arg(QCoreApplication::applicationPid());
    // Table, chain and drop rule are of the kind load() uses, so missing rights or kernel support
    // show up here. The process id keeps probes of parallel tests apart.
    const QString rules = QStringLiteral("table inet %1 {\n"
                                         "  chain input {\n"
                                         "    type filter hook input priority 0; policy accept;\n"
                                         "    tcp dport 9 drop\n"
                                         "  }\n"
                                         "}\n"
                                         "delete table inet %1\n")
                              .arg(probe);
    if (const QString error = runNft({QStringLiteral("-f"), QStringLiteral("-")}, rules.toUtf8());
        !error.isEmpty())
        return QStringLiteral("cannot load an nftables rule: ") + error;
    return {};
}

bool PacketFilter::dropAll() {
    return load(QStringLiteral("tcp dport %1 drop\ntcp sport %1 drop\n").arg(port));
}

bool PacketFilter::dropAttempts() {
    return load(QStringLiteral("tcp dport %1 tcp flags syn drop\n").arg(port));
}

bool PacketFilter::dropAtRandom(int percent) {
    // numgen yields 0 to 99, so 30 drops thirty values in a hundred. A packet and its answer then
    // both get through with a chance of 0.7 x 0.7, or 49 percent.
    const QString rule = QStringLiteral("numgen random mod 100 < %1 drop\n").arg(percent);
    return load(QStringLiteral("tcp dport %1 ").arg(port) + rule +
                QStringLiteral("tcp sport %1 ").arg(port) + rule);
}

bool PacketFilter::clear() {
    if (!loaded)
        return true;
    failure =
        runNft({QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), table});
    // After a failed delete the table counts as still loaded, so that a later clear() or the
    // destructor tries again.
    loaded = !failure.isEmpty();
    return !loaded;
}

bool PacketFilter::load(const QString &rules) {
    if (!notPrivate().isEmpty()) {
        failure = QStringLiteral("refused outside the private network namespace");
        return false;
    }
    // nft adds to a table that already exists, so the old one must go first: otherwise
    // dropAttempts() after dropAll() would still drop everything. If it cannot be removed, nothing
    // new is loaded.
    if (!clear())
        return false;
    const QString script = QStringLiteral("table inet %1 {\n"
                                          "  chain input {\n"
                                          "    type filter hook input priority 0; policy accept;\n"
                                          "%2"
                                          "  }\n"
                                          "}\n")
                               .arg(table, rules);
    failure = runNft({QStringLiteral("-f"), QStringLiteral("-")}, script.toUtf8());
    loaded = failure.isEmpty();
    return loaded;
}
