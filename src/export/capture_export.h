// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <span>
#include <string>

#include "decode_capture_file.h"
#include "decode_output_writer.h"
#include "text_sink.h"

namespace keldar {

// Told each problem as it is met: "CAPTURE: reason" for a capture that could not be read to its
// end (the others are still written), "PATH: reason" for the output file.
using ProblemReport = std::function<void(const std::string& message)>;

// How writing one selector's text for a list of captures went.
struct ExportOutcome {
    bool captureFailed = false;  // a capture could not be read to its end
    bool outputFailed = false;   // the sink or the file failed; the output is incomplete
    bool noneOpened = false;     // no capture could be opened: nothing was written at all

    bool Succeeded() const { return !captureFailed && !outputFailed; }
};

// Decodes the captures in the order given, as one Open command of the window does, and writes
// the selector's text to `sink` as the pass goes. Stops at the sink's first failure. Nothing,
// not even the CSV header, is written when no capture could be opened. File names in the
// problems reported show their control codes as pictures and C1 codes as U+FFFD.
ExportOutcome ExportCaptures(OutputSelector selector, std::span<const std::string> captures,
                             TextSink& sink, const ProblemReport& report,
                             CaptureFileKinds kinds = CaptureFileKinds::Any);

// Writes one text for the captures into a sink (ExportCaptures, ExportPasses).
using CaptureWriting = std::function<ExportOutcome(TextSink& sink)>;

// `write`'s text written to the file `path` through an OutputFile, which takes the path's place
// only once everything was written; a path that names one of the captures is refused, and the
// file is left as it was when `write` could open no capture.
ExportOutcome ExportToFile(const std::string& path, std::span<const std::string> captures,
                           const ProblemReport& report, const CaptureWriting& write,
                           CaptureFileKinds kinds = CaptureFileKinds::Any);

// "CAPTURE: reason", the report of a capture that could not be read, its name's control and
// C1 codes shown.
std::string CaptureProblem(const std::string& capture, const std::string& reason);

// ExportCaptures written to the file `path` by ExportToFile. This is what
// `keldar-decode -o` and the window's "TLM File" commands do (the window with
// CaptureFileKinds::RegularOnly: a pipe or a device could keep it waiting).
ExportOutcome ExportCapturesToFile(OutputSelector selector, const std::string& path,
                                   std::span<const std::string> captures,
                                   const ProblemReport& report,
                                   CaptureFileKinds kinds = CaptureFileKinds::Any);

}  // namespace keldar
