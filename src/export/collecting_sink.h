// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "decode_sink.h"

namespace keldar {

// A decode sink that keeps the logs that were asked for in memory.
class CollectingSink : public DecodeSink {
public:
    using Logs = KeptLogs;

    explicit CollectingSink(Logs keep) : m_keep(keep) {}

    // Makes room for the logs of captures of this many bytes in all, so they never have to be
    // moved while they grow (benchmarks time the pass, not the growing). A beacon of 272
    // positions takes at least 273 bytes of capture and 818 of hex dump, so three times the
    // capture size always holds the dump. keldar-decode keeps no logs: it writes them as
    // they come (DecodeOutputWriter).
    void ReserveFor(std::uintmax_t captureBytes);

    // Each line followed by LF.
    const std::string& FrameLog() const { return m_frameLog; }
    const std::string& BeaconLog() const { return m_beaconLog; }
    // Each hex line followed by CR LF, as keldar-decode --hex-log writes them.
    const std::string& HexDump() const { return m_hexDump; }

    KeptLogs LogsKept() const override { return m_keep; }
    void AppendFrameLog(std::string_view line) override;
    void AppendBeaconLog(std::string_view line) override;
    void AppendHexDump(std::string_view line) override;

private:
    Logs m_keep;
    std::string m_frameLog;
    std::string m_beaconLog;
    std::string m_hexDump;
};

}  // namespace keldar
