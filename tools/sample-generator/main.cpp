// SPDX-License-Identifier: GPL-3.0-or-later
// Writes generated captures for demos, tests and benchmarks.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "capture_audio.h"
#include "output_file.h"
#include "sample_capture.h"
#include "station_history_sample.h"

namespace {

constexpr const char* kProgram = "keldar-sample-generator";

// Returns exit status 2 so that callers can pass it straight back as the program's result.
int Usage(const std::string& problem = {}) {
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    }
    std::fputs(
        "usage: keldar-sample-generator [--beacons N] [--timestamps text|binary|none]\n"
        "                               [--other-every N] [--damaged-every N] [--seed N]\n"
        "                               [--audio FILE] OUTPUT\n"
        "       keldar-sample-generator --history DAYS [--passes-per-day N]\n"
        "                               [--beacons-per-pass N] [--spacing SECONDS]\n"
        "                               [--seed N] FOLDER\n"
        "  --audio FILE  the frames also as 9600 baud G3RUH receiver audio (48 kHz 16-bit\n"
        "                mono WAV, or bare samples when FILE ends in .s16)\n"
        "  --history DAYS  a station's history: one capture a day for DAYS days from\n"
        "                2024-05-17, named as the recorder names them\n"
        "                (keldar-YYYYMMDD-HHMMSSZ.kss), each with several passes\n"
        "                (default 6 a day, 450 beacons 2 s apart); never over a file\n",
        stderr);
    return 2;
}

// The whole text as a decimal number from 0 to `maximum`; nothing else is a number.
template <typename Number>
bool ParseCount(std::string_view text, Number maximum, Number& value) {
    Number parsed{};
    // from_chars takes no sign or spaces on unsigned types and reports overflow as an error; "12x"
    // parses 12 but stops before the x, so the end check rejects it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        parsed > maximum) {
        return false;
    }
    // A signed type accepts "-3", so a negative value is refused here instead.
    if constexpr (std::is_signed_v<Number>) {
        if (parsed < 0) {
            return false;
        }
    }
    // value changes only on success, so a refused option leaves the earlier setting in place.
    value = parsed;
    return true;
}

// Writes the capture as it is built, through a temporary file that replaces `output` only
// when complete.
bool WriteCapture(const keldar::SampleRecipe& recipe, const char* output, std::string& error) {
    keldar::OutputFile file;
    if (!file.Open(output, error)) {
        return false;
    }
    std::string block;
    // Pieces are gathered into blocks of 64 KiB, so small pieces do not each cost a separate
    // write.
    constexpr std::size_t kBlockSize = 1 << 16;
    bool written = keldar::WriteSampleCapture(recipe, [&](std::span<const std::uint8_t> piece) {
        block.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        if (block.size() < kBlockSize) {
            return true;
        }
        // The Write result is returned to WriteSampleCapture, so a failed write turns its callback
        // result false.
        const bool ok = file.Write(block);
        block.clear();
        return ok;
    });
    // The last partial block is written only if everything before it succeeded, because of the
    // short-circuit.
    written = written && file.Write(block);
    // Commit reports the write fault as well as its own.
    return file.Commit(error) && written;
}

// "text", "binary" or "none"; false for any other text.
bool ParseTimestampStyle(const std::string& text, keldar::TimestampStyle& style) {
    if (text == "text") {
        style = keldar::TimestampStyle::Text;
    } else if (text == "binary") {
        style = keldar::TimestampStyle::Binary;
    } else if (text == "none") {
        style = keldar::TimestampStyle::None;
    } else {
        return false;
    }
    return true;
}

