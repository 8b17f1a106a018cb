// What a screen reader gets from the window, read through Qt's
// accessibility interface as the platform bridge reads it.

#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>
#include <vector>

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textBoxesCarryTheirLabels_data();
    void textBoxesCarryTheirLabels();
    void everyTextBoxIsNamed();
    void answerReadsAsReadOnlyText();
    void answerExposesAllItHolds();
    void answerReadsLongReply_data();
    void answerReadsLongReply();
    void answerReadsControlPictures();
    void answerFindsBoundariesAsQtDoes_data();
    void answerFindsBoundariesAsQtDoes();
    void answerAnnouncesOncePerFrame();
    void answerAnnouncesEachAppendOnce();
    void answerAnnouncesReplacement();
    void answerAnnouncesClear_data();
    void answerAnnouncesClear();
    void answerAnnouncesNothingForOldestDropped();
    void stateLabelAnnouncesChanges();
    void stateLabelDescribesWhy();
    void answerPlacesDrawnCharacters_data();
    void answerPlacesDrawnCharacters();
    void statesAreToldAsNotifications();
    void repliesAreToldAsNotifications_data();
    void repliesAreToldAsNotifications();
    void statusByteBoxReportsNoCaretOnFirstFocus();
    void lineEditsReadAsOneRun_data();
    void lineEditsReadAsOneRun();
    void lineEditsAnswerAsQtsOwn_data();
    void lineEditsAnswerAsQtsOwn();
    void lineEditsFindItemsAtTheirEnds_data();
    void lineEditsFindItemsAtTheirEnds();

private:
    QAccessibleInterface *accessible(const char *name) const;
    // Replaces a line edit's text by typing, as the operator would.
    QLineEdit *typeInto(const QByteArray &name, const QString &text) const;
    // The window's line edits, each with a text to type into it.
    static void lineEditRows();
    AnswerBox *answer() const { return fixture->answer(); }
    // Connects, has the peer send the reply in pieces and waits until the
    // box holds all of it; returns the box's text interface.
    QAccessibleTextInterface *receive(const QByteArray &reply);

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

namespace {
// The events the bridge would have been given, copied, since Qt's own live
// on the stack of whoever sends them.
struct Announcement {
    QObject *object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    int position = -1;
    QString inserted;
    QString removed;
    QAccessible::Role role = QAccessible::NoRole; // of what was shown
};
std::vector<Announcement> &announcements() {
    static std::vector<Announcement> seen;
    return seen;
}

void recordAnnouncement(QAccessibleEvent *event) {
    Announcement seen;
    seen.object = event->object();
    seen.type = event->type();
    if (event->type() == QAccessible::TextInserted) {
        const auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        seen.position = insert->changePosition();
        seen.inserted = insert->textInserted();
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        seen.position = removal->changePosition();
        seen.removed = removal->textRemoved();
    } else if (event->type() == QAccessible::TextUpdated) {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        seen.position = update->changePosition();
        seen.inserted = update->textInserted();
        seen.removed = update->textRemoved();
    }
    if (event->type() == QAccessible::ObjectShow) {
        seen.role = event->accessibleInterface()->role();
        seen.inserted = event->accessibleInterface()->text(QAccessible::Name);
    }
    announcements().push_back(seen);
}

// The messages told to screen readers as notifications, in order.
QStringList notifications() {
    QStringList told;
    for (const Announcement &seen : announcements()) {
        if (seen.type == QAccessible::ObjectShow && seen.role == QAccessible::Notification)
            told << seen.inserted;
    }
    return told;
}

std::vector<Announcement> announcementsOf(const QObject *object, QAccessible::Event type) {
    std::vector<Announcement> found;
    for (const Announcement &seen : announcements()) {
        if (seen.object == object && seen.type == type)
            found.push_back(seen);
    }
    return found;
}

// Text changes of the Answer box, of any kind, in order.
std::vector<Announcement> textChangesOf(const QObject *box) {
    std::vector<Announcement> found;
    for (const Announcement &seen : announcements()) {
        if (seen.object == box &&
            (seen.type == QAccessible::TextInserted || seen.type == QAccessible::TextRemoved ||
             seen.type == QAccessible::TextUpdated))
            found.push_back(seen);
    }
    return found;
}

// Appends a marker and waits until it is announced, which shows that the
// frame before it has been announced in full.
bool appendAndAwait(AnswerBox *box, const QString &marker) {
    box->append(marker);
    return QTest::qWaitFor(
        [box, &marker] {
            const std::vector<Announcement> changes = textChangesOf(box);
            return !changes.empty() && changes.back().inserted.endsWith(marker);
        },
        Patience);
}

// A reply of about 40,000 characters: readings, now and then a tab or a CR,
// lines of a hundred readings, one word longer than any query's first
// reach, and no stretch that repeats.
QByteArray longReply() {
    QByteArray reply;
    for (int n = 0; reply.size() < 40000; ++n) {
        if (n == 700)
            reply += "VEXA" + QByteArray(3000, 'A') + ",";
        reply += "+" + QByteArray::number(n) + ".25E+00";
        reply += n % 100 == 99 ? "\n" : n % 37 == 36 ? "\t" : n % 41 == 40 ? "\r," : ",";
    }
    return reply + "\n";
}

} // namespace

