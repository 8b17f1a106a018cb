#include "accessibility/answerboxaccessible.h"
#include "accessibility/textitems.h"
#include "widgets/answerbox.h"

namespace {

// Queries about characters, words and sentences look this far around their
// offset first, and twice as far each time the answer reaches the edge.
constexpr int FirstReach = 64;
// Qt's boundary rules look only a few characters to either side, so a
// boundary this far from a piece's cut is one of the whole text too.
constexpr int CutMargin = 8;

QAccessibleInterface *createAnswerBoxAccessible(const QString &className, QObject *object) {
    if (className != QLatin1String("AnswerBox") || !object || !object->isWidgetType())
        return nullptr;
    return new AnswerBoxAccessible(static_cast<AnswerBox *>(object));
}

} // namespace

AnswerBoxAccessible::AnswerBoxAccessible(AnswerBox *box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

void AnswerBoxAccessible::installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&createAnswerBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed)
}

void AnswerBoxAccessible::announceChangesOf(AnswerBox *box) {
    QObject::connect(box, &AnswerBox::changesShown, box,
                     [box](qsizetype appended, const QString &removed) {
                         announceChanges(box, appended, removed);
                     });
}

// Characters that fall out of the full box get no report of their own: the
// next insertion's offset shows where the text now ends.
void AnswerBoxAccessible::announceChanges(AnswerBox *box, qsizetype appended,
                                          const QString &removed) {
    if (!QAccessible::isActive())
        return;
    const qsizetype at = box->length() - appended;
    const QString inserted = box->drawnText(at, appended);
    if (removed.isEmpty()) {
        if (inserted.isEmpty())
            return;
        QAccessibleTextInsertEvent event(box, int(at), inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(box, 0, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(box, 0, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

QString AnswerBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return box()->drawnText();
    return QAccessibleWidget::text(t);
}

QAccessible::State AnswerBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

void *AnswerBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AnswerBoxAccessible::selection(int /*selectionIndex*/, int *startOffset,
                                    int *endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

// The newest text is at the end, where the box keeps its view.
int AnswerBoxAccessible::cursorPosition() const {
    return characterCount();
}

QString AnswerBoxAccessible::text(int startOffset, int endOffset) const {
    if (startOffset < 0 || endOffset < startOffset)
        return {};
    return box()->drawnText(startOffset, endOffset - startOffset);
}

QString AnswerBoxAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const {
    return textNear(Side::Before, offset, boundaryType, startOffset, endOffset);
}

QString AnswerBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const {
    return textNear(Side::After, offset, boundaryType, startOffset, endOffset);
}

QString AnswerBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const {
    return textNear(Side::At, offset, boundaryType, startOffset, endOffset);
}

// Qt's rules for items, run over a piece of the text around the offset,
// grown until the answer lies clear of the piece's cuts: the same answer as
// over the whole text, at the cost of the range it spans.
QString AnswerBoxAccessible::textNear(Side side, int offset,
                                      QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                      int *endOffset) const {
    if (boundaryType == QAccessible::LineBoundary)
        return drawnLine(side, startOffset, endOffset);
    const std::optional<QTextBoundaryFinder::BoundaryType> kind = TextItems::kindOf(boundaryType);
    if (!kind) {
        switch (side) {
        case Side::Before:
            return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset,
                                                              endOffset);
        case Side::At:
            return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset,
                                                          endOffset);
        case Side::After:
            return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset,
                                                             endOffset);
        }
    }
    const int count = characterCount();
    if (offset == -1)
        offset = count; // as in Qt's own: -1 stands for the end
    if (offset < 0 || offset > count) {
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    for (qsizetype reach = FirstReach;; reach *= 2) {
        const int from = int(qMax(qsizetype(0), offset - reach));
        const int to = int(qMin(qsizetype(count), offset + reach));
        const QString piece = box()->drawnText(from, to - from);
        int start = -1;
        int end = -1;
        QString found;
        switch (side) {
        case Side::Before:
            found = TextItems::before(piece, offset - from, *kind, &start, &end);
            break;
        case Side::At:
            found = TextItems::at(piece, offset - from, *kind, &start, &end);
            break;
        case Side::After:
            found = TextItems::after(piece, offset - from, *kind, &start, &end);
            break;
        }
        const bool wholeText = from == 0 && to == count;
        // "None" may come from where the piece is cut, except at the offset.
        const bool noneInText = side == Side::At || (side == Side::Before && from == 0) ||
                                (side == Side::After && to == count);
        const bool clear = start < 0 ? noneInText
                                     : (from == 0 || start >= CutMargin) &&
                                           (to == count || end <= to - from - CutMargin);
        if (wholeText || clear) {
            *startOffset = start < 0 ? -1 : start + from;
            *endOffset = end < 0 ? -1 : end + from;
            return found;
        }
    }
}

// Whatever the offset, the line is the one the box draws: a screen
// reader's review of the screen reads what the eye sees, not all the text
// that scrolled out of view before it.
QString AnswerBoxAccessible::drawnLine(Side side, int *startOffset, int *endOffset) const {
    const int count = characterCount();
    if (side != Side::At || count == 0) {
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    *startOffset = int(box()->firstDrawn());
    *endOffset = count;
    return text(*startOffset, *endOffset);
}

QRect AnswerBoxAccessible::characterRect(int offset) const {
    const QRect drawn = box()->characterRect(offset);
    if (drawn.isEmpty())
        return {};
    return {box()->mapToGlobal(drawn.topLeft()), drawn.size()};
}

int AnswerBoxAccessible::offsetAtPoint(const QPoint &point) const {
    return int(box()->offsetAt(box()->mapFromGlobal(point)));
}

int AnswerBoxAccessible::characterCount() const {
    return int(box()->length());
}

// One plain run without attributes.
QString AnswerBoxAccessible::attributes(int /*offset*/, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

AnswerBox *AnswerBoxAccessible::box() const {
    return static_cast<AnswerBox *>(widget());
}
