// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace keldar {

namespace {

// Returns the copy beside the program whenever that file exists; otherwise the per-user path is
// returned without checking that it exists, so a first run gets a path to a file that is not there
// yet. With no config location known, the beside path is returned even though nothing is there.
QString SettingsFilePath(const QString& programDirectory, const QString& name) {
    QString beside = programDirectory + QDir::separator() + name;
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    const QString userConfig =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (userConfig.isEmpty()) {
        return beside;
    }
    return QDir::toNativeSeparators(userConfig + QStringLiteral("/keldar/") + name);
}

}  // namespace

QString ConfigFilePath(const QString& programDirectory) {
    return SettingsFilePath(programDirectory, QStringLiteral("conf.ini"));
}

QString LimitsFilePath(const QString& programDirectory) {
    return SettingsFilePath(programDirectory, QStringLiteral("limits.ini"));
}

// The folder is tested by actually creating a file in it, not by reading its permissions, so a
// read-only install directory falls through to the pictures folder.
QString DefaultImagePath(const QString& programDirectory) {
    if (CanCreateFilesIn(programDirectory)) {
        return programDirectory + QDir::separator();
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) {
        // No home to speak of: the screenshot will say why it cannot write here.
        return programDirectory + QDir::separator();
    }
    return QDir::toNativeSeparators(pictures) + QDir::separator();
}

bool CanCreateFilesIn(const QString& directory) {
    // An empty or non-directory path is refused before any probe is attempted.
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) {
        return false;
    }
    // QTemporaryFile replaces the XXXXXX with unique characters, so a probe never clashes with an
    // existing file or another running copy.
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".keldar-probe-XXXXXX")));
    return probe.open();  // removed again when probe goes out of scope
}

}  // namespace keldar
