/*
 * Makes the notice on the heap and hands back a pointer that is good only until dismissal.
 */
#include "window/notice.h"

#include <QMessageBox>

QMessageBox *openNotice(QWidget *parent, const QString &text) {
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString::fromLatin1(ProgramName), text,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}
