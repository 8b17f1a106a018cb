// The Answer box keeps the newest text, exactly, and shows its end, with
// control characters drawn as boxes holding their names.

#include "link/controlnames.h"
#include "link/lineframing.h"
#include "widgets/answerbox.h"

#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

class TestAnswerBox : public QObject {
    Q_OBJECT

private slots:
    void holdsArrivals_data();
    void holdsArrivals();
    void keepsNewestCharacters_data();
    void keepsNewestCharacters();
    void clearForgetsEverything();
    void showsNewestTail_data();
    void showsNewestTail();
    void repaintsAfterAppend();
    void readsControlCharactersAsPictures_data();
    void readsControlCharactersAsPictures();
    void drawsControlCharactersAsBoxes();
    void drawsLineEndMarkerAsBox_data();
    void drawsLineEndMarkerAsBox();
    void reportsChangesOncePerFrame_data();
    void reportsChangesOncePerFrame();
};

namespace {
constexpr qsizetype Capacity = AnswerBox::Capacity;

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

// A text in which no stretch repeats, so a piece that is off by a few
// characters cannot compare equal: "0,1,2,3,...".
QString numberedText(qsizetype length) {
    QString text;
    text.reserve(length + 16);
    for (int n = 0; text.size() < length; ++n)
        text += QString::number(n) + u',';
    text.truncate(length);
    return text;
}

QImage picture(QWidget &widget) {
    return widget.grab().toImage();
}

QRect areaInWindow(const QWidget &widget) {
    return {widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()};
}

// The box as it would be painted now, over its window's background.
QImage paintedNow(QWidget &widget) {
    return widget.window()
        ->grab(areaInWindow(widget))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Inside the panel's frame, where only text is drawn.
QImage inside(AnswerBox &box) {
    return picture(box)
        .copy(box.rect().adjusted(4, 4, -4, -4))
        .convertToFormat(QImage::Format_RGB32);
}

// The longest stretch of one row drawn solid in the ink colour, as a rect
// one pixel high: the top of a control character's box. Text at the box's
// size has no stroke half as long.
QRect longestInkRun(const QImage &image, QRgb ink) {
    QRect longest;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && image.pixel(end, y) == ink)
                ++end;
            if (end - x > longest.width())
                longest = QRect(x, y, end - x, 1);
            x = end + 1;
        }
    }
    return longest;
}

// The columns holding anything but the paper colour.
std::pair<int, int> inkedColumns(const QImage &image, QRgb paper) {
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != paper) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
        }
    }
    return {first, last};
}

// Every code the box draws as a box: the C0 controls, DEL and the C1 controls.
QList<char16_t> boxedCodes() {
    QList<char16_t> codes;
    for (char16_t code = 0; code <= 0x9f; ++code) {
        if (code < 0x20 || code >= 0x7f)
            codes.append(code);
    }
    return codes;
}

// What the window system was last given of the box.
QImage onScreen(QWidget &widget) {
    QWidget *window = widget.window();
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .copy(areaInWindow(widget))
        .convertToFormat(QImage::Format_RGB32);
}
} // namespace

