// The Answer box keeps the newest text, exactly, and shows its end.

#include "answerbox.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

class TestAnswerBox : public QObject {
    Q_OBJECT

private slots:
    void keepsNewestCharacters_data();
    void keepsNewestCharacters();
    void clearForgetsEverything();
    void showsNewestTail();
    void repaintsAfterAppend();
    void drawsControlCharactersAsSpaces();
    void reportsChangesOncePerFrame_data();
    void reportsChangesOncePerFrame();
};

namespace {
constexpr qsizetype Capacity = AnswerBox::Capacity;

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

// Two boxes with different heads and the same tail look alike; a different
// tail looks different. So the box shows the newest text, not the oldest.
void TestAnswerBox::showsNewestTail() {
    const QString filler = QString(5000, u'-');
    AnswerBox first;
    AnswerBox second;
    AnswerBox third;
    AnswerBox empty;
    for (AnswerBox *box : {&first, &second, &third, &empty})
        box->resize(300, 25);
    first.append(QStringLiteral("HEAD ONE") + filler + QStringLiteral("+1.234E+00<LF>"));
    second.append(QStringLiteral("OTHER START") + filler + QStringLiteral("+1.234E+00<LF>"));
    third.append(QStringLiteral("HEAD ONE") + filler + QStringLiteral("VEXA,ETH,1.0<LF>"));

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

void TestAnswerBox::drawsControlCharactersAsSpaces() {
    AnswerBox box;
    box.append(QStringLiteral("A\tB\rC") + QChar(0) + QStringLiteral("D<LF>"));
    QCOMPARE(box.drawnText(), QStringLiteral("A B C D<LF>"));
    QCOMPARE(box.drawnText(2, 5), QStringLiteral("B C D"));
    QCOMPARE(box.drawnText(9, 100), QStringLiteral("F>"));
    QCOMPARE(box.text().size(), box.drawnText().size());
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
                                       << qsizetype(0) << QStringLiteral("old ");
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
