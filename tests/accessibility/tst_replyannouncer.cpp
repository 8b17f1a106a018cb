// What a screen reader is told of the Answer box's changes (ReplyAnnouncer):
// each arrival once, a replacement, a clear.

#include "announcements.h"
#include "answerreplies.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QTest>

#include <memory>
#include <vector>

class TestReplyAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answerAnnouncesOncePerFrame();
    void answerAnnouncesEachAppendOnce();
    void answerAnnouncesReplacement();
    void answerAnnouncesClear_data();
    void answerAnnouncesClear();
    void answerAnnouncesNothingForOldestDropped();

private:
    QAccessibleInterface *accessible(const char *name) const;
    AnswerBox *answer() const { return fixture->answer(); }
    // Connects, has the peer send the reply in pieces and waits until the
    // box holds all of it; returns the box's text interface.
    QAccessibleTextInterface *receive(const QByteArray &reply);

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

void TestReplyAnnouncer::initTestCase() {
    recordAnnouncements();
    QVERIFY(QAccessible::isActive());
}

void TestReplyAnnouncer::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    announcements().clear();
}

void TestReplyAnnouncer::cleanup() {
    fixture.reset();
    peer.reset();
}

QAccessibleInterface *TestReplyAnnouncer::accessible(const char *name) const {
    auto *widget = fixture->window.findChild<QWidget *>(QLatin1StringView(name));
    if (!widget)
        qFatal("no control %s", name);
    return QAccessible::queryAccessibleInterface(widget);
}

QAccessibleTextInterface *TestReplyAnnouncer::receive(const QByteArray &reply) {
    return receiveReply(*fixture, *peer, reply);
}

void TestReplyAnnouncer::answerAnnouncesOncePerFrame() {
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
void TestReplyAnnouncer::answerAnnouncesReplacement() {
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
void TestReplyAnnouncer::answerAnnouncesEachAppendOnce() {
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
void TestReplyAnnouncer::answerAnnouncesClear_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("clears");

    QTest::newRow("a reading") << QStringLiteral("+2.301E+02<LF>") << 1;
    QTest::newRow("cleared twice") << QStringLiteral("+2.301E+02<LF>") << 2;
    QTest::newRow("a full box") << QString(AnswerBox::Capacity, u'7') << 1;
}

// A clear is one removal of what was announced, the way Qt's bridge tells
// it on: with the removed text, which a full box bounds.
void TestReplyAnnouncer::answerAnnouncesClear() {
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
void TestReplyAnnouncer::answerAnnouncesNothingForOldestDropped() {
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

QTEST_MAIN(TestReplyAnnouncer)
#include "tst_replyannouncer.moc"
