// What a screen reader gets from the window, read through Qt's
// accessibility interface as the platform bridge reads it.

#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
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
    void answerExposesOnlyWhatItShows();
    void answerAnnouncesOncePerFrame();
    void answerAnnouncesReplacement();
    void stateLabelAnnouncesChanges();
    void stateLabelDescribesWhy();

private:
    QAccessibleInterface *accessible(const char *name) const;
    AnswerBox *answer() const { return fixture->answer(); }

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

namespace {
constexpr int Patience = 10000; // ms

// The events the bridge would have been given, copied, since Qt's own live
// on the stack of whoever sends them.
struct Announcement {
    QObject *object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    int position = -1;
    QString inserted;
    QString removed;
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
    } else if (event->type() == QAccessible::TextUpdated) {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        seen.position = update->changePosition();
        seen.inserted = update->textInserted();
        seen.removed = update->textRemoved();
    }
    announcements().push_back(seen);
}

std::vector<Announcement> announcementsOf(const QObject *object, QAccessible::Event type) {
    std::vector<Announcement> found;
    for (const Announcement &seen : announcements()) {
        if (seen.object == object && seen.type == type)
            found.push_back(seen);
    }
    return found;
}

// Text changes of the Answer box, of either kind, in order.
std::vector<Announcement> textChangesOf(const QObject *box) {
    std::vector<Announcement> found;
    for (const Announcement &seen : announcements()) {
        if (seen.object == box &&
            (seen.type == QAccessible::TextInserted || seen.type == QAccessible::TextUpdated))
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

// A box holding its whole capacity must not hand it all to a screen reader
// on every query.
void TestAccessibility::answerExposesOnlyWhatItShows() {
    const QString newest = QStringLiteral("1.234<LF>");
    answer()->append(QString(AnswerBox::Capacity, u'9') + newest);

    QAccessibleTextInterface *text = accessible("ReceiveData")->textInterface();
    QVERIFY(text->characterCount() <= answer()->width());
    QVERIFY(text->characterCount() > newest.size());
    QVERIFY(text->text(0, text->characterCount()).endsWith(newest));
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

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
