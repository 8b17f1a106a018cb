// How reply bytes read in the Answer box, and which bytes a typed command becomes.

#include "link/lineframing.h"

#include <QTest>

class TestLineFraming : public QObject {
    Q_OBJECT

private slots:
    void displayText_data();
    void displayText();
    void commandLine_data();
    void commandLine();
};

namespace {
QString latin1Characters(std::initializer_list<ushort> codes) {
    QString text;
    for (const ushort code : codes)
        text += QChar(code);
    return text;
}

// Every byte value but LF, in order.
QByteArray everyByteButLineEnd() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != '\n')
            bytes += char(value);
    }
    return bytes;
}

QString everyCharacterButLineEnd() {
    QString text;
    for (ushort code = 0; code < 256; ++code) {
        if (code != '\n')
            text += QChar(code);
    }
    return text;
}
} // namespace

// Each arrival is rendered by itself and the pieces are appended, as the
// reply display does; so a table row is a sequence of arrivals.
void TestLineFraming::displayText_data() {
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one reading") << QByteArrayList{"1.23\n"} << QStringLiteral("1.23<LF>");
    QTest::newRow("reply split over two arrivals")
        << QByteArrayList{"AB", "C\n"} << QStringLiteral("ABC<LF>");
    QTest::newRow("two replies in one arrival")
        << QByteArrayList{"5\n6\n"} << QStringLiteral("5<LF>6<LF>");
    QTest::newRow("split just before the LF")
        << QByteArrayList{"1.23", "\n"} << QStringLiteral("1.23<LF>");
    QTest::newRow("arrival without LF") << QByteArrayList{"+1.2E"} << QStringLiteral("+1.2E");
    QTest::newRow("only line ends") << QByteArrayList{"\n\n"} << QStringLiteral("<LF><LF>");
    QTest::newRow("CR copied") << QByteArrayList{"OK\r\n"} << QStringLiteral("OK\r<LF>");
    QTest::newRow("NUL copied") << QByteArrayList{QByteArray("a\0b\n", 4)}
                                << latin1Characters({'a', 0, 'b'}) + QStringLiteral("<LF>");
    QTest::newRow("bytes above 127 as Latin-1")
        << QByteArrayList{"\x80\xb5"
                          "A\xff\n"}
        << latin1Characters({0x80, 0xb5, 'A', 0xff}) + QStringLiteral("<LF>");
    QTest::newRow("every byte but LF is its own character")
        << QByteArrayList{everyByteButLineEnd()} << everyCharacterButLineEnd();
    QTest::newRow("empty arrival") << QByteArrayList{""} << QString();
    // Past what a 16-bit position counter can walk.
    QTest::newRow("arrival of 70000 bytes") << QByteArrayList{QByteArray(70000, 'x') + "\n7"}
                                            << QString(70000, u'x') + QStringLiteral("<LF>7");
}

void TestLineFraming::displayText() {
    QFETCH(const QByteArrayList, arrivals);
    QFETCH(const QString, shown);

    QString answer;
    for (const QByteArray &arrival : arrivals)
        answer += Vexa::displayText(arrival);
    QCOMPARE(answer, shown);
}

void TestLineFraming::commandLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("default command") << QStringLiteral("*idn?") << QByteArray("*idn?\n");
    QTest::newRow("case kept") << QStringLiteral("Meas:Volt?") << QByteArray("Meas:Volt?\n");
    QTest::newRow("spaces kept") << QStringLiteral("  *SRE 4 ; x ")
                                 << QByteArray("  *SRE 4 ; x \n");
    QTest::newRow("only spaces") << QStringLiteral("   ") << QByteArray("   \n");
    QTest::newRow("Latin-1 characters") << latin1Characters({0xb5, 'A', ' ', 0xe4, 0xff})
                                        << QByteArray("\xb5"
                                                      "A \xe4\xff\n");
    QTest::newRow("no single-byte form") << latin1Characters({'U', '=', 0x2126}) // OHM SIGN
                                         << QByteArray("U=?\n");
    // One character, though two UTF-16 units: still one byte on the wire.
    QTest::newRow("character beyond 16 bits")
        << QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b")
        << QByteArray("a?b\n");
    QTest::newRow("empty text") << QString() << QByteArray("\n");
}

void TestLineFraming::commandLine() {
    QFETCH(const QString, text);
    QFETCH(const QByteArray, line);

    QCOMPARE(Vexa::commandLine(text), line);
}

QTEST_APPLESS_MAIN(TestLineFraming)
#include "tst_lineframing.moc"
