// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_api.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "api_time.h"
#include "beacon_decoder.h"
#include "beacon_json.h"
#include "byte_helpers.h"
#include "capture_scanner.h"
#include "decode_capture_file.h"
#include "keldar_version.h"
#include "parameter_catalogue.h"
#include "parameter_format.h"
#include "series_points.h"

namespace keldar {

namespace {

// A double keeps the milliseconds, so 1500 ms becomes 1.5 and compares directly with TimeRange
// ends.
double Seconds(BeaconTime time) {
    return static_cast<double>(UtcMilliseconds(time)) / 1000;
}

// The query's values by key; a key not allowed or given twice is refused.
using QueryValues = std::map<std::string, std::string>;

// Returns an empty string when every key is allowed and given once, or else the first problem met,
// in query order. Values are fully decoded before they are stored.
std::string CheckQuery(const QUrlQuery& query, std::initializer_list<std::string_view> allowed,
                       QueryValues& values) {
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        const std::string name = key.toStdString();
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            return "unknown parameter " + name;
        }
        // A form's encoding writes a blank as '+'.
        std::string text = value.toStdString();
        std::replace(text.begin(), text.end(), '+', ' ');
        // emplace keeps the first value, and the second occurrence of a key makes the whole query
        // fail rather than overriding it.
        if (!values.emplace(name, std::move(text)).second) {
            return name + " given twice";
        }
    }
    return {};
}

// Only the ends given in the query are replaced, so a missing from or to stays open at plus or
// minus 1e300. Both ends are inclusive wherever the range is used.
std::string ParseRange(const QueryValues& values, TimeRange& range) {
    for (auto [key, end] : {std::pair{"from", &range.from}, std::pair{"to", &range.to}}) {
        if (auto it = values.find(key); it != values.end()) {
            auto seconds = ParseApiTime(it->second);
            if (!seconds) {
                return std::string(key) + " is not an ISO 8601 UTC time such as " +
                       "2024-05-17T12:34:56Z: " + it->second;
            }
            *end = *seconds;
        }
    }
    // Equal ends are allowed and select beacons at exactly that second. A from later than to is
    // refused even when each end parses.
    if (range.from > range.to) {
        return "from is after to";
    }
    return {};
}

// Parameters by caption or number, separated by commas.
std::string ParseParameters(const std::string& text, std::vector<int>& parameters) {
    std::size_t start = 0;
    // The <= lets the loop read the last piece after the final comma. When no comma is found,
    // comma becomes text.size() and start ends one past the end.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, comma - start);
        int k = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), k);
        // A piece that is not wholly a number from 1 to kParameterCount, such as "0" or "3x",
        // falls back to a caption match. If several captions match, the last one in the catalogue
        // wins.
        if (error != std::errc{} || end != name.data() + name.size() || k < 1 ||
            k > kParameterCount) {
            k = 0;
            for (const ParameterInfo& parameter : ParameterCatalogue()) {
                if (parameter.caption == name) {
                    k = parameter.index;
                }
            }
        }
        if (k == 0) {
            return "no parameter " + name + " (a caption or a number from 1 to 27)";
        }
        if (std::find(parameters.begin(), parameters.end(), k) == parameters.end()) {
            parameters.push_back(k);
        }
        start = comma + 1;
    }
    return {};
}

void AppendNumber(std::string& out, double v) {
    AppendJsonNumber(out, v);
}

void AppendCount(std::string& out, long long n) {
    AppendDecimal(out, n);
}

// Within maps to nullptr so callers write JSON null. The return after the switch covers values
// outside the enumerators.
const char* LimitName(LimitLevel level) {
    switch (level) {
        case LimitLevel::Within:
            return nullptr;
        case LimitLevel::YellowLow:
            return "yellow-low";
        case LimitLevel::YellowHigh:
            return "yellow-high";
        case LimitLevel::RedLow:
            return "red-low";
        case LimitLevel::RedHigh:
            return "red-high";
    }
    return nullptr;
}

