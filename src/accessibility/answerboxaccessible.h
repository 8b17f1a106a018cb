#pragma once

#include <QAccessibleWidget>

class AnswerBox;

// What screen readers see of the Answer box: a read-only text holding all
// the box holds, as it is drawn, with the caret at the end where the newest
// text is. Its one line is the line the box draws, the newest text that
// fills it; the older text before it is out of view, as in a scrolled
// line edit, and its characters have no place on screen. The box holds up to AnswerBox::Capacity
// characters, so every query reads only the range it asks for, and every change report carries only
// what changed.
class AnswerBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AnswerBoxAccessible(AnswerBox *box);

    // Makes Qt use this interface for every AnswerBox made from now on;
    // safe to call often.
    static void installFactory();
    // Tells screen readers of the box's changes once a frame.
    static void announceChangesOf(AnswerBox *box);
    // Appends as an insertion of the appended text; a clear as one removal
    // of the text it took out, or one replacement when text came after it.
    static void announceChanges(AnswerBox *box, qsizetype appended, const QString &removed);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: a display-only text without selection.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override;
    void setCursorPosition(int /*position*/) override {}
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
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    enum class Side { Before, At, After };
    QString textNear(Side side, int offset, QAccessible::TextBoundaryType boundaryType,
                     int *startOffset, int *endOffset) const;
    QString drawnLine(Side side, int *startOffset, int *endOffset) const;
    AnswerBox *box() const;
};
