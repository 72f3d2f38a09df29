// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QString>
#include <QUrl>

#include <optional>

namespace keldar {

// Where and as whom received frames are shared with a SiDS server (SatNOGS DB or another).
// Nothing is shared until every station field is given and the server address is acceptable.
struct SharingSettings {
    QUrl serverUrl{QStringLiteral("https://db.satnogs.org/api/telemetry/")};
    QString callsign;
    std::optional<double> latitude;   // decimal degrees, north positive
    std::optional<double> longitude;  // decimal degrees, east positive
    QString noradId;                  // the satellite's catalogue number, digits only
    // The user accepted sending frames over plain http:// to a host that is not this machine.
    bool plainHttpConfirmed = false;
};

// Why these settings cannot be used for sharing, or an empty text when they can.
QString SharingSettingsProblem(const SharingSettings& settings);

// The station fields remembered between runs (group "sharing"); the plain http confirmation
// is not remembered, so it is given again for each session.
SharingSettings LoadSharingSettings(QSettings& stored);
void SaveSharingSettings(QSettings& stored, const SharingSettings& settings);

// Decimal degrees as the user types them ("52.5", "-13.4"); nothing for any other text.
std::optional<double> ParseDegrees(const QString& text);
// The shortest text that reads back as the same number.
QString DegreesInputText(const std::optional<double>& degrees);

// True when the URL names this machine (127.0.0.0/8, ::1 or "localhost").
bool IsLoopbackUrl(const QUrl& url);

}  // namespace keldar
