// SPDX-License-Identifier: GPL-3.0-or-later
// keldar-sample-generator as a program: its arguments and its output file.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_capture.h"
#include "station_history_sample.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

// Runs the generator with `arguments` (shell words) and returns its exit status.
int Generate(const std::string& arguments) {
    // Arguments pass through the shell, so '' gives an empty word. stderr is discarded because
    // only the status is checked.
    const std::string command =
        std::string(KELDAR_SAMPLE_GENERATOR) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A normal exit gives its status, while a signal gives 128 plus its number as shells report
    // it. A crash therefore never looks like 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SampleGenerator, NumbersAreParsedStrictly) {
    TempCapture dir(Bytes{});
    const std::string output = (dir.dir() / "out.kss").string();
    // Each must exit 2 and leave no file. The cases are non-digits, trailing text, signs, an empty
    // word, one past the largest 32-bit signed value, exponents, a seed of 2^32 or below zero, a
    // missing value and a repeated option.
    const char* bad[] = {
        "--beacons abc",
        "--beacons 12x",
        "--beacons -1",
        "--beacons ''",
        "--beacons 2147483648",
        "--beacons +5",
        "--beacons 1e3",
        "--other-every x",
        "--damaged-every -2",
        "--seed 4294967296",
        "--seed -1",
        "--beacons",
        "--timestamps text --timestamps yes",
    };
    for (const char* arguments : bad) {
        EXPECT_EQ(Generate(std::string(arguments) + " " + output), 2) << arguments;
        EXPECT_FALSE(std::filesystem::exists(output)) << arguments;
    }
}

TEST(SampleGenerator, WritesTheCaptureItsRecipeDescribes) {
    TempCapture dir(Bytes{});
    const std::string output = (dir.dir() / "out.kss").string();
    // 4294967295 is the largest 32-bit seed, so the top of the range is accepted.
    ASSERT_EQ(
        Generate("--beacons 700 --seed 4294967295 --other-every 3 --damaged-every 50 " + output),
        0);
    SampleRecipe recipe;
    recipe.beacons = 700;
    recipe.seed = 4294967295u;
    recipe.otherFrameEvery = 3;
    recipe.damagedEvery = 50;
    const Bytes expected = GenerateSampleCapture(recipe);
    // The file must be byte for byte what GenerateSampleCapture builds from the same recipe. This
    // ties --other-every to otherFrameEvery and --damaged-every to damagedEvery.
    EXPECT_EQ(ReadFile(output), std::string(expected.begin(), expected.end()));
}

TEST(SampleGenerator, AHugeCaptureIsWrittenAsItIsBuilt) {
    // Every write to /dev/full fails for lack of space, so the run can only end with an error
    // status.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Two billion beacons would take 600 GB if held before writing; written as built, the
    // first block meets the full device and the run ends with a message.
    EXPECT_EQ(Generate("--beacons 2000000000 /dev/full"), 1);
}

TEST(SampleGenerator, AudioGoesToAFileOfItsOwn) {
    TempCapture dir(Bytes{});
    const std::string capture = (dir.dir() / "pass.kss").string();
    const std::string wav = (dir.dir() / "pass.wav").string();
    const std::string raw = (dir.dir() / "pass.s16").string();
    // Each must exit 2 before anything is written. The cases are a missing path, an empty path,
    // two audio files, and audio named as the capture itself.
    const std::string bad[] = {
        "--audio",
        "--audio '' " + capture,
        "--audio " + wav + " --audio " + raw + " " + capture,
        "--audio " + capture + " " + capture,
    };
    for (const std::string& arguments : bad) {
        EXPECT_EQ(Generate(arguments), 2) << arguments;
        for (const std::string& path : {capture, wav, raw}) {
            EXPECT_FALSE(std::filesystem::exists(path)) << arguments;
        }
    }
    // Another name for the capture: the capture is written, the audio never replaces it.
    EXPECT_EQ(
        Generate("--beacons 2 --audio " + (dir.dir() / "." / "pass.kss").string() + " " + capture),
        1);
    // The capture opens with 0xC0 and the timestamp record's command byte 9. So it was written
    // before the audio step met the same file under another name and ended with 1.
    EXPECT_EQ(ReadFile(capture).substr(0, 2), std::string("\xC0\x09", 2));

    // The two runs differ only in the audio name, and the suffix picks WAV or raw samples.
    ASSERT_EQ(Generate("--beacons 3 --audio " + wav + " " + capture), 0);
    ASSERT_EQ(Generate("--beacons 3 --audio " + raw + " " + capture), 0);
    const std::string wavBytes = ReadFile(wav);
    const std::string rawBytes = ReadFile(raw);
    // 3 × 270 × 8 × 5 × 2 is 64800 bytes, a floor for three beacons' worth of samples.
    ASSERT_GT(rawBytes.size(), 3u * 270 * 8 * 5 * 2) << "five 16-bit samples a bit";
    EXPECT_EQ(wavBytes.substr(0, 4), "RIFF");
    // A canonical PCM WAV header is 44 bytes; past it, the WAV file holds exactly the raw file's
    // bytes.
    EXPECT_EQ(wavBytes.substr(44), rawBytes) << "the same samples, with and without a header";
}

