// The Log window: made when first asked for, raised when asked again.

#include "logwindow.h"
#include "vexaeth.h"

void VexaEth::showLog() {
    if (!logWindow)
        logWindow = std::make_unique<LogWindow>(&exchangeLog, this);
    logWindow->show();
    logWindow->raise();
    logWindow->activateWindow();
}
