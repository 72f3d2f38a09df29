// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace keldar {

// Where the window looks for conf.ini: beside the program when there is one there (a build tree,
// a folder the user unpacked), else the user's own $XDG_CONFIG_HOME/keldar/conf.ini
// (~/.config/keldar/conf.ini), because an installed program's directory is not the user's.
QString ConfigFilePath(const QString& programDirectory);

// Where the window looks for limits.ini: in the same places as for conf.ini, by the same rule.
QString LimitsFilePath(const QString& programDirectory);

// The default prefix of screenshot file names, ending with a separator: the program's directory
// when files can be created in it, else the user's pictures folder.
QString DefaultImagePath(const QString& programDirectory);

// Whether a file can be created in the directory. Found by creating (and removing) one, since
// the permission bits do not tell for root, read-only mounts or access lists.
bool CanCreateFilesIn(const QString& directory);

}  // namespace keldar
