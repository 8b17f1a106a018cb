#pragma once

// The characters, words or sentences of a text before, at and after an
// offset, as Qt's accessibility interface defines them (in its default
// QAccessibleTextInterface::textAtOffset and its siblings): an item runs
// from one boundary that starts or ends an item to the next. Unlike Qt's
// own, these return at the first and the last offset too, where Qt 6.4's
// loop forever (the word at offset 0 of "+1.0", or at the end of "1.0").
// No Qt known here (6.4.2 is the newest tried) returns there; a Qt that
// does makes these unnecessary, and tst_textitems, which compares them with
// Qt's own, can then compare at the ends too.

#include <QAccessible>
#include <QString>
#include <QTextBoundaryFinder>

#include <optional>

namespace TextItems {

// The finder's kind for a screen reader's characters, words and sentences;
// nothing for lines and the rest, which each text draws its own way.
std::optional<QTextBoundaryFinder::BoundaryType> kindOf(QAccessible::TextBoundaryType boundary);

// Each gives the item's text and sets start and end to where it lies in
// text, or both to -1 if there is none.
QString before(const QString &text, int offset, QTextBoundaryFinder::BoundaryType type, int *start,
               int *end);
QString at(const QString &text, int offset, QTextBoundaryFinder::BoundaryType type, int *start,
           int *end);
QString after(const QString &text, int offset, QTextBoundaryFinder::BoundaryType type, int *start,
              int *end);

} // namespace TextItems
