#pragma once

#include "notices.h"
#include "widgets/answerbox.h"
#include "window/vexaeth.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

// The one top-level window of this class (the Readings window, the Log window ...), or null.
template<typename Window> Window *topLevelWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget))
            return window;
    }
    return nullptr;
}

// A reply as the Answer box holds it (its text()): each LF as "<LF>", every
// other byte, control characters included, as its Latin-1 character.
QString answerText(const QByteArray &reply);
// A reply as screen readers and the clipboard get it from the Answer box:
// the same, but other C0 controls and DEL as their control pictures (CR as
// U+240D, DEL as U+2421).
QString answerWithPictures(const QByteArray &reply);

// The text of the tooltip balloon shown now below widget, or an empty string
// while none is shown there.
QString balloonAt(const QWidget *widget);

// Makes any warning fail the current test, but the offscreen platform's notes
// that it cannot size a message box's window nor raise a balloon's, which
// are not the window's.
void failOnWarnings();

// A fresh window for one test, speaking to a loopback instrument on the
// given port and receiving service requests on a free UDP port (or on the
// one given, to see what happens when it is taken, or on none).
//
// The IP box starts at the instrument's default, a private-range address;
// tests never press Connect on it. connectToLoopback() types 127.0.0.1 first.
class WindowFixture {
public:
    explicit WindowFixture(quint16 instrumentPort, std::optional<quint16> serviceRequestPort = 0,
                           const Vexa::LinkTiming &linkTiming = {},
                           std::chrono::milliseconds serviceRequestWait = std::chrono::seconds(2));

    VexaEth window;

    QLineEdit *edit(const char *name) const;
    QPushButton *button(const char *name) const;
    QLabel *label(const char *name) const;
    AnswerBox *answer() const;
    QString state() const { return label("CurrentState")->text(); }
    // The state label and the enabled ones among the buttons that the
    // connection switches, in one line that a failure shows whole, such as
    // "Disconnected: Connect".
    QString connectionState() const;
    quint8 sendMode() const { return window.publicvars().SendMode; }

    // Replaces the IP box's text with the loopback address.
    void typeLoopbackAddress();
    // Types the loopback address and presses Connect, without waiting;
    // false, and nothing pressed, if the box does not read 127.0.0.1.
    bool pressConnectOnLoopback();
    // The same for another loopback address (127.0.0.0/8), or for a name
    // under .invalid, which no name server can have, or for an empty box;
    // anything else is refused, with false and nothing pressed.
    bool pressConnectOn(const QString &host);
    // Types the loopback address, presses Connect, and waits for "Connected".
    bool connectToLoopback();
    // Makes the window the active one, which its shortcuts need; false if
    // it did not become so.
    bool activate();
    // Clicks a button with the mouse, as the operator would.
    void click(const char *buttonName);
    // Send Multiple with the Repeat box at repeats; and whether that run has ended, every
    // query answered and Send Multiple enabled again.
    void startRun(int repeats);
    bool runDone() const;
};
