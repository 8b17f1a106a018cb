/*
 * Answers screen readers' queries about a QLineEdit by reading the widget afresh each time, so no
 * copy of its text is kept here. installFactory adds a window class to the served list, and
 * createLineEditAccessible then makes an interface only for line edits in such windows. Queries by
 * character, word or sentence turn the special offsets into real ones and go to TextItems with
 * shownText; other boundaries go to Qt's default. Edits build the new text and set it whole.
 */
#include "accessibility/lineeditaccessible.h"
#include "accessibility/textitems.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <vector>

namespace {

// The window classes whose line edits this interface serves.
std::vector<const QMetaObject *> &servedWindows() {
    // Holds pointers, not copies, so each meta-object must outlive the list, as the static one of
    // a Q_OBJECT class does.
    static std::vector<const QMetaObject *> served;
    return served;
}

bool isServed(const QWidget *window) {
    const std::vector<const QMetaObject *> &served = servedWindows();
    return std::any_of(served.cbegin(), served.cend(), [window](const QMetaObject *kind) {
        return window->metaObject()->inherits(kind);
    });
}

QAccessibleInterface *createLineEditAccessible(const QString &className, QObject *object) {
    // Qt asks by class name from the object's own class up through its bases, so a subclass of
    // QLineEdit can arrive here too. Null leaves the object to the next factory.
    if (className != QLatin1String("QLineEdit") || !object || !object->isWidgetType())
        return nullptr;
    auto *lineEdit = static_cast<QLineEdit *>(object);
    // A spin box's own line edit is read through the spin box, as in Qt.
    if (!isServed(lineEdit->window()) ||
        lineEdit->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return new LineEditAccessible(lineEdit);
}

} // namespace

LineEditAccessible::LineEditAccessible(QLineEdit *lineEdit)
    : QAccessibleWidget(lineEdit, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

void LineEditAccessible::installFactory(const QMetaObject &window) {
    // The static runs the lambda at the first call only, so the factory is registered once,
    // however many window classes are added.
    static const bool installed = [] {
        QAccessible::installFactory(&createLineEditAccessible);
        return true;
    }();
    Q_UNUSED(installed)
    std::vector<const QMetaObject *> &served = servedWindows();
    // Keeps a class from being listed twice when the call is repeated.
    if (std::find(served.cbegin(), served.cend(), &window) == served.cend())
        served.push_back(&window);
}

// A Value of "abc" reads "***" in Password mode. With NoEcho, an empty box or another kind of
// text, found stays empty and the base class is asked; a Description it lacks too is taken from
// the placeholder.
QString LineEditAccessible::text(QAccessible::Text t) const {
    QString found;
    // A password is told by its length only.
    if (t == QAccessible::Value && lineEdit()->echoMode() == QLineEdit::Normal)
        found = lineEdit()->text();
    else if (t == QAccessible::Value && lineEdit()->echoMode() != QLineEdit::NoEcho)
        found = QString(lineEdit()->text().size(), u'*');
    if (found.isEmpty())
        found = QAccessibleWidget::text(t);
    if (found.isEmpty() && t == QAccessible::Description)
        found = lineEdit()->placeholderText();
    return found;
}

// A value the box's validator would refuse is not set.
void LineEditAccessible::setText(QAccessible::Text t, const QString &text) {
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // validate may rewrite its argument, so it gets a copy, and that copy is what is set.
    // Intermediate input is refused like Invalid, since only Acceptable passes.
    QString value = text;
    int position = 0;
    const QValidator *validator = lineEdit()->validator();
    if (validator && validator->validate(value, position) != QValidator::Acceptable)
        return;
    lineEdit()->setText(value);
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (lineEdit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    if (lineEdit()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

void *LineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the change to void *: the interfaces are separate bases at
    // different addresses in the object, and a void pointer can't be adjusted later.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Only index 0 stands for a selection. Five characters selected from 2 give 2 and 7; any other
// index gives 0 and 0.
void LineEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex != 0)
        return;
    // Both -1 without a selection, as in Qt's own.
    *startOffset = lineEdit()->selectionStart();
    *endOffset = *startOffset + int(lineEdit()->selectedText().size());
}

int LineEditAccessible::selectionCount() const {
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // QLineEdit wants a length, not an end: 2 to 7 becomes start 2, length 5.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const {
    return lineEdit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position) {
    lineEdit()->setCursorPosition(position);
}

// A hidden text (a password) is not read out.
QString LineEditAccessible::text(int startOffset, int endOffset) const {
    // The order check matters because mid takes a length of -1 as up to the end: 4 to 3 would give
    // all the rest from 4.
    if (startOffset > endOffset || lineEdit()->echoMode() != QLineEdit::Normal)
        return {};
    return lineEdit()->text().mid(startOffset, endOffset - startOffset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const {
    // Only characters, words and sentences have a kind. Lines and the other boundaries go to Qt's
    // default, with -2 already replaced by the caret's position. textAfterOffset and textAtOffset
    // divide the work the same way.
    const std::optional<QTextBoundaryFinder::BoundaryType> kind = TextItems::kindOf(boundaryType);
    if (!kind)
        return QAccessibleTextInterface::textBeforeOffset(fromCaret(offset), boundaryType,
                                                          startOffset, endOffset);
    return TextItems::before(shownText(), fromEnds(offset), *kind, startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const {
    const std::optional<QTextBoundaryFinder::BoundaryType> kind = TextItems::kindOf(boundaryType);
    if (!kind)
        return QAccessibleTextInterface::textAfterOffset(fromCaret(offset), boundaryType,
                                                         startOffset, endOffset);
    return TextItems::after(shownText(), fromEnds(offset), *kind, startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const {
    const std::optional<QTextBoundaryFinder::BoundaryType> kind = TextItems::kindOf(boundaryType);
    if (!kind)
        return QAccessibleTextInterface::textAtOffset(fromCaret(offset), boundaryType, startOffset,
                                                      endOffset);
    return TextItems::at(shownText(), fromEnds(offset), *kind, startOffset, endOffset);
}

// The real length even when the text is hidden. shownText is empty then, so TextItems finds no
// item in a password.
int LineEditAccessible::characterCount() const {
    return int(lineEdit()->text().size());
}

// Where Qt's own places a character: across from the box's left edge by the
// width of the text before it, below its top by the top text margin.
QRect LineEditAccessible::characterRect(int offset) const {
    // Empty at the end of the text and for a hidden one, so neither gets a rectangle.
    const QString character = text(offset, offset + 1);
    if (character.isEmpty())
        return {};
    // Lays the drawn text out again as one line, to ask it for the x at which the character at
    // offset begins.
    QTextLayout layout(lineEdit()->displayText(), lineEdit()->font());
    QTextOption option = layout.textOption();
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics metrics(lineEdit()->font());
    const QPoint at(int(line.cursorToX(offset)), lineEdit()->textMargins().top());
    return {lineEdit()->mapToGlobal(at),
            QSize(metrics.horizontalAdvance(character), metrics.height())};
}

int LineEditAccessible::offsetAtPoint(const QPoint &point) const {
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

// Both ends pass the caret, so the view scrolls to show the range.
void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The start comes second, so the caret ends there.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// One plain run without attributes, whatever the offset.
QString LineEditAccessible::attributes(int /*offset*/, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// remove takes a count: 1 to 4 of "abcdef" takes out three characters and leaves "aef". Like the
// two edits below, it goes through the line edit's setText, which puts the caret at the end of the
// new text.
void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    lineEdit()->setText(lineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void LineEditAccessible::insertText(int offset, const QString &text) {
    lineEdit()->setText(lineEdit()->text().insert(offset, text));
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    lineEdit()->setText(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}

// As in Qt's own: -2 stands for the caret.
int LineEditAccessible::fromCaret(int offset) const {
    return offset == -2 ? cursorPosition() : offset;
}

// -1 stands for the end, too.
int LineEditAccessible::fromEnds(int offset) const {
    // In a text of five characters with the caret at 2, -1 gives 5, -2 gives 2, and 3 stays 3.
    return offset == -1 ? characterCount() : fromCaret(offset);
}

// All of it, but nothing of a hidden text.
QString LineEditAccessible::shownText() const {
    return text(0, characterCount());
}

QLineEdit *LineEditAccessible::lineEdit() const {
    return static_cast<QLineEdit *>(widget());
}
