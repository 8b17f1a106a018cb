// readCommandLine() on its own: what each command line starts the window
// with, and the one line that refuses a bad one. The program itself, run
// with these and a display or none, is tests/commandline's.

#include "commandline.h"

#include <QCoreApplication>
#include <QTest>

#include <optional>
#include <variant>

// Runs readCommandLine() over tables of arguments and checks which side of the returned
// std::variant comes back: StartOptions to go on with, or EarlyExit with a text and a status to
// end on. Each test has a _data() partner that fills its rows; Qt Test calls the test once per
// row, and QFETCH takes the columns by name. The arguments pass through commandLine() first, and
// the expected refusals are put together from the message helpers, so a change of wording is made
// in one place.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWith_data();
    void startsWith();
    void refuses_data();
    void refuses();
    void helpAndVersionEndIt_data();
    void helpAndVersionEndIt();
};

namespace {

// The program's name first, as QCoreApplication::arguments() gives it.
QStringList commandLine(const QStringList &arguments) {
    // Without the name in front, the first argument under test would sit in the program name's
    // place.
    return QStringList{QStringLiteral("vexa-eth")} + arguments;
}

// Only the common beginning: rows append ", not '...'" for a bad value or ", but none was given"
// for a missing one.
QString portRange() {
    return QStringLiteral("vexa-eth: --port takes a number from 1 to 65535");
}

// The range starts at 0 here, since 0 is the way to ask for no service request port.
QString srqPortRange() {
    return QStringLiteral("vexa-eth: --srq-port takes a number from 0 to 65535");
}

QString addressWanted() {
    return QStringLiteral("vexa-eth: --address takes a host name or an IP address");
}

QString unknown(const QString &option) {
    return QStringLiteral("vexa-eth: unknown option '%1'; --help lists the options").arg(option);
}

// One arg() call fills both markers, so 'stray' is quoted as the unexpected argument and again in
// the suggested --address stray.
QString bareWord(const QString &word) {
    return QStringLiteral("vexa-eth: unexpected argument '%1'; an address is given as --address %1")
        .arg(word);
}

} // namespace

// Qt Test calls this by its name before the first test. The name and version set here must agree
// with the version line expected in helpAndVersionEndIt_data().
void TestCommandLine::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("vexa-eth"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

// Values follow the order of the addColumn() calls and must have exactly the column's type, hence
// quint16(1): a bare 1 is an int, which Qt Test rejects for that column.
void TestCommandLine::startsWith_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<quint16>("instrumentPort");
    // 0: none is bound.
    QTest::addColumn<int>("serviceRequestPort");
    // Null: the form's example stays.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("trace");

    // An int copy, because this column is int while Vexa::Port goes into a quint16 one. With no
    // option given, both ports have this same number.
    const int srq = Vexa::Port;
    // Default-constructed, so null and not merely empty; startsWith() reads isNull() as no address
    // given.
    const QString form;
    QTest::newRow("nothing") << QStringList{} << Vexa::Port << srq << form << false;
    QTest::newRow("port 1") << QStringList{"--port", "1"} << quint16(1) << srq << form << false;
    QTest::newRow("port 65535") << QStringList{"--port", "65535"} << quint16(65535) << srq << form
                                << false;
    // A leading zero does not make the number octal, which would give 2581.
    QTest::newRow("leading zero") << QStringList{"--port=05025"} << quint16(5025) << srq << form
                                  << false;
    // Only the last value is judged: the 0 would be refused if it stood alone.
    QTest::newRow("the last port counts")
        << QStringList{"--port", "0", "--port", "5025"} << quint16(5025) << srq << form << false;
    QTest::newRow("srq port") << QStringList{"--srq-port", "5026"} << Vexa::Port << 5026 << form
                              << false;
    QTest::newRow("srq port 0 binds none")
        << QStringList{"--srq-port", "0"} << Vexa::Port << 0 << form << false;
    QTest::newRow("both ports") << QStringList{"--srq-port=65535", "--port", "5025"}
                                << quint16(5025) << 65535 << form << false;
    QTest::newRow("address") << QStringList{"--address", "127.0.0.1"} << Vexa::Port << srq
                             << QString("127.0.0.1") << false;
    // Apart from an empty one, an address is not judged at this stage, and its spaces are kept.
    QTest::newRow("address as typed") << QStringList{"--address", " not an address "} << Vexa::Port
                                      << srq << QString(" not an address ") << false;
    QTest::newRow("the last address counts")
        << QStringList{"--address", "", "--address=instrument.invalid"} << Vexa::Port << srq
        << QString("instrument.invalid") << false;
    QTest::newRow("trace") << QStringList{"--trace"} << Vexa::Port << srq << form << true;
    // Qt's own, with one dash or two, are let through to QApplication.
    QTest::newRow("-reverse") << QStringList{"-reverse"} << Vexa::Port << srq << form << false;
    QTest::newRow("--reverse") << QStringList{"--reverse"} << Vexa::Port << srq << form << false;
    // The values must be skipped along with their options, or "Fusion" and "1234" would be refused
    // as bare words.
    QTest::newRow("Qt's with values")
        << QStringList{"-style", "Fusion", "--qwindowtitle", "two words", "-session", "1234"}
        << Vexa::Port << srq << form << false;
    QTest::newRow("-platform before ours")
        << QStringList{"-platform", "offscreen", "--port", "5025", "--trace"} << quint16(5025)
        << srq << form << true;
}

