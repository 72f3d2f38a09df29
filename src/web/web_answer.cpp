// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_answer.h"

#include <QString>

#include "api_time.h"

namespace keldar {

WebAnswer Refusal(int status, std::string reason) {
    // Every refusal is plain UTF-8 text ending in one newline, so Refusal(400, "from is after to")
    // has the body "from is after to\n".
    return {status, "text/plain; charset=utf-8", std::move(reason) + "\n"};
}

void AppendJsonText(std::string& out, std::string_view text) {
    // Paths and reasons may hold any bytes: what is not UTF-8 becomes U+FFFD.
    const QByteArray utf8 =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
    out.push_back('"');
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// The quotes make the API's time text a JSON string, the same form that ParseApiTime reads back
// from a query.
void AppendJsonTime(std::string& out, double seconds) {
    out.push_back('"');
    out += ApiTimeText(seconds);
    out.push_back('"');
}

}  // namespace keldar
