/*
 * Saves the user's QtProject settings when constructed and puts them back when destroyed, so what
 * happens in between leaves no trace there. It also notes whether the settings file and its folder
 * existed, and removes what is new.
 */
#include "keptsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

KeptSettings::KeptSettings() {
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    for (const QString &key : settings.allKeys())
        before.insert(key, settings.value(key));
    // The Windows registry gives a key's path here, not a file's; its values are restored.
    const QString name = settings.fileName();
    if (!name.startsWith(u'\\')) {
        file = name;
        fileExisted = QFileInfo::exists(name);
        folderExisted = QFileInfo(name).dir().exists();
    }
}

// The inner block ends the QSettings object before the file is removed, so it can't write the file
// again afterwards.
KeptSettings::~KeptSettings() {
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        // Clearing first drops keys added since; setting the old values alone would leave them.
        settings.clear();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }
    if (file.isEmpty() || fileExisted)
        return;
    QFile::remove(file);
    // rmdir() removes only an empty folder, so one that others have put files in stays.
    if (!folderExisted)
        QDir().rmdir(QFileInfo(file).absolutePath());
}
