/*
 * Lets assistive tools read an AnswerBox as text. Once installFactory() has run, Qt asks the
 * factory for an interface, whose text queries go through box() to the widget's shownText(), so no
 * copy is kept here. Changes go the other way: announceChange() turns the text before and after
 * into an event.
 */
#include "answerboxaccessible.h"
#include "answerbox.h"

namespace {

QAccessibleInterface *createAnswerBoxAccessible(const QString &className, QObject *object) {
    // The name check is what makes the cast below valid; null leaves the object to other
    // factories.
    if (className != QLatin1String("AnswerBox") || !object || !object->isWidgetType())
        return nullptr;
    return new AnswerBoxAccessible(static_cast<AnswerBox *>(object));
}

} // namespace

AnswerBoxAccessible::AnswerBoxAccessible(AnswerBox *box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

void AnswerBoxAccessible::installFactory() {
    // The static's initialiser runs once, so repeated calls register the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(&createAnswerBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed)
}

void AnswerBoxAccessible::announceChange(AnswerBox *box, const QString &before,
                                         const QString &after) {
    if (after == before)
        return;
    // From "12" to "123" this reports "3" inserted at offset 2; "123" to "234" fails the test and
    // is reported as a whole replacement from 0.
    if (after.startsWith(before)) {
        QAccessibleTextInsertEvent event(box, int(before.size()), after.mid(before.size()));
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleTextUpdateEvent event(box, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

QString AnswerBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return box()->shownText();
    return QAccessibleWidget::text(t);
}

QAccessible::State AnswerBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Offsets the EditableText role: the text can be read but not typed into.
    state.readOnly = true;
    return state;
}

void *AnswerBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void *, which cannot adjust the pointer to the
    // right base.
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
    // The end is exclusive: 2 to 5 gives three characters, and mid() cuts an end beyond the text.
    if (startOffset < 0 || endOffset < startOffset)
        return {};
    return box()->shownText().mid(startOffset, endOffset - startOffset);
}

int AnswerBoxAccessible::characterCount() const {
    return int(box()->shownText().size());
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