// A station's history: daily captures named as the recorder names them, the passes of each day
// apart by more than the usual pass gap, beacons the given seconds apart, values that change
// over a pass and counters that rise from one pass to the next.
TEST(SampleGenerator, WritesAStationHistoryOfDailyCaptures) {
    TempCapture dir(Bytes{});
    const std::string folder = (dir.dir() / "history").string();
    // Each must exit 2 and create no folder. The cases are zero days, zero passes a day, 60 passes
    // of 400 beacons, --beacons or --audio with --history, zero spacing and a non-number.
    for (const char* bad :
         {"--history 0", "--history 2 --passes-per-day 0",
          "--history 2 --passes-per-day 60 --beacons-per-pass 400", "--history 2 --beacons 5",
          "--history 2 --audio a.wav", "--history 2 --spacing 0", "--history x"}) {
        EXPECT_EQ(Generate(std::string(bad) + " " + folder), 2) << bad;
        EXPECT_FALSE(std::filesystem::exists(folder)) << bad;
    }
    ASSERT_EQ(
        Generate("--history 3 --passes-per-day 4 --beacons-per-pass 30 --spacing 5 --seed 9 " +
                 folder),
        0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator has no defined order, so the names are sorted before comparing and before
    // the captures are passed on in day order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keldar-20240517-000000Z.kss",
                                               "keldar-20240518-000000Z.kss",
                                               "keldar-20240519-000000Z.kss"}));

    std::vector<std::string> args = {"--passes"};
    for (const std::string& name : names) {
        args.push_back((std::filesystem::path(folder) / name).string());
    }
    Result passes = RunWith(args);
    ASSERT_EQ(passes.status, 0) << passes.err;
    std::istringstream lines(passes.out);
    int count = 0;
    long long lastCommands = -1;
    // count advances once per line, so with four passes a day, count / 4 is the index of that
    // pass's day.
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_NE(line.find("\"beacons\":30,"), std::string::npos) << line;
        // 30 beacons 5 s apart: the pass lasts 145 s.
        const std::string start = line.substr(line.find("\"start\":\"") + 9, 24);
        const std::string end = line.substr(line.find("\"end\":\"") + 7, 24);
        const int startSecond = std::stoi(start.substr(11, 2)) * 3600 +
                                std::stoi(start.substr(14, 2)) * 60 +
                                std::stoi(start.substr(17, 2));
        const int endSecond = std::stoi(end.substr(11, 2)) * 3600 +
                              std::stoi(end.substr(14, 2)) * 60 + std::stoi(end.substr(17, 2));
        EXPECT_EQ(endSecond - startSecond, 145) << line;
        // The date part must match the file name, whose characters from 7 on hold the year, month
        // and day.
        EXPECT_EQ(start.substr(0, 10),
                  names[static_cast<std::size_t>(count / 4)].substr(7, 4) + "-" +
                      names[static_cast<std::size_t>(count / 4)].substr(11, 2) + "-" +
                      names[static_cast<std::size_t>(count / 4)].substr(13, 2));
        const std::string key = "\"Cmds since boot\":{\"min\":";
        const std::size_t commands = line.find(key) + key.size();
        const long long first = std::stoll(line.substr(commands));
        // Each pass's lowest command count must exceed the previous pass's highest. The -1 start
        // lets the first pass through.
        EXPECT_GT(first, lastCommands);
        lastCommands = std::stoll(line.substr(line.find("\"max\":", commands) + 6));
        // The battery and a panel temperature move within the pass.
        for (const char* caption : {"\"Battery Voltage\":", "\"SolarPanelPlusX Temp\":"}) {
            const std::size_t at = line.find(caption);
            // The first six characters of min and max must differ, showing the value moved within
            // the pass.
            EXPECT_NE(line.substr(line.find("\"min\":", at) + 6, 6),
                      line.substr(line.find("\"max\":", at) + 6, 6))
                << caption;
        }
    }
    EXPECT_EQ(count, 12);
    // Every beacon carries a time and none repeats, so no closing count line appears.
    EXPECT_EQ(passes.out.find("without_time"), std::string::npos);

    // Never over a capture that is there.
    const std::string before = ReadFile(folder + "/" + names[1]);
    std::filesystem::remove(folder + "/" + names[0]);
    // With the first day's file gone, the run meets the second day's file, exits 1 and leaves its
    // bytes as they were.
    EXPECT_EQ(Generate("--history 3 --seed 1 " + folder), 1);
    EXPECT_EQ(ReadFile(folder + "/" + names[1]), before);
}

}  // namespace
}  // namespace keldar::testing
