// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "capture_builder.h"
#include "capture_scanner.h"
#include "decode_capture_file.h"
#include "decode_fixture.h"
#include "pass_statistics.h"
#include "sample_capture.h"
#include "station_captures.h"
#include "station_history.h"
#include "temp_capture.h"
#include "timestamp_record.h"

namespace keldar::testing {
namespace {

namespace fs = std::filesystem;

// The commands counts of the history's beacons in the order it visits them.
std::vector<int> VisitedCounts(const StationHistory& history, long long* duplicates = nullptr) {
    std::vector<int> counts;
    BeaconRecord record;
    long long found = history.VisitInTimeOrder([&](const HistoryBeacon& beacon, std::size_t) {
        beacon.DecodeValues(record);
        counts.push_back(static_cast<int>(record.Value(1)));
    });
    if (duplicates != nullptr) {
        *duplicates = found;
    }
    return counts;
}

std::vector<PassSummary> Passes(const StationHistory& history, int gap = 600) {
    std::vector<PassSummary> passes;
    ForEachPass(history, gap, [&](const PassSummary& pass) { passes.push_back(pass); });
    return passes;
}

std::string Utc(std::int64_t ms) {
    return UtcTimestampText(ms);
}

constexpr std::int64_t kStart = 1715949296789;  // 2024-05-17 12:34:56.789 UTC

TEST(StationHistory, OrderIsTimeThenPathThenFileOrder) {
    TempCapture dir(Bytes{});
    // Same times in two captures, and a capture whose beacons are not in time order.
    Write(dir.dir() / "b.kss", Concat({BeaconAt(Utc(kStart), 3), BeaconAt(Utc(kStart - 5000), 1)}));
    Write(dir.dir() / "a.kss", Concat({BeaconAt(Utc(kStart), 4), BeaconAt(Utc(kStart), 5),
                                       BeaconAt(Utc(kStart + 1), 6)}));
    for (const auto& sources : {std::vector<std::string>{dir.dir().string()},
                                std::vector<std::string>{(dir.dir() / "b.kss").string(),
                                                         (dir.dir() / "a.kss").string()}}) {
        StationHistory history(sources);
        history.Refresh();
        EXPECT_EQ(VisitedCounts(history), (std::vector<int>{1, 4, 5, 3, 6}));
    }
}

// Each capture starts from a fresh decoding state: a capture without timestamp records does
// not take the last timestamp of the capture before it, and a position its first beacon leaves
// unwritten (a FESC before an ordinary byte) holds 0, not a byte of another capture.
TEST(StationHistory, EachCaptureIsReadOnItsOwn) {
    TempCapture dir(Bytes{});
    Bytes unwritten = BeaconBuilder().U16(34, 0x0155).Content();
    unwritten[33] = kFesc;  // position 34, the commands count's low byte
    Write(dir.dir() / "a.kss", Concat({BeaconAt(Utc(kStart), 0x0155),
                                       KissRecord(TextTimestampContent(Utc(kStart + 1000)))}));
    Write(dir.dir() / "a2.kss", Concat({KissRecord(TextTimestampContent(Utc(kStart + 2000))),
                                        Bytes{kFend}, unwritten, Bytes{kFend}}));
    for (int threads : {1, 2}) {
        StationHistory history({(dir.dir() / "a.kss").string(), (dir.dir() / "a2.kss").string()},
                               {.threads = threads});
        history.Refresh();
        EXPECT_EQ(VisitedCounts(history), (std::vector<int>{0x0155, 0x0100})) << threads;
    }
    fs::remove(dir.dir() / "a.kss");
    fs::remove(dir.dir() / "a2.kss");

    Write(dir.dir() / "a.kss", BeaconAt(Utc(kStart), 1));
    Write(dir.dir() / "b.kss", Concat({BeaconAt("", 2), BeaconAt("", 3)}));
    Write(dir.dir() / "c.KSS", BeaconAt("not a time", 4));
    Write(dir.dir() / "d.txt", BeaconAt(Utc(kStart), 5));
    StationHistory history({dir.dir().string()});
    history.Refresh();
    // .kss in any case (the temporary folder's empty capture.kss too), nothing else.
    EXPECT_EQ(history.Captures().size(), 4u);
    EXPECT_EQ(VisitedCounts(history), std::vector<int>{1});
    EXPECT_EQ(history.WithoutTime(), 3);
}

TEST(StationHistory, DuplicatesAreCountedOnce) {
    TempCapture dir(Bytes{});
    const Bytes capture =
        Concat({BeaconAt(Utc(kStart), 1), BeaconAt(Utc(kStart), 2), BeaconAt(Utc(kStart), 1)});
    Write(dir.dir() / "a.kss", capture);
    Write(dir.dir() / "copy.kss", capture);
    Write(dir.dir() / "untimed.kss", BeaconAt("", 9));
    Write(dir.dir() / "untimed copy.kss", BeaconAt("", 9));
    // The same frame at another time is no duplicate; nor is another frame at the same time.
    Write(dir.dir() / "b.kss", Concat({BeaconAt(Utc(kStart + 1000), 1), BeaconAt(Utc(kStart), 7)}));
    StationHistory history({dir.dir().string(), (dir.dir() / "b.kss").string()});
    history.Refresh();
    long long duplicates = 0;
    EXPECT_EQ(VisitedCounts(history, &duplicates), (std::vector<int>{1, 2, 7, 1}));
    EXPECT_EQ(duplicates, 1 + 3 + 2);     // within a, all of copy, b named twice
    EXPECT_EQ(history.WithoutTime(), 2);  // beacons without a time are never duplicates
}

TEST(StationHistory, APassEndsWhereTheGapIsExceeded) {
    const struct {
        int gapSeconds;
        std::int64_t stepMilliseconds;
        std::size_t passes;
    } cases[] = {
        {600, 600000, 1}, {600, 600001, 3},     {1, 1000, 1},
        {1, 1001, 3},     {86400, 86400000, 1}, {86400, 86400001, 3},
    };
    for (const auto& c : cases) {
        TempCapture capture(
            Concat({BeaconAt(Utc(kStart), 1), BeaconAt(Utc(kStart + c.stepMilliseconds), 2),
                    BeaconAt(Utc(kStart + 2 * c.stepMilliseconds), 3)}));
        StationHistory history({capture.path()});
        history.Refresh();
        const auto passes = Passes(history, c.gapSeconds);
        ASSERT_EQ(passes.size(), c.passes) << c.gapSeconds << " " << c.stepMilliseconds;
        for (std::size_t i = 0; i < passes.size(); ++i) {
            EXPECT_EQ(passes[i].number, static_cast<long long>(i + 1));
        }
        EXPECT_EQ(passes.back().end, *BeaconTimeOf(Utc(kStart + 2 * c.stepMilliseconds)));
    }
}

// Statistics of generated passes, against sums made here from the window's own decode of
// each capture.
TEST(StationHistory, PassStatisticsAreThoseOfTheBeaconsInTimeOrder) {
    TempCapture dir(Bytes{});
    SampleRecipe first{.beacons = 90, .startMilliseconds = kStart};
    // Exactly the gap after the first capture's last beacon: the same pass.
    SampleRecipe second{.beacons = 40, .startMilliseconds = kStart + 890000 + 600000, .seed = 2};
    // One past the gap after the second's: a new pass.
    SampleRecipe third{
        .beacons = 70, .startMilliseconds = kStart + 1490000 + 390000 + 600001, .seed = 3};
    const std::vector<std::pair<std::string, SampleRecipe>> captures = {
        {"keldar-3.kss", third}, {"keldar-1.kss", first}, {"keldar-2.kss", second}};
    for (const auto& [name, recipe] : captures) {
        Write(dir.dir() / name, GenerateSampleCapture(recipe));
    }

    std::vector<std::vector<BeaconRecord>> expectedPasses(2);
    for (const char* name : {"keldar-1.kss", "keldar-2.kss", "keldar-3.kss"}) {
        auto state = std::make_unique<DecodingState>();
        struct : DecodeSink {
            KeptLogs LogsKept() const override { return {}; }
            void AppendFrameLog(std::string_view) override {}
            void AppendBeaconLog(std::string_view) override {}
            void AppendHexDump(std::string_view) override {}
        } sink;
        DecodeCaptureFile((dir.dir() / name).string(), *state, sink);
        auto& pass = expectedPasses[name == std::string("keldar-3.kss") ? 1 : 0];
        for (int n = 1; n <= state->BeaconCount; ++n) {
            pass.push_back(state->Table.At(n));
        }
    }

    StationHistory history({dir.dir().string()});
    history.Refresh();
    const auto passes = Passes(history);
    ASSERT_EQ(passes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& expected = expectedPasses[i];
        EXPECT_EQ(passes[i].beacons, static_cast<long long>(expected.size()));
        EXPECT_EQ(passes[i].start, BeaconTimeOf(expected.front().Timestamp));
        EXPECT_EQ(passes[i].end, BeaconTimeOf(expected.back().Timestamp));
        for (int k = 1; k <= kParameterCount; ++k) {
            double low = expected[0].Value(k), high = low, sum = 0;
            for (const BeaconRecord& beacon : expected) {
                low = std::min(low, beacon.Value(k));
                high = std::max(high, beacon.Value(k));
                sum += beacon.Value(k);
            }
            const ValueSummary& got = passes[i].values[static_cast<std::size_t>(k)];
            EXPECT_EQ(got.min, low) << "pass " << i + 1 << " parameter " << k;
            EXPECT_EQ(got.max, high) << "pass " << i + 1 << " parameter " << k;
            EXPECT_EQ(passes[i].Mean(k), sum / static_cast<double>(expected.size()))
                << "pass " << i + 1 << " parameter " << k;
        }
    }
}

// A recording that grows while the history reads it: appended bytes, a record cut at the end
// of a read and completed later, a new capture, a capture cut short and one replaced.
TEST(StationHistory, GrowingHistoryIsReadOn) {
    TempCapture dir(Bytes{});
    const fs::path path = dir.dir() / "keldar-20240517-123456Z.kss";
    Bytes all;
    for (int n = 0; n < 6; ++n) {
        Append(all, BeaconAt(Utc(kStart + n * 1000), n));
    }
    // Cut inside the third beacon's record, then inside the fifth's timestamp record.
    const std::size_t third = 2 * all.size() / 6 + 40, fifth = 4 * all.size() / 6 + 10;
    Write(path, Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(third)));
    StationHistory history({dir.dir().string()});
    EXPECT_TRUE(history.Refresh());
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{0, 1}));
    EXPECT_FALSE(history.Refresh());

    Write(path,
          Bytes(all.begin() + static_cast<std::ptrdiff_t>(third),
                all.begin() + static_cast<std::ptrdiff_t>(fifth)),
          std::ios::app);
    EXPECT_TRUE(history.Refresh());
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{0, 1, 2, 3}));

    // Bytes already read are not read again: a change to them goes unseen while the file
    // only grows.
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        const std::uint8_t zero[4] = {};
        ASSERT_EQ(::pwrite(fd, zero, sizeof zero, 60), 4);
        ::close(fd);
    }
    Write(path, Bytes(all.begin() + static_cast<std::ptrdiff_t>(fifth), all.end()), std::ios::app);
    Write(dir.dir() / "keldar-20240518-000000Z.kss", BeaconAt(Utc(kStart + 86400000), 10));
    EXPECT_TRUE(history.Refresh());
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{0, 1, 2, 3, 4, 5, 10}));
    EXPECT_EQ(Passes(history).size(), 2u);

    // Cut short: read again from its start.
    fs::resize_file(path, all.size() / 2);
    EXPECT_TRUE(history.Refresh());
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{0, 1, 2, 10}));

    // Replaced by another file, even one of the same size.
    Bytes other;
    for (int n = 0; n < 3; ++n) {
        Append(other, BeaconAt(Utc(kStart + n * 1000), 20 + n));
    }
    ASSERT_EQ(other.size(), all.size() / 2);
    Write(dir.dir() / "new", other);
    fs::rename(dir.dir() / "new", path);
    EXPECT_TRUE(history.Refresh());
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{20, 21, 22, 10}));

    fs::remove(path);
    EXPECT_TRUE(history.Refresh());
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{10}));
}

