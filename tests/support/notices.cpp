/*
 * Finds the visible message boxes among all descendants of a window and presses their OK buttons.
 */
#include "notices.h"

#include <QAbstractButton>
#include <QMessageBox>

QList<QMessageBox *> shownNotices(const QWidget &window) {
    QList<QMessageBox *> shown;
    const auto boxes = window.findChildren<QMessageBox *>();
    for (QMessageBox *box : boxes) {
        if (box->isVisible())
            shown.append(box);
    }
    return shown;
}

QMessageBox *shownNotice(const QWidget &window) {
    const QList<QMessageBox *> shown = shownNotices(window);
    return shown.isEmpty() ? nullptr : shown.first();
}

bool dismissNotice(const QWidget &window) {
    QMessageBox *notice = shownNotice(window);
    if (!notice)
        return false;
    // The box needs a standard OK button; button() returns nullptr without one.
    notice->button(QMessageBox::Ok)->click();
    return true;
}

int dismissNotices(const QWidget &window) {
    int dismissed = 0;
    while (shownNotice(window)) {
        // Counts before pressing, so a result of 11 means ten were dismissed and one still stands.
        if (++dismissed > 10)
            break;
        dismissNotice(window);
    }
    return dismissed;
}
