#pragma once

#include <string>
#include <string_view>

namespace keldar {

// Appends a text of capture bytes (each char one byte, read as its Latin-1 character) as
// UTF-8 for the command-line decoder's text outputs. Codes 0 to 31 other than TAB become their
// Unicode control pictures (U+2400 + code: NUL as U+2400, LF as U+240A, CR as U+240D), so a
// byte of an address or a timestamp can never break a line or hide in it; codes 128-255 are
// their Latin-1 characters.
void AppendReadableText(std::string& out, std::string_view bytes);

}  // namespace keldar