// The window's grid: 22 to 27 in pairs on the first two rows, then seven rows per column.
std::pair<int, int> GridPlace(int k) {
    // Worked places as (column, row): 22 gives (0,0), 23 gives (0,1) and 27 gives (2,1). 1 gives
    // (0,2), 8 gives (1,2) and 21 gives (2,8), so rows 0 and 1 hold the pairs and rows 2 to 8 hold
    // the columns of seven.
    return k >= 22 ? std::pair{(k - 22) / 2, (k - 22) % 2}
                   : std::pair{(k - 1) / 7, 2 + (k - 1) % 7};
}

}  // namespace

// Answers even before the first read. With no snapshot or no timeline, ready is false, every count
// is 0, first and last are null, and problems is an empty list.
WebAnswer StatusAnswer(const StationStatus& status, const WebSnapshot* snapshot) {
    WebAnswer answer;
    std::string& out = answer.body;
    out += "{\"state\":";
    AppendJsonText(out, status.state);
    out += ",\"sharing\":";
    if (status.sharing) {
        out += "{\"shared\":";
        AppendCount(out, status.shared);
        out += ",\"waiting\":";
        AppendCount(out, status.waiting);
        out += ",\"refused\":";
        AppendCount(out, status.refused);
        out += ",\"text\":";
        AppendJsonText(out, status.sharingText);
        out += '}';
    } else {
        out += "null";
    }
    const HistoryTimeline* timeline = snapshot ? snapshot->timeline.get() : nullptr;
    out += ",\"ready\":";
    out += timeline ? "true" : "false";
    out += ",\"beacons\":";
    // The beacons count is the number of timed entries in the timeline. Beacons without a time are
    // counted apart in without_time.
    AppendCount(out, timeline ? static_cast<long long>(timeline->seconds.size()) : 0);
    out += ",\"without_time\":";
    AppendCount(out, timeline ? timeline->withoutTime : 0);
    out += ",\"duplicates\":";
    AppendCount(out, timeline ? timeline->duplicates : 0);
    out += ",\"passes\":";
    AppendCount(out, timeline ? static_cast<long long>(timeline->passes.size()) : 0);
    out += ",\"captures\":";
    AppendCount(out, timeline ? static_cast<long long>(timeline->captures) : 0);
    // One loop writes both ends. first takes the front of the timeline's seconds and last takes
    // the back, and both fall back to null when the timeline has no beacons.
    for (auto [key, first] : {std::pair{",\"first\":", true}, std::pair{",\"last\":", false}}) {
        out += key;
        if (timeline && !timeline->seconds.empty()) {
            AppendJsonTime(out, first ? timeline->seconds.front() : timeline->seconds.back());
        } else {
            out += "null";
        }
    }
    out += ",\"problems\":[";
    if (snapshot) {
        for (std::size_t i = 0; i < snapshot->problems.size(); ++i) {
            out += i ? "," : "";
            AppendJsonText(out, snapshot->problems[i]);
        }
    }
    out += "],\"version\":";
    AppendJsonText(out, kVersionText);
    out += "}\n";
    return answer;
}

WebAnswer LatestAnswer(const WebSnapshot* snapshot, const ParameterLimits& limits) {
    WebAnswer answer;
    std::string& out = answer.body;
    // Both a missing snapshot and a snapshot with no newest beacon give the literal null, which
    // LatestAnswer's callers must accept in place of an object.
    if (!snapshot || !snapshot->newest) {
        out = "null\n";
        return answer;
    }
    const NewestBeacon& newest = *snapshot->newest;
    out += "{\"utc\":";
    AppendJsonText(out, IsoText(newest.time));
    out += ",\"pass\":";
    AppendCount(out, newest.pass);
    out += ",\"values\":[";
    for (const ParameterInfo& parameter : ParameterCatalogue()) {
        const double v = newest.values.Value(parameter.index);
        // The comma is left out only for index 1, so this relies on the catalogue starting with
        // parameter 1.
        out += parameter.index > 1 ? ",{\"caption\":" : "{\"caption\":";
        AppendJsonText(out, parameter.caption);
        out += ",\"unit\":";
        AppendJsonText(out, parameter.unit);
        out += ",\"value\":";
        AppendNumber(out, v);
        out += ",\"text\":";
        AppendJsonText(out, FormatParameterValue(parameter.index, v));
        out += ",\"limit\":";
        // The level comes from the limits of this parameter for this value. An unmarked value
        // gives null, and so do limits read from no file.
        const char* limit = LimitName(limits.Of(parameter.index).Level(v));
        if (limit) {
            AppendJsonText(out, limit);
        } else {
            out += "null";
        }
        const auto [column, row] = GridPlace(parameter.index);
        out += ",\"column\":";
        AppendCount(out, column);
        out += ",\"row\":";
        AppendCount(out, row);
        out += '}';
    }
    out += "]}\n";
    return answer;
}

