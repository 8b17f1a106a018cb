#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The caption of the program's message boxes.
inline constexpr char ProgramName[] = "VexaEth";

// Shows a modal notice with one OK button and returns at once. A nested
// exec() would run sockets and timers inside it; the box deletes itself
// when dismissed.
QMessageBox *openNotice(QWidget *parent, const QString &text);
