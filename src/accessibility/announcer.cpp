#include "accessibility/announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace {

// A screen reader reads the message within a fraction of a second of its
// report; a loaded machine may take longer.
constexpr int Lifetime = 30000; // ms

// The object that carries one message: no widget, nothing drawn. The
// window owns it, but to screen readers it belongs to the application
// alone: as a part of the window, Orca would say the window's title and
// labels before each message.
class Message : public QObject {
public:
    Message(const QString &message, QWidget *window)
        : QObject(window)
        , text(message) {}

    const QString text;
};

class MessageAccessible : public QAccessibleObject {
public:
    explicit MessageAccessible(Message *message)
        : QAccessibleObject(message) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? message()->text : QString();
    }
    QAccessible::State state() const override { return {}; }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface * /*child*/) const override { return -1; }

private:
    Message *message() const { return static_cast<Message *>(object()); }
};

} // namespace

Announcer::Announcer(QWidget *parent)
    : QObject(parent)
    , window(parent) {}

void Announcer::announce(const QString &message) {
    if (!QAccessible::isActive() || message.isEmpty())
        return;
    auto *carrier = new Message(message, window);
    QAccessibleInterface *accessible = new MessageAccessible(carrier);
    // Qt's registry owns the interface from here, and drops it with the object.
    QAccessible::registerAccessibleInterface(accessible);
    QAccessibleEvent shown(accessible, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QTimer::singleShot(Lifetime, carrier, &QObject::deleteLater);
}
