#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>

namespace keldar {

class LiveReceiver;

// keldar-receive: receives from a KISS TCP modem into captures and writes, as each beacon or
// record arrives, the text keldar-decode writes for the same selector. Runs the event loop of
// the QCoreApplication that must exist. `args` excludes the program name.
//
// Returns the exit status: 0 after SIGINT or SIGTERM (the capture complete and closed) or,
// with --once, when the modem closed a connection that had been made; 1 when the capture
// cannot be created or, with --once, no connection was ever made; 2 for a usage error.
//
// `prepare`, when given, sees the receiver before it starts (tests set its timing and watch
// its frames).
int RunReceiveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const std::function<void(LiveReceiver&)>& prepare = {});

}  // namespace keldar
