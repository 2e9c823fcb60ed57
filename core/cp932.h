#pragma once
// The program's text files are cp932 byte for byte, as the Windows version of
// this tool writes and reads them; the window's texts are UTF-8.
//
// What comes from bytes stays those bytes: the echo records hold their texts
// as the data file gives them and their names as the directory listing gives
// them, whatever the bytes are (cp932 with the NEC and IBM extensions, a name
// copied from a Windows machine, bytes of no encoding at all). They are
// converted only at the window's edge: ShownText and ShownName for showing,
// StoredText for storing what the observer typed, which is converted once.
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
#include <vector>

namespace velt {

// cp932 bytes to UTF-8.
std::string Cp932ToUtf8(std::string_view bytes);

// UTF-8 to cp932 bytes. Invalid UTF-8 is taken as U+FFFD.
std::string Utf8ToCp932(std::string_view text);

// UTF-8 to cp932 bytes, at most maxBytes long: cut after the last whole
// character (a double-byte character or a reference is never split).
std::string Utf8ToCp932(std::string_view text, std::size_t maxBytes);

// Whether the bytes are well-formed UTF-8 (plain ASCII is).
bool IsUtf8(std::string_view bytes);

// Whether bytes show as they are, as a text and as a name alike: ASCII
// without "&" (no reference).
bool ShowsAsItIs(std::string_view bytes);

// A text of the data files (a memo, a count) as the window shows it: as
// cp932 (references resolved, bytes of no character shown as U+FFFD), unless
// the bytes are UTF-8 with a character of three or four bytes, as Japanese
// text in UTF-8 is (a file edited in another program). Two-byte UTF-8 alone
// is no sign: two halfwidth katakana in cp932 are such bytes.
std::string ShownText(std::string_view bytes);

// Whether ShownText takes the bytes as UTF-8 (Japanese UTF-8 text), not as
// cp932.
bool ShownAsUtf8(std::string_view bytes);

// A file name's bytes as the window shows them: UTF-8 when they are UTF-8,
// otherwise cp932 (a name copied from a Windows machine).
std::string ShownName(std::string_view bytes);

// The bytes to store for the text of an entry field that showed the stored
// bytes: those very bytes while the text is what ShownText makes of them,
// otherwise the text converted to cp932.
std::string StoredText(std::string_view stored, std::string_view text);

// The same name's text in the other encoding, for matching a name listed in
// one encoding against a file that spells it in the other: the cp932 bytes of
// a UTF-8 name, and the UTF-8 of a name that reads as cp932 (and not as
// Japanese UTF-8), where the name has other characters than ASCII and the
// conversion is whole. Mostly empty.
std::vector<std::string> OtherSpellings(std::string_view name);

}  // namespace velt
