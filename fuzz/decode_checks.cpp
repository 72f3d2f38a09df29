// SPDX-License-Identifier: GPL-3.0-or-later
// The decode pass under arbitrary captures: beyond "no crash", every check here fails when
// the pass goes wrong.
// - A byte-at-a-time reference reading of the capture, written here from the framing and
//   record rules without any of the library's code, gives the records, their lengths, the
//   frames and timestamps of the beacons; the pass must log exactly those records and beacons,
//   and every stored beacon's values are recomputed from the reference frame with a double
//   accumulation of their bytes, to the last bit.
// - Decoding from memory in one piece and through the file path in small blocks give the same
//   logs, state, table and questions whether to stop, with one at least every budget.
// - The hex dump has one line end per beacon, and keldar-decode's text outputs one line per
//   record, beacon or table row (the JSON one object a line), with no control sequence in
//   them: no ESC and no C1 code.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "capture_scanner.h"
#include "decode_capture_file.h"
#include "decode_command.h"
#include "decoding_state.h"

namespace {

#define CHECK(condition) Check(condition, #condition, __LINE__)

void Check(bool condition, const char* what, int line) {
    if (!condition) {
        std::fprintf(stderr, "decode fuzz check failed (line %d): %s\n", line, what);
        std::abort();
    }
}

constexpr std::uint8_t kFend = 0xC0, kFesc = 0xDB, kTfend = 0xDC, kTfesc = 0xDD;
constexpr int kBeaconLength = 272;
constexpr int kParameters = 27;
constexpr std::size_t kTableCapacity = 32767;
constexpr int kTimestampCharacters = 28;  // what a text timestamp record keeps

// Asks whether to stop every 64 bytes, so the questions fall at the same places however the
// bytes arrive.
constexpr keldar::StopCheckSpacing kSpacing{.checkBytes = 64, .recordCost = 256};

// Keeps every log line and the beacon count at every question whether to stop.
class CheckingSink : public keldar::DecodeSink {
public:
    std::vector<std::string> frameLog;
    std::vector<std::string> beaconLog;
    std::string hexDump;  // lines with CR LF, as keldar-decode --hex-log writes them
    std::vector<int> stopChecks;
    const keldar::DecodingState* state = nullptr;

