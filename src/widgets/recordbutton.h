#pragma once

#include <QAction>
#include <QPushButton>
#include <QString>

// The checkable button that turns a recording on and off, and its key (Ctrl+R) in its
// window. Turned on, it asks for a folder in Qt's folder dialog, without a nested event
// loop, so that the link goes on meanwhile; it shows the recording as on only once the
// recording says so (showRecording()), so that a dialog cancelled or a file that could not
// be made leaves it off.
class RecordButton : public QPushButton {
    Q_OBJECT

public:
    // hint holds %1 for the key's name; it is the tooltip and the accessible description.
    // The key goes to window, whose layout is to take the button.
    RecordButton(const QString &text, const QString &hint, const QString &dialogTitle,
                 QWidget *window);

    void showRecording(bool on);
    // Where the folder dialog opens.
    void setStartFolder(const QString &folder) { startFolder = folder; }

signals:
    void folderChosen(const QString &folder);
    void stopAsked();

private:
    void toggle(bool on);

    QString title;
    QString startFolder;
    QAction key{this};
    bool recording = false;
};
