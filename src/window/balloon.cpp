#include "window/balloon.h"

#include <QToolTip>
#include <QWidget>

namespace Balloon {

void show(QWidget *widget, const QString &text) {
    // A hidden or minimised window has nowhere to show it.
    if (!widget->isVisible() || widget->window()->isMinimized())
        return;
    QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), text, widget, QRect(),
                       ShowTime);
}

} // namespace Balloon
