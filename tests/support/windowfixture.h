#pragma once

#include "answerbox.h"
#include "vexaeth.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>

#include <optional>

class QMessageBox;

// The message boxes the window shows now; a dismissed one is only hidden
// until it deletes itself.
QList<QMessageBox *> shownNotices(const QWidget &window);

// A reply as screen readers and the clipboard get it from the Answer box:
// each LF as "<LF>", other C0 controls and DEL as their control pictures
// (CR as U+240D, DEL as U+2421), all other bytes as their Latin-1 characters.
QString drawnAnswer(const QByteArray &reply);

// A fresh window for one test, speaking to a loopback instrument on the
// given port and receiving service requests on a free UDP port (or on the
// one given, to see what happens when it is taken, or on none).
//
// The IP box starts at the instrument's default, a private-range address;
// tests never press Connect on it. connectToLoopback() types 127.0.0.1 first.
class WindowFixture {
public:
    explicit WindowFixture(quint16 instrumentPort, std::optional<quint16> serviceRequestPort = 0,
                           const LinkTiming &linkTiming = {},
                           std::chrono::milliseconds serviceRequestWait = std::chrono::seconds(2));

    VexaEth window;

    QLineEdit *edit(const char *name) const;
    QPushButton *button(const char *name) const;
    QLabel *label(const char *name) const;
    AnswerBox *answer() const;
    QString state() const { return label("CurrentState")->text(); }
    quint8 sendMode() const { return window.publicvars().SendMode; }

    // Replaces the IP box's text with the loopback address.
    void typeLoopbackAddress();
    // Types the loopback address and presses Connect, without waiting;
    // false, and nothing pressed, if the box does not read 127.0.0.1.
    bool pressConnectOnLoopback();
    // The same for another loopback address (127.0.0.0/8), or for a name
    // under .invalid, which no name server can have; anything else is
    // refused, with false and nothing pressed.
    bool pressConnectOn(const QString &host);
    // Types the loopback address, presses Connect, and waits for "Connected".
    bool connectToLoopback();
    // Makes the window the active one, which its shortcuts need; false if
    // it did not become so.
    bool activate();
    // Clicks a button with the mouse, as the operator would.
    void click(const char *buttonName);
};
