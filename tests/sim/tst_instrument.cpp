/*
 * Drives Instrument directly, with no socket in between, by handing it one command line at a time
 * through execute() and comparing the reply text. Table-driven slots run once per row of their
 * _data slot, while the others walk one instrument through a sequence of lines whose order
 * matters. What a line leaves behind in the error queue, the event register and the enable masks
 * is read back through later queries, statusByte() and takeServiceRequest(). Instruments are local
 * to their test function, so no state passes from one row or test to the next. Where exact
 * readings matter, instruments with equal seeds are compared, not fixed numbers.
 */
#include "instrument.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>

using ServiceRequest = std::optional<quint8>;

// Qt Test pairs a slot with the one of the same name plus _data, which supplies its rows and is
// not run as a test itself. Renaming one of the two without the other leaves QFETCH without its
// columns.
class TestInstrument : public QObject {
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void errors_data();
    void errors();
    void compoundHeaders_data();
    void compoundHeaders();
    void eachLineStartsAtTheRoot();
    void readingsAreNr3InRange_data();
    void readingsAreNr3InRange();
    void readingsVary();
    void powerIsVoltageTimesCurrentOfOneMoment();
    void errorQueueKeepsOrderAndReportsOverflow();
    void statusByteBits();
    void eventSummaryFollowsEventEnable();
    void serviceRequestOnRisingEdgeOnly();
    void serviceRequestWhenEnablingAPendingCondition();
    void serviceRequestForEachNewEnabledBit();
    void messageAvailableWhileAResponseIsQueued();
    void clearStatusEmptiesQueueAndEvents();
    void resetLeavesStatusAlone();
    void overlongLineQueuesTooMuchData();
};

// Each row meets a fresh instrument, so a value that the line does not set shows its starting
// state: in "queries joined" the last 0 is the service request mask nobody has written yet.
void TestInstrument::replies_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reply");

    // The version macro has to be a string literal, as it is joined to its neighbours at compile
    // time. The LF belongs to the reply: one LF ends a whole reply line, however many queries were
    // answered in it.
    const QByteArray identity = "Morvane,VEXA-ETH Simulator,SIM-0001," VEXA_SIM_VERSION "\n";
    QTest::newRow("*IDN?") << QByteArray("*IDN?") << identity;
    QTest::newRow("lower case") << QByteArray("*idn?") << identity;
    QTest::newRow("CR before LF") << QByteArray("*idn?\r") << identity;
    QTest::newRow("blanks around") << QByteArray(" \t*idn? ") << identity;
    // A line without a query gives an empty reply, not a lone LF. A bare LF would look like an
    // answer to a client counting replies.
    QTest::newRow("empty line") << QByteArray() << QByteArray();
    QTest::newRow("command only") << QByteArray("*SRE 4") << QByteArray();
    QTest::newRow("set and read") << QByteArray("*SRE 4;*SRE?") << QByteArray("4\n");
    QTest::newRow("spaced units") << QByteArray("*SRE 4 ; *SRE?") << QByteArray("4\n");
    QTest::newRow("queries joined")
        << QByteArray("*ESE 12;*ESE?;*OPC?;*SRE?") << QByteArray("12;1;0\n");
    QTest::newRow("empty units") << QByteArray(";*OPC?;;") << QByteArray("1\n");
    // Decimal data is rounded to the nearest integer, so 3.6 is stored as 4. The exponent form
    // below works the same way: +1.6E1 is 16.
    QTest::newRow("NRf rounds") << QByteArray("*SRE 3.6;*SRE?") << QByteArray("4\n");
    QTest::newRow("NRf exponent") << QByteArray("*ESE +1.6E1;*ESE?") << QByteArray("16\n");
    // Bit 6 is the summary that the mask itself feeds, so it cannot be enabled: 255 - 64 = 191.
    // The write is accepted without an error and the bit is dropped.
    QTest::newRow("bit 6 not enabled") << QByteArray("*SRE 255;*SRE?") << QByteArray("191\n");
    QTest::newRow("no error") << QByteArray("SYST:ERR?") << QByteArray("0,\"No error\"\n");
    QTest::newRow("long form") << QByteArray("system:error:next?")
                               << QByteArray("0,\"No error\"\n");
    QTest::newRow("mixed forms") << QByteArray(":SYSTem:ERR:NEXT?")
                                 << QByteArray("0,\"No error\"\n");
    // A failing unit does not stop the line or discard earlier answers. The 1 from *OPC? stays,
    // the bad header adds nothing to the reply, and the error is already queued when the third
    // unit asks for it.
    QTest::newRow("error after query")
        << QByteArray("*OPC?;bogus;SYST:ERR?") << QByteArray("1;-113,\"Undefined header\"\n");
    QTest::newRow("fresh status") << QByteArray("*STB?;*ESR?;*ESE?") << QByteArray("0;0;0\n");
    // The first *ESR? returns bit 0 as 1 and clears the register by reading it, so the second one
    // in the same line returns 0.
    QTest::newRow("*OPC sets bit 0") << QByteArray("*OPC;*ESR?;*ESR?") << QByteArray("1;0\n");
    QTest::newRow("*TST? passes") << QByteArray("*TST?") << QByteArray("0\n");
    QTest::newRow("*TST? raises no error")
        << QByteArray("*tst?;*ESR?;SYST:ERR?") << QByteArray("0;0;0,\"No error\"\n");
    QTest::newRow("*WAI") << QByteArray("*WAI") << QByteArray();
    QTest::newRow("*WAI between") << QByteArray("*OPC;*wai;*ESR?;SYST:ERR?")
                                  << QByteArray("1;0,\"No error\"\n");
}

