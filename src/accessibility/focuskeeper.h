#pragma once

#include <QObject>
#include <QPointer>

#include <map>

class QAbstractButton;
class QWidget;

// Keeps the keyboard focus off the other action buttons when one of them
// is disabled while it has the focus. Qt would pass the focus on to the
// next control in the tab order, and that is often another action: a
// second Space on Send single would start a measurement run. Instead the
// focus waits at a text box chosen for each button, and where the button
// comes back enabled, it returns to the button unless the operator has
// moved it meanwhile.
//
// While a button that comes back is away, a Space, Enter or Return that
// follows at the waiting place, before any other key, is taken as meant for
// the button and dropped: in a text box it would add a space to a command,
// or press the default button, Send single, which ends a measurement run.
class FocusKeeper : public QObject {
    Q_OBJECT

public:
    enum class Return { Never, WhenEnabled };

    explicit FocusKeeper(QObject *parent = nullptr);

    // Where the focus waits while button is disabled.
    void keep(QAbstractButton *button, QWidget *place, Return comesBack);
    // Disables button; if it had the focus, the focus goes to its place.
    void disable(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Keeping {
        QWidget *place = nullptr;
        Return comesBack = Return::Never;
    };
    void forgetWaiting();

    std::map<QAbstractButton *, Keeping> places;
    // The button whose focus waits, and where; empty while none does.
    QPointer<QAbstractButton> waitingFor;
    QPointer<QWidget> waitingAt;
    bool dropRepeats = false;
};