// Qt reports changes only while assistive technology is active; the
// offscreen platform never becomes active by itself.
void TestAccessibility::initTestCase() {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(&recordAnnouncement);
}

void TestAccessibility::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    announcements().clear();
}

void TestAccessibility::cleanup() {
    fixture.reset();
    peer.reset();
}

QAccessibleInterface *TestAccessibility::accessible(const char *name) const {
    auto *widget = fixture->window.findChild<QWidget *>(QLatin1StringView(name));
    if (!widget)
        qFatal("no control %s", name);
    return QAccessible::queryAccessibleInterface(widget);
}

void TestAccessibility::textBoxesCarryTheirLabels_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("name");

    QTest::newRow("IP address") << QByteArray("ipaddress") << QByteArray("Label2") << "IP Address";
    QTest::newRow("command") << QByteArray("Senddata") << QByteArray("Label1") << "Command to VEXA";
    QTest::newRow("answer") << QByteArray("ReceiveData") << QByteArray("Label4") << "Answer";
    QTest::newRow("query 1") << QByteArray("SendMultiple1") << QByteArray("Label6")
                             << "Commands to VEXA 1";
    QTest::newRow("query 2") << QByteArray("SendMultiple2") << QByteArray("Label6")
                             << "Commands to VEXA 2";
    QTest::newRow("query 3") << QByteArray("SendMultiple3") << QByteArray("Label6")
                             << "Commands to VEXA 3";
    QTest::newRow("repeat") << QByteArray("RepeatCounter") << QByteArray("Label8") << "Repeat";
    QTest::newRow("status byte") << QByteArray("STBRegBox") << QByteArray("label7")
                                 << "STB Register";
}

// The name a screen reader says is the label the eye finds on the box's row.
void TestAccessibility::textBoxesCarryTheirLabels() {
    QFETCH(QByteArray, box);
    QFETCH(QByteArray, label);
    QFETCH(QString, name);

    QAccessibleInterface *boxInterface = accessible(box.constData());
    QVERIFY(boxInterface);
    QCOMPARE(boxInterface->text(QAccessible::Name), name);
    QCOMPARE(boxInterface->role(), QAccessible::EditableText);

    QLabel *beside = fixture->label(label.constData());
    QString caption = beside->text();
    caption.remove(u':');
    QVERIFY2(name.startsWith(caption), qPrintable(caption));

    const QRect boxArea = boxInterface->rect();
    const QRect labelArea = QAccessible::queryAccessibleInterface(beside)->rect();
    QVERIFY(labelArea.left() < boxArea.left());
    QVERIFY(labelArea.top() < boxArea.bottom() && boxArea.top() < labelArea.bottom());
}

// A box added later without a name would be announced only as "text".
void TestAccessibility::everyTextBoxIsNamed() {
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&fixture->window);
    int boxes = 0;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        if (child->role() != QAccessible::EditableText)
            continue;
        ++boxes;
        QVERIFY2(!child->text(QAccessible::Name).isEmpty(),
                 qPrintable(child->object()->objectName()));
    }
    QCOMPARE(boxes, 8);
}