void TestInstrument::replies() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reply);

    Instrument instrument;
    QCOMPARE(instrument.execute(line), reply);
}

// Each line fails and must leave exactly this entry in the error queue.
void TestInstrument::errors_data() {
    // The rows divide failures into those of the header (-113) and those of the data: not a number
    // (-104), a number outside 0 to 255 (-222), too few (-109) or too many values (-108).
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("error");

    const QByteArray undefined = "-113,\"Undefined header\"";
    QTest::newRow("unknown") << QByteArray("typingerror") << undefined;
    // The query mark is part of what is looked up. A command that exists in one form only is an
    // undefined header in the other, not a parameter error.
    QTest::newRow("command as query") << QByteArray("*RST?") << undefined;
    QTest::newRow("query as command") << QByteArray("MEAS:VOLT") << undefined;
    // A mnemonic matches in its short or its long form and nothing between: MEASU is neither MEAS
    // nor MEASURE.
    QTest::newRow("partial mnemonic") << QByteArray("MEASU:VOLT?") << undefined;
    QTest::newRow("missing node") << QByteArray("SYST?") << undefined;
    QTest::newRow("extra node") << QByteArray("SYST:ERR:NEXT:NEXT?") << undefined;
    QTest::newRow("empty node") << QByteArray("SYST::ERR?") << undefined;
    // Without a blank the digit counts as part of the header, so this is an unknown command and
    // not *SRE with the value 4.
    QTest::newRow("no blank before data") << QByteArray("*SRE4") << undefined;
    QTest::newRow("bytes above ASCII") << QByteArray("\xe9\xff?") << undefined;
    QTest::newRow("text for number")
        << QByteArray("*SRE abc") << QByteArray("-104,\"Data type error\"");
    // An exponent without digits spoils the whole number. Reading it as 1 and ignoring the rest
    // would set the mask from a garbled command.
    QTest::newRow("half a number")
        << QByteArray("*ESE 1e") << QByteArray("-104,\"Data type error\"");
    QTest::newRow("above 255") << QByteArray("*SRE 256")
                               << QByteArray("-222,\"Data out of range\"");
    QTest::newRow("negative") << QByteArray("*ESE -1") << QByteArray("-222,\"Data out of range\"");
    // The value is well formed but too large for a double. It has to count as out of range, like
    // 256, and not as text that failed to convert.
    QTest::newRow("huge") << QByteArray("*SRE 1e999") << QByteArray("-222,\"Data out of range\"");
    QTest::newRow("no value") << QByteArray("*SRE") << QByteArray("-109,\"Missing parameter\"");
    QTest::newRow("two values") << QByteArray("*SRE 4,5")
                                << QByteArray("-108,\"Parameter not allowed\"");
    QTest::newRow("value on query")
        << QByteArray("*IDN? 1") << QByteArray("-108,\"Parameter not allowed\"");
    QTest::newRow("value on *TST?")
        << QByteArray("*TST? 1") << QByteArray("-108,\"Parameter not allowed\"");
    QTest::newRow("value on *WAI")
        << QByteArray("*WAI 1") << QByteArray("-108,\"Parameter not allowed\"");
    QTest::newRow("*TST without query") << QByteArray("*TST") << undefined;
    QTest::newRow("*WAI as query") << QByteArray("*WAI?") << undefined;
}

