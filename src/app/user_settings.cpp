// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_settings.h"

namespace keldar {

namespace {

const char kWindowSizeKey[] = "window/size";

}  // namespace

// Each call opens a new QSettings on the same INI file in the user scope, with "keldar" as both
// organisation and application.
QSettings UserSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("keldar"),
                     QStringLiteral("keldar"));
}

QSize SavedWindowSize() {
    return UserSettings().value(QLatin1String(kWindowSizeKey)).toSize();
}

// The temporary QSettings writes the value back when it is destroyed at the end of this statement.
void SaveWindowSize(QSize size) {
    UserSettings().setValue(QLatin1String(kWindowSizeKey), size);
}

}  // namespace keldar
