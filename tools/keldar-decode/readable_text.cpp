/*
 * Appends bytes as readable UTF-8. Bytes 0x20 to 0x7F and TAB are copied unchanged, other codes
 * below 0x20 become control pictures U+2400 plus the byte, and bytes from 0x80 up become their
 * Latin-1 code point.
 */
#include "readable_text.h"

namespace keldar {

void AppendReadableText(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x80) {
            out.push_back(c);
        } else if (b == '\t') {
            out.push_back(c);
        } else if (b < 0x20) {
            // U+2400 + b is E2 90 (80 + b) in UTF-8.
            out.push_back('\xE2');
            out.push_back('\x90');
            out.push_back(static_cast<char>(0x80 | b));
        } else {
            // For example, the byte 0xFF becomes C3 BF.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
}

}  // namespace keldar
