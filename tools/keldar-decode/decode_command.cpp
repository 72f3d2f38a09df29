#include "decode_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "beacon_csv.h"
#include "collecting_window.h"
#include "decode_capture_file.h"
#include "keldar_version.h"

namespace keldar {

namespace {

constexpr const char* kProgram = "keldar-decode";
constexpr const char* kUsage = "usage: keldar-decode [OPTION] CAPTURE...\n";
constexpr const char* kHelp =
    "Decodes Keldar beacon captures (.kss) and writes the beacon table or a log.\n"
    "\n"
    "  --csv          (default) the beacon table as CSV, values as the window displays them\n"
    "  --raw          the beacon table as CSV, values at full precision\n"
    "  --frame-log    the frame log, one line per record\n"
    "  --beacon-log   the beacon log, one line per beacon\n"
    "  --hex-log      the hex dump\n"
    "  -o, --output FILE    write to FILE instead of standard output\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "The captures are decoded in the order given, as one Open command of the window does:\n"
    "beacons of all files are numbered on from each other.\n"
    "Exit status: 0 all captures read, 1 a capture or the output failed, 2 usage error.\n";

enum class Selector { Csv, Raw, FrameLog, BeaconLog, HexLog };

struct Options {
    std::optional<Selector> selector;
    std::optional<std::string> output;
    std::vector<std::string> captures;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

std::optional<Selector> SelectorFor(const std::string& arg) {
    if (arg == "--csv")
        return Selector::Csv;
    if (arg == "--raw")
        return Selector::Raw;
    if (arg == "--frame-log")
        return Selector::FrameLog;
    if (arg == "--beacon-log")
        return Selector::BeaconLog;
    if (arg == "--hex-log")
        return Selector::HexLog;
    return std::nullopt;
}

std::optional<UsageError> Parse(std::span<const std::string> args, Options& options) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.captures.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (auto selector = SelectorFor(arg)) {
            if (options.selector) {
                return UsageError{"only one of --csv, --raw, --frame-log, --beacon-log, --hex-log"};
            }
            options.selector = selector;
        } else if (arg == "-o" || arg == "--output" || arg.starts_with("--output=")) {
            std::string file;
            if (arg.starts_with("--output=")) {
                file = arg.substr(9);
            } else if (i + 1 < args.size()) {
                file = args[++i];
            }
            if (file.empty()) {
                return UsageError{arg + " needs a file name"};
            }
            if (options.output) {
                return UsageError{"only one output file"};
            }
            options.output = file;
        } else {
            return UsageError{"unknown option " + arg};
        }
    }
    if (!options.help && !options.version && options.captures.empty()) {
        return UsageError{"no capture given"};
    }
    return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// Writes `text` to `path` through a temporary file beside it, so a failed run never leaves
// a half-written file in place of an earlier one.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int savedErrno = errno;
    ok = (std::fclose(file) == 0) && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        error = std::strerror(savedErrno != 0 ? savedErrno : errno);
        std::remove(temporary.c_str());
    }
    return ok;
}

}  // namespace

int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Options options;
    if (auto usage = Parse(args, options)) {
        err << kProgram << ": " << usage->message << '\n' << kUsage;
        return 2;
    }
    if (options.help) {
        out << kUsage << kHelp;
        return 0;
    }
    if (options.version) {
        out << kProgram << ' ' << kVersionText << '\n';
        return 0;
    }
    if (options.output) {
        for (const std::string& capture : options.captures) {
            if (SameFile(*options.output, capture)) {
                err << kProgram << ": " << *options.output
                    << ": is one of the captures; refusing to overwrite it\n";
                return 1;
            }
        }
    }

    const Selector selector = options.selector.value_or(Selector::Csv);
    CollectingWindow window({.frameLog = selector == Selector::FrameLog,
                             .beaconLog = selector == Selector::BeaconLog,
                             .hexDump = selector == Selector::HexLog});
    // The table is large; it lives on the heap like the window's.
    auto state = std::make_unique<DecodingState>();
    if (selector == Selector::HexLog) {
        std::uintmax_t total = 0;
        for (const std::string& capture : options.captures) {
            std::error_code error;
            auto size = std::filesystem::file_size(capture, error);
            total += error ? 0 : size;
        }
        window.ReserveFor(total);
    }
    int status = 0;
    StartOpenCommand(*state);
    for (const std::string& capture : options.captures) {
        if (capture.empty()) {
            continue;
        }
        DecodeOutcome outcome = DecodeCaptureFile(capture, *state, window);
        if (!outcome.readCompletely) {
            err << kProgram << ": " << capture << ": " << outcome.error << '\n';
            status = 1;
        }
    }

    std::string text;
    switch (selector) {
        case Selector::Csv:
            text = BeaconTableCsv(*state, CsvValues::Displayed);
            break;
        case Selector::Raw:
            text = BeaconTableCsv(*state, CsvValues::FullPrecision);
            break;
        case Selector::FrameLog:
            text = Latin1ToUtf8(window.FrameLog());
            break;
        case Selector::BeaconLog:
            text = Latin1ToUtf8(window.BeaconLog());
            break;
        case Selector::HexLog:
            text = window.HexDump();
            break;
    }

    if (options.output) {
        std::string error;
        if (!WriteFileAtomically(*options.output, text, error)) {
            err << kProgram << ": " << *options.output << ": " << error << '\n';
            return 1;
        }
    } else {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            err << kProgram << ": cannot write to standard output\n";
            return 1;
        }
    }
    return status;
}

}  // namespace keldar