// Checks the query first, and the first problem found becomes a 400 refusal. Without a parameters
// key, all parameters from 1 to kParameterCount are summarized.
WebAnswer PassesAnswer(const WebSnapshot* snapshot, const QUrlQuery& query) {
    QueryValues values;
    TimeRange range;
    std::vector<int> parameters;
    std::string problem = CheckQuery(query, {"from", "to", "parameters"}, values);
    if (problem.empty()) {
        problem = ParseRange(values, range);
    }
    // The problem check sits inside the condition, so a bad range is not overwritten by the
    // parameters parse or by the default fill.
    if (auto it = values.find("parameters"); problem.empty() && it != values.end()) {
        problem = ParseParameters(it->second, parameters);
    } else if (problem.empty()) {
        for (int k = 1; k <= kParameterCount; ++k) {
            parameters.push_back(k);
        }
    }
    if (!problem.empty()) {
        return Refusal(400, problem);
    }
    WebAnswer answer;
    std::string& out = answer.body;
    out += "{\"passes\":[";
    bool first = true;
    const HistoryTimeline* timeline = snapshot ? snapshot->timeline.get() : nullptr;
    for (const PassSummary& pass : timeline ? timeline->passes : std::vector<PassSummary>{}) {
        // A pass is kept when it overlaps the range at all. With a range of 10 to 20, a pass from
        // 5 to 12 is kept and a pass from 21 to 30 is skipped.
        if (Seconds(pass.end) < range.from || Seconds(pass.start) > range.to) {
            continue;
        }
        out += first ? "{\"pass\":" : ",{\"pass\":";
        first = false;
        AppendCount(out, pass.number);
        out += ",\"start\":";
        AppendJsonText(out, IsoText(pass.start));
        out += ",\"end\":";
        AppendJsonText(out, IsoText(pass.end));
        out += ",\"beacons\":";
        AppendCount(out, pass.beacons);
        out += ",\"values\":{";
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const int k = parameters[i];
            out += i ? "," : "";
            AppendJsonText(out, Parameter(k).caption);
            out += ":{\"min\":";
            // values is indexed by parameter number directly, not from zero, matching the 1-based
            // numbers ParseParameters returns.
            AppendNumber(out, pass.values[static_cast<std::size_t>(k)].min);
            out += ",\"max\":";
            AppendNumber(out, pass.values[static_cast<std::size_t>(k)].max);
            out += ",\"mean\":";
            AppendNumber(out, pass.Mean(k));
            out += '}';
        }
        out += "}}";
    }
    out += "]}\n";
    return answer;
}

// Either a checked request for the reading thread or the refusal to send at once. The parameters
// key is required here, unlike in PassesAnswer, and the checks stop at the first problem.
std::variant<SeriesRequest, WebAnswer> ParseSeriesRequest(const QUrlQuery& query) {
    QueryValues values;
    SeriesRequest request;
    request.points = kMostSeriesPoints;
    std::string problem = CheckQuery(query, {"parameters", "from", "to", "points"}, values);
    if (problem.empty()) {
        problem = ParseRange(values, request.range);
    }
    if (problem.empty()) {
        auto it = values.find("parameters");
        problem = it == values.end() ? "parameters missing"
                                     : ParseParameters(it->second, request.parameters);
    }
    // More than kMostTraces distinct parameters are refused. The count is taken after
    // ParseParameters has dropped repeats.
    if (problem.empty() && request.parameters.size() > kMostTraces) {
        problem = "at most 4 parameters";
    }
    // Without points the request keeps kMostSeriesPoints, so at most 2000 points per trace are
    // asked for.
    if (auto it = values.find("points"); problem.empty() && it != values.end()) {
        const std::string& text = it->second;
        std::size_t points = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), points);
        if (error != std::errc{} || end != text.data() + text.size() || points < 2 ||
            points > kMostSeriesPoints) {
            problem = "points must be a whole number from 2 to 2000";
        }
        // Stored even when out of bounds, but the problem then makes the function return a refusal
        // instead of this request.
        request.points = points;
    }
    if (!problem.empty()) {
        return Refusal(400, problem);
    }
    return request;
}

