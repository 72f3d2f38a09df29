// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing_command_line.h"

#include <QUrl>

#include <algorithm>

namespace keldar {

// Flags without a value are matched first; after them only the names in kWithValue take the next
// argument, and any other argument returns false with index unchanged so the caller can try its
// own options.
bool TakeSharingOption(std::span<const std::string> args, std::size_t& index,
                       SharingCommandLine& options, std::string& error) {
    const std::string& option = args[index];
    if (option == "--dry-run") {
        options.dryRun = options.anyOption = true;
        ++index;
        return true;
    }
    if (option == "--allow-plain-http") {
        options.settings.plainHttpConfirmed = options.anyOption = true;
        ++index;
        return true;
    }
    static const char* const kWithValue[] = {"--share",     "--callsign", "--latitude",
                                             "--longitude", "--norad",    "--spool"};
    if (std::find(std::begin(kWithValue), std::end(kWithValue), option) == std::end(kWithValue)) {
        return false;
    }
    options.anyOption = true;
    // A value-taking option given last is still taken: e.g. args {"--norad"}, index 0 gives the
    // error "--norad needs a value" and index 1, so the caller's loop ends.
    if (index + 1 >= args.size()) {
        error = option + " needs a value";
        index = args.size();
        return true;
    }
    const std::string& value = args[index + 1];
    index += 2;
    if (option == "--share") {
        options.share = true;
        // The URL is only parsed here; whether it can be used is judged later by
        // SharingSettingsProblem.
        options.settings.serverUrl = QUrl(QString::fromStdString(value), QUrl::StrictMode);
    } else if (option == "--callsign") {
        options.settings.callsign = QString::fromStdString(value);
    } else if (option == "--latitude") {
        options.settings.latitude = ParseDegrees(QString::fromStdString(value));
        // Unreadable degrees leave the field unset as well as setting error; error holds only the
        // latest problem, so a later bad value replaces an earlier message.
        if (!options.settings.latitude) {
            error = "--latitude needs decimal degrees, north positive: " + value;
        }
    } else if (option == "--longitude") {
        options.settings.longitude = ParseDegrees(QString::fromStdString(value));
        if (!options.settings.longitude) {
            error = "--longitude needs decimal degrees, east positive: " + value;
        }
    } else if (option == "--norad") {
        options.settings.noradId = QString::fromStdString(value);
    } else {
        // The last name left in kWithValue is --spool.
        options.spoolFolder = QString::fromStdString(value);
    }
    return true;
}

// A command line with no sharing option passes, so plain receiving needs none of them; otherwise
// --share must be there and the settings must pass SharingSettingsProblem, whose first problem is
// returned.
std::string SharingCommandLineProblem(const SharingCommandLine& options) {
    if (!options.anyOption) {
        return {};
    }
    if (!options.share) {
        return "the sharing options need --share URL (nothing is shared without it)";
    }
    const QString problem = SharingSettingsProblem(options.settings);
    if (!problem.isEmpty()) {
        return "cannot share: " + problem.toStdString();
    }
    return {};
}

}  // namespace keldar
