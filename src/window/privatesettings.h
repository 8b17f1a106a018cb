#pragma once

#include <QTemporaryDir>

// Qt's own file dialog (Save Readings…, the Log window's Save…) writes its
// last folder and history to the user's "QtProject" settings, which every Qt
// program shares, when it closes. The program stores nothing, so while one
// of these lives, Qt's user settings go to a folder of its own that goes
// with it. The settings Qt makes without naming a format are asked to become
// files in that folder too, where the native format is not a file (the
// Windows registry, macOS's preferences).
class PrivateSettings {
public:
    PrivateSettings();
    PrivateSettings(const PrivateSettings &) = delete;
    PrivateSettings &operator=(const PrivateSettings &) = delete;

private:
    QTemporaryDir folder;
};
