// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "user_settings.h"

namespace keldar {

QString DefaultCaptureFolder() {
    // With no documents location the home directory is used instead. The folder is only named
    // here, not created.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    return QDir(documents).filePath(QStringLiteral("keldar"));
}

ReceiveSettings ReceiveSettings::Load() {
    ReceiveSettings settings;
    QSettings stored = UserSettings();
    stored.beginGroup(QStringLiteral("receive"));
    settings.host = stored.value(QStringLiteral("host"), settings.host).toString();
    // A non-numeric value reads as 0 and falls outside 1-65535, so a bad or out-of-range stored
    // port keeps the default 8001.
    const uint port = stored.value(QStringLiteral("port"), settings.port).toUInt();
    if (port >= 1 && port <= 65535) {
        settings.port = static_cast<quint16>(port);
    }
    settings.captureFolder = stored.value(QStringLiteral("captureFolder")).toString();
    // A blank stored host is replaced with the default host of a fresh ReceiveSettings.
    if (settings.host.trimmed().isEmpty()) {
        settings.host = ReceiveSettings().host;
    }
    // The computed default is kept in the settings, so a later Save stores it explicitly.
    if (settings.captureFolder.isEmpty()) {
        settings.captureFolder = DefaultCaptureFolder();
    }
    // The group is closed first, so the sharing fields are read and written outside "receive", the
    // same way in Load and Save.
    stored.endGroup();
    settings.sharing = LoadSharingSettings(stored);
    return settings;
}

void ReceiveSettings::Save() const {
    QSettings stored = UserSettings();
    stored.beginGroup(QStringLiteral("receive"));
    stored.setValue(QStringLiteral("host"), host);
    stored.setValue(QStringLiteral("port"), port);
    stored.setValue(QStringLiteral("captureFolder"), captureFolder);
    stored.endGroup();
    SaveSharingSettings(stored, sharing);
}

}  // namespace keldar
