// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace keldar {

// Appends a text of capture bytes (each char one byte, read as its Latin-1 character) as
// UTF-8 for the command-line decoder's text outputs. Codes 0 to 31 other than TAB become their
// Unicode control pictures (U+2400 + code: NUL as U+2400, LF as U+240A, CR as U+240D), so a
// byte of an address or a timestamp can never break a line or hide in it; codes 128-159, the
// C1 control codes, become U+FFFD, so a terminal never receives a control sequence from a
// capture; codes 160-255 are their Latin-1 characters.
void AppendReadableText(std::string& out, std::string_view bytes);

// UTF-8 text from outside (a file name in a message) with its codes 0-31 and DEL as control
// pictures and its C1 codes (U+0080-U+009F) as U+FFFD; everything else as it is.
std::string ShownUtf8Text(std::string_view text);

}  // namespace keldar
