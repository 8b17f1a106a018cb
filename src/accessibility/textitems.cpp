/*
 * Finds the character, word or sentence before, at or after an offset, walking a
 * QTextBoundaryFinder from one item edge to the next. before and at go back to an edge first,
 * after goes on to one. What lies between two words is an item of its own: in "ab cd" with offset
 * 4, at gives "cd" and before gives the space, 2 to 3.
 */
#include "accessibility/textitems.h"

namespace TextItems {

namespace {

// A word boundary may be neither start nor end, as between a comma and the space after it; passing
// over it keeps ", " one item.
bool isItemEdge(const QTextBoundaryFinder &finder) {
    return finder.boundaryReasons() &
           (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// Back from the finder's position to the nearest item edge, or the start.
int backToEdge(QTextBoundaryFinder &finder) {
    while (finder.position() > 0 && !isItemEdge(finder))
        finder.toPreviousBoundary();
    return int(finder.position());
}

// On from the finder's position to the next item edge, or the end, or -1
// if it is at the end already.
int onToEdge(QTextBoundaryFinder &finder, int length) {
    // Moves before it tests, so an edge at the present position doesn't count and a second call
    // finds the next one.
    while (finder.toNextBoundary() >= 0) {
        if (finder.position() >= length || isItemEdge(finder))
            return int(finder.position());
    }
    return -1;
}

QString none(int *start, int *end) {
    *start = -1;
    *end = -1;
    return {};
}

QString span(const QString &text, int from, int to, int *start, int *end) {
    *start = from;
    *end = to;
    return text.mid(from, to - from);
}

} // namespace

std::optional<QTextBoundaryFinder::BoundaryType> kindOf(QAccessible::TextBoundaryType boundary) {
    switch (boundary) {
    case QAccessible::CharBoundary:
        return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        return std::nullopt;
    }
}

QString before(const QString &text, int offset, QTextBoundaryFinder::BoundaryType type, int *start,
               int *end) {
    const int length = int(text.size());
    if (offset <= 0 || offset > length)
        return none(start, end);
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    const int to = backToEdge(finder);
    if (to == 0) { // as Qt's own: nothing, ending at the start
        *start = -1;
        *end = 0;
        return {};
    }
    // Steps off the edge just found; without this, backToEdge would stay there and the span would
    // be empty.
    finder.toPreviousBoundary();
    return span(text, backToEdge(finder), to, start, end);
}

QString at(const QString &text, int offset, QTextBoundaryFinder::BoundaryType type, int *start,
           int *end) {
    const int length = int(text.size());
    if (offset < 0 || offset > length || length == 0)
        return none(start, end);
    // Offset names a character, and at the end there is none.
    if (offset == length && type == QTextBoundaryFinder::Grapheme)
        return none(start, end);
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    const int from = backToEdge(finder);
    // At the end onToEdge would return -1, so the item is empty, from length to length.
    const int to = from == length ? length : onToEdge(finder, length);
    return span(text, from, to, start, end);
}

QString after(const QString &text, int offset, QTextBoundaryFinder::BoundaryType type, int *start,
              int *end) {
    const int length = int(text.size());
    if (offset < 0 || offset >= length)
        return none(start, end);
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    const int from = onToEdge(finder, length);
    // An item needs both edges: in "ab cd", offset 0 finds 2 and 3, the space, while offset 4
    // reaches the end at 5 and gives none.
    const int to = from < 0 || from >= length ? -1 : onToEdge(finder, length);
    if (from < 0 || to < 0 || from == to)
        return none(start, end);
    return span(text, from, to, start, end);
}

} // namespace TextItems
