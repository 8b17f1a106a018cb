#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Tells screen readers a short message at once, wherever the focus is, and
// shows nothing. Qt 6.4 has no announcement event of its own; AT-SPI
// screen readers such as Orca speak an object of role notification when it
// starts showing, focused or not (and cut off what they were saying). So
// each message is such an object, made for it, reported as shown, and
// dropped once the screen reader has had time to read it. From Qt 6.8 on,
// QAccessibleAnnouncementEvent does this without the object.
class Announcer : public QObject {
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    // Does nothing while no screen reader listens.
    void announce(const QString &message);

private:
    QWidget *window;
};
