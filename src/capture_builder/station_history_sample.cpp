// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_history_sample.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "capture_builder.h"
#include "sample_capture.h"
#include "timestamp_record.h"

namespace keldar {

namespace {

constexpr std::int64_t kDayMilliseconds = 86400000;

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, const Bytes& bytes) {
    // write may store fewer bytes than asked, so the loop continues from `done`. EINTR is retried,
    // and a count of 0 ends the loop so it cannot spin forever.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::string StationHistoryRecipeProblem(const StationHistoryRecipe& recipe) {
    // This runs before the divisions below, which would divide by zero with no passes.
    if (recipe.days < 1 || recipe.passesPerDay < 1 || recipe.beaconsPerPass < 1 ||
        recipe.beaconSpacingSeconds < 1) {
        return "days, passes, beacons and spacing must be at least 1";
    }
    // A pass takes at most half of its share of the day, so passes keep long gaps between them
    // however the schedule drifts.
    const std::int64_t share = kDayMilliseconds / recipe.passesPerDay;
    const std::int64_t length =
        std::int64_t{recipe.beaconsPerPass} * recipe.beaconSpacingSeconds * 1000;
    // With the defaults, the share is 86400000 / 6 = 14400000 ms and the length is 450 × 2 × 1000
    // = 900000 ms; 1800000 ≤ 14400000, so the passes fit.
    if (2 * length > share) {
        return "a pass of " + std::to_string(recipe.beaconsPerPass) + " beacons every " +
               std::to_string(recipe.beaconSpacingSeconds) + " s does not fit " +
               std::to_string(recipe.passesPerDay) + " times into a day";
    }
    return {};
}

std::string RecordedCaptureName(std::int64_t milliseconds) {
    // "YYYY-MM-DD HH:MM:SS.mmm UTC" rearranged.
    const std::string text = UtcTimestampText(milliseconds);
    // The text's characters 0–3, 5–6, 8–9, 11–12, 14–15 and 17–18 are year, month, day, hour,
    // minute and second; milliseconds are dropped. 2024-05-17 00:00:00.000 gives
    // keldar-20240517-000000Z.kss.
    return "keldar-" + text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "-" +
           text.substr(11, 2) + text.substr(14, 2) + text.substr(17, 2) + "Z.kss";
}

std::int64_t PassStartInDay(const StationHistoryRecipe& recipe, int day, int pass) {
    const std::int64_t share = kDayMilliseconds / recipe.passesPerDay;
    const std::int64_t length =
        std::int64_t{recipe.beaconsPerPass} * recipe.beaconSpacingSeconds * 1000;
    // The passes come some minutes earlier each day, as a sun-synchronous orbit's do against
    // the station, within the free part of their share.
    const std::int64_t free = share - length;
    // 1380 s of drift per day, wrapped in whole seconds below half the free time and then turned
    // back into ms. With the defaults, free is 13500000 and the modulus is 6751: day 1 drifts 1380
    // s, and day 5 drifts 6900 % 6751 = 149 s.
    const std::int64_t drift = (std::int64_t{day} * 23 * 60) % (free / 2000 + 1) * 1000;
    // The drift is never more than free / 2, so a pass never starts before its share. With the
    // defaults, pass 0 of day 0 starts at 6750000 + 7000 = 6757000 ms.
    return pass * share + free / 2 - drift + 7 * 1000;
}

bool WriteStationHistory(const StationHistoryRecipe& recipe, const std::string& folder,
                         std::string& error) {
    // The recipe is checked before the folder is made, so a bad recipe leaves the disk as it was.
    if (std::string problem = StationHistoryRecipeProblem(recipe); !problem.empty()) {
        error = problem;
        return false;
    }
    std::error_code created;
    // A folder that is already there is not an error for create_directories.
    std::filesystem::create_directories(folder, created);
    if (created) {
        error = folder + ": " + created.message();
        return false;
    }
    // One generator and one beacon counter run across all days, so counters and noise carry on
    // from day to day.
    std::mt19937 random(recipe.seed);
    long long number = 0;
    Bytes piece;
    for (int day = 0; day < recipe.days; ++day) {
        const std::int64_t dayStart = recipe.firstDayMilliseconds + day * kDayMilliseconds;
        const std::string path =
            (std::filesystem::path(folder) / RecordedCaptureName(dayStart)).string();
        // O_EXCL makes open fail when the file exists, and that file is left as it is.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        bool ok = true;
        for (int pass = 0; pass < recipe.passesPerDay && ok; ++pass) {
            const std::int64_t passStart = dayStart + PassStartInDay(recipe, day, pass);
            piece.clear();
            for (int n = 0; n < recipe.beaconsPerPass; ++n, ++number) {
                const std::int64_t ms =
                    passStart + std::int64_t{n} * recipe.beaconSpacingSeconds * 1000;
                Append(piece, KissRecord(TextTimestampContent(UtcTimestampText(ms))));
                // `t` counts from the first day's start, so the simulated orbit carries on across
                // days.
                const double t = static_cast<double>(ms - recipe.firstDayMilliseconds) / 1000;
                Append(piece, SampleBeacon(number, t, random));
            }
            ok = WriteAll(fd, piece);
        }
        if (!ok) {
            // errno is read here, before close can change it.
            error = path + ": " + std::strerror(errno);
        }
        // A failed close also fails the day, but a write error found earlier keeps its message.
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = path + ": " + std::strerror(errno);
        }
        if (!ok) {
            ::unlink(path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace keldar
