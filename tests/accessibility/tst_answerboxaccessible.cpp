// The Answer box as a screen reader reads it (AnswerBoxAccessible), through
// Qt's accessibility interface as the platform bridge reads it.

#include "announcements.h"
#include "answerreplies.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QTest>

#include <memory>
#include <vector>

class TestAnswerBoxAccessible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answerReadsAsReadOnlyText();
    void answerExposesAllItHolds();
    void answerReadsLongReply_data();
    void answerReadsLongReply();
    void answerReadsControlPictures();
    void answerFindsBoundariesAsQtDoes_data();
    void answerFindsBoundariesAsQtDoes();
    void answerPlacesDrawnCharacters_data();
    void answerPlacesDrawnCharacters();

private:
    QAccessibleInterface *accessible(const char *name) const;
    AnswerBox *answer() const { return fixture->answer(); }
    // Connects, has the peer send the reply in pieces and waits until the
    // box holds all of it; returns the box's text interface.
    QAccessibleTextInterface *receive(const QByteArray &reply);

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

void TestAnswerBoxAccessible::initTestCase() {
    recordAnnouncements();
    QVERIFY(QAccessible::isActive());
}

void TestAnswerBoxAccessible::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    announcements().clear();
}

void TestAnswerBoxAccessible::cleanup() {
    fixture.reset();
    peer.reset();
}

QAccessibleInterface *TestAnswerBoxAccessible::accessible(const char *name) const {
    auto *widget = fixture->window.findChild<QWidget *>(QLatin1StringView(name));
    if (!widget)
        qFatal("no control %s", name);
    return QAccessible::queryAccessibleInterface(widget);
}

void TestAnswerBoxAccessible::answerReadsAsReadOnlyText() {
    QAccessibleInterface *box = accessible("ReceiveData");
    QVERIFY(box->state().readOnly);
    QAccessibleTextInterface *text = box->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 0);

    const QString reply = QStringLiteral("MORVANE,VEXA-ETH,0,1.0<LF>");
    answer()->append(reply);
    QCOMPARE(box->text(QAccessible::Value), reply);
    QCOMPARE(text->characterCount(), reply.size());
    QCOMPARE(text->text(0, text->characterCount()), reply);
    QCOMPARE(text->text(8, 16), QStringLiteral("VEXA-ETH"));
    QCOMPARE(text->cursorPosition(), reply.size());
    QCOMPARE(text->selectionCount(), 0);
}

QAccessibleTextInterface *TestAnswerBoxAccessible::receive(const QByteArray &reply) {
    return receiveReply(*fixture, *peer, reply);
}

// All the box holds, up to its capacity, and not only the tail it shows.
void TestAnswerBoxAccessible::answerExposesAllItHolds() {
    const QString oldest = QStringLiteral("OLDEST");
    const QString newest = QStringLiteral("1.234<LF>");
    answer()->append(QStringLiteral("gone") + oldest +
                     QString(AnswerBox::Capacity - oldest.size() - newest.size(), u'9') + newest);

    QAccessibleTextInterface *text = accessible("ReceiveData")->textInterface();
    const int count = text->characterCount();
    QCOMPARE(count, AnswerBox::Capacity);
    QCOMPARE(text->text(0, int(oldest.size())), oldest);
    QCOMPARE(text->text(count - int(newest.size()), count), newest);
    QCOMPARE(text->cursorPosition(), count);
}

// Rows give the range read: a negative start and an end of 0 or less
// count from the end.
void TestAnswerBoxAccessible::answerReadsLongReply_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    QTest::newRow("all of it") << 0 << 0;
    QTest::newRow("the first reading") << 0 << 10;
    QTest::newRow("across a tab") << 390 << 420;
    QTest::newRow("a long stretch in the middle") << 12000 << 30000;
    QTest::newRow("the last line end") << -4 << 0;
    QTest::newRow("nothing") << 500 << 500;
}

