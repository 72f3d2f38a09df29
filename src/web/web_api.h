// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrlQuery>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "parameter_limits.h"
#include "web_answer.h"
#include "web_history.h"

namespace keldar {

// What the page's status line says: the connection as the window's status line says it, and
// the sharing counts when sharing is on.
struct StationStatus {
    std::string state;
    bool sharing = false;
    long long shared = 0;
    long long waiting = 0;
    long long refused = 0;
    std::string sharingText;
};

// From and to of a request, UTC seconds since 1970; either end open when not given.
struct TimeRange {
    double from = -1e300;
    double to = 1e300;
};

struct SeriesRequest {
    TimeRange range;
    std::vector<int> parameters;  // 1..27, at most four
    std::size_t points = 0;
};

inline constexpr std::size_t kMostSeriesPoints = 2000;
inline constexpr std::size_t kMostTraces = 4;
inline constexpr long long kMostBeaconsPerRequest = 20000;

// The answers of the API's routes. A snapshot may be empty before the first read.
WebAnswer StatusAnswer(const StationStatus& status, const WebSnapshot* snapshot);
// The newest beacon with its 27 values; `null` when there is none yet.
WebAnswer LatestAnswer(const WebSnapshot* snapshot, const ParameterLimits& limits);
WebAnswer PassesAnswer(const WebSnapshot* snapshot, const QUrlQuery& query);

// The requests answered on the reading thread: checked first, answered there.
std::variant<SeriesRequest, WebAnswer> ParseSeriesRequest(const QUrlQuery& query);
WebAnswer SeriesAnswer(WebHistoryAccess& access, const SeriesRequest& request);
std::variant<TimeRange, WebAnswer> ParseBeaconsRequest(const QUrlQuery& query,
                                                       const WebSnapshot* snapshot);
WebAnswer BeaconsAnswer(WebHistoryAccess& access, const TimeRange& range);

}  // namespace keldar
