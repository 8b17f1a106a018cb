/*
 * Moves the focus to a button's registered place when the button is disabled while focused, and
 * gives it back on the button's EnabledChange if it still rests there. A button must go through
 * keep first; for one it doesn't know, disable only disables. The waiting fields link disable to
 * eventFilter, and forgetWaiting clears them on each change of focus.
 */
#include "accessibility/focuskeeper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {
bool pressesButton(const QKeyEvent *key) {
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
           key->key() == Qt::Key_Enter;
}
} // namespace

FocusKeeper::FocusKeeper(QObject *parent)
    : QObject(parent) {
    // Any move of the focus but the keeper's own ends a wait.
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::forgetWaiting);
}

void FocusKeeper::keep(QAbstractButton *button, QWidget *place, Return comesBack) {
    places[button] = {place, comesBack};
    button->installEventFilter(this);
    place->installEventFilter(this);
}

void FocusKeeper::disable(QAbstractButton *button) {
    const auto kept = places.find(button);
    if (kept != places.end() && button->hasFocus()) {
        kept->second.place->setFocus(Qt::OtherFocusReason);
        // After the move, which ends any earlier wait.
        waitingFor = button;
        waitingAt = kept->second.place;
        dropRepeats = kept->second.comesBack == Return::WhenEnabled;
    }
    // Comes last, since Qt moves the focus on from a widget that is disabled while holding it.
    button->setEnabled(false);
}

void FocusKeeper::forgetWaiting() {
    waitingFor = nullptr;
    waitingAt = nullptr;
    dropRepeats = false;
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::EnabledChange && watched == waitingFor &&
        waitingFor->isEnabled()) {
        // What is needed is read before forgetWaiting clears it.
        QAbstractButton *button = waitingFor;
        const bool returns = places[button].comesBack == Return::WhenEnabled;
        const bool unmoved = waitingAt && waitingAt->hasFocus();
        forgetWaiting();
        if (returns && unmoved)
            button->setFocus(Qt::OtherFocusReason);
    } else if (event->type() == QEvent::KeyPress && watched == waitingAt && dropRepeats) {
        if (pressesButton(static_cast<QKeyEvent *>(event)))
            return true;
        // The first other key ends the dropping, so a later Space is typed as usual.
        dropRepeats = false;
    }
    return QObject::eventFilter(watched, event);
}
