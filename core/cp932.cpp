#include "core/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace velt {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of in as it can, appending to out. Returns the number of
  // bytes taken; stops at the first byte sequence that cannot be converted.
  std::size_t Convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
      char buffer[1024];
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - inLeft;
  }

private:
  iconv_t cd_;
};

Converter& Decoder() {
  thread_local Converter decoder("UTF-8", "CP932");
  return decoder;
}

Converter& Encoder() {
  thread_local Converter encoder("CP932", "UTF-8");
  return encoder;
}

// Length of the UTF-8 sequence at the start of s and its code point; 0 when
// the bytes are no valid UTF-8.
std::size_t DecodeUtf8(std::string_view s, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Reference(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(cp));
  return buffer;
}

// The cp932 bytes of a UTF-8 text when every character of it has a cp932
// code of its own, otherwise empty. The converter also writes a few look-alikes
// with the code of another character (the wave dash U+301C as the fullwidth
// tilde's 0x8160, the minus sign as the fullwidth hyphen-minus ...); those
// would read back as the other character, and a file name with one would no
// longer match its image, so they count as characters cp932 lacks.
std::string EncodeExactly(std::string_view s) {
  std::string out;
  if (Encoder().Convert(s, out) != s.size()) return {};
  std::string back;
  if (Decoder().Convert(out, back) != out.size() || back != s) return {};
  return out;
}

// The cp932 bytes of the character at the start of text; taken is set to
// the number of UTF-8 bytes used.
std::string EncodeCharAt(std::string_view text, std::size_t& taken) {
  char32_t cp = 0;
  const std::size_t len = DecodeUtf8(text, cp);
  if (len == 0) {
    taken = 1;
    return Reference(0xFFFD);
  }
  taken = len;
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  std::string bytes = EncodeExactly(text.substr(0, len));
  return bytes.empty() ? Reference(cp) : bytes;
}

// Turns references to characters outside cp932 back into the characters.
std::string ResolveReferences(std::string text) {
  std::size_t at = text.find("&#x");
  if (at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (; at != std::string::npos; at = text.find("&#x", at + 1)) {
    if (at < done) continue;
    std::size_t end = at + 3;
    char32_t cp = 0;
    while (end < text.size() && end - at - 3 < 6 && std::isxdigit(static_cast<unsigned char>(text[end]))) {
      const char c = text[end];
      cp = cp * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      ++end;
    }
    if (end == at + 3 || end >= text.size() || text[end] != ';') continue;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0x80) continue;
    std::string utf8;
    AppendUtf8(utf8, cp);
    if (!EncodeExactly(utf8).empty()) continue;  // cp932 has it: the text is literal
    out.append(text, done, at - done);
    out += utf8;
    done = end + 1;
  }
  out.append(text, done, std::string::npos);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Plain ASCII is the same in both; only other bytes go through iconv.
    const std::size_t ascii = at;
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    out.append(bytes, ascii, at - ascii);
    if (at == bytes.size()) break;
    std::size_t end = at;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
      // The trail byte of a double-byte character may be ASCII: keep pairs.
      const auto b = static_cast<unsigned char>(bytes[end]);
      const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      end += lead && end + 1 < bytes.size() ? 2 : 1;
    }
    std::string_view run = bytes.substr(at, end - at);
    while (!run.empty()) {
      const std::size_t taken = Decoder().Convert(run, out);
      run.remove_prefix(taken);
      if (!run.empty()) {
        out += kReplacementUtf8;  // no cp932 byte sequence: never a failure
        run.remove_prefix(1);
      }
    }
    at = end;
  }
  return ResolveReferences(std::move(out));
}

std::string Utf8ToCp932(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t ascii = at;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    out.append(text, ascii, at - ascii);
    if (at == text.size()) break;
    std::size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    std::string_view run = text.substr(at, end - at);
    const std::string bytes = EncodeExactly(run);
    if (!bytes.empty()) {
      out += bytes;
    } else {
      // Some character of the run needs a reference: one at a time.
      for (std::size_t taken = 0; !run.empty(); run.remove_prefix(taken)) {
        out += EncodeCharAt(run, taken);
      }
    }
    at = end;
  }
  return out;
}

namespace {

// The length of the longest UTF-8 sequence of the bytes (1 for ASCII, 0 for
// no text), or 0 when they are no UTF-8.
std::size_t LongestUtf8Sequence(std::string_view bytes) {
  std::size_t longest = bytes.empty() ? 0 : 1;
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(bytes.substr(at), cp);
    if (len == 0) return 0;
    longest = std::max(longest, len);
    at += len;
  }
  return longest;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool IsUtf8(std::string_view bytes) { return bytes.empty() || LongestUtf8Sequence(bytes) > 0; }

bool ShowsAsItIs(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '&'; });
}

bool ShownAsUtf8(std::string_view bytes) { return LongestUtf8Sequence(bytes) >= 3; }

std::string ShownText(std::string_view bytes) {
  if (ShowsAsItIs(bytes) || ShownAsUtf8(bytes)) return std::string(bytes);
  return Cp932ToUtf8(bytes);
}

std::string ShownName(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  return Cp932ToUtf8(bytes);
}

std::string StoredText(std::string_view stored, std::string_view text) {
  if (ShownText(stored) == text) return std::string(stored);
  return Utf8ToCp932(text);
}

std::vector<std::string> OtherSpellings(std::string_view name) {
  std::vector<std::string> spellings;
  if (IsAscii(name)) return spellings;
  if (IsUtf8(name)) {
    std::string cp932 = Utf8ToCp932(name);
    if (cp932 != name) spellings.push_back(std::move(cp932));
  }
  // UTF-8 Japanese reads as cp932 too, as nonsense: only bytes that are no
  // such UTF-8 are read as cp932 (as ShownText does).
  if (LongestUtf8Sequence(name) < 3) {
    std::string utf8 = Cp932ToUtf8(name);
    if (utf8 != name && utf8.find(kReplacementUtf8) == std::string::npos) spellings.push_back(std::move(utf8));
  }
  return spellings;
}

std::string Utf8ToCp932(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t taken = 0;
    const std::string piece = EncodeCharAt(text.substr(at), taken);
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    at += taken;
  }
  return out;
}

}  // namespace velt
