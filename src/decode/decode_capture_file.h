// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "decode_sink.h"
#include "decoding_state.h"

namespace keldar {

// How one decode pass went. The window ignores it (a pass reports nothing to the user); the
// command-line decoder turns a failure into its exit status.
struct DecodeOutcome {
    bool readCompletely = true;  // false when the file could not be opened or read to its end
    bool opened = false;         // the file could be opened (and so was read, maybe not whole)
    bool stopped = false;        // the sink asked the pass to stop (the program is ending)
    std::string error;           // why the file could not be opened or read
};

inline constexpr std::size_t kCaptureBlockBytes = 1 << 16;

// Which files a pass reads (and the window's exports write). A pipe or a device can keep a read
// or a write waiting for ever, which the window must never do; the command line takes them, as
// programs in a pipeline do.
enum class CaptureFileKinds {
    Any,
    RegularOnly,  // anything else is reported as unreadable, without waiting on it
};

// Opens a regular file for reading without ever waiting on it; anything else (a pipe, a
// device, a folder) is refused with the reason in `error`. Returns the descriptor, or -1.
int OpenRegularCaptureFile(const std::string& path, std::string& error);

// The decode pass over one capture file: scans the file's records into the sink and the beacon
// table. A file that cannot be opened or read gives what was read of it (a read error ends the
// scan like the end of the file). What the window does around a file (empty value boxes and a
// busy pointer while it runs, the browser pointed at the result after it) is its own.
// The file is read in blocks of `blockBytes`; any size gives the same pass.
DecodeOutcome DecodeCaptureFile(const std::string& path, DecodingState& state, DecodeSink& sink,
                                const StopCheckSpacing& spacing = {},
                                std::size_t blockBytes = kCaptureBlockBytes,
                                CaptureFileKinds kinds = CaptureFileKinds::Any);

// The beacon counter: "#" and the scroll position, " / " and the beacon count ("#3 / 17").
std::string CounterText(int scrollPosition, int beaconCount);

// Starts a new Open command's count: the beacons of its files are stored from entry 1 on.
void StartOpenCommand(DecodingState& state);

}  // namespace keldar
