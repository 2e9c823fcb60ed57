#pragma once
// The program's text files are cp932 byte for byte, as the Windows version of
// this tool writes and reads them; in memory every text is UTF-8.
//
// A character that cp932 cannot represent, or represents only by the code of
// a look-alike (the wave dash U+301C, which would read back as the fullwidth
// tilde), is written as the numeric reference "&#xHHHH;" (hex code point): it
// keeps the line's structure (no comma, no line end), stays visible in the
// file, and reads back as the same character here. Only references to characters outside cp932 are turned back, so a
// reference that could have been written as cp932 stays literal text.
// Bytes that are no cp932 become U+FFFD when read; reading never fails.

#include <cstddef>
#include <string>
#include <string_view>

namespace velt {

// cp932 bytes to UTF-8.
std::string Cp932ToUtf8(std::string_view bytes);

// UTF-8 to cp932 bytes. Invalid UTF-8 is taken as U+FFFD.
std::string Utf8ToCp932(std::string_view text);

// UTF-8 to cp932 bytes, at most maxBytes long: cut after the last whole
// character (a double-byte character or a reference is never split).
std::string Utf8ToCp932(std::string_view text, std::size_t maxBytes);

}  // namespace velt
