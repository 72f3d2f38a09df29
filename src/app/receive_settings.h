// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include "sharing_settings.h"

namespace keldar {

// Where the window receives from and records to, remembered between runs.
struct ReceiveSettings {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8001;
    QString captureFolder;  // empty: DefaultCaptureFolder()
    // Sharing received frames with SatNOGS: off until the user turns it on for a session;
    // the station's fields are remembered.
    bool share = false;
    SharingSettings sharing{};

    // The remembered settings, or the defaults (Dire Wolf on this computer).
    static ReceiveSettings Load();
    void Save() const;
};

// A "keldar" folder in the user's documents.
QString DefaultCaptureFolder();

// The modems whose KISS TCP servers the dialog offers, with their usual ports.
struct ModemPreset {
    const char* name;
    const char* host;
    quint16 port;
};
inline constexpr ModemPreset kModemPresets[] = {
    {"Dire Wolf", "127.0.0.1", 8001},
    {"soundmodem / gr-satellites", "127.0.0.1", 8100},
    {"QtSoundModem", "127.0.0.1", 8105},
};

}  // namespace keldar
