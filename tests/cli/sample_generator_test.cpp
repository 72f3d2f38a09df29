// keldar-sample-generator as a program: its arguments and its output file.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_run.h"
#include "sample_capture.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

// Runs the generator with `arguments` (shell words) and returns its exit status.
int Generate(const std::string& arguments) {
    const std::string command =
        std::string(KELDAR_SAMPLE_GENERATOR) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SampleGenerator, NumbersAreParsedStrictly) {
    TempCapture dir(Bytes{});
    const std::string output = (dir.dir() / "out.kss").string();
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
    ASSERT_EQ(
        Generate("--beacons 700 --seed 4294967295 --other-every 3 --damaged-every 50 " + output),
        0);
    SampleRecipe recipe;
    recipe.beacons = 700;
    recipe.seed = 4294967295u;
    recipe.otherFrameEvery = 3;
    recipe.damagedEvery = 50;
    const Bytes expected = GenerateSampleCapture(recipe);
    EXPECT_EQ(ReadFile(output), std::string(expected.begin(), expected.end()));
}

TEST(SampleGenerator, AHugeCaptureIsWrittenAsItIsBuilt) {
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
    EXPECT_EQ(ReadFile(capture).substr(0, 2), std::string("\xC0\x09", 2));

    ASSERT_EQ(Generate("--beacons 3 --audio " + wav + " " + capture), 0);
    ASSERT_EQ(Generate("--beacons 3 --audio " + raw + " " + capture), 0);
    const std::string wavBytes = ReadFile(wav);
    const std::string rawBytes = ReadFile(raw);
    ASSERT_GT(rawBytes.size(), 3u * 270 * 8 * 5 * 2) << "five 16-bit samples a bit";
    EXPECT_EQ(wavBytes.substr(0, 4), "RIFF");
    EXPECT_EQ(wavBytes.substr(44), rawBytes) << "the same samples, with and without a header";
}

}  // namespace
}  // namespace keldar::testing