// Rows give the lengths of the pieces appended, one after the other.
// How reply bytes read in the box: each arrival is appended by itself, so a
// table row is a sequence of arrivals, and a reply split over two reads on.
void TestAnswerBox::holdsArrivals_data() {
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

void TestAnswerBox::holdsArrivals() {
    QFETCH(const QByteArrayList, arrivals);
    QFETCH(const QString, shown);

    AnswerBox box;
    for (const QByteArray &arrival : arrivals)
        box.appendReply(arrival);
    QCOMPARE(box.text(), shown);
}

void TestAnswerBox::keepsNewestCharacters_data() {
    QTest::addColumn<QList<qsizetype>>("pieces");

    QTest::newRow("short reply") << QList<qsizetype>{17};
    QTest::newRow("exactly the capacity") << QList<qsizetype>{Capacity};
    QTest::newRow("one reply longer than the capacity") << QList<qsizetype>{Capacity + 12345};
    QTest::newRow("long reply after short ones") << QList<qsizetype>{10, 20, 3 * Capacity};
    QTest::newRow("short ones after a long reply") << QList<qsizetype>{Capacity + 1, 5, 7};
    QTest::newRow("pieces just under the capacity")
        << QList<qsizetype>{Capacity - 1, Capacity - 1, Capacity - 1};
    QTest::newRow("a piece reaching twice the capacity exactly")
        << QList<qsizetype>{Capacity, Capacity - 3, 3, 1};

    // Readings of a streaming instrument, across the trim point several times.
    QList<qsizetype> stream;
    for (qsizetype total = 0; total < 5 * Capacity + 333; total += 14)
        stream << 14;
    QTest::newRow("many short readings") << stream;
}

void TestAnswerBox::keepsNewestCharacters() {
    QFETCH(const QList<qsizetype>, pieces);

    qsizetype total = 0;
    for (const qsizetype length : pieces)
        total += length;
    const QString sent = numberedText(total);

    AnswerBox box;
    qsizetype at = 0;
    for (const qsizetype length : pieces) {
        box.append(sent.mid(at, length));
        at += length;
    }
    const QString kept = box.text();
    QCOMPARE(kept.size(), qMin(total, Capacity));
    QVERIFY(kept == sent.right(Capacity));
}

void TestAnswerBox::clearForgetsEverything() {
    AnswerBox box;
    box.append(numberedText(2 * Capacity - 5));
    box.append(QStringLiteral("12345678"));
    box.clear();
    QCOMPARE(box.text(), QString());

    box.append(QStringLiteral("OK<LF>"));
    QCOMPARE(box.text(), QStringLiteral("OK<LF>"));
}

// Rows give what fills the box between its head and its tail.
void TestAnswerBox::showsNewestTail_data() {
    QTest::addColumn<QString>("filler");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("otherTail");

    QTest::newRow("text") << QString(5000, u'-') << QStringLiteral("+1.234E+00<LF>")
                          << QStringLiteral("VEXA,ETH,1.0<LF>");
    // Boxes are wider than letters, and the whole tail must still fit.
    QTest::newRow("control characters")
        << QString(5000, QChar(0x1b)) << QStringLiteral("+1.234E+00\r<LF>")
        << QStringLiteral("+1.234E+00\x01<LF>");
    QTest::newRow("text after control characters")
        << QString(5000, QChar(0x85)) << QStringLiteral("+1.234E+00,+5.002E+00,+2.301E+02<LF>")
        << QStringLiteral("+1.234E+00,+5.002E+00,+2.301E+03<LF>");
}

// Two boxes with different heads and the same tail look alike; a different
// tail looks different. So the box shows the newest text, not the oldest.
void TestAnswerBox::showsNewestTail() {
    QFETCH(QString, filler);
    QFETCH(QString, tail);
    QFETCH(QString, otherTail);

    AnswerBox first;
    AnswerBox second;
    AnswerBox third;
    AnswerBox empty;
    for (AnswerBox *box : {&first, &second, &third, &empty})
        box->resize(300, 25);
    first.append(QStringLiteral("HEAD ONE") + filler + tail);
    second.append(QStringLiteral("OTHER START") + filler + tail);
    third.append(QStringLiteral("HEAD ONE") + filler + otherTail);

    const QImage shown = picture(first);
    QCOMPARE(picture(second), shown);
    QVERIFY(picture(third) != shown);
    QVERIFY(picture(empty) != shown);
}

void TestAnswerBox::repaintsAfterAppend() {
    QWidget window;
    window.resize(400, 60);
    auto *box = new AnswerBox(&window);
    box->setGeometry(20, 15, 300, 25);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage emptyBox = paintedNow(*box);
    QTRY_COMPARE(onScreen(*box), emptyBox);

    // Many appends in one go, as a fast stream gives; the last one must show.
    for (int n = 0; n < 1000; ++n)
        box->append(numberedText(40) + QStringLiteral("<LF>"));
    box->append(QStringLiteral("LAST READING<LF>"));
    const QImage newest = paintedNow(*box);
    QVERIFY(newest != emptyBox);
    QTRY_COMPARE(onScreen(*box), newest);
}

// Rows give what the box holds and what screen readers and the clipboard
// get of it: one character for one, so that offsets agree.
void TestAnswerBox::readsControlCharactersAsPictures_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("read");

    for (char16_t code = 0; code < 0x20; ++code) {
        QTest::newRow(Vexa::controlName(code).data())
            << QString(QChar(code)) << QString(QChar(0x2400 + code));
    }
    QTest::newRow("DEL") << QStringLiteral("\x7f") << QStringLiteral("\u2421");
    // The C1 controls are drawn as boxes too, but read as they are.
    for (char16_t code = 0x80; code < 0xa0; ++code) {
        QTest::addRow("x%X", unsigned(code)) << QString(QChar(code)) << QString(QChar(code));
    }
    QTest::newRow("printable") << QStringLiteral(" ~\u00a0\u00ff")
                               << QStringLiteral(" ~\u00a0\u00ff");
    QTest::newRow("a reply ended by CR LF")
        << QStringLiteral("MANUFACTURE,INSTR2013,0,01-02\r<LF>")
        << QStringLiteral("MANUFACTURE,INSTR2013,0,01-02\u240d<LF>");
    QTest::newRow("mixed") << QStringLiteral("A\tB\rC") + QChar(0) + QStringLiteral("D\x85<LF>")
                           << QStringLiteral("A\u2409B\u240dC\u2400D\x85<LF>");
}