// The snapshot's timeline is dereferenced without a check, so this runs only where a snapshot with
// a timeline exists. Series returns the values in the order of request.parameters, which is why
// series[i] pairs with parameters[i].
WebAnswer SeriesAnswer(WebHistoryAccess& access, const SeriesRequest& request) {
    const HistoryTimeline& timeline = *access.Snapshot().timeline;
    WebAnswer answer;
    std::string& out = answer.body;
    out += "{\"traces\":[";
    const auto series = access.Series(request.parameters);
    for (std::size_t i = 0; i < request.parameters.size(); ++i) {
        const int k = request.parameters[i];
        const auto& values = series[i];
        const std::vector<SeriesPoint> points =
            SeriesPoints(timeline.seconds, timeline.passOf, *values, request.range.from,
                         request.range.to, request.points);
        out += i ? ",{\"parameter\":" : "{\"parameter\":";
        AppendJsonText(out, Parameter(k).caption);
        out += ",\"unit\":";
        AppendJsonText(out, Parameter(k).unit);
        // Times in milliseconds since 1970, then the values, then the pass numbers.
        out += ",\"t\":[";
        for (std::size_t p = 0; p < points.size(); ++p) {
            out += p ? "," : "";
            // Seconds become whole milliseconds, so 12.3456 s is written as 12346.
            AppendNumber(out, std::round(points[p].seconds * 1000));
        }
        out += "],\"v\":[";
        for (std::size_t p = 0; p < points.size(); ++p) {
            out += p ? "," : "";
            AppendNumber(out, points[p].value);
        }
        out += "],\"pass\":[";
        for (std::size_t p = 0; p < points.size(); ++p) {
            out += p ? "," : "";
            // Pass numbers are written one higher than SeriesPoints gives them.
            AppendCount(out, static_cast<long long>(points[p].pass) + 1);
        }
        out += "]}";
    }
    out += "]}\n";
    return answer;
}

// The beacon count is checked here, before any capture is decoded, so an oversized range is
// refused on the calling thread. With no snapshot or timeline the count is skipped, and
// BeaconsAnswer enforces the limit again.
std::variant<TimeRange, WebAnswer> ParseBeaconsRequest(const QUrlQuery& query,
                                                       const WebSnapshot* snapshot) {
    QueryValues values;
    TimeRange range;
    std::string problem = CheckQuery(query, {"from", "to"}, values);
    if (problem.empty()) {
        problem = ParseRange(values, range);
    }
    if (problem.empty() && snapshot && snapshot->timeline) {
        const auto& seconds = snapshot->timeline->seconds;
        // Counts seconds inside [from, to] by binary search on the timeline's ordered seconds.
        // With seconds {1,2,2,5} and range 2 to 4, upper_bound gives index 3 and lower_bound gives
        // index 1, so the count is 2.
        const auto count = std::upper_bound(seconds.begin(), seconds.end(), range.to) -
                           std::lower_bound(seconds.begin(), seconds.end(), range.from);
        if (count > kMostBeaconsPerRequest) {
            problem = std::to_string(count) +
                      " beacons in the range, at most 20000 per request: narrow from and to";
        }
    }
    if (!problem.empty()) {
        return Refusal(400, problem);
    }
    return range;
}

namespace {

// One beacon of a capture decoded again, with its place for the time order.
struct BeaconLine {
    // The beacon's own time, used first when sorting the collected lines.
    BeaconTime time;
    // Index of the capture in History().Captures(), used to break ties between equal times.
    std::size_t capture;
    std::size_t order;  // within the capture, in file order
    // Two lines of equal time with equal hashes are treated as the same frame received twice.
    std::uint64_t frameHash;
    // The finished JSON text for this beacon, appended to the answer unchanged.
    std::string line;
};

// Collects the beacons of one capture, read on its own, whose time lies in the range.
class RangeCollector : public DecodeSink {
public:
    RangeCollector(const DecodingState& state, const TimeRange& range, std::size_t capture,
                   std::vector<BeaconLine>& lines)
        : m_state(state), m_range(range), m_capture(capture), m_lines(lines) {}

