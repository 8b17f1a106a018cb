// The Log window: made when first asked for, raised when asked again. A
// window of its own, not a child, so that it is none of the main window's
// controls; it closes when the main window does.

#include "log/logwindow.h"
#include "window/vexaeth.h"

void VexaEth::showLog() {
    if (!logWindow) {
        logWindow = std::make_unique<LogWindow>(&exchangeLog);
        // A close of the main window, by its title bar or the desktop, ends it as a dialog.
        connect(this, &QDialog::finished, logWindow.get(), &QWidget::close);
    }
    logWindow->show();
    logWindow->raise();
    logWindow->activateWindow();
}