void TestAnswerBox::readsControlCharactersAsPictures() {
    QFETCH(QString, held);
    QFETCH(QString, read);

    AnswerBox box;
    box.append(held);
    QCOMPARE(box.text(), held);
    QCOMPARE(box.drawnText(), read);
    for (qsizetype from = 0; from < held.size(); ++from)
        QCOMPARE(box.drawnText(from, 3), read.mid(from, 3));
    QCOMPARE(box.drawnText(held.size() - 1, 100), read.right(1));
}

// Each control character is drawn as a solid box in the text's colour,
// between the text before it and the text after it, and each with a name
// of its own.
void TestAnswerBox::drawsControlCharactersAsBoxes() {
    AnswerBox box;
    box.resize(300, 25);
    const QRgb paper = box.palette().color(QPalette::Active, QPalette::Base).rgb();
    const QRgb ink = box.palette().color(QPalette::Active, QPalette::Text).rgb();
    box.append(QStringLiteral("ab"));
    const QImage before = inside(box);
    QVERIFY(longestInkRun(before, ink).width() < 6);
    const int beforeEnds = inkedColumns(before, paper).second;
    box.clear();
    box.append(QStringLiteral("ab cd"));
    QVERIFY(longestInkRun(inside(box), ink).width() < 6);

    QSet<QByteArray> seen;
    for (const char16_t code : boxedCodes()) {
        box.clear();
        box.append(QStringLiteral("ab") + QChar(code) + QStringLiteral("cd"));
        const QImage drawn = inside(box);
        const QRect top = longestInkRun(drawn, ink);
        const QByteArray name = QString::number(code, 16).toLatin1();
        QVERIFY2(top.width() >= 8, name.constData());
        QVERIFY2(top.left() > beforeEnds, name.constData());
        QVERIFY2(inkedColumns(drawn, paper).second > top.right() + 3, name.constData());
        // The box's own pixels, which its name alone makes different.
        const QImage boxed = drawn.copy(top.left(), 0, top.width(), drawn.height());
        seen.insert(
            QByteArray(reinterpret_cast<const char *>(boxed.constBits()), boxed.sizeInBytes()) +
            QByteArray::number(top.width()));
    }
    QCOMPARE(seen.size(), boxedCodes().size());
}

// Rows give what is appended, a reply's bytes or plain text, what the box
// then holds, and how many boxes it draws: only a line end of a reply is
// drawn as a box, a "<LF>" that came as text is drawn as text. What the box
// holds and what screen readers and the clipboard get are the same either way.
void TestAnswerBox::drawsLineEndMarkerAsBox_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("boxes");

    QTest::newRow("a line end") << QByteArray("ab\ncd") << QString() << QStringLiteral("ab<LF>cd")
                                << 1;
    QTest::newRow("the same as text")
        << QByteArray() << QStringLiteral("ab<LF>cd") << QStringLiteral("ab<LF>cd") << 0;
    QTest::newRow("a literal <LF> in a reply")
        << QByteArray("a<LF>b\n") << QString() << QStringLiteral("a<LF>b<LF>") << 1;
    QTest::newRow("two line ends")
        << QByteArray("\n\n") << QString() << QStringLiteral("<LF><LF>") << 2;
    QTest::newRow("text, then a reply")
        << QByteArray("\r\n") << QStringLiteral("<LF>") << QStringLiteral("<LF>\r<LF>") << 2;
}