// --history: the station's daily captures into the folder `output`; the exit status.
int WriteHistory(const keldar::StationHistoryRecipe& history, const char* output) {
    // The recipe is checked before any file is written, and a problem ends with usage status 2,
    // not 1.
    if (std::string problem = keldar::StationHistoryRecipeProblem(history); !problem.empty()) {
        return Usage(problem);
    }
    std::string error;
    if (!keldar::WriteStationHistory(history, output, error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    return 0;
}

// What the command line asks for.
struct Arguments {
    keldar::SampleRecipe recipe;
    keldar::StationHistoryRecipe history;
    // Set only when --history is given, even "--history 0".
    bool historyWanted = false;
    bool captureOptions = false;  // options that only a single capture takes
    const char* output = nullptr;
    const char* audio = nullptr;
};

// Reads the arguments; an exit status when the program is to end at once.
std::optional<int> ParseArguments(int argc, char** argv, Arguments& a) {
    keldar::SampleRecipe& recipe = a.recipe;
    keldar::StationHistoryRecipe& history = a.history;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Maps each int-valued option to the field it fills; --seed is left out because it is
        // parsed as a 32-bit unsigned value.
        int* count = arg == "--beacons"            ? &recipe.beacons
                     : arg == "--other-every"      ? &recipe.otherFrameEvery
                     : arg == "--damaged-every"    ? &recipe.damagedEvery
                     : arg == "--history"          ? &history.days
                     : arg == "--passes-per-day"   ? &history.passesPerDay
                     : arg == "--beacons-per-pass" ? &history.beaconsPerPass
                     : arg == "--spacing"          ? &history.beaconSpacingSeconds
                                                   : nullptr;
        if (count != nullptr || arg == "--seed") {
            // An option given as the last argument has no value to read.
            if (i + 1 >= argc) {
                return Usage(arg + " needs a number");
            }
            // Skips over the value so the loop does not treat it as an argument.
            const std::string_view text = argv[++i];
            const bool ok =
                count != nullptr
                    ? ParseCount(text, kIntMax, *count)
                    : ParseCount(text, std::numeric_limits<std::uint32_t>::max(), recipe.seed);
            if (!ok) {
                // The limit in the message matches the field that was parsed: INT_MAX for counts,
                // 4294967295 for the seed.
                return Usage(arg + ": not a whole number from 0 to " +
                             (count != nullptr ? std::to_string(kIntMax) : "4294967295") + ": " +
                             std::string(text));
            }
            // Comparing pointers picks out --history among the counted options; a repeated option
            // simply keeps its last value.
            if (count == &history.days) {
                a.historyWanted = true;
            } else if (arg == "--beacons" || arg == "--other-every" || arg == "--damaged-every") {
                a.captureOptions = true;
            }
        } else if (arg == "--audio") {
            // Refuses a missing or empty name, and a second --audio.
            if (i + 1 >= argc || *argv[i + 1] == '\0' || a.audio != nullptr) {
                return Usage("--audio needs one file name");
            }
            a.audio = argv[++i];
            a.captureOptions = true;
        } else if (arg == "--timestamps" && i + 1 < argc) {
            a.captureOptions = true;
            const std::string style = argv[++i];
            if (!ParseTimestampStyle(style, recipe.timestamps)) {
                return Usage("--timestamps: text, binary or none, not " + style);
            }
        } else if (!arg.empty() && arg[0] != '-' && a.output == nullptr) {
            a.output = argv[i];
        } else {
            return Usage(arg.empty() ? "an empty output name" : "unexpected " + arg);
        }
    }
    // No exit status means that main goes on to do the work.
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments a;
    if (auto status = ParseArguments(argc, argv, a)) {
        return *status;
    }
    const keldar::SampleRecipe& recipe = a.recipe;
    const char* output = a.output;
    const char* audio = a.audio;
    if (output == nullptr) {
        return Usage(a.historyWanted ? "no output folder given" : "no output file given");
    }
    // History mode builds its own captures, so it refuses every single-capture option.
    if (a.historyWanted) {
        if (a.captureOptions) {
            return Usage(
                "--history writes its own captures: no --beacons, --timestamps, "
                "--other-every, --damaged-every or --audio with it");
        }
        // --seed is always parsed into the capture recipe, so it is copied across for history
        // mode.
        a.history.seed = recipe.seed;
        return WriteHistory(a.history, output);
    }
    // This compares only the spellings; the same file named two ways is caught after the capture
    // is written.
    if (audio != nullptr && std::string_view(audio) == output) {
        return Usage("the audio and the capture need two names");
    }

    // Armed before WriteCapture creates its temporary file.
    keldar::RemoveTemporaryFileOnSignals();
    std::string error;
    if (!WriteCapture(recipe, output, error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    std::error_code notTheSame;
    // The error_code overload does not throw, and gives false when the files differ or cannot be
    // compared; the check runs after the capture exists, so the capture is kept and the audio is
    // not written.
    if (audio != nullptr && std::filesystem::equivalent(audio, output, notTheSame)) {
        std::fprintf(stderr, "%s: %s: the audio would replace the capture\n", kProgram, audio);
        return 1;
    }
    // Audio is written only after the capture has been committed, and its failure also ends with
    // status 1.
    if (audio != nullptr && !keldar::WriteSampleAudio(recipe, audio, error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    return 0;
}