    keldar::KeptLogs LogsKept() const override { return keldar::kAllLogs; }
    void AppendFrameLog(std::string_view line) override { frameLog.emplace_back(line); }
    void AppendBeaconLog(std::string_view line) override { beaconLog.emplace_back(line); }
    void AppendHexDump(std::string_view line) override {
        hexDump.append(line);
        hexDump.append("\r\n");
    }
    bool StopRequested() override {
        stopChecks.push_back(state->BeaconCount);
        return false;
    }
};

// The capture read one byte at a time, straight from the framing rules.
struct Reference {
    std::vector<int> lengths;                                         // of every record
    long beacons = 0;                                                 // also those past the table
    std::vector<std::array<std::uint8_t, kBeaconLength + 1>> frames;  // stored beacons
    std::vector<std::string> timestamps;                              // of the stored beacons
    bool escapePending = false;
};

// "YYYY-MM-DD HH:MM:SS.mmm UTC" from milliseconds since 1970, by the civil calendar's rules.
std::string UtcText(std::int64_t milliseconds) {
    const std::int64_t dayMs = 86400000;
    std::int64_t days = milliseconds / dayMs;
    std::int64_t ms = milliseconds % dayMs;
    int year = 1970;
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    while (days >= (leap(year) ? 366 : 365)) {
        days -= leap(year) ? 366 : 365;
        ++year;
    }
    const int monthDays[] = {31, leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (days >= monthDays[month]) {
        days -= monthDays[month++];
    }
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", year, month + 1,
                  static_cast<int>(days) + 1, static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    return text;
}

// The timestamp a record of `length` bytes in `frame` (positions 1..512) gives: a binary one
// (ten bytes, two zero bytes after the command, milliseconds before the year 10000) as TAB and
// its UTC text, otherwise its first 28 positions as they are.
std::string TimestampOf(const std::array<std::uint8_t, 513>& frame, int length,
                        bool endedWithFend) {
    if (endedWithFend && length == 10 && frame[2] == 0 && frame[3] == 0) {
        std::int64_t milliseconds = 0;
        for (int p = 2; p <= 9; ++p) {
            milliseconds = milliseconds * 256 + frame[static_cast<std::size_t>(p)];
        }
        if (milliseconds < 253402300800000) {
            return '\t' + UtcText(milliseconds);
        }
    }
    return std::string(reinterpret_cast<const char*>(frame.data() + 1), kTimestampCharacters);
}

Reference ReadReference(std::span<const std::uint8_t> capture) {
    Reference ref;
    std::array<std::uint8_t, 513> frame{};
    int length = 0;
    bool escape = false;
    std::string timestamp;
    enum { Between, Damaged, Inside } phase = Between;
    auto take = [&] { length = length < 32767 ? length + 1 : length; };
    auto store = [&](std::uint8_t b) {
        if (length >= 1 && length <= 512) {
            frame[static_cast<std::size_t>(length)] = b;
        }
    };
    auto endRecord = [&](bool endedWithFend) {
        ref.lengths.push_back(length);
        if (frame[1] == 9 && length > 0) {  // a record that read no byte changes nothing
            timestamp = TimestampOf(frame, length, endedWithFend);
        } else if (endedWithFend && length == kBeaconLength) {
            ++ref.beacons;
            if (ref.frames.size() < kTableCapacity) {
                auto& copy = ref.frames.emplace_back();
                std::memcpy(copy.data(), frame.data(), copy.size());
                ref.timestamps.push_back(timestamp);
            }
        }
    };
    for (std::uint8_t b : capture) {
        if (phase == Between) {
            phase = b == kFend ? Inside : Damaged;
            length = 0;
        } else if (phase == Damaged) {
            phase = b == kFend ? Between : Damaged;
        } else if (b == kFesc) {
            take();
            escape = true;
        } else if (escape && (b == kTfend || b == kTfesc)) {
            store(b == kTfend ? kFend : kFesc);
            escape = false;
        } else {
            take();
            store(b);
            if (b == kFend) {
                endRecord(true);
                phase = Between;
            }
        }
    }
    if (phase == Inside) {
        endRecord(false);
    }
    ref.escapePending = escape;
    return ref;
}

// Bytes p..p+size-1 accumulated in double precision, least significant first; the most
// significant one signed unless `isUnsigned`.
double Accumulated(const std::uint8_t* f, int p, int size, bool isUnsigned) {
    double value = 0;
    double weight = 1;
    for (int i = 0; i < size; ++i, weight *= 256) {
        const double b = f[p + i];
        value += (i == size - 1 && !isUnsigned && b > 127 ? b - 256 : b) * weight;
    }
    return value;
}

// The 27 values of a beacon from its frame.
std::array<double, kParameters + 1> ExpectedValues(const std::uint8_t* f) {
    auto u16 = [&](int p) { return double(std::int32_t(Accumulated(f, p, 2, true))); };
    auto s16 = [&](int p) { return double(std::int16_t(Accumulated(f, p, 2, false))); };
    auto u32 = [&](int p) { return double(std::uint32_t(Accumulated(f, p, 4, true))); };
    auto bit = [f](int p, int mask, int shift) { return double((f[p] & mask) >> shift); };
    return {0,
            u16(34),
            s16(104) / 256,
            s16(140) / 256,
            s16(142) / 256,
            s16(146) / 256,
            u16(150) / 6415,
            u16(154) * 163.8 / 327.68,
            u16(156) * 32.76 / 32768,
            u16(158) * 163.8 / 327.68,
            u16(160) * 32.76 / 32768,
            u16(162) * 163.8 / 327.68,
            u16(164) * 32.76 / 32768,
            u16(178) * 0.1744 - 216,
            u16(180) * 0.1744 - 216,
            u16(182) * 0.1744 - 216,
            u16(186) * 3.5568 - 61.6,
            u16(190) * 3.5568 - 61.6,
            s16(192) * 0.18766 - 250.2,
            u32(210),
            s16(222) / 10000 * 3,
            s16(224) / 10000 * 3,
            bit(69, 16, 4),
            bit(30, 7, 0),
            bit(31, 1, 0),
            bit(30, 8, 3),
            bit(106, 2, 1),
            bit(106, 4, 2)};
}

int LoggedLength(const std::string& frameLogLine) {
    return std::atoi(frameLogLine.c_str() + frameLogLine.rfind("|  ") + 3);
}

long CountOf(const std::string& text, std::string_view what) {
    long count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// One temporary capture file for the whole run, rewritten for every input.
const std::string& CapturePath() {
    static const std::string path = [] {
        std::string name =
            (std::filesystem::temp_directory_path() / "keldar-fuzz-XXXXXX.kss").string();
        int fd = ::mkstemps(name.data(), 4);
        CHECK(fd >= 0);
        ::close(fd);
        std::atexit([] { std::remove(CapturePath().c_str()); });
        return name;
    }();
    return path;
}

void Reset(keldar::DecodingState& state) {
    state.Frame = keldar::FrameBuffer{};
    state.FrameLength = 0;
    state.EscapePending = false;
    state.CurrentTimestamp.clear();
    state.BeaconCount = 0;
}

bool SameBits(const std::array<double, kParameters + 1>& a,
              const std::array<double, kParameters + 1>& b) {
    for (std::size_t k = 1; k < a.size(); ++k) {
        if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(b[k])) {
            return false;
        }
    }
    return true;
}

// An ESC, or a C1 code in UTF-8 (C2 80 to C2 9F): what could start a terminal's control
// sequence.
bool HoldsControlSequenceStart(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b == 0x1B ||
            (b == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) >= 0x80 &&
             static_cast<std::uint8_t>(text[i + 1]) <= 0x9F)) {
            return true;
        }
    }
    return false;
}

