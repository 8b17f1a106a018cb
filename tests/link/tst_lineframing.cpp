// Which bytes a typed command becomes.

#include "link/lineframing.h"

#include <QTest>

// Checks Vexa::commandLine(), which turns typed text into the bytes to send: one Latin-1 byte per
// character, '?' for a character Latin-1 lacks, and a newline at the end. Each row pairs a text
// with its exact bytes.
class TestLineFraming : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

namespace {
// Building the text from character codes keeps the test independent of the source file's encoding.
QString latin1Characters(std::initializer_list<ushort> codes) {
    QString text;
    for (const ushort code : codes)
        text += QChar(code);
    return text;
}

} // namespace

void TestLineFraming::commandLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("default command") << QStringLiteral("*idn?") << QByteArray("*idn?\n");
    QTest::newRow("case kept") << QStringLiteral("Meas:Volt?") << QByteArray("Meas:Volt?\n");
    QTest::newRow("spaces kept") << QStringLiteral("  *SRE 4 ; x ")
                                 << QByteArray("  *SRE 4 ; x \n");
    QTest::newRow("only spaces") << QStringLiteral("   ") << QByteArray("   \n");
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // "\xb5A" would be read as a single escape.
    QTest::newRow("Latin-1 characters") << latin1Characters({0xb5, 'A', ' ', 0xe4, 0xff})
                                        << QByteArray("\xb5"
                                                      "A \xe4\xff\n");
    QTest::newRow("no single-byte form") << latin1Characters({'U', '=', 0x2126}) // OHM SIGN
                                         << QByteArray("U=?\n");
    // One character, though two UTF-16 units: still one byte on the wire.
    QTest::newRow("character beyond 16 bits")
        << QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b")
        << QByteArray("a?b\n");
    // Even a null QString gives a line, consisting of the newline alone.
    QTest::newRow("empty text") << QString() << QByteArray("\n");
}

void TestLineFraming::commandLine() {
    QFETCH(const QString, text);
    QFETCH(const QByteArray, line);

    QCOMPARE(Vexa::commandLine(text), line);
}

// No application object is created; the conversion is a plain function call.
QTEST_APPLESS_MAIN(TestLineFraming)
#include "tst_lineframing.moc"
