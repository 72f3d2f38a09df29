// SPDX-License-Identifier: GPL-3.0-or-later
#include "beacon_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "beacon_csv.h"
#include "byte_helpers.h"
#include "parameter_catalogue.h"

namespace keldar {

namespace {

// A JSON string of UTF-8 text. Control characters other than TAB never reach here (they are
// control pictures already); TAB, which JSON allows only escaped, is written \t.
void AppendJsonString(std::string& out, std::string_view text) {
    // Only the quote, the backslash and control bytes are escaped; bytes from 0x80 up pass
    // through, so UTF-8 input stays UTF-8.
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    // Not produced by the readable text; escaped all the same.
                    constexpr char kDigits[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
                    out.push_back(kDigits[c & 0x0F]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string IsoUtcText(std::string_view t) {
    constexpr std::string_view kShape = "0000-00-00 00:00:00.000 UTC";
    // Only the shape is checked here, not whether the digits make a valid date or time.
    if (t.size() != kShape.size()) {
        return {};
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == '0' ? !IsDigit(t[i]) : t[i] != kShape[i]) {
            return {};
        }
    }
    // The first 23 characters are "YYYY-MM-DD HH:MM:SS.mmm"; the blank at index 10 becomes 'T',
    // and 'Z' takes the place of " UTC".
    std::string iso(t.substr(0, 23));
    iso[10] = 'T';
    iso.push_back('Z');
    return iso;
}

void AppendJsonNumber(std::string& out, double v) {
    char text[40];
    char* end;
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // Integers below 1e15 are exact both as a double and as an int64, so 42.0 gives "42" and -0.0
    // gives "0"; 2.5 takes the shortest round-trip text, "2.5", which fits the 40-character
    // buffer.
    if (std::fabs(v) < 1e15 && std::trunc(v) == v) {
        // Exact in 64 bits; a negative zero becomes 0.
        end = std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(v)).ptr;
    } else {
        end = std::to_chars(text, text + sizeof text, v).ptr;
    }
    out.append(text, end);
}

void AppendJsonLine(std::string& out, long long number, const BeaconRecord& record,
                    const FrameBuffer& frame) {
    out += "{\"beacon\":";
    AppendDecimal(out, number);

    out += ",\"timestamp\":";
    std::string timestamp;
    AppendTimestampText(timestamp, record.Timestamp);
    AppendJsonString(out, timestamp);

    out += ",\"utc\":";
    if (std::string iso = IsoUtcText(timestamp); !iso.empty()) {
        AppendJsonString(out, iso);
    } else {
        out += "null";
    }

    out += ",\"frame\":\"";
    const std::size_t start = out.size();
    constexpr int kFirst = 2, kLast = 271;
    // The digits are written in place after one resize, 2 per position, for positions 2 to 271
    // whatever the record's length; position 1, the command byte, is left out.
    out.resize(start + 2 * (kLast - kFirst + 1));
    for (int p = kFirst; p <= kLast; ++p) {
        WriteHexByte(frame(p), out.data() + start + 2 * (p - kFirst));
    }
    out += "\",\"values\":{";
    for (const ParameterInfo& parameter : ParameterCatalogue()) {
        // A comma goes before every parameter whose index is above 1, so the text relies on the
        // catalogue's first entry having index 1.
        if (parameter.index > 1) {
            out.push_back(',');
        }
        AppendJsonString(out, parameter.caption);
        out.push_back(':');
        AppendJsonNumber(out, record.Value(parameter.index));
    }
    out += "}}\n";
}

}  // namespace keldar