// The state a read ends in carries into the next read of the same capture: an escape pending
// at a record boundary and the timestamp of the last timestamp record.
TEST(StationHistory, ReadingOnKeepsTheDecodingStateOfTheCapture) {
    TempCapture dir(Bytes{});
    const fs::path path = dir.dir() / "live.kss";
    // The last record leaves an escape pending (FESC before an ordinary byte); the TFEND in
    // the next beacon's commands count then takes no position, so that record is no beacon.
    const Bytes first = Concat({BeaconAt(Utc(kStart), 1), BeaconAt(Utc(kStart + 1000), 2),
                                Bytes{kFend, 0x00, kFesc, 0x41, kFend}});
    const Bytes later = Concat({BeaconBuilder().U16(34, 0xDC03).Record(), BeaconAt("", 4)});
    Write(path, first);
    StationHistory history({dir.dir().string()});
    history.Refresh();
    Write(path, later, std::ios::app);
    history.Refresh();

    TempCapture whole(Concat({first, later}));
    StationHistory once({whole.path()});
    once.Refresh();
    EXPECT_EQ(VisitedCounts(history), VisitedCounts(once));
    // Beacon 4 has no timestamp record of its own and takes the one before it.
    EXPECT_EQ(VisitedCounts(history), (std::vector<int>{1, 2, 4}));
}