void TestCommandLine::startsWith() {
    QFETCH(QStringList, arguments);
    QFETCH(quint16, instrumentPort);
    QFETCH(int, serviceRequestPort);
    QFETCH(QString, address);
    QFETCH(bool, trace);

    const std::variant<StartOptions, EarlyExit> read = readCommandLine(commandLine(arguments));
    // QVERIFY returns from the test on failure, so the std::get below cannot throw.
    QVERIFY(std::holds_alternative<StartOptions>(read));
    const StartOptions start = std::get<StartOptions>(read);
    QCOMPARE(start.instrumentPort, instrumentPort);
    // An absent port becomes 0 to match the column, and the cast gives QCOMPARE the same type on
    // both sides.
    QCOMPARE(int(start.serviceRequestPort.value_or(0)), serviceRequestPort);
    // Compared separately because a null and an empty QString count as equal; the next line alone
    // would accept an empty address where none is expected.
    QCOMPARE(start.address.has_value(), !address.isNull());
    QCOMPARE(start.address.value_or(QString()), address);
    QCOMPARE(start.trace, trace);
}

// The expected lines leave off the newline, which refuses() adds. Values are quoted as typed,
// except that a line break inside one shows as '?', so that the message stays on one line.
void TestCommandLine::refuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");

    QTest::newRow("port 0") << QStringList{"--port", "0"} << portRange() + ", not '0'";
    // One past the top, and a value that would wrap round to 0 if it were cut to 16 bits.
    QTest::newRow("port 65536") << QStringList{"--port", "65536"} << portRange() + ", not '65536'";
    // Too large even for an unsigned 64-bit integer, so the message has to quote the typed text
    // and not a converted number.
    QTest::newRow("port beyond 64 bits") << QStringList{"--port", "99999999999999999999"}
                                         << portRange() + ", not '99999999999999999999'";
    // The word after --port is its value even when it starts with a dash, so this is a bad port
    // and not an unknown option.
    QTest::newRow("negative port") << QStringList{"--port", "-1"} << portRange() + ", not '-1'";
    // QString's own number conversion accepts a plus sign, and surrounding spaces as in the next
    // row, so digits alone must be insisted on.
    QTest::newRow("port with a sign")
        << QStringList{"--port", "+5025"} << portRange() + ", not '+5025'";
    QTest::newRow("port after a space")
        << QStringList{"--port", " 5025"} << portRange() + ", not ' 5025'";
    // This is 5025 in hexadecimal: the notation is refused, not the number.
    QTest::newRow("hexadecimal port")
        << QStringList{"--port", "0x13a1"} << portRange() + ", not '0x13a1'";
    // QChar::isDigit() is true for this character, so the check has to be for 0 to 9 only.
    QTest::newRow("Arabic-Indic five") << QStringList{"--port", QStringLiteral("\u0665")}
                                       << portRange() + QStringLiteral(", not '\u0665'");
    QTest::newRow("empty port") << QStringList{"--port="} << portRange() + ", not ''";
    QTest::newRow("port on two lines")
        << QStringList{"--port", "50\n25"} << portRange() + ", not '50?25'";
    QTest::newRow("port without value")
        << QStringList{"--port"} << portRange() + ", but none was given";
    QTest::newRow("srq port -1") << QStringList{"--srq-port", "-1"}
                                 << srqPortRange() + ", not '-1'";
    QTest::newRow("srq port none")
        << QStringList{"--srq-port", "none"} << srqPortRange() + ", not 'none'";
    QTest::newRow("srq port without value")
        << QStringList{"--srq-port"} << srqPortRange() + ", but none was given";
    QTest::newRow("address without value")
        << QStringList{"--address"} << addressWanted() + ", but none was given";
    QTest::newRow("empty address") << QStringList{"--address="} << addressWanted() + ", not ''";
    // The reverse of "the last address counts": a good address earlier on the line does not rescue
    // an empty last one.
    QTest::newRow("the last address empty")
        << QStringList{"--address", "127.0.0.1", "--address", ""} << addressWanted() + ", not ''";
    QTest::newRow("misspelt option") << QStringList{"--prot", "5025"} << unknown("--prot");
    // The message names the option without its value: -prot, not -prot=5025.
    QTest::newRow("one dash and a value") << QStringList{"-prot=5025"} << unknown("-prot");
    // Were the letters split, this would end as help or version with status 0.
    QTest::newRow("one word, not -v -h") << QStringList{"-vh"} << unknown("-vh");
    QTest::newRow("option on two lines") << QStringList{"--pr\not"} << unknown("--pr?ot");
    // The unknown option is reported although the bad port comes before it on the line.
    QTest::newRow("unknown before any value")
        << QStringList{"--port", "0", "--trce"} << unknown("--trce");
    QTest::newRow("word alone") << QStringList{"127.0.0.1"} << bareWord("127.0.0.1");
    QTest::newRow("-reverse takes no value")
        << QStringList{"-reverse", "stray"} << bareWord("stray");
    // After "--" even a known option's name is a plain word.
    QTest::newRow("after --") << QStringList{"--", "--port"} << bareWord("--port");
}

