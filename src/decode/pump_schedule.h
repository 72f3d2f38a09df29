#pragma once

#include <chrono>

namespace keldar {

// When a decode pass lets window events run. The pass looks at the clock after every
// `checkBytes` bytes of capture, a record's steps counting as `recordCost` bytes, and pumps
// when `interval` has passed since the last pump; its first look pumps at once. A look costs
// one clock read, so the pass stays fast, and no look is further apart than a few hundred
// microseconds of work wherever the pass is: inside a record, a damaged stretch or between
// records.
struct PumpSchedule {
    int checkBytes = 16384;
    int recordCost = 256;
    std::chrono::microseconds interval{5000};
};

}  // namespace keldar
