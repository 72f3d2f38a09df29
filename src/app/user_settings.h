// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QSize>

namespace keldar {

// The user's keldar settings file, beside the configuration of the other keldar programs.
QSettings UserSettings();

// The main window's size when it was last resized; invalid when it never was.
QSize SavedWindowSize();
void SaveWindowSize(QSize size);

}  // namespace keldar
