// Copy Answer: the Answer box's text onto the clipboard, as it is drawn and
// as screen readers get it, "<LF>" marks included.

#include "ui_vexaeth.h"
#include "window/vexaeth.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>

// A disabled widget gets no mouse events, so its right clicks come here.
void VexaEth::contextMenuEvent(QContextMenuEvent *event) {
    const AnswerBox *box = ui->ReceiveData;
    if (!box->rect().contains(box->mapFrom(this, event->pos()))) {
        QDialog::contextMenuEvent(event);
        return;
    }
    answerMenu.popup(event->globalPos());
}

void VexaEth::copyAnswer() {
    QGuiApplication::clipboard()->setText(ui->ReceiveData->drawnText());
}
