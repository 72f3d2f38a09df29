// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "beacon_table.h"
#include "decode_sink.h"
#include "decoding_state.h"
#include "text_sink.h"

namespace keldar {

// What keldar-decode writes: one of its selectors.
enum class OutputSelector { Csv, Raw, Json, FrameLog, BeaconLog, HexLog };

// "--csv" gives Csv, ... "--hex-log" gives HexLog; any other text nothing.
std::optional<OutputSelector> OutputSelectorFor(std::string_view option);

// The text of one selector, written while a decode pass runs: a sink for the pass that
// writes each line to a sink as soon as its record or beacon is decoded, so memory stays the
// same however long the capture is. Every beacon gets its row, also past the 32767 the
// window's table holds, numbered on from 1 across every pass it watches.
//
// How to use it (keldar-decode and keldar-receive both do this):
//
//     DecodingState state;                  // one per program run, on the heap: it is large
//     StreamSink sink(std::cout);
//     DecodeOutputWriter writer(OutputSelector::Csv, state, sink);  // the CSV header is queued
//     StartOpenCommand(state);
//     DecodeCaptureFile(path, state, writer);   // or CaptureScanner(state, writer).Feed(...)
//     writer.Flush();                           // then check writer.Failed()
//
// Lines are collected and handed to the sink in blocks of about 64 KiB; with `flushEveryLine`
// each line is handed over as soon as it is complete (for a live receiver). After the sink
// fails, nothing more is written and StopRequested asks the pass to stop.
//
// Texts are UTF-8 with control pictures for codes 0-31 other than TAB (one line per record);
// the hex log is the hex lines unchanged, CR LF after each.
class DecodeOutputWriter : public DecodeSink {
public:
    DecodeOutputWriter(OutputSelector selector, const DecodingState& state, TextSink& sink,
                       bool flushEveryLine = false);

    // Hands everything collected to the sink. Returns false when the sink has failed.
    bool Flush();
    // Drops what is collected and not yet handed to the sink (the CSV header when no capture
    // could be opened).
    void Discard() { m_pending.clear(); }
    bool Failed() const { return m_failed; }
    // Beacons seen so far; the number of the last row written.
    long long BeaconsSeen() const { return m_beacons; }

    // The sink of the pass. The beacon log line is the pass's one call per beacon, made while
    // the frame buffer and the current timestamp are that beacon's: the beacons are counted
    // and the table rows written there, so every selector keeps it.
    KeptLogs LogsKept() const override;
    void AppendFrameLog(std::string_view line) override;
    void AppendBeaconLog(std::string_view line) override;
    void AppendHexDump(std::string_view line) override;
    bool StopRequested() override { return m_failed; }

private:
    void LineDone();

    OutputSelector m_selector;
    const DecodingState& m_state;
    TextSink& m_sink;
    bool m_flushEveryLine;
    bool m_failed = false;
    long long m_beacons = 0;
    BeaconRecord m_beacon;  // the beacon being written, decoded again from the frame
    std::string m_pending;  // text not yet handed to the sink
};

}  // namespace keldar
