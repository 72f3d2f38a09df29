// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "byte_helpers.h"
#include "capture_scanner.h"

namespace keldar {

namespace {

// fclose on a stream from fdopen also closes the descriptor it wraps. unique_ptr calls this only
// for a non-null stream.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file as OpenRegularCaptureFile does, as a stream.
File OpenRegularFile(const std::string& path, std::string& error) {
    const int fd = OpenRegularCaptureFile(path, error);
    if (fd < 0) {
        return nullptr;
    }
    // If fdopen fails, the descriptor is still ours and is closed here. If it succeeds, the stream
    // owns it.
    File file(::fdopen(fd, "rb"));
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

// Scans the whole file; the bytes are fetched in blocks and consumed in file order.
DecodeOutcome ScanFile(const std::string& path, CaptureScanner& scanner, std::size_t blockBytes,
                       CaptureFileKinds kinds) {
    DecodeOutcome outcome;
    File file;
    // Only RegularOnly goes through the non-blocking type check. With Any, plain fopen takes pipes
    // and devices and may wait on them.
    if (kinds == CaptureFileKinds::RegularOnly) {
        file = OpenRegularFile(path, outcome.error);
    } else {
        file.reset(std::fopen(path.c_str(), "rb"));
        if (!file) {
            outcome.error = std::strerror(errno);
        }
    }
    if (!file) {
        outcome.readCompletely = false;
        return outcome;
    }
    outcome.opened = true;
    // At least one byte, so that a short read can be told apart. With an empty block, fread
    // returns 0, count < size never holds and the loop would not end.
    std::vector<std::uint8_t> block(std::max<std::size_t>(blockBytes, 1));
    for (;;) {
        // A short read means end of file or an error. Its bytes are still fed first, so none are
        // lost.
        std::size_t count = std::fread(block.data(), 1, block.size(), file.get());
        if (!scanner.Feed(std::span(block.data(), count))) {
            // Returns without Finish, so a record still open is not processed.
            outcome.stopped = true;
            return outcome;
        }
        if (count < block.size()) {
            // ferror tells an error from the end of file. Either way the loop ends and Finish
            // still runs.
            if (std::ferror(file.get())) {
                outcome.readCompletely = false;
                outcome.error = std::strerror(errno);
            }
            break;
        }
    }
    outcome.stopped = !scanner.Finish();
    return outcome;
}

}  // namespace

// A pipe with no writer would block the opening, so the file is opened non-blocking, looked
// at, and only then switched back to ordinary blocking reads.
int OpenRegularCaptureFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    // fstat looks at the descriptor already opened, so the check applies to that very file, not to
    // whatever the path names later.
    if (::fstat(fd, &status) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    }
    // `error` must arrive empty: any text already in it makes a regular file refused too.
    if (!error.empty()) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

DecodeOutcome DecodeCaptureFile(const std::string& path, DecodingState& state, DecodeSink& sink,
                                const StopCheckSpacing& spacing, std::size_t blockBytes,
                                CaptureFileKinds kinds) {
    // A FESC left pending by an earlier pass would otherwise act on this file's first byte.
    // FrameLength and the frame bytes carry over.
    state.EscapePending = false;
    CaptureScanner scanner(state, sink, spacing);
    return ScanFile(path, scanner, blockBytes, kinds);
}

// For (3, 17): "#", "3", " / ", "17" gives "#3 / 17".
std::string CounterText(int scrollPosition, int beaconCount) {
    std::string counter = "#";
    AppendDecimal(counter, scrollPosition);
    counter += " / ";
    AppendDecimal(counter, beaconCount);
    return counter;
}

// Only the count is reset. Table entries stay, and the new command's beacons overwrite them from
// entry 1.
void StartOpenCommand(DecodingState& state) {
    state.BeaconCount = 0;
}

}  // namespace keldar
