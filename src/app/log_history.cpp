// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_history.h"

#include "readable_text.h"

namespace keldar {

void LogHistory::AddFrameLine(std::string_view bytes) {
    Add(m_frameLog, bytes);
}

void LogHistory::AddBeaconLine(std::string_view bytes) {
    Add(m_beaconLog, bytes);
}

// When the log already holds kLinesKept lines, the oldest string is moved out and cleared but
// keeps its capacity for reuse. So a log never grows past 10000 lines, and each added line
// increments the version.
void LogHistory::Add(std::deque<std::string>& log, std::string_view bytes) {
    std::string line;
    if (log.size() >= kLinesKept) {
        line = std::move(log.front());  // its room serves the new line
        log.pop_front();
        line.clear();
    }
    AppendReadableText(line, bytes);
    log.push_back(std::move(line));
    ++m_version;
}

std::string LogHistory::FrameLogText() const {
    return Text(m_frameLog);
}

std::string LogHistory::BeaconLogText() const {
    return Text(m_beaconLog);
}

// First sums each line's length plus one for its LF, so the text is allocated once. For example,
// lines "ab" and "c" reserve 5 bytes and give "ab\nc\n". An empty log gives an empty string.
std::string LogHistory::Text(const std::deque<std::string>& log) {
    std::size_t size = 0;
    for (const std::string& line : log) {
        size += line.size() + 1;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& line : log) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace keldar
