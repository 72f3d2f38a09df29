// SPDX-License-Identifier: GPL-3.0-or-later
// keldar-decode's selectors: the decode pass writing each selector's text as it goes, to a
// sink that only counts (so the figures are the decoder's and the formatting's, not a disk's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "decode_capture_file.h"
#include "decode_output_writer.h"
#include "sample_capture.h"

namespace {

using keldar::OutputSelector;

// Write always returns true, so the writer never sees a failed write and the whole output of every
// selector is counted.
class CountingSink : public keldar::TextSink {
public:
    bool Write(std::string_view bytes) override {
        bytesWritten += bytes.size();
        return true;
    }
    std::size_t bytesWritten = 0;
};

// 32767 generated beacons with text timestamps, written once for the whole run.
const std::string& CapturePath() {
    // Initialised on the first call only: the capture is generated and written once, and the pid
    // in the name keeps runs side by side apart.
    static const std::string path = [] {
        const keldar::Bytes bytes = keldar::GenerateSampleCapture(
            {.beacons = 32767, .timestamps = keldar::TimestampStyle::Text});
        std::string p = (std::filesystem::temp_directory_path() /
                         ("keldar-output-bench-" + std::to_string(::getpid()) + ".kss"))
                            .string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::remove(CapturePath().c_str()); });
        return p;
    }();
    return path;
}

// One DecodingState serves every iteration; StartOpenCommand runs on it before each decode, inside
// the timed loop, with a new sink and writer each time.
void BM_Selector(benchmark::State& benchState, OutputSelector selector) {
    const std::string& path = CapturePath();
    auto state = std::make_unique<keldar::DecodingState>();
    std::size_t written = 0;
    for (auto _ : benchState) {
        CountingSink sink;
        keldar::DecodeOutputWriter writer(selector, *state, sink);
        keldar::StartOpenCommand(*state);
        keldar::DecodeCaptureFile(path, *state, writer);
        // Flush follows the decode so text the writer still holds reaches the sink before it is
        // counted.
        writer.Flush();
        written = sink.bytesWritten;
    }
    // Only the last iteration's count is reported, in decimal megabytes: 12,000,000 bytes shows as
    // 12.
    benchState.counters["output_MB"] = static_cast<double>(written) / 1e6;
    // Uses the generated 32767 rather than the decoded count; kIsRate divides by the run's time,
    // so 10 iterations in 2 s show 163,835.
    benchState.counters["beacons/s"] = benchmark::Counter(
        static_cast<double>(benchState.iterations()) * 32767, benchmark::Counter::kIsRate);
}

// Each line registers BM_Selector with one selector bound, named by its middle argument, such as
// BM_Selector/csv.
BENCHMARK_CAPTURE(BM_Selector, csv, OutputSelector::Csv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Selector, raw, OutputSelector::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Selector, json, OutputSelector::Json)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Selector, frame_log, OutputSelector::FrameLog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Selector, beacon_log, OutputSelector::BeaconLog)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Selector, hex_log, OutputSelector::HexLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
