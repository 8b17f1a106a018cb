// TextItems: the characters, words and sentences around an offset, as a
// screen reader asks for them. Away from the text's ends Qt's own finder is
// the measure; at the ends, where Qt 6.4's loops forever, the table says
// what is found.

#include "accessibility/textitems.h"

#include <QAccessibleTextInterface>
#include <QTest>

namespace {

// Qt's default item finder, reached through an interface that has nothing
// but the text.
class QtsItems : public QAccessibleTextInterface {
public:
    // The base class leaves these members pure virtual but implements textBeforeOffset,
    // textAtOffset and textAfterOffset itself. Overriding any of those three here would remove the
    // measure the test compares against.
    explicit QtsItems(QString text)
        : whole(std::move(text)) {}

    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end offset is exclusive while mid() takes a length, hence the difference: text(1, 4) of
    // "+1.0" is mid(1, 3), "1.0". Qt's finder gets its whole input through this and
    // characterCount().
    QString text(int startOffset, int endOffset) const override {
        return whole.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(whole.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    QString whole;
};

// Which neighbour of an offset is asked for, matching Qt's textBeforeOffset, textAtOffset and
// textAfterOffset.
enum class Side { Before, At, After };

// An item as "text [start, end]", so that a failure shows all three.
QString item(const QString &text, int start, int end) {
    return QStringLiteral("\"%1\" [%2, %3]").arg(text).arg(start).arg(end);
}

// Runs one TextItems search and formats the outcome with item(), so that a single string
// comparison covers text, start and end. The kind is dereferenced unchecked: pass only character,
// word or sentence boundaries, since kindOf() gives none for paragraph, line or the whole text.
QString found(Side side, const QString &text, int offset, QAccessible::TextBoundaryType boundary) {
    const std::optional<QTextBoundaryFinder::BoundaryType> kind = TextItems::kindOf(boundary);
    // Neither an offset in the text nor the -1 that means no item, so an offset the search left
    // unwritten shows up in the comparison.
    int start = -2;
    int end = -2;
    QString result;
    switch (side) {
    case Side::Before:
        result = TextItems::before(text, offset, *kind, &start, &end);
        break;
    case Side::At:
        result = TextItems::at(text, offset, *kind, &start, &end);
        break;
    case Side::After:
        result = TextItems::after(text, offset, *kind, &start, &end);
        break;
    }
    return item(result, start, end);
}

} // namespace

Q_DECLARE_METATYPE(Side)

class TestTextItems : public QObject {
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void asQt_data();
    void asQt();
    void atTheEnds_data();
    void atTheEnds();
};

void TestTextItems::kinds_data() {
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("kind"); // -1 for none

    QTest::newRow("character") << QAccessible::CharBoundary << int(QTextBoundaryFinder::Grapheme);
    QTest::newRow("word") << QAccessible::WordBoundary << int(QTextBoundaryFinder::Word);
    QTest::newRow("sentence") << QAccessible::SentenceBoundary
                              << int(QTextBoundaryFinder::Sentence);
    QTest::newRow("paragraph") << QAccessible::ParagraphBoundary << -1;
    QTest::newRow("line") << QAccessible::LineBoundary << -1;
    QTest::newRow("whole text") << QAccessible::NoBoundary << -1;
}

void TestTextItems::kinds() {
    QFETCH(const QAccessible::TextBoundaryType, boundary);
    QFETCH(const int, kind);

    // Flattened to an int for the table's column; -1 cannot be mistaken for a kind, as Qt numbers
    // its kinds from 0.
    const std::optional<QTextBoundaryFinder::BoundaryType> found = TextItems::kindOf(boundary);
    QCOMPARE(found ? int(*found) : -1, kind);
}

// Crosses the eight texts with the three boundaries, 24 rows in all, each of which asQt() walks
// offset by offset.
void TestTextItems::asQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");

