// libFuzzer target for the decode pass. Beyond "no crash", it checks what must hold for any
// capture: one frame log line per record, one beacon log line and one 816-character hex line
// per beacon, a count that never passes the table, and the same result whether the bytes
// arrive in one block or one at a time.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "beacon_csv.h"
#include "capture_scanner.h"
#include "collecting_window.h"
#include "decoding_state.h"

namespace {

// Keeps each log line on its own and counts the pumps; the operations that only move controls
// do nothing, as in the command-line decoder.
class CheckingWindow : public keldar::CollectingWindow {
public:
    CheckingWindow() : CollectingWindow({}) {}

    std::vector<std::string> frameLog;
    std::vector<std::string> beaconLog;
    std::vector<std::string> hexLines;
    int pumps = 0;

    keldar::KeptLogs LogsKept() const override { return keldar::kAllLogs; }
    void AppendFrameLog(std::string_view line) override { frameLog.emplace_back(line); }
    void AppendBeaconLog(std::string_view line) override { beaconLog.emplace_back(line); }
    void AppendHexDump(std::string_view line) override { hexLines.emplace_back(line); }
    bool PumpEvents() override {
        ++pumps;
        return true;
    }
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Records and skipped stretches by the framing rule alone: a FEND always ends a record,
// whatever escape is pending.
void CountFraming(std::span<const std::uint8_t> data, int& records, int& stretches) {
    enum { Between, Damaged, Inside } phase = Between;
    for (std::uint8_t b : data) {
        if (phase == Between) {
            phase = b == 0xC0 ? Inside : Damaged;
        } else if (b == 0xC0) {
            (phase == Inside ? records : stretches)++;
            phase = Between;
        }
    }
    if (phase == Inside)
        ++records;
    if (phase == Damaged)
        ++stretches;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> capture(data, size);
    // The table is large: both states live for the whole run and start each input afresh.
    static auto whole = std::make_unique<keldar::DecodingState>();
    static auto bytewise = std::make_unique<keldar::DecodingState>();
    for (keldar::DecodingState* state : {whole.get(), bytewise.get()}) {
        state->Frame = keldar::FrameBuffer{};
        state->FrameLength = 0;
        state->EscapePending = false;
        state->CurrentTimestamp.clear();
        state->BeaconCount = 0;
    }
    CheckingWindow wholeWindow, bytewiseWindow;

    keldar::CaptureScanner wholeScanner(*whole, wholeWindow);
    Check(wholeScanner.Feed(capture));
    Check(wholeScanner.Finish());
    keldar::CaptureScanner bytewiseScanner(*bytewise, bytewiseWindow);
    for (std::size_t i = 0; i < size; ++i) {
        Check(bytewiseScanner.Feed(capture.subspan(i, 1)));
    }
    Check(bytewiseScanner.Finish());

    int records = 0, stretches = 0;
    CountFraming(capture, records, stretches);
    Check(static_cast<int>(wholeWindow.frameLog.size()) == records);
    Check(wholeWindow.pumps == records + stretches);
    Check(whole->FrameLength >= 0);
    Check(whole->BeaconCount >= 0);
    Check(static_cast<std::size_t>(whole->BeaconCount) == wholeWindow.beaconLog.size());
    Check(wholeWindow.hexLines.size() == wholeWindow.beaconLog.size());
    for (const std::string& line : wholeWindow.hexLines) {
        Check(line.size() == 816 && line.ends_with("C0 "));
    }

    Check(wholeWindow.frameLog == bytewiseWindow.frameLog);
    Check(wholeWindow.beaconLog == bytewiseWindow.beaconLog);
    Check(wholeWindow.hexLines == bytewiseWindow.hexLines);
    Check(whole->CurrentTimestamp == bytewise->CurrentTimestamp);
    Check(whole->FrameLength == bytewise->FrameLength);
    Check(whole->EscapePending == bytewise->EscapePending);
    for (int n = 1; n <= whole->BeaconCount; ++n) {
        const keldar::BeaconRecord& a = whole->Table.At(n);
        const keldar::BeaconRecord& b = bytewise->Table.At(n);
        Check(a.Timestamp == b.Timestamp && a.Values == b.Values);
    }
    Check(!keldar::BeaconTableCsv(*whole, keldar::CsvValues::Displayed).empty());
    return 0;
}
