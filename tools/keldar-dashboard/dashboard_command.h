// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace keldar {

// keldar-dashboard: serves the station's web page on the history of capture folders and
// files, without receiving, until SIGINT or SIGTERM. Runs the event loop of the
// QCoreApplication that must exist. `args` excludes the program name. Returns the exit
// status: 0 stopped, 1 the page cannot listen on its address, 2 a usage error.
int RunDashboardCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace keldar
