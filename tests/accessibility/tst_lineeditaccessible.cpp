// The window's line edits as a screen reader reads them
// (LineEditAccessible), beside Qt's own interface for a QLineEdit.

#include "accessibility/lineeditaccessible.h"
#include "announcements.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include <memory>

class TestLineEditAccessible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusByteBoxReportsNoCaretOnFirstFocus();
    void lineEditsReadAsOneRun_data();
    void lineEditsReadAsOneRun();
    void lineEditsAnswerAsQtsOwn_data();
    void lineEditsAnswerAsQtsOwn();
    void lineEditsFindItemsAtTheirEnds_data();
    void lineEditsFindItemsAtTheirEnds();
    void servesOnlyTheWindowItIsGiven();

private:
    QAccessibleInterface *accessible(const char *name) const;
    // Replaces a line edit's text by typing, as the operator would.
    QLineEdit *typeInto(const QByteArray &name, const QString &text) const;
    // The window's line edits, each with a text to type into it.
    static void lineEditRows();

    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

void TestLineEditAccessible::initTestCase() {
    recordAnnouncements();
    QVERIFY(QAccessible::isActive());
}

void TestLineEditAccessible::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    announcements().clear();
}

void TestLineEditAccessible::cleanup() {
    fixture.reset();
    peer.reset();
}

QAccessibleInterface *TestLineEditAccessible::accessible(const char *name) const {
    auto *widget = fixture->window.findChild<QWidget *>(QLatin1StringView(name));
    if (!widget)
        qFatal("no control %s", name);
    return QAccessible::queryAccessibleInterface(widget);
}

// A line edit reports its first caret position with its first focus, just
// before the focus itself, and Orca then never says the box's name.
void TestLineEditAccessible::statusByteBoxReportsNoCaretOnFirstFocus() {
    auto *box = fixture->window.findChild<QLineEdit *>(QStringLiteral("STBRegBox"));
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &focusIn);
    QVERIFY(announcementsOf(box, QAccessible::TextCaretMoved).empty());
}

QLineEdit *TestLineEditAccessible::typeInto(const QByteArray &name, const QString &text) const {
    QLineEdit *box = fixture->edit(name.constData());
    box->selectAll();
    QTest::keyClicks(box, text);
    return box;
}

void TestLineEditAccessible::lineEditRows() {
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

void TestLineEditAccessible::lineEditsReadAsOneRun_data() {
    lineEditRows();
}

// Orca reads a line by the runs of attributes that cover it, and so speaks
// only what they cover: every character lies in the one plain run of the
// whole text.
void TestLineEditAccessible::lineEditsReadAsOneRun() {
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

void TestLineEditAccessible::lineEditsAnswerAsQtsOwn_data() {
    lineEditRows();
}

// All but the runs is what Qt's own interface answers, given by a line edit
// outside the window of the same text, font, size, caret and validator.
void TestLineEditAccessible::lineEditsAnswerAsQtsOwn() {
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

void TestLineEditAccessible::lineEditsFindItemsAtTheirEnds_data() {
    lineEditRows();
}

// Orca asks for the word at the caret's old place after a word move, often
// the end; there Qt 6.4's own loops forever, and the window would freeze.
void TestLineEditAccessible::lineEditsFindItemsAtTheirEnds() {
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

// The factory is told the window's class: a line edit of any other window
// (a dialog's, another program part's) keeps Qt's own interface.
void TestLineEditAccessible::servesOnlyTheWindowItIsGiven() {
    QAccessibleInterface *ours = accessible("Senddata");
    QVERIFY(dynamic_cast<LineEditAccessible *>(ours));

    QWidget other;
    auto *edit = new QLineEdit(&other);
    QAccessibleInterface *qts = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(qts);
    QVERIFY(!dynamic_cast<LineEditAccessible *>(qts));
    QCOMPARE(qts->role(), QAccessible::EditableText);
}

QTEST_MAIN(TestLineEditAccessible)
#include "tst_lineeditaccessible.moc"
