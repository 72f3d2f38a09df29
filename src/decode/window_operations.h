#pragma once

#include <string_view>

namespace keldar {

// The logs an implementation of WindowOperations keeps. The pass builds no line for a log
// that nobody keeps, so a caller without logs pays nothing for them.
struct KeptLogs {
    bool frameLog = false;
    bool beaconLog = false;
    bool hexDump = false;
};

inline constexpr KeptLogs kAllLogs{.frameLog = true, .beaconLog = true, .hexDump = true};

// Everything the decode pass does to the window. The main window implements it on its
// controls; the command-line decoder and the tests implement it with plain collectors.
//
// Log lines are byte strings: each char is one byte of the capture, to be shown as the
// Latin-1 character of that byte. A byte 0 stays in the line.
class WindowOperations {
public:
    virtual ~WindowOperations() = default;

    // Empties the 27 value boxes.
    virtual void ClearValueBoxes() = 0;
    virtual void SetBusyCursor(bool on) = 0;
    // Asked once at the start of a pass: the Append operations of the logs not kept are
    // never called.
    virtual KeptLogs LogsKept() const = 0;
    virtual void AppendFrameLog(std::string_view line) = 0;
    virtual void AppendBeaconLog(std::string_view line) = 0;
    // Appends the line followed by CR LF to the hex dump.
    virtual void AppendHexDump(std::string_view line) = 0;
    // Lets pending window events run. Returns false when the program is ending: the pass
    // then stops at once, with the busy cursor left as it is.
    virtual bool PumpEvents() = 0;
};

}  // namespace keldar
