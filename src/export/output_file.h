// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "decode_capture_file.h"
#include "text_sink.h"

namespace keldar {

// The file of `keldar-decode -o FILE`, written so that nothing is ever overwritten by mistake:
// - a new or regular FILE is written through a temporary file created exclusively, with a
//   unique name, in FILE's own directory (never following a link planted at that name), and
//   renamed over FILE only when everything was written; it is removed on every failure;
// - a symbolic link to a regular file stays: the file it points to gets the output; a link to
//   a file not there yet stays too, and that file is created;
// - an existing FILE that is no regular file (a FIFO, a device such as /dev/null) is written
//   straight into, never replaced; or, with CaptureFileKinds::RegularOnly, refused, since
//   opening a FIFO nobody reads waits for ever.
class OutputFile : public TextSink {
public:
    OutputFile() = default;
    ~OutputFile() override;  // removes the temporary file when Commit has not succeeded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the output for `path`. On failure returns false and sets `error` to a message
    // naming the path concerned and the reason ("PATH: reason").
    bool Open(const std::string& path, std::string& error,
              CaptureFileKinds kinds = CaptureFileKinds::Any);
    bool Write(std::string_view bytes) override;
    // Closes the output and puts the temporary file in place of FILE.
    bool Commit(std::string& error);
    // Closes the output and removes the temporary file.
    void Discard();

    // The temporary file being written ("" when there is none); for tests and messages.
    const std::string& TemporaryPath() const { return m_temporary; }

private:
    enum class Target {
        Unusable,     // `error` says why
        WrittenInto,  // a FIFO or a device, open for writing
        Replaced,     // m_target is the regular file to replace, or to create
    };
    // Finds the file the output is meant for, following links.
    Target ResolveTarget(const std::string& path, std::string& error, CaptureFileKinds kinds);
    // Creates the temporary file beside m_target.
    bool CreateTemporary(const std::string& path, std::string& error);

    int m_fd = -1;
    std::string m_target;     // the file the output is meant for
    std::string m_temporary;  // "" when writing straight into the target
    int m_writeErrno = 0;
};

// Makes the signals that end a program (SIGINT, SIGTERM, SIGHUP, SIGPIPE, ...) remove the
// temporary file of the OutputFile being written before the program ends, as every other
// failure does, and turns a write past the file size limit into a write fault. For programs,
// not for the window.
void RemoveTemporaryFileOnSignals();

}  // namespace keldar
