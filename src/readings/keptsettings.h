#pragma once

// Qt's file dialog keeps its folder, history and view in the user's "QtProject" settings,
// which every Qt program shares, when it closes. This program stores nothing, so while one of
// these lives around a dialog, and after it, the settings are put back as they were: their
// values restored, and a settings file and folder that were not there removed again.

#include <QMap>
#include <QString>
#include <QVariant>

class KeptSettings {
public:
    KeptSettings();
    ~KeptSettings();
    KeptSettings(const KeptSettings &) = delete;
    KeptSettings &operator=(const KeptSettings &) = delete;

private:
    QMap<QString, QVariant> before;
    QString file; // empty where the settings are no file (the Windows registry)
    bool fileExisted = false;
    bool folderExisted = false;
};