// A long reply reads whole and in any range, as the box shows it: each LF
// as "<LF>", tabs and CRs as their control pictures.
void TestAnswerBoxAccessible::answerReadsLongReply() {
    QFETCH(int, start);
    QFETCH(int, end);

    const QByteArray reply = longReply();
    const QString whole = answerWithPictures(reply);
    QVERIFY(whole.size() > 40000);
    QAccessibleTextInterface *text = receive(reply);
    QVERIFY(text);
    QCOMPARE(text->characterCount(), whole.size());
    QCOMPARE(text->cursorPosition(), whole.size());
    QCOMPARE(accessible("ReceiveData")->text(QAccessible::Value), whole);

    const int count = text->characterCount();
    const int from = start < 0 ? count + start : start;
    const int to = end <= 0 ? count + end : end;
    QCOMPARE(text->text(from, to), whole.mid(from, to - from));
}

// A control character reads as its control picture, one character for the
// one the box holds, so that offsets agree with what is drawn; a C1 control
// as it is. Announced the same way.
void TestAnswerBoxAccessible::answerReadsControlPictures() {
    const QByteArray reply("MANUFACTURE,INSTR2013,0,01-02\r\n\x1b[0m\x7f\x85.");
    const QString expected = QStringLiteral("MANUFACTURE,INSTR2013,0,01-02\u240d<LF>\u241b[0m"
                                            "\u2421\u0085.");
    QAccessibleTextInterface *text = receive(reply);
    QVERIFY(text);
    QCOMPARE(accessible("ReceiveData")->text(QAccessible::Value), expected);
    QCOMPARE(text->characterCount(), expected.size());
    QCOMPARE(text->text(0, text->characterCount()), expected);
    const int carriageReturn = int(expected.indexOf(u'\u240d'));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(carriageReturn, QAccessible::CharBoundary, &start, &end),
             QStringLiteral("\u240d"));
    QCOMPARE(start, carriageReturn);
    QCOMPARE(end, carriageReturn + 1);

    QVERIFY(appendAndAwait(answer(), QStringLiteral("end")));
    QString announced;
    for (const Announcement &change : textChangesOf(answer()))
        announced += change.inserted;
    QCOMPARE(announced, expected + QStringLiteral("end"));
}

// Rows give the side of the offset and the offsets, counted from the end
// where negative; each is compared with Qt's own rules over the whole text.
void TestAnswerBoxAccessible::answerFindsBoundariesAsQtDoes_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QList<int>>("offsets");

    const QList<int> offsets{0, 1, 7, 9, 10, 395, 399, 2000, 20001, -5, -4, -1};
    const std::pair<const char *, QAccessible::TextBoundaryType> boundaries[] = {
        {"character", QAccessible::CharBoundary},
        {"word", QAccessible::WordBoundary},
        {"sentence", QAccessible::SentenceBoundary},
    };
    const char *const sides[] = {"before", "at", "after"};
    for (int side = 0; side < 3; ++side) {
        for (const auto &[name, boundary] : boundaries)
            QTest::addRow("%s %s", name, sides[side]) << side << int(boundary) << offsets;
    }
}

