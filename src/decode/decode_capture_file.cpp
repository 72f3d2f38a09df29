#include "decode_capture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "byte_helpers.h"
#include "capture_scanner.h"

namespace keldar {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Scans the whole file; the bytes are fetched in blocks and consumed in file order.
DecodeOutcome ScanFile(const std::string& path, CaptureScanner& scanner, std::size_t blockBytes) {
    DecodeOutcome outcome;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        outcome.readCompletely = false;
        outcome.error = std::strerror(errno);
        return outcome;
    }
    std::vector<std::uint8_t> block(std::max<std::size_t>(blockBytes, 1));
    for (;;) {
        std::size_t count = std::fread(block.data(), 1, block.size(), file.get());
        if (!scanner.Feed(std::span(block.data(), count))) {
            outcome.stopped = true;
            return outcome;
        }
        if (count < block.size()) {
            if (std::ferror(file.get())) {
                outcome.readCompletely = false;
                outcome.error = std::strerror(errno);
            }
            break;
        }
    }
    outcome.stopped = !scanner.Finish();
    return outcome;
}

}  // namespace

DecodeOutcome DecodeCaptureFile(const std::string& path, DecodingState& state,
                                WindowOperations& window, const PumpSchedule& schedule,
                                std::size_t blockBytes) {
    window.ClearValueBoxes();
    window.SetBusyCursor(true);
    state.EscapePending = false;

    CaptureScanner scanner(state, window, schedule);
    DecodeOutcome outcome = ScanFile(path, scanner, blockBytes);
    if (outcome.stopped) {
        return outcome;
    }

    window.SetBusyCursor(false);
    return outcome;
}

std::string CounterText(int scrollPosition, int beaconCount) {
    std::string counter = "#";
    AppendDecimal(counter, scrollPosition);
    counter += " / ";
    AppendDecimal(counter, beaconCount);
    return counter;
}

void StartOpenCommand(DecodingState& state) {
    state.BeaconCount = 0;
}

}  // namespace keldar
