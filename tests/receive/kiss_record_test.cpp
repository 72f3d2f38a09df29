// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_record.h"

#include <gtest/gtest.h>

#include <string>

#include "capture_builder.h"

namespace keldar::testing {
namespace {

// Each 0xC0 becomes DB DC and each 0xDB becomes DB DD, while 0xDC and 0xDD are copied as they are;
// the content is wrapped in a FEND on each side.
TEST(KissRecord, CanonicalRecordEscapesFendAndFesc) {
    Bytes out;
    AppendKissRecord(out, Bytes{0x10, 0xC0, 0xDB, 0xDC, 0xDD, 0x41});
    EXPECT_EQ(out, (Bytes{0xC0, 0x10, 0xDB, 0xDC, 0xDB, 0xDD, 0xDC, 0xDD, 0x41, 0xC0}));
}

// 0x00 and 0x30 count as data commands, with 0x30 on channel 3, while 0x01, 0x09 and 0x1F do not.
TEST(KissRecord, DataCommandsAndChannels) {
    EXPECT_TRUE(IsDataCommand(0x00));
    EXPECT_TRUE(IsDataCommand(0x30));
    EXPECT_EQ(ChannelOf(0x30), 3);
    EXPECT_FALSE(IsDataCommand(0x09));
    EXPECT_FALSE(IsDataCommand(0x01));
    EXPECT_FALSE(IsDataCommand(0x1F));
}

// The content is command byte 9 followed by exactly 27 characters of UTC time, with no terminator.
TEST(KissRecord, ReceptionTimestampIsTwentySevenCharactersOfUtc) {
    Bytes content = ReceptionTimestampContent(1715949296789);  // 2024-05-17 12:34:56.789 UTC
    std::string text(content.begin() + 1, content.end());
    EXPECT_EQ(content[0], 9);
    EXPECT_EQ(text, "2024-05-17 12:34:56.789 UTC");
    EXPECT_EQ(text.size(), 27u);
}

TEST(KissRecord, TimestampTextOfModemRecords) {
    struct Case {
        const char* what;
        Bytes content;
        std::string text;
    };
    // A binary value past year 9999 is read as text instead and gives an empty string, as does
    // content with nothing after the command byte.
    const std::vector<Case> cases = {
        {"binary", BinaryTimestampContent(1715947200701), "2024-05-17 12:00:00.701 UTC"},
        {"text", TextTimestampContent("2024-05-17 12:34:56.789 UTC"),
         "2024-05-17 12:34:56.789 UTC"},
        {"text ends at a control character", TextTimestampContent("12:00:01\r\nxx"), "12:00:01"},
        {"binary beyond year 9999 read as text", Bytes{9, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         ""},
        {"command byte only", Bytes{9}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimestampRecordText(c.content), c.text) << c.what;
    }
}

}  // namespace
}  // namespace keldar::testing
