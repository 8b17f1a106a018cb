/*
 * Points Qt's user settings at the temporary folder, or leaves them as they were if it could not
 * be made.
 */
#include "window/privatesettings.h"

#include <QSettings>

PrivateSettings::PrivateSettings() {
    if (!folder.isValid())
        return;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setDefaultFormat(QSettings::IniFormat);
}
