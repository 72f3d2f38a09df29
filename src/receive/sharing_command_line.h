// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <span>
#include <string>

#include "sharing_settings.h"

namespace keldar {

// The sharing options of a receiving command line:
//   --share URL --callsign CALL --latitude DEG --longitude DEG --norad ID
//   [--spool DIR] [--dry-run] [--allow-plain-http]
struct SharingCommandLine {
    bool share = false;  // --share given: nothing is shared without it
    SharingSettings settings;
    QString spoolFolder;  // empty: beside the captures
    bool dryRun = false;
    bool anyOption = false;  // some sharing option was given
};

// When args[index] is a sharing option, takes it (and its value), moves `index` past it and
// returns true; `error` says what is wrong with its value, if anything. False for any other
// argument, leaving `index` alone.
bool TakeSharingOption(std::span<const std::string> args, std::size_t& index,
                       SharingCommandLine& options, std::string& error);

// Why the sharing options cannot be used together, or an empty text.
std::string SharingCommandLineProblem(const SharingCommandLine& options);

}  // namespace keldar
