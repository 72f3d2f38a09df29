// Writes generated captures for demos, tests and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_audio.h"
#include "sample_capture.h"

namespace {

int Usage() {
    std::fputs(
        "usage: keldar-sample-generator [--beacons N] [--timestamps text|binary|none]\n"
        "                               [--other-every N] [--damaged-every N] [--seed N]\n"
        "                               [--audio FILE] OUTPUT\n"
        "  --audio FILE  also write the frames as 9600 baud G3RUH receiver audio (48 kHz 16-bit\n"
        "                mono WAV, or bare samples when FILE ends in .s16)\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    keldar::SampleRecipe recipe;
    const char* output = nullptr;
    const char* audio = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto number = [&](int& target) {
            if (i + 1 >= argc)
                return false;
            target = std::atoi(argv[++i]);
            return true;
        };
        int seed = 0;
        if (arg == "--beacons") {
            if (!number(recipe.beacons))
                return Usage();
        } else if (arg == "--other-every") {
            if (!number(recipe.otherFrameEvery))
                return Usage();
        } else if (arg == "--damaged-every") {
            if (!number(recipe.damagedEvery))
                return Usage();
        } else if (arg == "--seed") {
            if (!number(seed))
                return Usage();
            recipe.seed = static_cast<std::uint32_t>(seed);
        } else if (arg == "--audio" && i + 1 < argc) {
            audio = argv[++i];
        } else if (arg == "--timestamps" && i + 1 < argc) {
            std::string style = argv[++i];
            if (style == "text") {
                recipe.timestamps = keldar::TimestampStyle::Text;
            } else if (style == "binary") {
                recipe.timestamps = keldar::TimestampStyle::Binary;
            } else if (style == "none") {
                recipe.timestamps = keldar::TimestampStyle::None;
            } else {
                return Usage();
            }
        } else if (!arg.empty() && arg[0] != '-' && output == nullptr) {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    if (output == nullptr || recipe.beacons < 0 ||
        (audio != nullptr && std::strcmp(audio, output) == 0)) {
        return Usage();
    }
    keldar::Bytes capture = keldar::GenerateSampleCapture(recipe);
    std::FILE* file = std::fopen(output, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "keldar-sample-generator: %s: %s\n", output, std::strerror(errno));
        return 1;
    }
    bool ok = std::fwrite(capture.data(), 1, capture.size(), file) == capture.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "keldar-sample-generator: %s: write failed\n", output);
        return 1;
    }
    std::string error;
    if (audio != nullptr &&
        !keldar::WriteCaptureAudio(audio, capture, {.seed = recipe.seed}, error)) {
        std::fprintf(stderr, "keldar-sample-generator: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