void TestAnswerBox::drawsLineEndMarkerAsBox() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, plain);
    QFETCH(QString, held);
    QFETCH(int, boxes);
    AnswerBox box;
    box.resize(300, 25);
    const QRgb ink = box.palette().color(QPalette::Active, QPalette::Text).rgb();
    box.append(plain);
    box.appendReply(reply);
    QCOMPARE(box.text(), held);
    QCOMPARE(box.drawnText(), Vexa::readableText(held));
    QCOMPARE(box.drawnText(),
             QString(held).replace(u'\r', QChar(0x240d))); // CR as its picture, "<LF>" as is

    // The tops of the boxes, on the row where the longest one lies.
    const QImage drawn = inside(box);
    const QRect longest = longestInkRun(drawn, ink);
    int tops = 0;
    for (int x = 0; x < drawn.width();) {
        int end = x;
        while (end < drawn.width() && drawn.pixel(end, longest.top()) == ink)
            ++end;
        tops += end - x >= 8 ? 1 : 0;
        x = end + 1;
    }
    if (boxes == 0)
        QVERIFY(longest.width() < 6);
    else
        QCOMPARE(tops, boxes);
    // Each marker looks as a bare LF character would, the box named LF, and
    // a "<LF>" that came as text as text.
    AnswerBox bare;
    bare.resize(box.size());
    bare.append(plain + QString::fromLatin1(reply));
    QCOMPARE(inside(bare), drawn);

    // Each of a marker's four characters has its own part of the box, in order.
    for (qsizetype i = 1; i < held.size(); ++i) {
        const QRect before = box.characterRect(i - 1);
        const QRect at = box.characterRect(i);
        QVERIFY(!at.isEmpty());
        QCOMPARE(at.left(), before.right() + 1);
    }
}

// Rows give what the last report left in the box, then what happens
// within one frame: "+text" appends, "clear" clears.
void TestAnswerBox::reportsChangesOncePerFrame_data() {
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<qsizetype>("appended");
    QTest::addColumn<QString>("removed");

    const QString full(Capacity - 2, u'7');
    QTest::newRow("appends") << QString() << QStringList{"+abc", "+de"} << qsizetype(5)
                             << QString();
    QTest::newRow("a clear, as drawn") << QStringLiteral("old\t") << QStringList{"clear"}
                                       << qsizetype(0) << QStringLiteral("old\u2409");
    QTest::newRow("a clear and a reply") << QStringLiteral("old") << QStringList{"clear", "+new"}
                                         << qsizetype(3) << QStringLiteral("old");
    QTest::newRow("only the reported text is removed")
        << QStringLiteral("old") << QStringList{"+x", "clear", "+new"} << qsizetype(3)
        << QStringLiteral("old");
    QTest::newRow("two clears") << QStringLiteral("old")
                                << QStringList{"clear", "+a", "clear", "+b"} << qsizetype(1)
                                << QStringLiteral("old");
    QTest::newRow("oldest characters dropped")
        << full << QStringList{"+12345"} << qsizetype(5) << QString();
    QTest::newRow("more than the box holds")
        << QStringLiteral("old") << QStringList{"+" + QString(Capacity + 9, u'8')} << Capacity
        << QString();
}

void TestAnswerBox::reportsChangesOncePerFrame() {
    QFETCH(QString, reported);
    QFETCH(QStringList, changes);
    QFETCH(qsizetype, appended);
    QFETCH(QString, removed);

    AnswerBox box;
    QSignalSpy reports(&box, &AnswerBox::changesShown);
    box.append(reported);
    if (!reported.isEmpty())
        QVERIFY(reports.wait(10000));
    reports.clear();

    for (const QString &change : changes) {
        if (change == QLatin1String("clear"))
            box.clear();
        else
            box.append(change.mid(1));
    }
    QVERIFY(reports.wait(10000));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.front().at(0).value<qsizetype>(), appended);
    QCOMPARE(reports.front().at(1).toString(), removed);
}

QTEST_MAIN(TestAnswerBox)
#include "tst_answerbox.moc"
