#include "widgets/recordbutton.h"

#include <QFileDialog>

RecordButton::RecordButton(const QString &text, const QString &hint, const QString &dialogTitle,
                           QWidget *window)
    // Without a parent until its window's layout takes it, so that it comes in
    // the focus chain where the layout puts it, not before the window's first control.
    : QPushButton(text)
    , title(dialogTitle) {
    setCheckable(true);
    key.setText(text);
    key.setCheckable(true);
    key.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    key.setShortcutContext(Qt::WindowShortcut);
    window->addAction(&key);
    const QString described = hint.arg(key.shortcut().toString(QKeySequence::NativeText));
    setToolTip(described);
    setAccessibleDescription(described);
    connect(this, &QPushButton::clicked, this, &RecordButton::toggle);
    connect(&key, &QAction::triggered, this, &RecordButton::toggle);
}

void RecordButton::showRecording(bool on) {
    recording = on;
    setChecked(on);
    key.setChecked(on);
}

void RecordButton::toggle(bool on) {
    showRecording(recording);
    if (!on) {
        emit stopAsked();
        return;
    }
    if (recording)
        return;
    auto *dialog = new QFileDialog(window(), title, startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QFileDialog::fileSelected, this, &RecordButton::folderChosen);
    dialog->open();
}