    const QList<std::pair<const char *, QString>> texts{
        {"reading", QStringLiteral("+1.234E-3 V")},
        {"identification", QStringLiteral("VEXA,ETH-8462,0,1.2")},
        {"command", QStringLiteral("MEAS:VOLT? (@1)")},
        {"sentences", QStringLiteral("Connection lost. Instrument closed it! Try again?")},
        {"spaces", QStringLiteral("  *IDN?  ")},
        {"control pictures", QStringLiteral("1.0\u240D<LF>2.0")},
        {"combining mark", QStringLiteral("Cafe\u0301 ok")},
        {"one character", QStringLiteral("?")},
    };
    const QList<std::pair<const char *, QAccessible::TextBoundaryType>> boundaries{
        {"characters", QAccessible::CharBoundary},
        {"words", QAccessible::WordBoundary},
        {"sentences", QAccessible::SentenceBoundary},
    };
    for (const auto &[textName, text] : texts) {
        for (const auto &[boundaryName, boundary] : boundaries)
            QTest::addRow("%s, %s", textName, boundaryName) << text << boundary;
    }
}

// Before and after each offset, and at each one but where Qt's loops.
void TestTextItems::asQt() {
    QFETCH(const QString, text);
    QFETCH(const QAccessible::TextBoundaryType, boundary);

    QtsItems qts(text);
    const int count = int(text.size());
    // -1 and -2, the end and the caret to Qt, the accessibles turn into offsets.
    for (int offset = 0; offset <= count; ++offset) {
        int start = -2;
        int end = -2;
        QString expected = qts.textBeforeOffset(offset, boundary, &start, &end);
        QCOMPARE(found(Side::Before, text, offset, boundary), item(expected, start, end));
        expected = qts.textAfterOffset(offset, boundary, &start, &end);
        QCOMPARE(found(Side::After, text, offset, boundary), item(expected, start, end));
        // For "1.0", count 3, words and sentences skip offsets 0, 2 and 3 and compare only 1.
        // Characters are compared at every offset. What is skipped here needs its rows in
        // atTheEnds_data().
        const bool loopsInQt =
            boundary != QAccessible::CharBoundary && (offset == 0 || offset >= count - 1);
        if (loopsInQt)
            continue;
        expected = qts.textAtOffset(offset, boundary, &start, &end);
        QCOMPARE(found(Side::At, text, offset, boundary), item(expected, start, end));
    }
}

// Ends are exclusive. An empty text with [-1, -1] means no item, whereas an empty text with equal
// offsets, such as [4, 4], is an empty item at the end of the text.
void TestTextItems::atTheEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const auto word = QAccessible::WordBoundary;
    const auto sentence = QAccessible::SentenceBoundary;
    const auto character = QAccessible::CharBoundary;
    // "+1.0" has word edges at 0, 1 and 4: offset 0 gives "+", offset 3 falls in "1.0", and offset
    // 4 is past both.
    QTest::newRow("sign before a number") << "+1.0" << word << 0 << "+" << 0 << 1;
    QTest::newRow("last character of a number") << "+1.0" << word << 3 << "1.0" << 1 << 4;
    QTest::newRow("end after a number") << "+1.0" << word << 4 << "" << 4 << 4;
    QTest::newRow("number at the start") << "1.0" << word << 0 << "1.0" << 0 << 3;
    QTest::newRow("word at the start") << "MEAS:VOLT?" << word << 0 << "MEAS" << 0 << 4;
    QTest::newRow("mark at the end") << "MEAS:VOLT?" << word << 9 << "?" << 9 << 10;
    // No item edge between the space and the star: one item up to the word.
    QTest::newRow("marks at the start") << " *IDN?" << word << 0 << " *" << 0 << 2;
    // The space after the full stop belongs to the first sentence, so it ends at 6, where
    // "Closed." begins.
    QTest::newRow("first sentence") << "Lost. Closed." << sentence << 0 << "Lost. " << 0 << 6;
    QTest::newRow("last sentence") << "Lost. Closed." << sentence << 12 << "Closed." << 6 << 13;
    QTest::newRow("end after sentences") << "Lost. Closed." << sentence << 13 << "" << 13 << 13;
    // Unlike words and sentences, a character search at the end finds no item rather than an empty
    // one.
    QTest::newRow("no character at the end") << "1.0" << character << 3 << "" << -1 << -1;
    // In an empty text offset 0 is start and end at once, and the answer is no item, not an empty
    // one at [0, 0].
    QTest::newRow("empty text, word") << "" << word << 0 << "" << -1 << -1;
    QTest::newRow("empty text, character") << "" << character << 0 << "" << -1 << -1;
    // TextItems takes -1 as plainly out of range, not as the end of the text.
    QTest::newRow("before the start") << "1.0" << word << -1 << "" << -1 << -1;
    QTest::newRow("past the end") << "1.0" << word << 4 << "" << -1 << -1;
}

void TestTextItems::atTheEnds() {
    QFETCH(const QString, text);
    QFETCH(const QAccessible::TextBoundaryType, boundary);
    QFETCH(const int, offset);
    QFETCH(const QString, item);
    QFETCH(const int, start);
    QFETCH(const int, end);

    // The fetched column named item hides the function, so the call has to be qualified.
    QCOMPARE(found(Side::At, text, offset, boundary), ::item(item, start, end));
}

// Only strings are searched and no widget is made, so a core application is enough and the test
// needs no display.
QTEST_GUILESS_MAIN(TestTextItems)
#include "tst_textitems.moc"