void TestInstrument::errors() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, error);

    Instrument instrument;
    // The failing line must answer nothing at all. The two reads after it then show that exactly
    // one entry was queued: the first returns it, the second finds the queue empty.
    QCOMPARE(instrument.execute(line), QByteArray());
    QCOMPARE(instrument.execute("SYST:ERR?"), error + '\n');
    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("0,\"No error\"\n"));
}

// A line of several units, the commands that answer it, each written in
// full from the root, and how many of its units are undefined headers.
// These are the cases of SCPI's compound-header rule as scpi-parser's
// example server and instruments answer them.
void TestInstrument::compoundHeaders_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArrayList>("answered");
    QTest::addColumn<int>("undefined");

    const QByteArray voltage = "MEAS:VOLT?";
    const QByteArray current = "MEAS:CURR?";
    const QByteArray power = "MEAS:POW?";
    const QByteArray error = "SYST:ERR?";
    QTest::newRow("relative to the path")
        << QByteArray("MEAS:VOLT?;CURR?") << QByteArrayList{voltage, current} << 0;
    // After the first unit the path is MEAS, so the second is looked up as MEAS:MEAS:CURR? and
    // fails. The row below, with a leading colon, starts again from the root and succeeds.
    QTest::newRow("path repeated")
        << QByteArray("MEAS:VOLT?;MEAS:CURR?") << QByteArrayList{voltage} << 1;
    QTest::newRow("from the root")
        << QByteArray("MEAS:VOLT?;:MEAS:CURR?") << QByteArrayList{voltage, current} << 0;
    QTest::newRow("from the root, spaced")
        << QByteArray("MEAS:VOLT? ; :MEAS:CURR?") << QByteArrayList{voltage, current} << 0;
    QTest::newRow("scpi-parser's example")
        << QByteArray("MEAS:VOLT:DC?;MEAS:CURR:DC?") << QByteArrayList{"MEAS:VOLT:DC?"} << 1;
    // The path is what was written before the last node. MEAS:VOLT:DC? leaves MEAS:VOLT, so
    // CURR:DC? becomes MEAS:VOLT:CURR:DC? and is undefined, although DC may be left out.
    QTest::newRow("path of an optional node")
        << QByteArray("MEAS:VOLT:DC?;CURR:DC?") << QByteArrayList{"MEAS:VOLT:DC?"} << 1;
    QTest::newRow("optional node as written")
        << QByteArray("MEAS:SCAL:VOLT?;CURR?;POW?")
        << QByteArrayList{"MEAS:SCAL:VOLT?", "MEAS:SCAL:CURR?", "MEAS:SCAL:POW?"} << 0;
    QTest::newRow("long forms in any case") << QByteArray("measure:voltage?;Current?;POWer?")
                                            << QByteArrayList{voltage, current, power} << 0;
    QTest::newRow("leading colon first")
        << QByteArray(":MEAS:VOLT?;CURR?") << QByteArrayList{voltage, current} << 0;
    // A common command neither uses nor changes the path: CURR? is still found under MEAS after
    // *OPC?.
    QTest::newRow("common command keeps the path")
        << QByteArray("MEAS:VOLT?;*OPC?;CURR?") << QByteArrayList{voltage, "*OPC?", current} << 0;
    QTest::newRow("common command first")
        << QByteArray("*OPC?;MEAS:VOLT?;CURR?") << QByteArrayList{"*OPC?", voltage, current} << 0;
    QTest::newRow("Force SRQ's line")
        << QByteArray("*SRE 4 ; typingerror") << QByteArrayList{} << 1;
    // The error query runs before the unit that fails, so it still answers "No error". The failure
    // is queued afterwards and counted through the last column.
    QTest::newRow("another subsystem")
        << QByteArray("SYST:ERR?;MEAS:VOLT?") << QByteArrayList{error} << 1;
    QTest::newRow("another subsystem from the root")
        << QByteArray("SYST:ERR?;:MEAS:VOLT?") << QByteArrayList{error, voltage} << 0;
    QTest::newRow("same leaf again")
        << QByteArray("SYST:ERR?;ERR?") << QByteArrayList{error, error} << 0;
    // An undefined header moves the path too. The second unit fails as MEAS:MEAS:CURR? and leaves
    // MEAS:MEAS behind, so the plain CURR? after it fails as well, which makes two errors.
    QTest::newRow("path of an undefined header")
        << QByteArray("MEAS:VOLT?;MEAS:CURR?;CURR?") << QByteArrayList{voltage} << 2;
    QTest::newRow("empty units keep the path")
        << QByteArray("MEAS:VOLT?;;CURR?") << QByteArrayList{voltage, current} << 0;
}

