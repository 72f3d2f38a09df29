// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_export.h"

#include <filesystem>
#include <memory>

#include "output_file.h"
#include "readable_text.h"

namespace keldar {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// A capture's name in a message; an empty name would read as nothing at all.
std::string Shown(const std::string& path) {
    return path.empty() ? "\"\"" : path;
}

// The report, with the control and C1 codes of the names in its messages shown, never obeyed.
ProblemReport Showing(const ProblemReport& report) {
    return [report](const std::string& message) { report(ShownUtf8Text(message)); };
}

}  // namespace

ExportOutcome ExportCaptures(OutputSelector selector, std::span<const std::string> captures,
                             TextSink& sink, const ProblemReport& problems,
                             CaptureFileKinds kinds) {
    const ProblemReport report = Showing(problems);
    ExportOutcome outcome;
    bool anyOpened = false;
    // The table is large; it lives on the heap like the window's.
    auto state = std::make_unique<DecodingState>();
    DecodeOutputWriter writer(selector, *state, sink);
    StartOpenCommand(*state);
    for (const std::string& capture : captures) {
        DecodeOutcome decoded =
            DecodeCaptureFile(capture, *state, writer, {}, kCaptureBlockBytes, kinds);
        anyOpened = anyOpened || decoded.opened;
        if (writer.Failed()) {
            break;
        }
        if (!decoded.readCompletely) {
            report(Shown(capture) + ": " + decoded.error);
            outcome.captureFailed = true;
        }
    }
    if (!anyOpened && !captures.empty()) {
        // Nothing was read: not the CSV header alone either.
        writer.Discard();
        outcome.noneOpened = true;
        return outcome;
    }
    writer.Flush();
    outcome.outputFailed = writer.Failed();
    return outcome;
}

ExportOutcome ExportToFile(const std::string& path, std::span<const std::string> captures,
                           const ProblemReport& problems, const CaptureWriting& write,
                           CaptureFileKinds kinds) {
    const ProblemReport report = Showing(problems);
    for (const std::string& capture : captures) {
        if (SameFile(path, capture)) {
            report(path + ": is one of the captures; refusing to overwrite it");
            return {.outputFailed = true};
        }
    }
    std::string error;
    OutputFile file;
    if (!file.Open(path, error, kinds)) {
        report(error);
        return {.outputFailed = true};
    }
    ExportOutcome outcome = write(file);
    if (outcome.noneOpened) {
        // The file stays as it was: the temporary one goes with `file`.
        return outcome;
    }
    if (outcome.outputFailed) {
        // The write fault itself is in the message Commit gives.
        file.Commit(error);
        report(error.empty() ? path : error);
    } else if (!file.Commit(error)) {
        report(error);
        outcome.outputFailed = true;
    }
    return outcome;
}

ExportOutcome ExportCapturesToFile(OutputSelector selector, const std::string& path,
                                   std::span<const std::string> captures,
                                   const ProblemReport& problems, CaptureFileKinds kinds) {
    return ExportToFile(
        path, captures, problems,
        [&](TextSink& sink) { return ExportCaptures(selector, captures, sink, problems, kinds); },
        kinds);
}

std::string CaptureProblem(const std::string& capture, const std::string& reason) {
    return ShownUtf8Text(Shown(capture) + ": " + reason);
}

}  // namespace keldar
