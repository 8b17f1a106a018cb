// The Log window, raised when asked for. A window of its own, not a child,
// so that it is none of the main window's controls; it closes when the main
// window does.

#include "log/logwindow.h"
#include "window/vexaeth.h"

void VexaEth::showLog() {
    makeChildWindows();
    logWindow->show();
    logWindow->raise();
    logWindow->activateWindow();
}
