#pragma once

#include <ostream>
#include <span>
#include <string>

#include "decode_capture_file.h"

namespace keldar {

// keldar-decode: decodes the captures as one Open command of the window would and writes
// the beacon table (CSV, full-precision CSV or JSON Lines) or one of the logs, as the pass
// goes, to `out` or to the file of "-o" (see OutputFile). `args` excludes the program name.
// Returns the exit status: 0 when every capture was read, 1 when a capture or the output
// failed, 2 for a usage error. The window's exports call it too, e.g. with
// {"--json", "-o", path, captures...}, and read and write regular files only, as their passes
// do: a pipe or a device could keep the window waiting.
int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     CaptureFileKinds kinds = CaptureFileKinds::Any);

}  // namespace keldar