void TestInstrument::compoundHeaders() {
    QFETCH(const QByteArray, line);
    QFETCH(const QByteArrayList, answered);
    QFETCH(const int, undefined);

    // A twin with the same seed gives the same readings to the same queries.
    Instrument instrument;
    Instrument twin;
    QByteArrayList replies;
    // The twin runs each command as a line of its own, which starts at the root, so the path rule
    // under test has no part in the expected text. The LF is cut off each reply, as the joined
    // line carries a single one at its end.
    for (const QByteArray &command : answered)
        replies << twin.execute(command).chopped(1);
    // Joining an empty list and adding LF would expect "\n", whereas a line that answers nothing
    // must return no bytes.
    QCOMPARE(instrument.execute(line), replies.isEmpty() ? QByteArray() : replies.join(';') + '\n');
    for (int i = 0; i < undefined; ++i)
        QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("-113,\"Undefined header\"\n"));
    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("0,\"No error\"\n"));
}

// The path does not carry over from one line to the next.
void TestInstrument::eachLineStartsAtTheRoot() {
    Instrument instrument;
    // This line must succeed, as it is the one that sets the path to MEAS. If that path survived,
    // the next line would be answered as MEAS:CURR? and not refused.
    QVERIFY(!instrument.execute("MEAS:VOLT?").isEmpty());
    QCOMPARE(instrument.execute("CURR?"), QByteArray());
    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("-113,\"Undefined header\"\n"));
}

void TestInstrument::readingsAreNr3InRange_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // The limits come from the instrument's own constants, so changing a nominal value or a spread
    // moves the expected range along with the readings.
    const double vLow = Instrument::NominalVoltage - Instrument::VoltageSpread;
    const double vHigh = Instrument::NominalVoltage + Instrument::VoltageSpread;
    const double iLow = Instrument::NominalCurrent - Instrument::CurrentSpread;
    const double iHigh = Instrument::NominalCurrent + Instrument::CurrentSpread;
    QTest::newRow("MEAS:VOLT?") << QByteArray("MEAS:VOLT?") << vLow << vHigh;
    QTest::newRow("measure:voltage?") << QByteArray("measure:voltage?") << vLow << vHigh;
    QTest::newRow("optional nodes") << QByteArray("Meas:Scal:Volt:DC?") << vLow << vHigh;
    QTest::newRow("MEAS:CURR?") << QByteArray("MEAS:CURR?") << iLow << iHigh;
    QTest::newRow("MEASure:CURRent?") << QByteArray("MEASure:CURRent?") << iLow << iHigh;
    // The product of the two lows and that of the two highs bound the power only while both ranges
    // lie above zero. A spread larger than its nominal value would break these limits.
    QTest::newRow("MEAS:POW?") << QByteArray("MEAS:POW?") << vLow * iLow << vHigh * iHigh;
    QTest::newRow("meas:power?") << QByteArray("meas:power?") << vLow * iLow << vHigh * iHigh;
}

void TestInstrument::readingsAreNr3InRange() {
    QFETCH(QByteArray, query);
    QFETCH(double, low);
    QFETCH(double, high);

    // A sign, one digit, five decimals and a signed two-digit exponent, such as +1.23456E+01, then
    // the LF. The anchored pattern has to cover the whole reply, so stray bytes before or after
    // the number fail. The static object is built once for all rows.
    static const QRegularExpression nr3(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]\\d\\.\\d{5}E[+-]\\d{2}\n")));
    Instrument instrument;
    // Readings change from one query to the next, so a single sample could hide a value outside
    // the range or one formatted differently.
    for (int i = 0; i < 200; ++i) {
        const QByteArray reply = instrument.execute(query);
        QVERIFY2(nr3.match(QString::fromLatin1(reply)).hasMatch(), reply.constData());
        const double value = reply.toDouble();
        QVERIFY2(value >= low && value <= high, reply.constData());
    }
}

void TestInstrument::readingsVary() {
    Instrument instrument;
    // Compares the reply text of two successive readings. Equal seeds repeat the same sequence, so
    // the outcome does not change from run to run.
    const QByteArray first = instrument.execute("MEAS:VOLT?");
    QVERIFY(first != instrument.execute("MEAS:VOLT?"));
}