    // Only the beacon log is requested, so the two other append methods below may stay empty.
    KeptLogs LogsKept() const override { return {.beaconLog = true}; }
    void AppendFrameLog(std::string_view) override {}
    void AppendHexDump(std::string_view) override {}
    // Called once per beacon, while the frame and the timestamp are the beacon's own.
    void AppendBeaconLog(std::string_view) override {
        // Counted before the range check, so the number passed to AppendJsonLine is the beacon's
        // place among all beacons of the capture, not only the kept ones.
        ++m_number;
        const auto time = BeaconTimeOf(m_state.CurrentTimestamp);
        // Beacons whose timestamp gives no time are never returned, and both range ends are
        // inclusive.
        if (!time || Seconds(*time) < m_range.from || Seconds(*time) > m_range.to) {
            return;
        }
        // m_record is reused for every beacon, and only its Timestamp is set here before
        // DecodeBeaconValues fills it.
        m_record.Timestamp = m_state.CurrentTimestamp;
        DecodeBeaconValues(m_state.Frame, m_record);
        BeaconLine line{*time, m_capture, m_lines.size(), FrameHash(m_state.Frame), {}};
        AppendJsonLine(line.line, m_number, m_record, m_state.Frame);
        m_lines.push_back(std::move(line));
    }

private:
    const DecodingState& m_state;
    const TimeRange& m_range;
    std::size_t m_capture;
    std::vector<BeaconLine>& m_lines;
    BeaconRecord m_record;
    // Starts at 0, so the first beacon of the capture is numbered 1.
    long long m_number = 0;
};

}  // namespace

// Decodes each capture again and keeps its beacons within the range, then orders them by time and
// drops repeated frames of the same time. The result is one JSON line per beacon.
WebAnswer BeaconsAnswer(WebHistoryAccess& access, const TimeRange& range) {
    const auto& captures = access.History().Captures();
    std::vector<BeaconLine> lines;
    auto state = std::make_unique<DecodingState>();
    for (std::size_t c = 0; c < captures.size(); ++c) {
        const auto& beacons = captures[c]->reader.Beacons();
        // The reader's index of beacon times lets captures with nothing in range be skipped
        // without decoding them.
        const bool inRange = std::any_of(beacons.begin(), beacons.end(), [&](const auto& b) {
            return Seconds(b.time) >= range.from && Seconds(b.time) <= range.to;
        });
        if (!inRange) {
            continue;
        }
        // Each capture as if it were the first the program opens.
        *state = DecodingState{};
        StartOpenCommand(*state);
        RangeCollector collector(*state, range, c, lines);
        DecodeCaptureFile(captures[c]->path, *state, collector, {}, kCaptureBlockBytes,
                          CaptureFileKinds::RegularOnly);
        // Checked after each capture, so decoding stops as soon as the total passes the limit,
        // even when the timeline count said otherwise.
        if (static_cast<long long>(lines.size()) > kMostBeaconsPerRequest) {
            return Refusal(400, "more than 20000 beacons in the range: narrow from and to");
        }
    }
    // The stable sort keeps file order within one capture and one time, since lines were collected
    // in that order.
    std::stable_sort(lines.begin(), lines.end(), [](const BeaconLine& a, const BeaconLine& b) {
        return a.time != b.time ? a.time < b.time : a.capture < b.capture;
    });
    WebAnswer answer;
    answer.contentType = "application/x-ndjson";
    // Of the beacons of one time, a frame seen before is a duplicate.
    std::set<std::uint64_t> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Repeats are only looked for among lines of one time. The set is cleared whenever the
        // time changes, so an equal frame at another time is kept.
        if (i == 0 || lines[i].time != lines[i - 1].time) {
            seen.clear();
        }
        // The first line of a time group wins, and that is the one from the capture with the
        // lowest index.
        if (seen.insert(lines[i].frameHash).second) {
            answer.body += lines[i].line;
        }
    }
    return answer;
}

}  // namespace keldar
