// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace keldar {

// keldar-decode: decodes the captures as one Open command of the window would and writes
// the beacon table (CSV, full-precision CSV or JSON Lines) or one of the logs, as the pass
// goes, to `out` or to the file of "-o" (see OutputFile). `args` excludes the program name.
// Returns the exit status: 0 when every capture was read, 1 when a capture or the output
// failed, 2 for a usage error. The writing itself is ExportCaptures and ExportCapturesToFile,
// which the window's exports call too.
int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace keldar