void TestAnswerBoxAccessible::answerFindsBoundariesAsQtDoes() {
    QFETCH(int, side);
    QFETCH(int, boundary);
    QFETCH(QList<int>, offsets);

    QAccessibleTextInterface *text = receive(longReply());
    QVERIFY(text);
    const auto type = QAccessible::TextBoundaryType(boundary);
    const int count = text->characterCount();
    const int longWord = int(answerWithPictures(longReply()).indexOf(QStringLiteral("VEXAAA")));
    offsets << longWord << longWord + 1 << longWord + 1500 << longWord + 3004;
    // The end itself, and -1, which Qt takes for the end in some queries.
    offsets << count << -1 - count;
    for (int offset : offsets) {
        if (offset < 0)
            offset += count;
        int start = -2;
        int end = -2;
        int expectedStart = -2;
        int expectedEnd = -2;
        QString found;
        QString expected;
        // At either end Qt 6.4's own loops forever for words and sentences
        // (the word at offset 0 of "+0.25", the sentence at the end); there
        // the answer is the item that reaches the end, or none.
        if (side == 1 && type != QAccessible::CharBoundary &&
            (offset <= 0 || offset >= count - 1)) {
            found = text->textAtOffset(offset, type, &start, &end);
            const int at = offset < 0 ? count : offset;
            QVERIFY(start <= at && at <= end);
            QVERIFY(offset != 0 || start == 0);
            QCOMPARE(found, text->text(start, end));
            continue;
        }
        switch (side) {
        case 0:
            found = text->textBeforeOffset(offset, type, &start, &end);
            expected = text->QAccessibleTextInterface::textBeforeOffset(
                offset, type, &expectedStart, &expectedEnd);
            break;
        case 1:
            found = text->textAtOffset(offset, type, &start, &end);
            expected = text->QAccessibleTextInterface::textAtOffset(offset, type, &expectedStart,
                                                                    &expectedEnd);
            break;
        default:
            found = text->textAfterOffset(offset, type, &start, &end);
            expected = text->QAccessibleTextInterface::textAfterOffset(offset, type, &expectedStart,
                                                                       &expectedEnd);
        }
        const QByteArray where = QStringLiteral("at offset %1: %2 (%3, %4), Qt's %5 (%6, %7)")
                                     .arg(offset)
                                     .arg(found)
                                     .arg(start)
                                     .arg(end)
                                     .arg(expected)
                                     .arg(expectedStart)
                                     .arg(expectedEnd)
                                     .toUtf8();
        QVERIFY2(found == expected, where.constData());
        QVERIFY2(start == expectedStart && end == expectedEnd, where.constData());
    }
}

// Rows give the reply, whether it overflows the box, and how it reads.
void TestAnswerBoxAccessible::answerPlacesDrawnCharacters_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<QString>("read");

    QTest::newRow("one reading") << QStringLiteral("+2.301E+02<LF>") << false
                                 << QStringLiteral("+2.301E+02<LF>");
    QTest::newRow("more than fits") << QString(400, u'7') + QStringLiteral("1.5<LF>") << true
                                    << QString(400, u'7') + QStringLiteral("1.5<LF>");
    // Each control character has the place of the box it is drawn as.
    QTest::newRow("control characters") << QStringLiteral("1.23\r<LF>\x1b[0m\x85.<LF>") << false
                                        << QStringLiteral("1.23\u240d<LF>\u241b[0m\x85.<LF>");
    QTest::newRow("more control characters than fit")
        << QString(100, QChar(0x1b)) + QStringLiteral("1.5\r<LF>") << true
        << QString(100, QChar(0x241b)) + QStringLiteral("1.5\u240d<LF>");
}

// Screen readers place the text by its characters: each drawn one lies in
// the box, left to right; what scrolled out of view has no place; the
// box's one line is what it draws.
void TestAnswerBoxAccessible::answerPlacesDrawnCharacters() {
    QFETCH(QString, reply);
    QFETCH(bool, overflows);
    QFETCH(QString, read);

    answer()->append(reply);
    QAccessibleInterface *box = accessible("ReceiveData");
    QAccessibleTextInterface *text = box->textInterface();
    const int count = text->characterCount();
    int lineStart = -2;
    int lineEnd = -2;
    const QString line = text->textAtOffset(0, QAccessible::LineBoundary, &lineStart, &lineEnd);
    QCOMPARE(lineEnd, count);
    QCOMPARE(lineStart == 0, !overflows);
    QCOMPARE(line, read.mid(lineStart));
    QVERIFY(line.endsWith(QStringLiteral("<LF>")));
    if (overflows)
        QVERIFY(text->characterRect(0).isEmpty());

    int right = box->rect().left();
    for (int offset = lineStart; offset < count; ++offset) {
        const QRect place = text->characterRect(offset);
        QVERIFY2(!place.isEmpty(), qPrintable(QString::number(offset)));
        QVERIFY(box->rect().contains(place));
        QVERIFY(place.left() >= right - 1);
        right = place.right();
        QCOMPARE(text->offsetAtPoint(place.center()), offset);
    }
    QVERIFY(text->characterRect(count).isEmpty());
    int before = -2;
    int after = -2;
    QVERIFY(
        text->textBeforeOffset(count - 1, QAccessible::LineBoundary, &before, &after).isEmpty());
    QCOMPARE(before, -1);
}

QTEST_MAIN(TestAnswerBoxAccessible)
#include "tst_answerboxaccessible.moc"