// A writer appends a recording in pieces that split records anywhere while the history is read
// again and again; once the writer is done, one more read gives what reading the whole file
// at once gives.
TEST(StationHistory, ACaptureWrittenWhileItIsReadEndsUpWhole) {
    TempCapture dir(Bytes{});
    const fs::path path = dir.dir() / "live.kss";
    const Bytes all =
        GenerateSampleCapture({.beacons = 400, .otherFrameEvery = 3, .damagedEvery = 37});
    Write(path, Bytes{});
    StationHistory history({path.string()});
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread writer([&] {
        std::size_t at = 0, piece = 1;
        while (at < all.size()) {
            const std::size_t size = std::min(piece, all.size() - at);
            Write(path,
                  Bytes(all.begin() + static_cast<std::ptrdiff_t>(at),
                        all.begin() + static_cast<std::ptrdiff_t>(at + size)),
                  std::ios::app);
            at += size;
            piece = piece * 7 % 4093 + 1;  // 1 to 4093 bytes
            // On when the history has started another read, which may still be going on.
            for (const int seen = reads; reads == seen;) {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    while (!done) {
        ++reads;
        history.Refresh();
    }
    writer.join();
    history.Refresh();

    TempCapture whole(all);
    StationHistory once({whole.path()});
    once.Refresh();
    EXPECT_EQ(VisitedCounts(history), VisitedCounts(once));
    EXPECT_EQ(Passes(history).front().beacons, 400);
    EXPECT_GT(reads, 40);
}

// A cache from an earlier run serves each capture that is still the file it was read from, with
// its size and modification time; the others are read, a grown one from where it stopped.
TEST(StationHistory, ACacheServesTheCapturesThatDidNotChange) {
    TempCapture dir(Bytes{});
    const fs::path a = dir.dir() / "a.kss", b = dir.dir() / "b.kss", c = dir.dir() / "c.kss";
    Write(a, Concat({BeaconAt(Utc(kStart), 1), Bytes{kFend, 0x09}}));  // ends inside a record
    Write(b, BeaconAt(Utc(kStart + 1000), 2));
    Write(c, BeaconAt(Utc(kStart + 2000), 3));
    const std::string cache = (dir.dir() / "cache" / "history.cache").string();
    {
        StationHistory history({dir.dir().string()});
        history.Refresh();
        ASSERT_TRUE(history.SaveCache(cache));
    }
    // a grows; b is rewritten at the same size; c is rewritten with its time put back, which
    // only a history served from the cache does not notice.
    Write(a, Concat({Bytes{0x41, kFend}, BeaconAt(Utc(kStart + 500), 4)}), std::ios::app);
    const auto bTime = fs::last_write_time(b);
    Write(b, BeaconAt(Utc(kStart + 1000), 5));
    fs::last_write_time(b, bTime + std::chrono::seconds(2));
    const auto cTime = fs::last_write_time(c);
    Write(c, BeaconAt(Utc(kStart + 2000), 6));
    fs::last_write_time(c, cTime);

    StationHistory cached({dir.dir().string()});
    ASSERT_TRUE(cached.LoadCache(cache));
    cached.Refresh();
    EXPECT_EQ(VisitedCounts(cached), (std::vector<int>{1, 4, 5, 3}));

    // A cache cut short or of another kind is not taken: everything is read.
    std::ifstream saved(cache, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
    for (const std::string& broken : {bytes.substr(0, bytes.size() / 2), std::string("junk")}) {
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << broken;
        StationHistory history({dir.dir().string()});
        EXPECT_FALSE(history.LoadCache(cache));
        history.Refresh();
        EXPECT_EQ(VisitedCounts(history), (std::vector<int>{1, 4, 5, 6}));
    }
    StationHistory none({dir.dir().string()});
    EXPECT_FALSE(none.LoadCache((dir.dir() / "missing.cache").string()));
}

}  // namespace
}  // namespace keldar::testing
