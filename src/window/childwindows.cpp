// The Readings and Log windows: windows of their own, not children, so that
// they are none of the main window's controls; they close when it does.

#include "log/logwindow.h"
#include "readings/readingswindow.h"
#include "window/vexaeth.h"

// Made just after the form is first shown, though hidden: a screen reader
// then hears the many names of their controls at the program's start, not
// while it answers the key that shows one. Made at once if one is asked for
// earlier. Hidden, neither follows the stream.
void VexaEth::makeChildWindows() {
    if (readingsWindow)
        return;
    readingsWindow = std::make_unique<ReadingsWindow>(&session.readings());
    readingsWindow->setWindowIcon(windowIcon());
    logWindow = std::make_unique<LogWindow>(&session.log());
    logWindow->setWindowIcon(windowIcon());
    connect(readingsWindow.get(), &ReadingsWindow::stopRunRequested, this, &VexaEth::stopSequence);
}

// Show Readings and Show Log: the window made at once if it is asked for
// before the form's first paint, then shown and raised.
template<typename Window> void VexaEth::showChildWindow(const std::unique_ptr<Window> &window) {
    makeChildWindows();
    window->show();
    window->raise();
    window->activateWindow();
}

void VexaEth::showReadings() {
    showChildWindow(readingsWindow);
}

void VexaEth::showLog() {
    showChildWindow(logWindow);
}