// Instruments with the same seed live through the same moments.
void TestInstrument::powerIsVoltageTimesCurrentOfOneMoment() {
    for (quint32 seed = 1; seed <= 20; ++seed) {
        // Three instruments are needed because a second query on the same one would belong to a
        // later moment. Each answers only its first query, so voltage, current and power describe
        // the same instant.
        Instrument forVoltage(seed);
        Instrument forCurrent(seed);
        Instrument forPower(seed);
        const double voltage = forVoltage.execute("MEAS:VOLT?").toDouble();
        const double current = forCurrent.execute("MEAS:CURR?").toDouble();
        const double power = forPower.execute("MEAS:POW?").toDouble();
        // Six significant digits leave a relative rounding error of at most 5e-6 per figure.
        // Voltage, current and power together can thus differ by about 1.5e-5, just under the
        // tolerance. It is scaled by the power itself, so the check relies on a positive power.
        QVERIFY2(qAbs(power - voltage * current) <= 2e-5 * power,
                 qPrintable(QStringLiteral("%1 V * %2 A != %3 W")
                                .arg(QString::number(voltage), QString::number(current),
                                     QString::number(power))));
    }
}

void TestInstrument::errorQueueKeepsOrderAndReportsOverflow() {
    Instrument instrument;
    // A different error goes in first, so that the readout shows the oldest entry leaving first.
    instrument.execute("*SRE 300");
    // Counting from 1 adds one entry less than the queue holds, which fills it exactly together
    // with the first error.
    for (int i = 1; i < Instrument::ErrorQueueSize; ++i)
        instrument.execute("bogus");
    // Two more errors meet a full queue. The newest entry is replaced by the overflow notice and
    // neither error is kept. The second overflow adds no second notice.
    instrument.execute("*SRE x;*SRE 1,2");

    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("-222,\"Data out of range\"\n"));
    // One undefined header fewer comes out than went in, as the last one gave way to the notice.
    // With a size of 4 that is -222, twice -113, then -350: four entries in all.
    for (int i = 1; i < Instrument::ErrorQueueSize - 1; ++i)
        QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("-113,\"Undefined header\"\n"));
    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("-350,\"Queue overflow\"\n"));
    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("0,\"No error\"\n"));
}

void TestInstrument::statusByteBits() {
    Instrument instrument;
    instrument.execute("bogus");
    // Bit 2, worth 4, says that the error queue is not empty. The event bit of the same failure
    // does not show here, as no event has been enabled.
    QCOMPARE(instrument.statusByte(), quint8(4));
    QCOMPARE(instrument.execute("*STB?"), QByteArray("4\n"));
    // Enabling bit 2 adds the summary bit 6: 4 + 64 = 68.
    QCOMPARE(instrument.execute("*SRE 4;*STB?"), QByteArray("68\n"));
    // The failure also set event bit 5, worth 32. Reading the register clears it but leaves the
    // error queue alone, so bit 2 lasts until the entry itself is read.
    QCOMPARE(instrument.execute("*ESR?"), QByteArray("32\n"));
    QCOMPARE(instrument.execute("*ESR?"), QByteArray("0\n"));
    instrument.execute("SYST:ERR?");
    QCOMPARE(instrument.execute("*STB?"), QByteArray("0\n"));
}

void TestInstrument::eventSummaryFollowsEventEnable() {
    Instrument instrument;
    instrument.execute("*ESE 32;*SRE 32;bogus");
    // The byte sent is the full status: 4 for the queued error, 32 for the enabled event and 64
    // for the summary give 100, although only the 32 was enabled for requests.
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(100));
    instrument.execute("SYST:ERR?");
    QCOMPARE(instrument.execute("*STB?"), QByteArray("96\n"));
    // With the mask on 16 the recorded event 32 no longer counts, so bit 5 falls and takes bit 6
    // with it. The event stays in its register, as the next read shows: the mask filters events
    // and does not erase them.
    QCOMPARE(instrument.execute("*ESE 16;*STB?"), QByteArray("0\n"));
    QCOMPARE(instrument.execute("*ESR?"), QByteArray("32\n"));
}

