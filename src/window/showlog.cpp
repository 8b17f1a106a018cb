// The Log window: made when first asked for, raised when asked again.

#include "logwindow.h"
#include "vexaeth.h"

#include <QCloseEvent>

void VexaEth::showLog() {
    if (!logWindow)
        logWindow = std::make_unique<LogWindow>(&exchangeLog, this);
    logWindow->show();
    logWindow->raise();
    logWindow->activateWindow();
}

// A window of its own, which would otherwise stay open after this one.
void VexaEth::closeEvent(QCloseEvent *event) {
    QDialog::closeEvent(event);
    if (event->isAccepted() && logWindow)
        logWindow->close();
}
