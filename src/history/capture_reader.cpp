// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "capture_scanner.h"

namespace keldar {

namespace {

// Each read asks for 64 KiB.
constexpr std::size_t kBlockBytes = 1 << 16;

// The sink of a pass that only gathers the beacons: each one with a time is kept, the others
// are counted.
class BeaconCollector : public DecodeSink {
public:
    BeaconCollector(const DecodingState& state, std::vector<HistoryBeacon>& beacons,
                    long long& withoutTime)
        : m_state(state), m_beacons(beacons), m_withoutTime(withoutTime) {}

    // Cleared for the pass that rebuilds the state at the boundary, so beacons read again are not
    // added a second time.
    bool collecting = true;

    // The beacon log is the pass's one call per beacon, made while the frame and the current
    // timestamp are that beacon's.
    KeptLogs LogsKept() const override { return {.beaconLog = true}; }
    void AppendFrameLog(std::string_view) override {}
    void AppendBeaconLog(std::string_view) override {
        if (!collecting) {
            return;
        }
        // The timestamp record read last belongs to this beacon; a text BeaconTimeOf does not take
        // only raises the count.
        if (auto time = BeaconTimeOf(m_state.CurrentTimestamp)) {
            m_beacons.push_back(HistoryBeacon::Of(*time, m_state.Frame));
        } else {
            ++m_withoutTime;
        }
    }
    void AppendHexDump(std::string_view) override {}

private:
    const DecodingState& m_state;
    std::vector<HistoryBeacon>& m_beacons;
    long long& m_withoutTime;
};

// Nothing stops these passes, so they hardly ever ask.
constexpr StopCheckSpacing kNoStops{.checkBytes = std::numeric_limits<int>::max() / 2};

// Closes the descriptor on every way out of Read, failures included.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Reads up to `size` bytes, at `offset` when it is not negative; -1 on a read error.
ssize_t ReadBlock(int fd, std::uint8_t* buffer, std::size_t size, off_t offset) {
    for (;;) {
        // A negative offset reads at the file position and moves it on; pread reads at the offset
        // given and leaves the position as it is.
        ssize_t count = offset < 0 ? ::read(fd, buffer, size) : ::pread(fd, buffer, size, offset);
        // A read cut short by a signal is tried again; any other failure returns -1 with errno
        // set.
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

// Whole nanoseconds, so RestoreState can compare modification times exactly.
std::int64_t ModifiedNanoseconds(const struct stat& status) {
    return std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// Plain values in and out of a cache's bytes, in this machine's byte order.
template <typename T>
void Put(std::string& out, const T& value) {
    // The raw bytes of the value: a cache can be read back only on a machine with the same byte
    // order and type sizes.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Take(std::string_view& in, T& value) {
    // Takes nothing and leaves `in` as it is when too few bytes are left.
    if (in.size() < sizeof value) {
        return false;
    }
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

bool ByTime(const HistoryBeacon& a, const HistoryBeacon& b) {
    return a.time < b.time;
}

}  // namespace

// Drops the beacons and their memory and the resume point; device, inode and modification time
// stay until Read sets them again.
void CaptureReader::Reset() {
    m_beacons.clear();
    m_beacons.shrink_to_fit();
    m_withoutTime = 0;
    m_resume = ResumePoint{};
    m_bytesRead = 0;
    m_everRead = false;
}

CaptureReader::Change CaptureReader::Read(const std::string& path,
                                          std::unique_ptr<DecodingState>& scratch, bool resumable,
                                          CaptureFileKinds kinds) {
    m_error.clear();
    Descriptor file;
    // OpenRegularCaptureFile reports a failure through m_error, which is checked below along with
    // open's and fstat's.
    if (kinds == CaptureFileKinds::RegularOnly) {
        file.fd = OpenRegularCaptureFile(path, m_error);
    } else if ((file.fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)) < 0) {
        m_error = std::strerror(errno);
    }
    struct stat status {};
    if (file.fd >= 0 && ::fstat(file.fd, &status) != 0) {
        m_error = std::strerror(errno);
    }
    // A failed open forgets the whole capture, so Beacons() is empty after it.
    if (!m_error.empty()) {
        Reset();
        return Change::Failed;
    }

    const auto size = static_cast<std::uint64_t>(status.st_size);
    Change change = Change::Grew;
    // Device and inode name the file, whatever path it was opened by.
    const bool sameFile = status.st_dev == m_device && status.st_ino == m_inode;
    // Not resumable, not a regular file, or no read yet that got to the end: everything is read
    // from the start, and that counts as Grew.
    if (!resumable || !S_ISREG(status.st_mode) || !m_everRead) {
        Reset();
    } else if (sameFile && size == m_bytesRead) {
        return Change::None;
    } else if (!sameFile || size < m_bytesRead) {
        // Replaced by another file, or cut short.
        Reset();
        change = Change::ReadAgain;
    }
    m_device = status.st_dev;
    m_inode = status.st_ino;
    m_modified = ModifiedNanoseconds(status);
    // The scratch state is made only here, after the case with nothing to read has returned.
    if (!scratch) {
        scratch = std::make_unique<DecodingState>();
    }
    // ReadFrom's result matters only when it fails; otherwise the change found above is returned.
    return ReadFrom(file.fd, *scratch, resumable) == Change::Failed ? Change::Failed : change;
}

CaptureReader::Change CaptureReader::ReadFrom(int fd, DecodingState& scratch, bool resumable) {
    // Puts the decoding state back as it was at the resume point, so the scanner goes on as if it
    // had never stopped.
    auto restore = [&] {
        scratch.Frame = m_resume.frame;
        scratch.FrameLength = m_resume.frameLength;
        scratch.EscapePending = m_resume.escapePending;
        scratch.CurrentTimestamp = m_resume.timestamp;
        scratch.BeaconCount = 0;
    };
    restore();
    // After Reset this is 0, so pipes and devices, which cannot seek, are read from their first
    // byte.
    const std::uint64_t start = m_resume.offset;
    // The beacons before this one are already in time order; only the new ones need sorting.
    const std::size_t known = m_beacons.size();
    BeaconCollector collector(scratch, m_beacons, m_withoutTime);
    CaptureScanner scanner(scratch, collector, kNoStops);
    std::vector<std::uint8_t> block(kBlockBytes);
    if (start > 0 && ::lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0) {
        m_error = std::strerror(errno);
    }
    while (m_error.empty()) {
        const ssize_t count = ReadBlock(fd, block.data(), block.size(), -1);
        if (count < 0) {
            m_error = std::strerror(errno);
        } else if (count == 0) {
            break;
        } else {
            scanner.Feed(std::span(block.data(), static_cast<std::size_t>(count)));
        }
    }
    // The next Read compares the file's size with this to see whether it grew.
    m_bytesRead = start + scanner.BytesConsumed();
    // After a failed read the next Read starts over from the beginning.
    m_everRead = m_error.empty();

    // Beacons keep their file order among equal times; the new ones come after the old.
    auto newFirst = m_beacons.begin() + static_cast<std::ptrdiff_t>(known);
    // A recording's beacons usually come in time order, so sorting is skipped when they already
    // are.
    if (!std::is_sorted(newFirst, m_beacons.end(), ByTime)) {
        std::stable_sort(newFirst, m_beacons.end(), ByTime);
    }
    // Merging is needed only when the first new beacon is earlier than the last old one;
    // inplace_merge keeps old before new when times are equal.
    if (known > 0 && newFirst != m_beacons.end() && ByTime(*newFirst, *(newFirst - 1))) {
        std::inplace_merge(m_beacons.begin(), newFirst, m_beacons.end(), ByTime);
    }
    if (!m_error.empty()) {
        return Change::Failed;
    }
    if (!resumable) {
        return Change::Grew;
    }

    // The next read starts after the last complete record or damaged stretch. When the bytes
    // end inside a record, the state there is rebuilt by reading up to that point again.
    const std::uint64_t boundary = scanner.BoundaryOffset();
    // The scanner's state is now past the boundary, partway through a record. It is rebuilt by
    // reading again from start to boundary with collecting off: with start 1000 and boundary 5000,
    // bytes 1000 to 4999 are read again.
    if (scanner.InsideRecord()) {
        restore();
        collector.collecting = false;
        CaptureScanner again(scratch, collector, kNoStops);
        // pread with offsets taken from start, so the file position left by the first loop does
        // not matter.
        for (std::uint64_t done = 0; done < boundary;) {
            const ssize_t count =
                ReadBlock(fd, block.data(), std::min<std::uint64_t>(block.size(), boundary - done),
                          static_cast<off_t>(start + done));
            // A read of 0 bytes means the file is now shorter than the boundary.
            if (count <= 0) {
                // The bytes are gone (the file was cut meanwhile): read it all again next time.
                m_everRead = false;
                return Change::Grew;
            }
            again.Feed(std::span(block.data(), static_cast<std::size_t>(count)));
            done += static_cast<std::uint64_t>(count);
        }
    }
    // Later reads begin at the boundary, never in the middle of a record.
    m_resume.offset = start + boundary;
    m_resume.frame = scratch.Frame;
    m_resume.frameLength = scratch.FrameLength;
    m_resume.escapePending = scratch.EscapePending;
    m_resume.timestamp = scratch.CurrentTimestamp;
    // Spare capacity above one eighth is given back: 800 beacons in room for 901 or more shrinks.
    if (m_beacons.capacity() > m_beacons.size() + m_beacons.size() / 8) {
        m_beacons.shrink_to_fit();
    }
    return Change::Grew;
}

// The field order here is the order RestoreState takes them in; any change must be made in both.
void CaptureReader::SaveState(std::string& out) const {
    Put(out, m_bytesRead);
    Put(out, m_modified);
    Put(out, static_cast<std::uint64_t>(m_device));
    Put(out, static_cast<std::uint64_t>(m_inode));
    Put(out, m_resume.offset);
    // Frame positions 1 to kPositions, one byte each.
    for (int p = 1; p <= FrameBuffer::kPositions; ++p) {
        Put(out, m_resume.frame(p));
    }
    Put(out, m_resume.frameLength);
    Put(out, static_cast<std::uint8_t>(m_resume.escapePending));
    Put(out, static_cast<std::uint64_t>(m_resume.timestamp.size()));
    out += m_resume.timestamp;
    Put(out, m_withoutTime);
    Put(out, static_cast<std::uint64_t>(m_beacons.size()));
    // The beacons as raw bytes, 64 each.
    out.append(reinterpret_cast<const char*>(m_beacons.data()),
               m_beacons.size() * sizeof(HistoryBeacon));
}

bool CaptureReader::RestoreState(std::string_view state, const std::string& path) {
    std::string_view bytes = state;
    std::uint64_t bytesRead = 0, device = 0, inode = 0, timestampSize = 0, count = 0;
    std::int64_t modified = 0;
    ResumePoint resume;
    std::uint8_t escape = 0;
    long long withoutTime = 0;
    // The && chain stops at the first field the bytes are too short for.
    bool ok = Take(bytes, bytesRead) && Take(bytes, modified) && Take(bytes, device) &&
              Take(bytes, inode) && Take(bytes, resume.offset);
    for (int p = 1; ok && p <= FrameBuffer::kPositions; ++p) {
        std::uint8_t b = 0;
        ok = Take(bytes, b);
        resume.frame.Store(p, b);
    }
    ok = ok && Take(bytes, resume.frameLength) && Take(bytes, escape) &&
         Take(bytes, timestampSize) && timestampSize <= bytes.size();
    if (ok) {
        resume.escapePending = escape != 0;
        resume.timestamp = std::string(bytes.substr(0, timestampSize));
        bytes.remove_prefix(timestampSize);
    }
    // What is left must be exactly `count` beacons, and the resume point cannot lie past the size
    // read.
    ok = ok && Take(bytes, withoutTime) && Take(bytes, count) &&
         bytes.size() % sizeof(HistoryBeacon) == 0 &&
         count == bytes.size() / sizeof(HistoryBeacon) && resume.offset <= bytesRead;
    if (!ok) {
        return false;
    }
    const std::size_t beaconBytes = count * sizeof(HistoryBeacon);
    struct stat status {};
    // The file must be the one read, as it was then.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_dev) != device ||
        static_cast<std::uint64_t>(status.st_ino) != inode ||
        static_cast<std::uint64_t>(status.st_size) != bytesRead ||
        ModifiedNanoseconds(status) != modified) {
        return false;
    }
    // Nothing of the reader has been changed before this point, so a false return leaves it as it
    // was.
    m_beacons.resize(count);
    if (beaconBytes > 0) {
        std::memcpy(m_beacons.data(), bytes.data(), beaconBytes);
    }
    m_withoutTime = withoutTime;
    m_resume = std::move(resume);
    m_bytesRead = bytesRead;
    m_device = status.st_dev;
    m_inode = status.st_ino;
    m_modified = modified;
    m_error.clear();
    // With m_everRead set, the next Read takes only the bytes after bytesRead.
    m_everRead = true;
    return true;
}

}  // namespace keldar
