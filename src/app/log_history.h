// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace keldar {

// The frame log and the beacon log of everything the window opened or received since it
// started: the newest lines of each, in the text `keldar-decode --frame-log` and
// `--beacon-log` write (UTF-8, control pictures for control codes).
class LogHistory {
public:
    static constexpr std::size_t kLinesKept = 10000;

    // A line as the decode pass gives it (a byte string); past kLinesKept, the oldest goes.
    void AddFrameLine(std::string_view bytes);
    void AddBeaconLine(std::string_view bytes);

    // Each log's lines, each followed by LF, as the command-line decoder writes them.
    std::string FrameLogText() const;
    std::string BeaconLogText() const;
    std::size_t FrameLines() const { return m_frameLog.size(); }
    std::size_t BeaconLines() const { return m_beaconLog.size(); }

    // Changes with every line added, so a viewer can tell whether it shows the latest.
    std::uint64_t Version() const { return m_version; }

private:
    void Add(std::deque<std::string>& log, std::string_view bytes);
    static std::string Text(const std::deque<std::string>& log);

    std::deque<std::string> m_frameLog;
    std::deque<std::string> m_beaconLog;
    std::uint64_t m_version = 0;
};

}  // namespace keldar
