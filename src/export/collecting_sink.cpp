// SPDX-License-Identifier: GPL-3.0-or-later
#include "collecting_sink.h"

namespace keldar {

void CollectingSink::ReserveFor(std::uintmax_t captureBytes) {
    // Only the hex dump is reserved, at 3 bytes for each capture byte; the frame and beacon logs
    // grow as needed.
    if (m_keep.hexDump) {
        m_hexDump.reserve(m_hexDump.size() + static_cast<std::size_t>(3 * captureBytes));
    }
}

void CollectingSink::AppendFrameLog(std::string_view line) {
    // The flag is checked again here, so a call for a log that is not kept adds nothing.
    if (m_keep.frameLog) {
        m_frameLog.append(line);
        m_frameLog.push_back('\n');
    }
}

void CollectingSink::AppendBeaconLog(std::string_view line) {
    if (m_keep.beaconLog) {
        m_beaconLog.append(line);
        m_beaconLog.push_back('\n');
    }
}

void CollectingSink::AppendHexDump(std::string_view line) {
    if (m_keep.hexDump) {
        m_hexDump.append(line);
        // The hex dump ends its lines with CR LF, while the other two logs end theirs with LF.
        m_hexDump.append("\r\n");
    }
}

}  // namespace keldar
