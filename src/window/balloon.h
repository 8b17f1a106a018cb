#pragma once

#include <QString>

class QWidget;

// A reason shown at the control it concerns without a hover: a tooltip
// balloon below the widget, gone after ShowTime, or sooner at a key or a
// click. It is for the eye only: a screen reader hears the reason once,
// from the window's own notification, and the balloon is not presented to it.
namespace Balloon {

inline constexpr int ShowTime = 5000; // ms

void show(QWidget *widget, const QString &text);

} // namespace Balloon
