// The status byte as the STB Register box's tooltip reads it out.

#include "link/statusbyte.h"

#include <QTest>

// Checks Vexa::statusByteDescription(), whose text is the value in decimal, a colon and the names
// of the set bits from 7 down to 0, or "no bit set" for zero.
class TestStatusByte : public QObject {
    Q_OBJECT

private slots:
    void description_data();
    void description();
};

void TestStatusByte::description_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("read");

    QTest::newRow("0") << 0 << QStringLiteral("0: no bit set");
    QTest::newRow("1") << 1 << QStringLiteral("1: instrument-specific (bit 0)");
    QTest::newRow("64") << 64 << QStringLiteral("64: service request (bit 6)");
    // 68 is 64 + 4, so bits 6 and 2 are named, the higher one first.
    QTest::newRow("68") << 68
                        << QStringLiteral(
                               "68: service request (bit 6), error queue not empty (bit 2)");
    // With every bit set, the row fixes all eight names; bits 1 and 0 share one and differ only in
    // the number.
    QTest::newRow("255") << 255
                         << QStringLiteral(
                                "255: operation status (bit 7), service request (bit 6), "
                                "standard event (bit 5), message available (bit 4), "
                                "questionable status (bit 3), error queue not empty (bit 2), "
                                "instrument-specific (bit 1), instrument-specific (bit 0)");
}

// The column is int so that rows can hold plain numbers; they must stay within 0 to 255, or the
// cast to quint8 would drop the higher bits.
void TestStatusByte::description() {
    QFETCH(int, status);
    QFETCH(QString, read);
    QCOMPARE(Vexa::statusByteDescription(quint8(status)), read);
}

QTEST_MAIN(TestStatusByte)
#include "tst_statusbyte.moc"
