#pragma once

#include <QList>

class QMessageBox;
class QWidget;

// The window's message boxes as the operator meets them. Plain Qt, without
// Qt Test, for the tests and for vexa-windowshot alike.

// The message boxes the window shows now; a dismissed one is only hidden
// until it deletes itself.
QList<QMessageBox *> shownNotices(const QWidget &window);
// The first of them, or nullptr when none is shown.
QMessageBox *shownNotice(const QWidget &window);

// Presses OK on the first notice shown; false when none is.
bool dismissNotice(const QWidget &window);
// Presses OK on each notice in turn, as the operator would, and counts them;
// a window that opens notice after notice is left at the eleventh.
int dismissNotices(const QWidget &window);
