// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_export.h"

#include <algorithm>
#include <map>
#include <memory>

#include "beacon_csv.h"
#include "beacon_decoder.h"
#include "beacon_json.h"
#include "timed_beacons.h"

namespace keldar {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// A beacon of a capture decoded again, with what its row needs.
struct DecodedBeacon {
    // Time and hash are compared with the history's beacon to confirm the capture still holds it.
    BeaconTime time = 0;
    std::uint64_t frameHash = 0;
    BeaconRecord record;
    FrameBuffer frame;
};

// The capture's beacons with a time, in the history's order: time order, file order among
// equal times.
std::vector<DecodedBeacon> DecodeAgain(const std::string& path, DecodingState& scratch,
                                       std::string& error) {
    std::vector<DecodedBeacon> beacons;
    VisitTimedBeacons(
        path, scratch,
        [&](BeaconTime time, const DecodingState& state) {
            // The frame is copied into each entry, since the scratch state is overwritten by the
            // next beacon.
            DecodedBeacon& beacon = beacons.emplace_back();
            beacon.time = time;
            beacon.frameHash = FrameHash(state.Frame);
            beacon.record.Timestamp = state.CurrentTimestamp;
            DecodeBeaconValues(state.Frame, beacon.record);
            beacon.frame = state.Frame;
        },
        error);
    // A stable sort keeps file order among equal times, so a beacon's position here can be matched
    // against its position in the capture reader's beacon list.
    std::stable_sort(beacons.begin(), beacons.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return beacons;
}

}  // namespace

ExportOutcome ExportHistory(const StationHistory& history, std::span<const TimeSpan> spans,
                            OutputSelector selector, TextSink& sink, const ProblemReport& report) {
    ExportOutcome outcome;
    // Both ends are inclusive; with no spans nothing is wanted, and only the CSV header (or
    // nothing, for Json) is written.
    auto wanted = [&](BeaconTime time) {
        const std::int64_t ms = UtcMilliseconds(time);
        return std::any_of(spans.begin(), spans.end(),
                           [ms](const TimeSpan& span) { return span.from <= ms && ms <= span.to; });
    };
    // How many rows each capture gives, so its beacons are let go after its last one.
    const auto& captures = history.Captures();
    // The first visit counts the wanted beacons of each capture index c; the second counts them
    // down and drops that capture's decoded beacons at zero, so only captures with rows still to
    // come stay in memory.
    std::vector<std::size_t> remaining(captures.size());
    history.VisitInTimeOrder(
        [&](const HistoryBeacon& beacon, std::size_t c) { remaining[c] += wanted(beacon.time); });

    std::string pending;
    if (selector != OutputSelector::Json) {
        AppendCsvHeader(pending);
    }
    auto write = [&](bool always) {
        if (always || pending.size() >= kBlockSize) {
            if (!outcome.outputFailed && !pending.empty()) {
                outcome.outputFailed = !sink.Write(pending);
            }
            pending.clear();
        }
    };
    // One heap-allocated state serves every re-decode, since a DecodingState is large.
    auto scratch = std::make_unique<DecodingState>();
    std::map<std::size_t, std::vector<DecodedBeacon>> decoded;
    long long number = 0;
    history.VisitInTimeOrder([&](const HistoryBeacon& beacon, std::size_t c) {
        // After the sink fails the rest are skipped without counting down; decoded is then just
        // freed on return.
        if (outcome.outputFailed || !wanted(beacon.time)) {
            return;
        }
        auto found = decoded.find(c);
        // Each capture is decoded again once, at its first wanted beacon; on a read error the
        // problem is reported but what was decoded is kept and used for the beacons it still
        // matches.
        if (found == decoded.end()) {
            std::string error;
            found = decoded.emplace(c, DecodeAgain(captures[c]->path, *scratch, error)).first;
            if (!error.empty()) {
                report(CaptureProblem(captures[c]->path, error));
                outcome.captureFailed = true;
            }
        }
        // The beacon's position from pointer arithmetic, so beacon must be an element of that
        // capture reader's Beacons() array.
        const auto index = static_cast<std::size_t>(&beacon - captures[c]->reader.Beacons().data());
        const auto& again = found->second;
        if (index < again.size() && again[index].time == beacon.time &&
            again[index].frameHash == beacon.frameHash) {
            const DecodedBeacon& row = again[index];
            // Only written rows are numbered, so numbers stay consecutive from 1 even when beacons
            // are left out.
            ++number;
            if (selector == OutputSelector::Json) {
                AppendJsonLine(pending, number, row.record, row.frame);
            } else {
                AppendCsvRow(pending, number, row.record,
                             selector == OutputSelector::Csv ? CsvValues::Displayed
                                                             : CsvValues::FullPrecision);
            }
            write(false);
        } else if (!outcome.captureFailed) {
            report(CaptureProblem(captures[c]->path, "changed since it was read"));
            outcome.captureFailed = true;
        }
        if (--remaining[c] == 0) {
            decoded.erase(c);
        }
    });
    // Hands over whatever is left, the header included when no row was written.
    write(true);
    return outcome;
}

}  // namespace keldar
