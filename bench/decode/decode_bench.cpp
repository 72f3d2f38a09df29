// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the decode pass over generated captures, with and without logs, side by side
// with a plain byte-at-a-time KISS state machine over the same file: each pass prints its
// speed as a multiple of that baseline ("x_baseline").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

#include "beacon_csv.h"
#include "decode_capture_file.h"
#include "kiss_baseline.h"
#include "sample_capture.h"

namespace {

// Process CPU time: the machine may be busy with other work, and a ratio of wall times would
// measure that too.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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

// Keeps the logs asked for in memory, as a window does, and counts the questions whether to
// stop.
class BenchSink : public keldar::DecodeSink {
public:
    explicit BenchSink(keldar::KeptLogs keep) : m_keep(keep) {}

    void Reserve(std::size_t captureBytes) {
        if (m_keep.hexDump) {
            hexDump.reserve(3 * captureBytes);
        }
        if (m_keep.frameLog) {
            frameLog.reserve(captureBytes / 4);
        }
    }

    std::string frameLog, beaconLog, hexDump;
    int stopChecks = 0;

    keldar::KeptLogs LogsKept() const override { return m_keep; }
    void AppendFrameLog(std::string_view line) override {
        frameLog.append(line);
        frameLog.push_back('\n');
    }
    void AppendBeaconLog(std::string_view line) override {
        beaconLog.append(line);
        beaconLog.push_back('\n');
    }
    void AppendHexDump(std::string_view line) override {
        hexDump.append(line);
        hexDump.append("\r\n");
    }
    bool StopRequested() override {
        ++stopChecks;
        return false;
    }

private:
    keldar::KeptLogs m_keep;
};

// Seconds the baseline takes over one file: the best of several runs, measured once.
double BaselineSeconds(const CaptureFile& file) {
    static std::map<const CaptureFile*, double> measured;
    auto [entry, fresh] = measured.try_emplace(&file, 0.0);
    if (fresh) {
        double best = 1e9;
        for (int run = 0; run < 30; ++run) {
            KissCounts counts{};
            double start = CpuSeconds();
            KissBaselineScan(file.path.c_str(), &counts);
            benchmark::DoNotOptimize(counts);
            best = std::min(best, CpuSeconds() - start);
        }
        entry->second = best;
    }
    return entry->second;
}

void RunBaseline(benchmark::State& benchState, const CaptureFile& file) {
    KissCounts counts{};
    for (auto _ : benchState) {
        KissBaselineScan(file.path.c_str(), &counts);
        benchmark::DoNotOptimize(counts);
    }
    benchState.SetBytesProcessed(static_cast<std::int64_t>(benchState.iterations() * file.size));
    benchState.counters["beacons"] = static_cast<double>(counts.beacons);
}

void RunPass(benchmark::State& benchState, const CaptureFile& file, keldar::KeptLogs logs) {
    auto state = std::make_unique<keldar::DecodingState>();
    const double baseline = BaselineSeconds(file);
    double best = 1e9;
    int stopChecks = 0;
    for (auto _ : benchState) {
        BenchSink sink(logs);
        sink.Reserve(file.size);
        double start = CpuSeconds();
        keldar::StartOpenCommand(*state);
        keldar::DecodeCaptureFile(file.path, *state, sink);
        best = std::min(best, CpuSeconds() - start);
        benchmark::DoNotOptimize(sink.hexDump.size());
        stopChecks = sink.stopChecks;
    }
    benchState.SetBytesProcessed(static_cast<std::int64_t>(benchState.iterations() * file.size));
    benchState.counters["beacons"] = state->BeaconCount;
    benchState.counters["stop_checks"] = stopChecks;
    // Best against best, so a busy moment of the machine does not decide the ratio.
    benchState.counters["x_baseline"] = baseline / best;
}

constexpr keldar::KeptLogs kNoLogs{};

void BM_Beacons_Baseline(benchmark::State& s) {
    RunBaseline(s, Beacons());
}
void BM_Beacons_NoLogs(benchmark::State& s) {
    RunPass(s, Beacons(), kNoLogs);
}
void BM_Beacons_AllLogs(benchmark::State& s) {
    RunPass(s, Beacons(), keldar::kAllLogs);
}
void BM_Mixed_Baseline(benchmark::State& s) {
    RunBaseline(s, Mixed());
}
void BM_Mixed_NoLogs(benchmark::State& s) {
    RunPass(s, Mixed(), kNoLogs);
}
void BM_Mixed_AllLogs(benchmark::State& s) {
    RunPass(s, Mixed(), keldar::kAllLogs);
}

void BM_CsvExport(benchmark::State& benchState) {
    auto state = std::make_unique<keldar::DecodingState>();
    BenchSink sink(kNoLogs);
    keldar::DecodeCaptureFile(Beacons().path, *state, sink);
    std::size_t bytes = 0;
    for (auto _ : benchState) {
        std::string csv = keldar::BeaconTableCsv(*state, keldar::CsvValues::Displayed);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    benchState.SetBytesProcessed(static_cast<std::int64_t>(benchState.iterations() * bytes));
}

BENCHMARK(BM_Beacons_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Beacons_NoLogs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Beacons_AllLogs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed_NoLogs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed_AllLogs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
