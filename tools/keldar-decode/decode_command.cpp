// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_command.h"

#include <optional>
#include <vector>

#include "capture_export.h"
#include "keldar_version.h"
#include "pass_output.h"
#include "pass_statistics.h"

namespace keldar {

namespace {

constexpr const char* kProgram = "keldar-decode";
constexpr const char* kUsage =
    "usage: keldar-decode [OPTION] CAPTURE...\n"
    "       keldar-decode --passes [--pass-gap SECONDS] CAPTURE...\n";
// Every conflict between --passes and the table or log selectors gets this one message, whichever
// option comes first.
constexpr const char* kSelectors =
    "only one of --csv, --raw, --json, --frame-log, --beacon-log, --hex-log, --passes";

constexpr const char* kHelp =
    "Decodes Keldar beacon captures (.kss) and writes the beacon table or a log.\n"
    "\n"
    "  --csv          (default) the beacon table as CSV, values as the window shows them\n"
    "  --raw          the beacon table as CSV, values at full precision\n"
    "  --json         the beacon table as JSON Lines, one object per beacon\n"
    "  --frame-log    the frame log, one line per record\n"
    "  --beacon-log   the beacon log, one line per beacon\n"
    "  --hex-log      the hex dump\n"
    "  --passes       the passes, one JSON object per pass: start, end, beacons and\n"
    "                 each value's minimum, maximum and mean\n"
    "  --pass-gap SECONDS   a new pass starts where beacons are more than SECONDS\n"
    "                 apart (1 to 86400, default 600)\n"
    "  -o, --output FILE    write to FILE instead of standard output\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "  --             the arguments after it are captures, even when they start\n"
    "                 with -; a lone - is a capture's name, not standard input\n"
    "\n"
    "The captures are decoded in the order given, as one Open command of the window\n"
    "does: beacons of all files are numbered on from each other. There is no table\n"
    "limit: every beacon gets its row, also past the 32767 the window holds. Output\n"
    "is written as the captures are read. Text is UTF-8; codes 0-31 other than TAB\n"
    "are written as control pictures (U+2400 to U+241F), so a record is one line,\n"
    "and the C1 codes 128-159 as U+FFFD. A CSV text field that would start with\n"
    "=, +, -, @ or TAB starts with ' so that no spreadsheet takes it for a formula.\n"
    "FILE is replaced only once everything was written (through a temporary file\n"
    "beside it), never when it is a capture; a FIFO or a device is written into.\n"
    "With --passes each capture is read on its own, as if it were the first the\n"
    "program opens, and the beacons of all of them are taken in time order; beacons\n"
    "without a time and duplicates (same time, same frame) are counted on a last line.\n"
    "Exit status: 0 all captures read, 1 a capture or the output failed, 2 usage\n"
    "error.\n";

// Parse fills these options. selector and passes exclude each other, and captures keep the order
// in which they were given.
struct Options {
    std::optional<OutputSelector> selector;
    bool passes = false;
    std::optional<int> passGap;
    std::optional<std::string> output;
    std::vector<std::string> captures;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

// The whole text as a whole number of seconds from 1 to 86400, digits only.
std::optional<int> PassGapSeconds(const std::string& text) {
    // Checking the length first keeps stoi within int. It also rejects "000600", which has six
    // characters although its value is 600. "86400" passes the length check and then goes to the
    // range check.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int seconds = std::stoi(text);
    if (seconds < 1 || seconds > kLongestPassGapSeconds) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<UsageError> Parse(std::span<const std::string> args, Options& options) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--", and for any argument shorter than two characters or not starting with '-',
        // the argument is a capture. So "-" names a capture.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.captures.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (auto selector = OutputSelectorFor(arg)) {
            // Giving the same selector twice is also rejected, because selector is already set.
            if (options.selector || options.passes) {
                return UsageError{kSelectors};
            }
            options.selector = selector;
        } else if (arg == "--passes") {
            if (options.selector || options.passes) {
                return UsageError{kSelectors};
            }
            options.passes = true;
        } else if (arg == "--pass-gap" || arg.starts_with("--pass-gap=")) {
            std::optional<std::string> text;
            if (arg.starts_with("--pass-gap=")) {
                text = arg.substr(11);
            } else if (i + 1 < args.size()) {
                text = args[++i];
            }
            // text is empty only when the separate form is the last argument. "--pass-gap=" gives
            // an empty string, which PassGapSeconds rejects below.
            if (!text) {
                return UsageError{"--pass-gap needs a number of seconds"};
            }
            // The duplicate check runs only after a value was found, so "--pass-gap --pass-gap"
            // takes the second one as the first one's text.
            if (options.passGap) {
                return UsageError{"only one --pass-gap"};
            }
            options.passGap = PassGapSeconds(*text);
            if (!options.passGap) {
                return UsageError{"--pass-gap: not a whole number of seconds from 1 to 86400: " +
                                  *text};
            }
        } else if (arg == "-o" || arg == "--output" || arg.starts_with("--output=")) {
            std::string file;
            if (arg.starts_with("--output=")) {
                // substr(9) skips "--output=". An empty name, whether the argument was last or
                // written as "--output=", is an error.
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
            // Parsing stops at the first unknown option, so the arguments after it are never
            // examined.
            return UsageError{"unknown option " + arg};
        }
    }
    // These checks run after the loop, so "--pass-gap 60 --passes" is accepted in either order.
    if (options.passGap && !options.passes) {
        return UsageError{"--pass-gap goes with --passes"};
    }
    // A usage error is returned before help is looked at, so "-h --bogus" exits with 2 instead of
    // printing the help.
    if (!options.help && !options.version && options.captures.empty()) {
        return UsageError{"no capture given"};
    }
    return std::nullopt;
}

}  // namespace

int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Options options;
    if (auto usage = Parse(args, options)) {
        err << kProgram << ": " << usage->message << '\n' << kUsage;
        return 2;
    }
    // When both are given, help is printed and version is not.
    if (options.help) {
        out << kUsage << kHelp;
        return 0;
    }
    if (options.version) {
        out << VersionText(kProgram);
        return 0;
    }

    // Every problem from an export is printed on err with the program's name in front.
    const ProblemReport report = [&err](const std::string& message) {
        err << kProgram << ": " << message << '\n';
    };
    const OutputSelector selector = options.selector.value_or(OutputSelector::Csv);
    const int gap = options.passGap.value_or(kDefaultPassGapSeconds);
    // One writer serves both the file and standard output. It picks the pass export or the capture
    // export with the chosen selector.
    const CaptureWriting write = [&](TextSink& sink) {
        return options.passes ? ExportPasses(options.captures, gap, sink, report)
                              : ExportCaptures(selector, options.captures, sink, report);
    };
    if (options.output) {
        // ExportToFile receives the capture list alongside the writer. The exit status depends
        // only on Succeeded.
        return ExportToFile(*options.output, options.captures, report, write).Succeeded() ? 0 : 1;
    }
    StreamSink stream(out);
    ExportOutcome outcome = write(stream);
    // A failure on standard output is reported here, once writing has ended. Whether the status is
    // 0 or 1 still follows Succeeded.
    if (outcome.outputFailed) {
        report("cannot write to standard output");
    }
    return outcome.Succeeded() ? 0 : 1;
}

}  // namespace keldar
