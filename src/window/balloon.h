#pragma once

#include <QString>

class QWidget;

// A reason shown at the control it concerns without a hover: a tooltip
// balloon below the widget, gone after ShowTime, or sooner at a key or a
// click. It is for the eye only: a screen reader hears the reason once, from
// the window's own notification. Qt 6.4 reports a balloon to it only as a
// tool tip's change of name, never as shown, and Orca speaks a tool tip only
// when it is shown (and its "present tooltips" is on), so it stays silent.
namespace Balloon {

inline constexpr int ShowTime = 5000; // ms

void show(QWidget *widget, const QString &text);

} // namespace Balloon