// One line, with the usage error's status.
void TestCommandLine::refuses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);

    const std::variant<StartOptions, EarlyExit> read = readCommandLine(commandLine(arguments));
    QVERIFY(std::holds_alternative<EarlyExit>(read));
    const EarlyExit exit = std::get<EarlyExit>(read);
    // Compared whole, so any text beyond the one line fails the row.
    QCOMPARE(exit.text, line + u'\n');
    QCOMPARE(exit.status, EarlyExit::BadUsage);
    QVERIFY(exit.isError());
}

// Help is checked only by how it begins, so the list of options can change freely; the version's
// beginning is its whole line, newline included.
void TestCommandLine::helpAndVersionEndIt_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("begins");

    const QString usage = QStringLiteral("Usage: ");
    const QString version = QStringLiteral("vexa-eth 1.0.0\n");
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    QTest::newRow("-?") << QStringList{"-?"} << usage;
    // Asked for, help and version win over what would be refused.
    QTest::newRow("help after an unknown option")
        << QStringList{"--no-such-option", "--help"} << usage;
    QTest::newRow("help after a bad port") << QStringList{"--port", "0", "--help"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
    QTest::newRow("version after a word") << QStringList{"stray", "--version"} << version;
}

void TestCommandLine::helpAndVersionEndIt() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, begins);

    const std::variant<StartOptions, EarlyExit> read = readCommandLine(commandLine(arguments));
    QVERIFY(std::holds_alternative<EarlyExit>(read));
    const EarlyExit exit = std::get<EarlyExit>(read);
    // On failure this prints the full text, which a bare QVERIFY would not show.
    QVERIFY2(exit.text.startsWith(begins), qPrintable(exit.text));
    QCOMPARE(exit.status, 0);
    QVERIFY(!exit.isError());
}

// A QCoreApplication is enough, as no window is opened, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
