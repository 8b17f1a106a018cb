// Reply lines read as IEEE 488.2 numbers: what becomes a reading, and what never becomes a 0.

#include "readings/replynumber.h"

#include <QTest>

#include <cmath>
#include <limits>

// QTest::addColumn<Kind>() and QFETCH pass cells through Qt's meta-type system, so the enum has to
// be declared to it before either is used below. Each row of parse_data() becomes one call of
// parse(), which reads the reply and compares kind, value, text and unit.
Q_DECLARE_METATYPE(ReplyNumber::Kind)

class TestReplyNumber : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

// Cells are streamed in the order of the addColumn calls and must have exactly the column's type.
// That is why the replies are wrapped in QByteArray(): QTest would store a bare literal as a
// QString.
void TestReplyNumber::parse_data() {
    using Kind = ReplyNumber::Kind;
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Kind>("kind");
    // For NotANumber and NoNumber rows the 0.0 is only a filler that parse() does not compare.
    QTest::addColumn<double>("value");
    // The number as the instrument sent it, without blanks and unit: "+146" keeps its plus
    // although the value is 146.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("unit");
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("NR1") << QByteArray("146") << Kind::Value << 146.0 << QByteArray("146")
                         << QByteArray();
    QTest::newRow("NR1 plus") << QByteArray("+146") << Kind::Value << 146.0 << QByteArray("+146")
                              << QByteArray();
    QTest::newRow("NR1 minus") << QByteArray("-7") << Kind::Value << -7.0 << QByteArray("-7")
                               << QByteArray();
    QTest::newRow("NR1 leading zeros")
        << QByteArray("0012") << Kind::Value << 12.0 << QByteArray("0012") << QByteArray();
    QTest::newRow("NR2") << QByteArray("12.3") << Kind::Value << 12.3 << QByteArray("12.3")
                         << QByteArray();
    QTest::newRow("NR2 negative") << QByteArray("-0.25") << Kind::Value << -0.25
                                  << QByteArray("-0.25") << QByteArray();
    QTest::newRow("NR2 no whole digits")
        << QByteArray(".5") << Kind::Value << 0.5 << QByteArray(".5") << QByteArray();
    QTest::newRow("NR2 no fraction digits")
        << QByteArray("5.") << Kind::Value << 5.0 << QByteArray("5.") << QByteArray();
    QTest::newRow("NR3") << QByteArray("1.23E+6") << Kind::Value << 1.23e6 << QByteArray("1.23E+6")
                         << QByteArray();
    QTest::newRow("NR3 lower case, negative exponent")
        << QByteArray("-4.5e-3") << Kind::Value << -4.5e-3 << QByteArray("-4.5e-3") << QByteArray();
    QTest::newRow("NR3 meter format") << QByteArray("+1.23456789E+00") << Kind::Value << 1.23456789
                                      << QByteArray("+1.23456789E+00") << QByteArray();
    // Blanks at either end, the CR of a line end included, must land neither in the text nor in
    // the unit.
    QTest::newRow("spaces, tab and CR around") << QByteArray(" \t-1.5E2 \r") << Kind::Value
                                               << -150.0 << QByteArray("-1.5E2") << QByteArray();
    // The exponent is taken before the unit starts, so "+1.2E-3VDC" splits into "+1.2E-3" and
    // "VDC", not at the E.
    QTest::newRow("unit") << QByteArray("+1.2E-3VDC") << Kind::Value << 1.2e-3
                          << QByteArray("+1.2E-3") << QByteArray("VDC");
    QTest::newRow("unit after NR1")
        << QByteArray("50OHM\r") << Kind::Value << 50.0 << QByteArray("50") << QByteArray("OHM");
    // An E counts as an exponent only when digits follow; here V follows, so "3.0EV" is 3.0 with
    // the unit "EV".
    QTest::newRow("E without digits begins the unit")
        << QByteArray("3.0EV") << Kind::Value << 3.0 << QByteArray("3.0") << QByteArray("EV");
    // The value becomes infinity instead of 9.9e37, while the text keeps the digits that were
    // sent.
    QTest::newRow("overload") << QByteArray("9.9E37") << Kind::Overload << inf
                              << QByteArray("9.9E37") << QByteArray();
    // The same number with more digits, so recognising it must rest on the value and not on the
    // spelling "9.9E37".
    QTest::newRow("overload as meters write it")
        << QByteArray("+9.90000000E+37") << Kind::Overload << inf << QByteArray("+9.90000000E+37")
        << QByteArray();
    QTest::newRow("negative overload")
        << QByteArray("-9.9E37") << Kind::Overload << -inf << QByteArray("-9.9E37") << QByteArray();
    QTest::newRow("overload with unit") << QByteArray("9.9E37VDC") << Kind::Overload << inf
                                        << QByteArray("9.9E37") << QByteArray("VDC");
    // 9.91E37 is larger than the overload's 9.9E37, so a plain "at least 9.9E37" test would take
    // it for an overload.
    QTest::newRow("not a number") << QByteArray("9.91E37") << Kind::NotANumber << 0.0
                                  << QByteArray("9.91E37") << QByteArray();
    QTest::newRow("not a number as meters write it")
        << QByteArray("+9.91000000E+37") << Kind::NotANumber << 0.0 << QByteArray("+9.91000000E+37")
        << QByteArray();
    // Just below 9.9E37 a large reading is still an ordinary one.
    QTest::newRow("near the overload is a number")
        << QByteArray("9.89E37") << Kind::Value << 9.89e37 << QByteArray("9.89E37") << QByteArray();
    // Well formed, but a double ends near 1.8E308. It is expected as NotANumber, with its text
    // kept, and not as an Overload.
    QTest::newRow("beyond a double")
        << QByteArray("1E400") << Kind::NotANumber << 0.0 << QByteArray("1E400") << QByteArray();
    QTest::newRow("list takes its first value")
        << QByteArray("1.5,2.5,3.5") << Kind::Value << 1.5 << QByteArray("1.5") << QByteArray();
    // The semicolon separates the responses of a compound query, so the 0 after it belongs to
    // another answer and is dropped.
    QTest::newRow("responses of a compound query")
        << QByteArray("-2E-1;0") << Kind::Value << -0.2 << QByteArray("-2E-1") << QByteArray();
    // The blank between the unit and the comma must not become part of the unit.
    QTest::newRow("list with units and spaces")
        << QByteArray(" 4VDC , 5VDC") << Kind::Value << 4.0 << QByteArray("4") << QByteArray("VDC");
    // A later item does not stand in for the first: the 5 is not read.
    QTest::newRow("list whose first value is junk")
        << QByteArray("ERR,5") << Kind::NoNumber << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("empty") << QByteArray() << Kind::NoNumber << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("only spaces") << QByteArray("  \r") << Kind::NoNumber << 0.0 << QByteArray()
                                 << QByteArray();
    QTest::newRow("identification")
        << QByteArray("VEXA,ETH-1,0,1.0") << Kind::NoNumber << 0.0 << QByteArray() << QByteArray();
    // The code in front is a number by itself, so the entry reads as -113 and the quoted words are
    // dropped with the rest of the list.
    QTest::newRow("error entry") << QByteArray("-113,\"Undefined header\"") << Kind::Value << -113.0
                                 << QByteArray("-113") << QByteArray();
    QTest::newRow("sign alone") << QByteArray("-") << Kind::NoNumber << 0.0 << QByteArray()
                                << QByteArray();
    QTest::newRow("point alone") << QByteArray(".") << Kind::NoNumber << 0.0 << QByteArray()
                                 << QByteArray();
    // The whole reply is refused; reading 1.2 and taking ".3" for a unit would invent a reading.
    QTest::newRow("two points") << QByteArray("1.2.3") << Kind::NoNumber << 0.0 << QByteArray()
                                << QByteArray();
    QTest::newRow("digits after the unit")
        << QByteArray("1V2") << Kind::NoNumber << 0.0 << QByteArray() << QByteArray();
    QTest::newRow("space inside") << QByteArray("1 2") << Kind::NoNumber << 0.0 << QByteArray()
                                  << QByteArray();
    // The comma is a list separator here whatever the locale, so "1,5" is 1 followed by a second
    // item, not 1.5.
    QTest::newRow("decimal comma")
        << QByteArray("1,5") << Kind::Value << 1.0 << QByteArray("1") << QByteArray();
    QTest::newRow("hexadecimal") << QByteArray("#HFF") << Kind::NoNumber << 0.0 << QByteArray()
                                 << QByteArray();
    // C's strtod() would accept this word as infinity; here an overload has to come as a number.
    QTest::newRow("words for infinity")
        << QByteArray("INF") << Kind::NoNumber << 0.0 << QByteArray() << QByteArray();
    // The explicit length keeps the NUL in the array. Without it the constructor would stop there
    // and the row would test a plain "1".
    QTest::newRow("NUL after it") << QByteArray("1\0", 2) << Kind::NoNumber << 0.0 << QByteArray()
                                  << QByteArray();
}

void TestReplyNumber::parse() {
    QFETCH(const QByteArray, reply);
    QFETCH(const ReplyNumber::Kind, kind);
    QFETCH(const double, value);
    QFETCH(const QByteArray, text);
    QFETCH(const QByteArray, unit);

    const ReplyNumber number = ReplyNumber::parse(reply);
    QCOMPARE(number.kind, kind);
    // The other two kinds promise nothing about value, so callers have to look at kind before they
    // use it.
    if (kind == ReplyNumber::Kind::Value || kind == ReplyNumber::Kind::Overload)
        QCOMPARE(number.value, value);
    QCOMPARE(number.text.toByteArray(), text);
    QCOMPARE(number.unit.toByteArray(), unit);
}

QTEST_GUILESS_MAIN(TestReplyNumber)
#include "tst_replynumber.moc"
