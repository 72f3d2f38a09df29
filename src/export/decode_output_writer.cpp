// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_output_writer.h"

#include "beacon_csv.h"
#include "beacon_decoder.h"
#include "beacon_json.h"
#include "readable_text.h"

namespace keldar {

namespace {

// Large enough that writing costs little per line, small enough to be no memory at all.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

// Matches are exact and case-sensitive, so "--CSV" or "--csv=1" gives nullopt.
std::optional<OutputSelector> OutputSelectorFor(std::string_view option) {
    if (option == "--csv")
        return OutputSelector::Csv;
    if (option == "--raw")
        return OutputSelector::Raw;
    if (option == "--json")
        return OutputSelector::Json;
    if (option == "--frame-log")
        return OutputSelector::FrameLog;
    if (option == "--beacon-log")
        return OutputSelector::BeaconLog;
    if (option == "--hex-log")
        return OutputSelector::HexLog;
    return std::nullopt;
}

DecodeOutputWriter::DecodeOutputWriter(OutputSelector selector, const DecodingState& state,
                                       TextSink& sink, bool flushEveryLine)
    : m_selector(selector), m_state(state), m_sink(sink), m_flushEveryLine(flushEveryLine) {
    // Room beyond one block, so the line that crosses kBlockSize seldom makes the string grow
    // before LineDone hands the block over.
    m_pending.reserve(kBlockSize + 4096);
    if (selector == OutputSelector::Csv || selector == OutputSelector::Raw) {
        // Without flushEveryLine the header waits in m_pending until the first full block or
        // Flush, which is what lets Discard drop it when no capture opens.
        AppendCsvHeader(m_pending);
        LineDone();
    }
}

KeptLogs DecodeOutputWriter::LogsKept() const {
    // The beacon log is always kept because AppendBeaconLog is where beacons are counted and the
    // Csv, Raw and Json rows are written.
    return {.frameLog = m_selector == OutputSelector::FrameLog,
            .beaconLog = true,
            .hexDump = m_selector == OutputSelector::HexLog};
}

bool DecodeOutputWriter::Flush() {
    if (!m_failed && !m_pending.empty()) {
        m_failed = !m_sink.Write(m_pending);
    }
    // Cleared even after a failure, so memory stays bounded and nothing more reaches the sink; a
    // later Flush just returns the earlier result.
    m_pending.clear();
    return !m_failed;
}

void DecodeOutputWriter::LineDone() {
    // A block is handed over once it reaches 64 KiB, so it holds about 64 KiB plus the line that
    // crossed the mark.
    if (m_flushEveryLine || m_pending.size() >= kBlockSize) {
        Flush();
    }
}

void DecodeOutputWriter::AppendFrameLog(std::string_view line) {
    if (m_selector != OutputSelector::FrameLog || m_failed) {
        return;
    }
    AppendReadableText(m_pending, line);
    m_pending.push_back('\n');
    LineDone();
}

void DecodeOutputWriter::AppendBeaconLog(std::string_view line) {
    // Counted before the failure check, so BeaconsSeen stays the true count after the sink fails,
    // and the first row gets number 1.
    ++m_beacons;
    if (m_failed) {
        return;
    }
    switch (m_selector) {
        case OutputSelector::BeaconLog:
            AppendReadableText(m_pending, line);
            m_pending.push_back('\n');
            break;
        case OutputSelector::Csv:
        case OutputSelector::Raw:
        case OutputSelector::Json:
            // The same values the pass stores in the table, also for beacons past its end.
            m_beacon.Timestamp = m_state.CurrentTimestamp;
            // m_beacon is reused for every beacon and refilled from the state's current frame and
            // timestamp.
            DecodeBeaconValues(m_state.Frame, m_beacon);
            if (m_selector == OutputSelector::Json) {
                AppendJsonLine(m_pending, m_beacons, m_beacon, m_state.Frame);
            } else {
                AppendCsvRow(m_pending, m_beacons, m_beacon,
                             m_selector == OutputSelector::Csv ? CsvValues::Displayed
                                                               : CsvValues::FullPrecision);
            }
            break;
        case OutputSelector::FrameLog:
        case OutputSelector::HexLog:
            // Return, not break: these selectors queue nothing here, so LineDone is skipped.
            return;
    }
    LineDone();
}

void DecodeOutputWriter::AppendHexDump(std::string_view line) {
    if (m_selector != OutputSelector::HexLog || m_failed) {
        return;
    }
    m_pending.append(line);
    m_pending += "\r\n";
    LineDone();
}

}  // namespace keldar
