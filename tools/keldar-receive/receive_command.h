// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "sids_uploader.h"

namespace keldar {

class LiveReceiver;

// keldar-receive: receives from a KISS TCP modem into captures and writes, as each beacon or
// record arrives, the text keldar-decode writes for the same selector. Runs the event loop of
// the QCoreApplication that must exist. `args` excludes the program name.
//
// Returns the exit status: 0 after SIGINT or SIGTERM (the capture complete and closed) or,
// with --once, when the modem closed a connection that had been made; 1 when the capture
// or the sharing spool cannot be created or, with --once, no connection was ever made; 2 for a
// usage error.
//
// `prepare`, when given, sees the receiver before it starts (tests set its timing and watch
// its frames); `sharing` sets the delays of sharing (tests make them short).
struct SharingTuning {
    SidsTimings timings;
    // With --once: how long the frames still waiting may take to go out after the modem
    // closed the connection. What is left stays in the spool for the next run.
    std::chrono::milliseconds onceWait{60'000};
};
int RunReceiveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const std::function<void(LiveReceiver&)>& prepare = {},
                      const SharingTuning& sharing = {});

}  // namespace keldar
