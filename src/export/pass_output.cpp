// SPDX-License-Identifier: GPL-3.0-or-later
#include "pass_output.h"

#include <algorithm>

#include "pass_json.h"
#include "pass_statistics.h"
#include "station_history.h"

namespace keldar {

namespace {

// Large enough that writing costs little per line.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

ExportOutcome ExportPasses(std::span<const std::string> captures, int gapSeconds, TextSink& sink,
                           const ProblemReport& report, CaptureFileKinds kinds) {
    ExportOutcome outcome;
    // Each capture is named as given: one named twice is read twice, and its beacons with a
    // time are duplicates the second time.
    StationHistory history(std::vector<std::string>(captures.begin(), captures.end()),
                           {.resumable = false, .kinds = kinds, .folders = false});
    history.Refresh();
    std::vector<const StationHistory::Capture*> failed;
    for (const auto& capture : history.Captures()) {
        if (!capture->reader.Error().empty()) {
            failed.push_back(capture.get());
        }
    }
    std::sort(failed.begin(), failed.end(),
              [](auto* a, auto* b) { return a->sourceOrder < b->sourceOrder; });
    for (const auto* capture : failed) {
        report(CaptureProblem(capture->path, capture->reader.Error()));
        outcome.captureFailed = true;
    }
    if (!captures.empty() && failed.size() == captures.size()) {
        outcome.noneOpened = true;  // nothing to write, and an output file stays as it was
        return outcome;
    }

    std::string pending;
    auto write = [&](bool always) {
        if (always || pending.size() >= kBlockSize) {
            if (!outcome.outputFailed && !pending.empty()) {
                outcome.outputFailed = !sink.Write(pending);
            }
            pending.clear();
        }
    };
    const long long duplicates = ForEachPass(history, gapSeconds, [&](const PassSummary& pass) {
        AppendPassJsonLine(pending, pass);
        write(false);
    });
    const long long withoutTime = history.WithoutTime();
    if (withoutTime != 0 || duplicates != 0) {
        AppendPassTallyLine(pending, withoutTime, duplicates);
    }
    write(true);
    return outcome;
}

}  // namespace keldar
