// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "capture_builder.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes, empty if it cannot be opened; on a FIFO it returns once the
    // writer closes its end.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    // Little-endian 32-bit read; the top byte is widened to uint32 before the shift by 24, so a
    // byte of 0x80 or more does not land in the sign bit of int.
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

std::uint32_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

const std::int16_t kSamples[] = {0, -1, 0x1234, -32768, 32767};
// kSamples in little-endian order: 0 gives 00 00, -1 gives FF FF, 0x1234 gives 34 12, -32768 gives
// 00 80, 32767 gives FF 7F.
const std::string kSampleBytes("\x00\x00\xFF\xFF\x34\x12\x00\x80\xFF\x7F", 10);

// Counts entries, so a leftover temporary file beside the output shows up.
int EntriesIn(const std::filesystem::path& dir) {
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++entries;
    }
    return entries;
}

TEST(AudioFile, WavHeaderDescribes16BitMonoPcm) {
    TempCapture dir(Bytes{});
    const auto path = dir.dir() / "pass.wav";
    AudioFileWriter writer(path.string(), 48000);
    ASSERT_TRUE(writer.Open(5)) << writer.Error();
    // Two Appends of 2 and 3 samples fill the 5 announced; the header then gives 48000 × 2 = 96000
    // bytes per second and a RIFF size of 36 + 10 = 46.
    ASSERT_TRUE(writer.Append(std::span(kSamples).first(2)));
    ASSERT_TRUE(writer.Append(std::span(kSamples).subspan(2)));
    ASSERT_TRUE(writer.Commit()) << writer.Error();

    const std::string wav = ReadFile(path);
    ASSERT_EQ(wav.size(), 44u + 10);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(wav, 4), 36u + 10) << "RIFF size: the file less 8 bytes";
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(wav, 16), 16u) << "format chunk size";
    EXPECT_EQ(U16(wav, 20), 1u) << "PCM";
    EXPECT_EQ(U16(wav, 22), 1u) << "channels";
    EXPECT_EQ(U32(wav, 24), 48000u) << "sample rate";
    EXPECT_EQ(U32(wav, 28), 96000u) << "bytes per second";
    EXPECT_EQ(U16(wav, 32), 2u) << "block align";
    EXPECT_EQ(U16(wav, 34), 16u) << "bits per sample";
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(U32(wav, 40), 10u) << "data size";
    EXPECT_EQ(wav.substr(44), kSampleBytes) << "little-endian samples";
}

TEST(AudioFile, S16NameGivesBareSamples) {
    TempCapture dir(Bytes{});
    const auto path = dir.dir() / "pass.s16";
    AudioFileWriter writer(path.string(), 48000);
    // A .s16 name gives the samples with no header at all.
    ASSERT_TRUE(writer.Open(5) && writer.Append(kSamples) && writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFile(path), kSampleBytes);
}

TEST(AudioFile, NothingIsReplacedByAnUnfinishedOrWrongWrite) {
    // Three failed writes must leave the existing three-byte file as it was: abandoned without
    // Commit, committed with 5 of 6 announced samples, and 5 samples appended to 4 announced.
    TempCapture dir(Bytes{1, 2, 3}, "pass.wav");
    const std::string before("\x01\x02\x03", 3);
    {
        AudioFileWriter writer(dir.path(), 48000);
        ASSERT_TRUE(writer.Open(5) && writer.Append(kSamples));
        // Abandoned without Commit, as when the program stops on a fault.
    }
    EXPECT_EQ(ReadFile(dir.path()), before);
    {
        AudioFileWriter writer(dir.path(), 48000);
        ASSERT_TRUE(writer.Open(6) && writer.Append(kSamples));
        EXPECT_FALSE(writer.Commit()) << "a header announcing 6 samples over 5";
        EXPECT_NE(writer.Error().find("5 samples written, 6 announced"), std::string::npos)
            << writer.Error();
    }
    EXPECT_EQ(ReadFile(dir.path()), before);
    {
        AudioFileWriter writer(dir.path(), 48000);
        ASSERT_TRUE(writer.Open(4));
        EXPECT_FALSE(writer.Append(kSamples)) << "more samples than the header announces";
    }
    EXPECT_EQ(ReadFile(dir.path()), before);
    // Only pass.wav remains in the folder.
    EXPECT_EQ(EntriesIn(dir.dir()), 1) << "every temporary file is removed";
}

TEST(AudioFile, TooLongForAWavFileFailsBeforeCreatingAnything) {
    TempCapture dir(Bytes{}, "unrelated");
    // 48000 × 3600 × 13 = 2,246,400,000 samples, 4,492,800,000 bytes, more than a 32-bit WAV size
    // field holds; the folder still holding only "unrelated" shows that nothing was created.
    const std::uint64_t hours = 48000ull * 3600 * 13;  // 13 hours: over 4 GiB of samples
    AudioFileWriter wav((dir.dir() / "long.wav").string(), 48000);
    EXPECT_FALSE(wav.Open(hours));
    EXPECT_NE(wav.Error().find("too long for a WAV file"), std::string::npos) << wav.Error();
    EXPECT_EQ(EntriesIn(dir.dir()), 1);
    AudioFileWriter raw((dir.dir() / "long.s16").string(), 48000);
    EXPECT_TRUE(raw.Open(hours)) << "bare samples have no size field: " << raw.Error();
}

TEST(AudioFile, FolderThatDoesNotExistGivesTheReason) {
    TempCapture dir(Bytes{});
    const std::string path = (dir.dir() / "missing" / "pass.wav").string();
    AudioFileWriter writer(path, 48000);
    // Open's error carries the system's reason; after a failed Open, Append and Commit fail too
    // and no file appears.
    EXPECT_FALSE(writer.Open(5));
    EXPECT_NE(writer.Error().find("No such file or directory"), std::string::npos)
        << writer.Error();
    EXPECT_FALSE(writer.Append(kSamples));
    EXPECT_FALSE(writer.Commit());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AudioFile, AFifoGetsTheWholeWavInOrderAndStaysAFifo) {
    TempCapture dir(Bytes{});
    const auto path = dir.dir() / "modem-input";
    // The reader thread starts before Open, as a FIFO opened for writing without O_NONBLOCK waits
    // for a reader; afterwards the path must still be a FIFO and must have received the header
    // with the final data size.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string received;
    std::thread modem([&] { received = ReadFile(path); });
    AudioFileWriter writer(path.string(), 48000);
    const bool ok = writer.Open(5) && writer.Append(kSamples) && writer.Commit();
    modem.join();
    ASSERT_TRUE(ok) << writer.Error();
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    ASSERT_EQ(received.size(), 44u + 10);
    EXPECT_EQ(U32(received, 40), 10u);
    EXPECT_EQ(received.substr(44), kSampleBytes);
}

}  // namespace
}  // namespace keldar::testing
