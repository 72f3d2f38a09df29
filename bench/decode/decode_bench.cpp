// Throughput of the decode pass over generated captures, with and without collecting logs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "beacon_csv.h"
#include "collecting_window.h"
#include "decode_capture_file.h"
#include "sample_capture.h"

namespace {

using keldar::CollectingWindow;

// A generated capture written once to a temporary file for the whole run.
class CaptureFile {
public:
    explicit CaptureFile(const keldar::SampleRecipe& recipe, const char* name) {
        keldar::Bytes bytes = keldar::GenerateSampleCapture(recipe);
        size = bytes.size();
        path = (std::filesystem::temp_directory_path() /
                (std::string("keldar-bench-") + std::to_string(::getpid()) + "-" + name))
                   .string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    }
    ~CaptureFile() { std::remove(path.c_str()); }

    std::string path;
    std::size_t size = 0;
};

const CaptureFile& Beacons() {
    static CaptureFile file({.beacons = 32767, .timestamps = keldar::TimestampStyle::Text},
                            "beacons.kss");
    return file;
}

const CaptureFile& Mixed() {
    static CaptureFile file({.beacons = 20000,
                             .timestamps = keldar::TimestampStyle::Binary,
                             .otherFrameEvery = 2,
                             .damagedEvery = 50},
                            "mixed.kss");
    return file;
}

void RunPass(benchmark::State& benchState, const CaptureFile& file, CollectingWindow::Logs logs) {
    auto state = std::make_unique<keldar::DecodingState>();
    for (auto _ : benchState) {
        CollectingWindow window(logs);
        keldar::StartOpenCommand(*state);
        keldar::DecodeCaptureFile(file.path, *state, window);
        benchmark::DoNotOptimize(window.HexDump().size());
    }
    benchState.SetBytesProcessed(static_cast<std::int64_t>(benchState.iterations() * file.size));
    benchState.counters["beacons"] = state->BeaconCount;
}

constexpr CollectingWindow::Logs kNoLogs{};
constexpr CollectingWindow::Logs kAllLogs{.frameLog = true, .beaconLog = true, .hexDump = true};

void BM_Beacons_NullWindow(benchmark::State& s) {
    RunPass(s, Beacons(), kNoLogs);
}
void BM_Beacons_CollectingWindow(benchmark::State& s) {
    RunPass(s, Beacons(), kAllLogs);
}
void BM_Mixed_NullWindow(benchmark::State& s) {
    RunPass(s, Mixed(), kNoLogs);
}
void BM_Mixed_CollectingWindow(benchmark::State& s) {
    RunPass(s, Mixed(), kAllLogs);
}

void BM_CsvExport(benchmark::State& benchState) {
    auto state = std::make_unique<keldar::DecodingState>();
    CollectingWindow window(kNoLogs);
    keldar::DecodeCaptureFile(Beacons().path, *state, window);
    std::size_t bytes = 0;
    for (auto _ : benchState) {
        std::string csv = keldar::BeaconTableCsv(*state, keldar::CsvValues::Displayed);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    benchState.SetBytesProcessed(static_cast<std::int64_t>(benchState.iterations() * bytes));
}

BENCHMARK(BM_Beacons_NullWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Beacons_CollectingWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed_NullWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed_CollectingWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