// The pass over the capture in memory logged and stored what the reference reading found.
void CheckAgainstReference(const CheckingSink& sink, const keldar::DecodingState& state,
                           const Reference& ref) {
    CHECK(sink.frameLog.size() == ref.lengths.size());
    for (std::size_t i = 0; i < ref.lengths.size(); ++i) {
        CHECK(LoggedLength(sink.frameLog[i]) == ref.lengths[i]);
    }
    if (!ref.lengths.empty()) {
        CHECK(state.FrameLength == ref.lengths.back());
    }
    CHECK(state.EscapePending == ref.escapePending);
    CHECK(static_cast<long>(sink.beaconLog.size()) == ref.beacons);
    CHECK(static_cast<std::size_t>(state.BeaconCount) == ref.frames.size());
    for (std::size_t k = 0; k < ref.frames.size(); ++k) {
        const keldar::BeaconRecord& record = state.Table.At(static_cast<int>(k + 1));
        CHECK(SameBits(record.Values, ExpectedValues(ref.frames[k].data())));
        CHECK(record.Timestamp == ref.timestamps[k]);
    }

    // One line end per beacon in the hex dump, and only those.
    CHECK(CountOf(sink.hexDump, "\r\n") == ref.beacons);
    CHECK(CountOf(sink.hexDump, "\n") == ref.beacons);
    CHECK(CountOf(sink.hexDump, "\r") == ref.beacons);
}

// Memory and file, one piece and small blocks: the same pass.
void CheckSamePass(const CheckingSink& memorySink, const keldar::DecodingState& state,
                   const CheckingSink& fileSink, const keldar::DecodingState& fromFile) {
    CHECK(memorySink.frameLog == fileSink.frameLog);
    CHECK(memorySink.beaconLog == fileSink.beaconLog);
    CHECK(memorySink.hexDump == fileSink.hexDump);
    CHECK(memorySink.stopChecks == fileSink.stopChecks);
    CHECK(state.CurrentTimestamp == fromFile.CurrentTimestamp);
    CHECK(state.FrameLength == fromFile.FrameLength);
    CHECK(state.EscapePending == fromFile.EscapePending);
    CHECK(state.BeaconCount == fromFile.BeaconCount);
    for (int n = 1; n <= state.BeaconCount; ++n) {
        const keldar::BeaconRecord& a = state.Table.At(n);
        const keldar::BeaconRecord& b = fromFile.Table.At(n);
        CHECK(a.Timestamp == b.Timestamp && SameBits(a.Values, b.Values));
    }
}

// keldar-decode's text outputs: one line per record or beacon whatever bytes the addresses and
// timestamps hold, the CSV with its heading line and a row for every beacon, no control
// sequence in any of them.
void CheckDecodeCommand(const std::string& path, const Reference& ref) {
    struct Output {
        const char* selector;
        long lines;
    };
    const long records = static_cast<long>(ref.lengths.size());
    const Output outputs[] = {{"--frame-log", records},   {"--beacon-log", ref.beacons},
                              {"--hex-log", ref.beacons}, {"--csv", 1 + ref.beacons},
                              {"--raw", 1 + ref.beacons}, {"--json", ref.beacons}};
    for (const Output& output : outputs) {
        std::ostringstream out, err;
        const std::string args[] = {output.selector, path};
        CHECK(keldar::RunDecodeCommand(args, out, err) == 0);
        const std::string text = out.str();
        CHECK(CountOf(text, "\n") == output.lines);
        CHECK(CountOf(text, "\r") ==
              (output.selector == std::string_view("--hex-log") ? ref.beacons : 0));
        CHECK(!HoldsControlSequenceStart(text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> capture(data, size);
    // The table is large: both states live for the whole run and start each input afresh.
    static auto fromMemory = std::make_unique<keldar::DecodingState>();
    static auto fromFile = std::make_unique<keldar::DecodingState>();
    Reset(*fromMemory);
    Reset(*fromFile);

    CheckingSink memorySink;
    memorySink.state = fromMemory.get();
    keldar::CaptureScanner scanner(*fromMemory, memorySink, kSpacing);
    CHECK(scanner.Feed(capture));
    CHECK(scanner.Finish());

    const std::string& path = CapturePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::size_t blockBytes = 1;
    for (std::size_t i = 0; i < size && i < 16; ++i) {
        blockBytes += data[i];
    }
    // Blocks of 1 to 97 bytes; a large capture in blocks of up to 4 KiB, so it stays quick.
    blockBytes = 1 + blockBytes % (size > 65536 ? 4096 : 97);
    CheckingSink fileSink;
    fileSink.state = fromFile.get();
    keldar::DecodeOutcome outcome =
        keldar::DecodeCaptureFile(path, *fromFile, fileSink, kSpacing, blockBytes);
    CHECK(outcome.readCompletely && !outcome.stopped);

    // The reference reading.
    const Reference ref = ReadReference(capture);
    CheckAgainstReference(memorySink, *fromMemory, ref);
    CheckSamePass(memorySink, *fromMemory, fileSink, *fromFile);
    // A question comes at least every 64 bytes.
    CHECK(memorySink.stopChecks.size() >= size / kSpacing.checkBytes);
    CheckDecodeCommand(path, ref);
    return 0;
}