void TestAccessibility::answerReadsAsReadOnlyText() {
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

QAccessibleTextInterface *TestAccessibility::receive(const QByteArray &reply) {
    if (!fixture->connectToLoopback() || !QTest::qWaitFor([this] {
            return peer->hasClient();
        }))
        return nullptr;
    for (qsizetype at = 0; at < reply.size(); at += 1000)
        peer->send(reply.mid(at, 1000));
    const qsizetype expected = answerWithPictures(reply).size();
    if (!QTest::qWaitFor(
            [this, expected] {
                return answer()->length() == expected;
            },
            Patience))
        return nullptr;
    return accessible("ReceiveData")->textInterface();
}

// All the box holds, up to its capacity, and not only the tail it shows.
void TestAccessibility::answerExposesAllItHolds() {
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
void TestAccessibility::answerReadsLongReply_data() {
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
void TestAccessibility::answerReadsLongReply() {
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
void TestAccessibility::answerReadsControlPictures() {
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
void TestAccessibility::answerFindsBoundariesAsQtDoes_data() {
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

void TestAccessibility::answerFindsBoundariesAsQtDoes() {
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

void TestAccessibility::answerAnnouncesOncePerFrame() {
    QVERIFY(appendAndAwait(answer(), QStringLiteral("230.1")));
    announcements().clear();

    QString added;
    for (int i = 0; i < 50; ++i) {
        const QString piece = QString::number(i) + QStringLiteral("<LF>");
        answer()->append(piece);
        added += piece;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!textChangesOf(answer()).empty(), Patience);
    QVERIFY(appendAndAwait(answer(), QStringLiteral("end")));

    const std::vector<Announcement> changes = textChangesOf(answer());
    QCOMPARE(changes.size(), size_t(2));
    QCOMPARE(changes.front().type, QAccessible::TextInserted);
    QCOMPARE(changes.front().position, 5);
    QCOMPARE(changes.front().inserted, added);
}

// Clearing and refilling within a frame is one change, from the old text to the new.
void TestAccessibility::answerAnnouncesReplacement() {
    QVERIFY(appendAndAwait(answer(), QStringLiteral("first<LF>")));
    announcements().clear();

    answer()->clear();
    answer()->append(QStringLiteral("second<LF>"));
    QTRY_VERIFY_WITH_TIMEOUT(!textChangesOf(answer()).empty(), Patience);
    QVERIFY(appendAndAwait(answer(), QStringLiteral("end")));

    const std::vector<Announcement> changes = textChangesOf(answer());
    QCOMPARE(changes.size(), size_t(2));
    QCOMPARE(changes.front().type, QAccessible::TextUpdated);
    QCOMPARE(changes.front().position, 0);
    QCOMPARE(changes.front().removed, QStringLiteral("first<LF>"));
    QCOMPARE(changes.front().inserted, QStringLiteral("second<LF>"));
}

// Each arrival is announced once, as an insertion at the end of what was
// announced before: together they give the reply, and none repeats text.
void TestAccessibility::answerAnnouncesEachAppendOnce() {
    const QByteArray reply = longReply();
    QAccessibleTextInterface *text = receive(reply);
    QVERIFY(text);
    QVERIFY(appendAndAwait(answer(), QStringLiteral("end")));

    QString announced;
    const std::vector<Announcement> changes = textChangesOf(answer());
    for (const Announcement &change : changes) {
        QCOMPARE(change.type, QAccessible::TextInserted);
        QCOMPARE(change.position, announced.size());
        QVERIFY(!change.inserted.isEmpty());
        announced += change.inserted;
    }
    QCOMPARE(announced, answerWithPictures(reply) + QStringLiteral("end"));
    QCOMPARE(text->characterCount(), announced.size());
}

// Rows give the text held and how many clears follow within one frame.
void TestAccessibility::answerAnnouncesClear_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("clears");

    QTest::newRow("a reading") << QStringLiteral("+2.301E+02<LF>") << 1;
    QTest::newRow("cleared twice") << QStringLiteral("+2.301E+02<LF>") << 2;
    QTest::newRow("a full box") << QString(AnswerBox::Capacity, u'7') << 1;
}

// A clear is one removal of what was announced, the way Qt's bridge tells
// it on: with the removed text, which a full box bounds.
void TestAccessibility::answerAnnouncesClear() {
    QFETCH(QString, held);
    QFETCH(int, clears);

    const QString before = QStringLiteral("gone");
    answer()->append(before);
    QVERIFY(appendAndAwait(answer(), held));
    announcements().clear();

    for (int i = 0; i < clears; ++i)
        answer()->clear();
    QTRY_VERIFY_WITH_TIMEOUT(!textChangesOf(answer()).empty(), Patience);
    QVERIFY(appendAndAwait(answer(), QStringLiteral("end")));

    const std::vector<Announcement> changes = textChangesOf(answer());
    QCOMPARE(changes.size(), size_t(2));
    QCOMPARE(changes.front().type, QAccessible::TextRemoved);
    QCOMPARE(changes.front().position, 0);
    QCOMPARE(changes.front().removed, (before + held).right(AnswerBox::Capacity));
    QCOMPARE(changes.back().type, QAccessible::TextInserted);
    QCOMPARE(changes.back().position, 0);
}

// Once the box is full, each append pushes its oldest characters out; the
// insertion's offset shows where the text now ends, with no removal.
void TestAccessibility::answerAnnouncesNothingForOldestDropped() {
    QVERIFY(appendAndAwait(answer(), QString(AnswerBox::Capacity, u'7')));
    announcements().clear();

    const QString reading = QStringLiteral("+5.002E+00<LF>");
    QVERIFY(appendAndAwait(answer(), reading));

    const std::vector<Announcement> changes = textChangesOf(answer());
    QCOMPARE(changes.size(), size_t(1));
    QCOMPARE(changes.front().type, QAccessible::TextInserted);
    QCOMPARE(changes.front().position, AnswerBox::Capacity - reading.size());
    QCOMPARE(changes.front().inserted, reading);
}

// The state label is read by its text, so it must stay without a fixed
// accessible name: Qt reports a label's new text only then.
void TestAccessibility::stateLabelAnnouncesChanges() {
    QLabel *state = fixture->label("CurrentState");
    QAccessibleInterface *stateInterface = QAccessible::queryAccessibleInterface(state);
    QCOMPARE(stateInterface->text(QAccessible::Name), QStringLiteral("Disconnected"));

    QVERIFY(fixture->connectToLoopback());
    QCOMPARE(announcementsOf(state, QAccessible::NameChanged).size(), size_t(1));
    QCOMPARE(stateInterface->text(QAccessible::Name), QStringLiteral("Connected"));

    announcements().clear();
    fixture->click("Disconnect");
    QCOMPARE(announcementsOf(state, QAccessible::NameChanged).size(), size_t(1));
    QCOMPARE(stateInterface->text(QAccessible::Name), QStringLiteral("Disconnected"));
}

// A screen reader gets the tooltip's reason as the label's description.
void TestAccessibility::stateLabelDescribesWhy() {
    QAccessibleInterface *state = accessible("CurrentState");
    QVERIFY(fixture->connectToLoopback());
    QCOMPARE(state->text(QAccessible::Description),
             QStringLiteral("Connected to 127.0.0.1 port %1").arg(peer->port()));

    QTest::ignoreMessage(QtWarningMsg, "Closed by the instrument");
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    peer->closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(state->text(QAccessible::Description),
                              QStringLiteral("Closed by the instrument"), Patience);
}

// Rows give the reply, whether it overflows the box, and how it reads.
void TestAccessibility::answerPlacesDrawnCharacters_data() {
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
void TestAccessibility::answerPlacesDrawnCharacters() {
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

void TestAccessibility::statesAreToldAsNotifications() {
    const QString refused = QStringLiteral("Connection refused by 127.0.0.1 port %1");
    {
        // A port where nobody listens, taken from a listener just closed.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        WindowFixture refusing(port);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(refused.arg(port)));
        QVERIFY(refusing.pressConnectOnLoopback());
        QTRY_COMPARE_WITH_TIMEOUT(notifications(), QStringList{refused.arg(port)}, Patience);
    }
    announcements().clear();

    QVERIFY(fixture->connectToLoopback());
    QCOMPARE(notifications(), QStringList{QStringLiteral("Connected")});
    fixture->click("Disconnect");
    QCOMPARE(notifications(),
             (QStringList{QStringLiteral("Connected"), QStringLiteral("Disconnected")}));

    announcements().clear();
    ScriptedPeer closing;
    WindowFixture closed(closing.port());
    QVERIFY(closed.connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(closing.hasClient(), Patience);
    QTest::ignoreMessage(QtWarningMsg, "Closed by the instrument");
    closing.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(
        notifications(),
        (QStringList{QStringLiteral("Connected"), QStringLiteral("Closed by the instrument")}),
        Patience);
}

// Rows give the button pressed, what the instrument sends, and what is told.
void TestAccessibility::repliesAreToldAsNotifications_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QString>("told");

    QTest::newRow("the newest reply line")
        << QByteArray("SendTCPSingle") << QByteArray("0,\"No error\"\nMORVANE,VEXA-ETH,0,1.0\n")
        << QStringLiteral("MORVANE,VEXA-ETH,0,1.0");
    QTest::newRow("a long line, cut") << QByteArray("SendTCPSingle") << QByteArray(300, '7') + "\n"
                                      << QString(100, u'7') + QChar(0x2026);
    // A control picture is skipped by speech synthesizers: its name follows it.
    QTest::newRow("a reply ended by CR LF")
        << QByteArray("SendTCPSingle") << QByteArray("MANUFACTURE,INSTR2013,0,01-02\r\n")
        << QStringLiteral("MANUFACTURE,INSTR2013,0,01-02\u240d carriage return");
    QTest::newRow("control characters inside")
        << QByteArray("SendTCPSingle") << QByteArray("1\t2\x1b[0m\x7f\n")
        << QStringLiteral("1\u2409 horizontal tab 2\u241b escape [0m\u2421 delete");
    QTest::newRow("a run's count")
        << QByteArray("SendTCPMultiple") << QByteArray("230.1\n1.5\n345.2\n")
        << QStringLiteral("3 replies");
}

void TestAccessibility::repliesAreToldAsNotifications() {
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, arrival);
    QFETCH(QString, told);

    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
    fixture->click(button.constData());
    announcements().clear();
    peer->send(arrival);
    QTRY_COMPARE_WITH_TIMEOUT(notifications(), QStringList{told}, Patience);
}

// A line edit reports its first caret position with its first focus, just
// before the focus itself, and Orca then never says the box's name.
void TestAccessibility::statusByteBoxReportsNoCaretOnFirstFocus() {
    auto *box = fixture->window.findChild<QLineEdit *>(QStringLiteral("STBRegBox"));
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &focusIn);
    QVERIFY(announcementsOf(box, QAccessible::TextCaretMoved).empty());
}

QLineEdit *TestAccessibility::typeInto(const QByteArray &name, const QString &text) const {
    QLineEdit *box = fixture->edit(name.constData());
    box->selectAll();
    QTest::keyClicks(box, text);
    return box;
}

void TestAccessibility::lineEditRows() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("typed");

    QTest::newRow("IP address") << QByteArray("ipaddress") << QStringLiteral("127.0.0.1");
    QTest::newRow("command") << QByteArray("Senddata") << QStringLiteral("*idn?");
    QTest::newRow("query 1") << QByteArray("SendMultiple1") << QStringLiteral("measure:voltage?");
    QTest::newRow("query 2") << QByteArray("SendMultiple2") << QStringLiteral("measure:current?");
    QTest::newRow("query 3") << QByteArray("SendMultiple3") << QStringLiteral("measure:power?");
    QTest::newRow("repeat") << QByteArray("RepeatCounter") << QStringLiteral("0");
    QTest::newRow("status byte") << QByteArray("STBRegBox") << QStringLiteral("68");
}

void TestAccessibility::lineEditsReadAsOneRun_data() {
    lineEditRows();
}

// Orca reads a line by the runs of attributes that cover it, and so speaks
// only what they cover: every character lies in the one plain run of the
// whole text.
void TestAccessibility::lineEditsReadAsOneRun() {
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);

    QCOMPARE(typeInto(box, typed)->text(), typed);
    QAccessibleTextInterface *text = accessible(box.constData())->textInterface();
    QVERIFY(text);
    const int count = text->characterCount();
    QCOMPARE(text->text(0, count), typed);
    for (int offset = 0; offset <= count; ++offset) {
        int start = -2;
        int end = -2;
        const QString attributes = text->attributes(offset, &start, &end);
        const QByteArray where = QByteArray::number(offset);
        QVERIFY2(attributes.isEmpty(), where.constData());
        QVERIFY2(start == 0 && end == count, where.constData());
    }
}

void TestAccessibility::lineEditsAnswerAsQtsOwn_data() {
    lineEditRows();
}

// All but the runs is what Qt's own interface answers, given by a line edit
// outside the window of the same text, font, size, caret and validator.
void TestAccessibility::lineEditsAnswerAsQtsOwn() {
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);

    QLineEdit *edit = typeInto(box, typed);
    // Typing scrolled a text wider than the box to its end, and a box
    // scrolls only when it paints: from its start, as the twin's, both
    // measure from the same place.
    edit->setCursorPosition(0);
    edit->repaint();
    edit->setCursorPosition(1);
    QLineEdit twin;
    twin.setFont(edit->font());
    twin.resize(edit->size());
    twin.setValidator(edit->validator());
    twin.setText(typed);
    twin.setCursorPosition(1);
    twin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&twin));
    QAccessibleInterface *ours = accessible(box.constData());
    QAccessibleInterface *qts = QAccessible::queryAccessibleInterface(&twin);
    QVERIFY(ours != qts && ours->textInterface() != qts->textInterface());
    QAccessibleTextInterface *text = ours->textInterface();
    QAccessibleTextInterface *qtsText = qts->textInterface();

    const QAccessible::State state = ours->state();
    const QAccessible::State qtsState = qts->state();
    QCOMPARE(state.editable, qtsState.editable);
    QCOMPARE(state.readOnly, qtsState.readOnly);
    QCOMPARE(state.passwordEdit, qtsState.passwordEdit);
    QCOMPARE(state.selectableText, qtsState.selectableText);
    QCOMPARE(ours->text(QAccessible::Value), qts->text(QAccessible::Value));
    QCOMPARE(text->characterCount(), qtsText->characterCount());
    QCOMPARE(text->cursorPosition(), qtsText->cursorPosition());

    const int count = text->characterCount();
    const QPoint origin = edit->mapToGlobal(QPoint());
    const QPoint qtsOrigin = twin.mapToGlobal(QPoint());
    const std::pair<const char *, QAccessible::TextBoundaryType> boundaries[] = {
        {"character", QAccessible::CharBoundary},
        {"word", QAccessible::WordBoundary},
        {"sentence", QAccessible::SentenceBoundary},
        {"line", QAccessible::LineBoundary},
    };
    for (int offset = -2; offset <= count; ++offset) {
        const QRect place = text->characterRect(offset);
        const QRect qtsPlace = qtsText->characterRect(offset);
        QCOMPARE(place.isEmpty(), qtsPlace.isEmpty());
        if (!place.isEmpty()) {
            QCOMPARE(place.translated(-origin), qtsPlace.translated(-qtsOrigin));
            QCOMPARE(text->offsetAtPoint(place.center()),
                     qtsText->offsetAtPoint(place.center() - origin + qtsOrigin));
        }
        for (const auto &[name, boundary] : boundaries) {
            const QByteArray where = name + QByteArray(" at offset ") + QByteArray::number(offset);
            for (int side = 0; side < 3; ++side) {
                // At either end Qt 6.4's own loops forever for words and
                // sentences (textitems.h); -2 stands for the caret, -1 for
                // the end.
                const int at = offset == -2   ? text->cursorPosition()
                               : offset == -1 ? count
                                              : offset;
                const bool loopsInQt = side == 1 && boundary != QAccessible::CharBoundary &&
                                       boundary != QAccessible::LineBoundary &&
                                       (at == 0 || at >= count - 1);
                if (loopsInQt)
                    continue;
                int start = -2;
                int end = -2;
                int qtsStart = -2;
                int qtsEnd = -2;
                QString found;
                QString expected;
                switch (side) {
                case 0:
                    found = text->textBeforeOffset(offset, boundary, &start, &end);
                    expected = qtsText->textBeforeOffset(offset, boundary, &qtsStart, &qtsEnd);
                    break;
                case 1:
                    found = text->textAtOffset(offset, boundary, &start, &end);
                    expected = qtsText->textAtOffset(offset, boundary, &qtsStart, &qtsEnd);
                    break;
                default:
                    found = text->textAfterOffset(offset, boundary, &start, &end);
                    expected = qtsText->textAfterOffset(offset, boundary, &qtsStart, &qtsEnd);
                }
                QVERIFY2(found == expected, where.constData());
                QVERIFY2(start == qtsStart && end == qtsEnd, where.constData());
            }
        }
    }

    // Selection and editing, each on both.
    QAccessibleEditableTextInterface *editable = ours->editableTextInterface();
    QAccessibleEditableTextInterface *qtsEditable = qts->editableTextInterface();
    QVERIFY(editable && qtsEditable);
    text->setSelection(0, 0, count);
    qtsText->setSelection(0, 0, count);
    int start = -2;
    int end = -2;
    int qtsStart = -2;
    int qtsEnd = -2;
    text->selection(0, &start, &end);
    qtsText->selection(0, &qtsStart, &qtsEnd);
    QCOMPARE(text->selectionCount(), qtsText->selectionCount());
    QCOMPARE(std::make_pair(start, end), std::make_pair(qtsStart, qtsEnd));
    text->removeSelection(0);
    qtsText->removeSelection(0);
    text->selection(0, &start, &end);
    qtsText->selection(0, &qtsStart, &qtsEnd);
    QCOMPARE(text->selectionCount(), qtsText->selectionCount());
    QCOMPARE(std::make_pair(start, end), std::make_pair(qtsStart, qtsEnd));
    editable->insertText(count, QStringLiteral("12"));
    qtsEditable->insertText(count, QStringLiteral("12"));
    QCOMPARE(edit->text(), twin.text());
    editable->replaceText(0, 1, QStringLiteral("3"));
    qtsEditable->replaceText(0, 1, QStringLiteral("3"));
    QCOMPARE(edit->text(), twin.text());
    editable->deleteText(1, 2);
    qtsEditable->deleteText(1, 2);
    QCOMPARE(edit->text(), twin.text());
    // A value the box's validator refuses is not set.
    ours->setText(QAccessible::Value, QStringLiteral("x"));
    qts->setText(QAccessible::Value, QStringLiteral("x"));
    QCOMPARE(edit->text(), twin.text());
    text->setCursorPosition(0);
    qtsText->setCursorPosition(0);
    QCOMPARE(text->cursorPosition(), qtsText->cursorPosition());
}

void TestAccessibility::lineEditsFindItemsAtTheirEnds_data() {
    lineEditRows();
}

// Orca asks for the word at the caret's old place after a word move, often
// the end; there Qt 6.4's own loops forever, and the window would freeze.
void TestAccessibility::lineEditsFindItemsAtTheirEnds() {
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);

    typeInto(box, typed);
    QAccessibleTextInterface *text = accessible(box.constData())->textInterface();
    const int count = text->characterCount();
    for (const QAccessible::TextBoundaryType boundary :
         {QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
        for (const int offset : {0, count - 1, count, -1, -2}) {
            int start = -2;
            int end = -2;
            const QString found = text->textAtOffset(offset, boundary, &start, &end);
            const int at = offset == -2 ? text->cursorPosition() : offset == -1 ? count : offset;
            const QByteArray where =
                QByteArray::number(boundary) + " at " + QByteArray::number(offset);
            QVERIFY2(start <= at && at <= end, where.constData());
            QVERIFY2(at != 0 || start == 0, where.constData());
            QCOMPARE(found, text->text(start, end));
        }
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