void TestInstrument::serviceRequestOnRisingEdgeOnly() {
    Instrument instrument;
    QCOMPARE(instrument.execute("*SRE 4 ; typingerror"), QByteArray());
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(68));
    // Taking a request removes it. The empty optional means that none is waiting, which differs
    // from a request with status byte 0.
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());

    // A second error while the queue still holds the first leaves bit 2 set. Without a rising edge
    // there is no new request.
    instrument.execute("*SRE 4 ; typingerror");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());

    // Two errors are queued by now, so it takes two reads to empty the queue and let bit 2 fall.
    // The fall itself requests nothing.
    instrument.execute("syst:err?");
    instrument.execute("syst:err?");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());
    instrument.execute("*SRE 4 ; typingerror");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(68));

    // Fall and rise within one line.
    instrument.execute("*CLS;bogus;*CLS;bogus");
    // The bit is still set from the line before, so the first *CLS is needed to let it fall. Each
    // "bogus" then raises it anew, and both requests must wait in a queue. Comparing only the
    // state before and after the line would miss them.
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(68));
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(68));
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());
}

void TestInstrument::serviceRequestWhenEnablingAPendingCondition() {
    Instrument instrument;
    instrument.execute("bogus");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());
    // The error came while the mask was 0, so nothing was requested then. Writing the mask raises
    // bit 6 just as a new condition would, and the request follows without another error.
    instrument.execute("*SRE 4");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(68));
}

void TestInstrument::serviceRequestForEachNewEnabledBit() {
    Instrument instrument;
    // 36 enables both the error queue (4) and the event summary (32). One failure raises the two
    // together and makes a single request with 4 + 32 + 64 = 100.
    instrument.execute("*SRE 36;*ESE 32;bogus");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(100));
    // Clears the event, so bit 5 falls while bit 2 keeps the summary bit 6 set. The next failure
    // raises bit 5 again and must make a request, so edges are followed for each enabled bit and
    // not on bit 6 alone.
    instrument.execute("*ESR?");
    instrument.execute("bogus");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(100));
    instrument.execute("bogus");
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());
}

void TestInstrument::messageAvailableWhileAResponseIsQueued() {
    Instrument instrument;
    // The 1 from *OPC? is waiting in the reply when *STB? runs, which sets bit 4, worth 16. Once
    // execute() has handed the line's reply over, the bit is clear again.
    QCOMPARE(instrument.execute("*OPC?;*STB?"), QByteArray("1;16\n"));
    QCOMPARE(instrument.statusByte(), quint8(0));

    instrument.execute("*SRE 16");
    QCOMPARE(instrument.execute("*IDN?").isEmpty(), false);
    // The queued reply itself is the reason here: 16 + 64 = 80. By the time the caller can take
    // the request, the reply has already been returned.
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(80));
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest());
}

void TestInstrument::clearStatusEmptiesQueueAndEvents() {
    Instrument instrument;
    instrument.execute("*ESE 32;*SRE 4;bogus;bogus");
    // *STB? comes first among the queries because a reply queued ahead of it would add 16. *CLS
    // empties the queue and the event register, but both enable masks survive it, as the next line
    // checks.
    QCOMPARE(instrument.execute("*CLS;*STB?;*ESR?;SYST:ERR?"), QByteArray("0;0;0,\"No error\"\n"));
    QCOMPARE(instrument.execute("*ESE?;*SRE?"), QByteArray("32;4\n"));
}

void TestInstrument::resetLeavesStatusAlone() {
    Instrument instrument;
    const QByteArray first = instrument.execute("MEAS:VOLT?");
    // The failure precedes *RST in the same line, so its error, its event and both masks exist
    // when the reset runs. The status of 100 afterwards is 4 + 32 + 64, with nothing lost.
    instrument.execute("*ESE 32;*SRE 4;bogus;*RST");
    QCOMPARE(instrument.execute("*STB?;*ESE?;*SRE?"), QByteArray("100;32;4\n"));
    QCOMPARE(instrument.execute("SYST:ERR?"), QByteArray("-113,\"Undefined header\"\n"));
    // The reset does start the readings over: the next voltage equals the very first one.
    QCOMPARE(instrument.execute("MEAS:VOLT?"), first);
}

void TestInstrument::overlongLineQueuesTooMuchData() {
    Instrument instrument;
    instrument.execute("*SRE 4");
    // Reports a line that was never passed to execute(). It must still act like any other failure:
    // queue -223, set event bit 4 (16) and raise a request under the mask set before.
    instrument.discardOverlongLine();
    QCOMPARE(instrument.takeServiceRequest(), ServiceRequest(68));
    QCOMPARE(instrument.execute("*ESR?;SYST:ERR?"), QByteArray("16;-223,\"Too much data\"\n"));
}

// Supplies main() with an application object that needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestInstrument)

#include "tst_instrument.moc"
