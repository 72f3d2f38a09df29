/*
 * Collects the decode pass's frame log, beacon log and hex dump into strings, each only while its
 * m_keep flag is set. Frame and beacon lines end in LF and hex lines in CR LF; ReserveFor grows
 * the hex dump's capacity ahead of a capture.
 */
#include "collecting_window.h"

namespace keldar {

void CollectingWindow::ReserveFor(std::uintmax_t captureBytes) {
    if (m_keep.hexDump) {
        m_hexDump.reserve(m_hexDump.size() + static_cast<std::size_t>(3 * captureBytes));
    }
}

void CollectingWindow::AppendFrameLog(std::string_view line) {
    if (m_keep.frameLog) {
        m_frameLog.append(line);
        m_frameLog.push_back('\n');
    }
}

void CollectingWindow::AppendBeaconLog(std::string_view line) {
    if (m_keep.beaconLog) {
        m_beaconLog.append(line);
        m_beaconLog.push_back('\n');
    }
}

void CollectingWindow::AppendHexDump(std::string_view line) {
    if (m_keep.hexDump) {
        m_hexDump.append(line);
        m_hexDump.append("\r\n");
    }
}

}  // namespace keldar
