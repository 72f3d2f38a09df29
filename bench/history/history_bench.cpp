// SPDX-License-Identifier: GPL-3.0-or-later
// The station history on 1,000,000 beacons in 365 daily captures (about 300 MB, generated once
// for the run): loading it, looking for news, splitting it into passes, its memory, and
// keldar-decode --passes beside --csv on the same captures.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_command.h"
#include "pass_statistics.h"
#include "station_history.h"
#include "station_history_sample.h"

namespace {

namespace fs = std::filesystem;

// 365 days, 5 passes a day of 548 beacons 2 s apart: 1,000,100 beacons.
constexpr keldar::StationHistoryRecipe kYear{
    .days = 365, .passesPerDay = 5, .beaconsPerPass = 548, .beaconSpacingSeconds = 2};

// Built once, on the first call: the year of captures goes into a pid-named temporary folder, and
// a failure ends the whole process with status 1, since no benchmark can run without it.
const std::string& Folder() {
    static const std::string folder = [] {
        const fs::path path =
            fs::temp_directory_path() / ("keldar-history-bench-" + std::to_string(::getpid()));
        std::string error;
        if (!keldar::WriteStationHistory(kYear, path.string(), error)) {
            std::fprintf(stderr, "history_bench: %s\n", error.c_str());
            std::exit(1);
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder(), ignored);
        });
        return path.string();
    }();
    return folder;
}

// Sorted because directory_iterator gives entries in no set order; the command then gets the
// captures by name.
std::vector<std::string> CapturePaths() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(Folder())) {
        paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Resident memory of the process, in bytes.
double ResidentBytes() {
    // The second field of statm is the resident size in pages, hence the multiplication by the
    // page size; if the file cannot be read, resident stays 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Uses capacity, not size, so reserved but unused slots count as held: a capacity of 1,000 beacons
// of 40 bytes each adds 40,000.
double HeldBytes(const keldar::StationHistory& history) {
    double bytes = 0;
    for (const auto& capture : history.Captures()) {
        bytes += static_cast<double>(capture->reader.Beacons().capacity() *
                                     sizeof(keldar::HistoryBeacon));
    }
    return bytes;
}

// First: the memory a freshly loaded history adds to the process.
void BM_LoadResidentMemory(benchmark::State& state) {
    // Called before the loop so the captures are generated before any timing starts.
    Folder();
    for (auto _ : state) {
        const double before = ResidentBytes();
        keldar::StationHistory history({Folder()});
        history.Refresh();
        const double beacons = static_cast<double>(history.BeaconsWithTime());
        state.counters["beacons"] = beacons;
        // Read while history is still in scope, so none of its memory has been freed yet.
        state.counters["resident_B_per_beacon"] = (ResidentBytes() - before) / beacons;
        state.counters["held_B_per_beacon"] = HeldBytes(history) / beacons;
    }
}
BENCHMARK(BM_LoadResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load(benchmark::State& state) {
    Folder();
    // range(0) is the thread count, 1 or 2 from Arg; with MeasureProcessCPUTime and UseRealTime
    // the time shown is wall time while the CPU time covers all threads.
    const int threads = static_cast<int>(state.range(0));
    double beacons = 0;
    for (auto _ : state) {
        keldar::StationHistory history({Folder()}, {.threads = threads});
        history.Refresh();
        beacons = static_cast<double>(history.BeaconsWithTime());
    }
    // Beacons per load times loads over the time: 1,000,100 beacons loaded 3 times in 6 s gives
    // 500,050 per second.
    state.counters["beacons/s"] = benchmark::Counter(
        beacons * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Load)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// What a live history does every poll when nothing was received.
void BM_RefreshNothingNew(benchmark::State& state) {
    keldar::StationHistory history({Folder()});
    // A first, untimed Refresh reads every capture, so each timed Refresh finds nothing new.
    history.Refresh();
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.Refresh());
    }
}
BENCHMARK(BM_RefreshNothingNew)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Passes(benchmark::State& state) {
    keldar::StationHistory history({Folder()});
    history.Refresh();
    long long passes = 0;
    for (auto _ : state) {
        // Reset each iteration so the counter shows the passes of one run, not a total.
        passes = 0;
        keldar::ForEachPass(history, keldar::kDefaultPassGapSeconds,
                            [&](const keldar::PassSummary&) { ++passes; });
    }
    state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_Passes)->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole command on the 365 captures, output to /dev/null.
void BM_DecodeCommand(benchmark::State& state, const char* selector) {
    // Built as a command line: the selector, -o /dev/null, then every capture path in sorted
    // order.
    std::vector<std::string> args = {selector, "-o", "/dev/null"};
    for (const std::string& path : CapturePaths()) {
        args.push_back(path);
    }
    for (auto _ : state) {
        // New streams each iteration, so a failure reports only that run's messages.
        std::ostringstream out, err;
        if (keldar::RunDecodeCommand(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
        }
    }
}
BENCHMARK_CAPTURE(BM_DecodeCommand, csv, "--csv")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Same captures, iterations and timing as --csv, so the two rows compare directly.
BENCHMARK_CAPTURE(BM_DecodeCommand, passes, "--passes")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
