#pragma once

#include <QAccessibleWidget>

class QLineEdit;

// What screen readers see of the window's line edits: what Qt's own
// interface for a QLineEdit shows (name, description, role, states, text,
// selection, caret, editing), with two answers corrected. Qt 6.4's reports
// an empty run of attributes at every offset, and Orca, which splits a line
// into runs of one language before it speaks it, then drops the line's last
// character; this one reports one plain run over the whole text, as the
// Answer box does. Its characters, words and sentences are found with
// TextItems, where Qt's rules loop forever at the text's ends. Only 6.4.2
// has been tried: a Qt whose own line edit passes the Orca run
// (tests/screenreader) without this makes it unnecessary.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit *lineEdit);

    // Makes Qt use this interface for every line edit of a window of the
    // given class (or one derived from it) made from now on; safe to call often.
    static void installFactory(const QMetaObject &window);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    int fromCaret(int offset) const;
    int fromEnds(int offset) const;
    QString shownText() const;
    QLineEdit *lineEdit() const;
};
