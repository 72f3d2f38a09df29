// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode_capture_file.h"
#include "decoding_state.h"
#include "frame_buffer.h"
#include "history_beacon.h"

namespace keldar {

// The beacons of one capture, read on its own as if it were the first capture the program
// opens: nothing of the decoding state comes from another capture. Reading again takes only
// the bytes the capture has gained since (a growing recording); a capture that shrank or was
// replaced by another file is read again from its start.
class CaptureReader {
public:
    enum class Change { None, Grew, ReadAgain, Failed };

    // Reads what is new. `scratch` is working space for the pass, made only when there is
    // something to read (it is large) and handed on to the next reader; its contents do not
    // matter and are not kept. With `resumable` false the reader keeps nothing for a later
    // read, and takes pipes and devices as well when `kinds` allows them.
    Change Read(const std::string& path, std::unique_ptr<DecodingState>& scratch,
                bool resumable = true, CaptureFileKinds kinds = CaptureFileKinds::RegularOnly);

    // The beacons with a time, in time order; beacons of the same time in file order.
    const std::vector<HistoryBeacon>& Beacons() const { return m_beacons; }
    // Beacons whose timestamp gives no time: counted, never put on the time axis.
    long long WithoutTime() const { return m_withoutTime; }
    // Why the last read failed; empty when it did not.
    const std::string& Error() const { return m_error; }

    // What the reader knows of its capture, as bytes for a cache, appended to `out`.
    void SaveState(std::string& out) const;
    // Takes a state SaveState wrote when the capture at `path` is still the file it was read
    // from, with the same size and modification time; the next Read then reads only what came
    // since. False, and nothing taken, otherwise or for bytes that are no such state.
    bool RestoreState(std::string_view state, const std::string& path);

private:
    // Where the last read left off: the decoding state after the last complete record or
    // damaged stretch, and the file it came from.
    struct ResumePoint {
        std::uint64_t offset = 0;
        FrameBuffer frame;
        std::int16_t frameLength = 0;
        bool escapePending = false;
        std::string timestamp;
    };

    void Reset();
    Change ReadFrom(int fd, DecodingState& scratch, bool resumable);

    std::vector<HistoryBeacon> m_beacons;
    long long m_withoutTime = 0;
    std::string m_error;
    ResumePoint m_resume;
    std::uint64_t m_bytesRead = 0;  // the size the file had when last read to its end
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::int64_t m_modified = 0;  // nanoseconds, when last opened
    bool m_everRead = false;
};

}  // namespace keldar
