#pragma once

#include <QAccessibleWidget>

class AnswerBox;

// What screen readers see of the Answer box: a read-only text whose
// contents are the text the box shows. The box holds up to
// AnswerBox::Capacity characters but shows only its newest ones; exposing
// those keeps every query and every change report bounded by the box's
// width, and gives a screen-reader user what a sighted user sees.
class AnswerBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AnswerBoxAccessible(AnswerBox *box);

    // Makes Qt use this interface for every AnswerBox; safe to call often.
    static void installFactory();
    // Tells screen readers that the shown text went from before to after:
    // as an insertion when text was only added, else as a replacement.
    static void announceChange(AnswerBox *box, const QString &before, const QString &after);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: a display-only text without selection or caret.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override;
    void setCursorPosition(int /*position*/) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint & /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    AnswerBox *box() const;
};
