#include "core/cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace velt {
namespace {

struct Cp932Case {
  const char* why;
  std::string utf8;
  std::string cp932;
};

const Cp932Case kRoundTrips[] = {
    {"ASCII, backslash and tilde unchanged", "NS,IF \\ ~", "NS,IF \\ ~"},
    {"double-byte with a backslash trail byte", "表ソ", "\x95\x5c\x83\x5c"},
    {"single-byte katakana", "ｱ", "\xb1"},
    {"katakana followed by a double-byte character", "ｱァ", "\xb1\x83\x40"},
    {"NEC special character", "①", "\x87\x40"},
    {"not in cp932: a reference", "é", "&#xE9;"},
    {"outside the BMP", "😀", "&#x1F600;"},
    // Characters that the converter writes with the bytes of a look-alike,
    // which read back as the look-alike: a reference keeps the character.
    {"wave dash, written as the fullwidth tilde's bytes", "〜", "&#x301C;"},
    {"minus sign, written as the fullwidth hyphen-minus's bytes", "−", "&#x2212;"},
    {"em dash, written as the horizontal bar's bytes", "—", "&#x2014;"},
    {"fullwidth tilde is cp932's own", "～", "\x81\x60"},
    {"a look-alike amid double-byte characters", "観〜測", "\x8a\xcf&#x301C;\x91\xaa"},
    {"empty", "", ""},
};

TEST(Cp932, RoundTrips) {
  for (const Cp932Case& c : kRoundTrips) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.why;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.why;
  }
}

TEST(Cp932, ReferencesToCp932CharactersStayLiteral) {
  EXPECT_EQ(Cp932ToUtf8("&#x41; &#x8868; &#xE9 &#x; &#xZZ;"), "&#x41; &#x8868; &#xE9 &#x; &#xZZ;");
  EXPECT_EQ(Cp932ToUtf8("&#x&#xe9;"), "&#xé");
}

TEST(Cp932, InvalidInputNeverFails) {
  EXPECT_EQ(Cp932ToUtf8("\x80" "a\xa0\xfd\xfe\xff"), "\uFFFD" "a\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\uFFFD");  // lead byte at the end
  EXPECT_EQ(Cp932ToUtf8("\x81\x0a"), "\uFFFD\n");
  // Bytes that are no UTF-8 become the replacement character's reference.
  EXPECT_EQ(Utf8ToCp932("a\xff" "b\xe3\x81"), "a&#xFFFD;b&#xFFFD;&#xFFFD;");
}

// Whether a text is well-formed UTF-8 (what every text the window shows must
// be), written out independently of the program's own check.
bool WellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                          : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

TEST(Cp932, RandomBytesGiveWellFormedTextAndKeepLineEnds) {
  std::mt19937 random(20261206);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 5 == 0 ? "\r\n,&#"[random() % 5] : random());
    const std::string text = Cp932ToUtf8(bytes);
    ASSERT_TRUE(WellFormedUtf8(text)) << ::testing::PrintToString(bytes);
    EXPECT_EQ(IsUtf8(bytes), WellFormedUtf8(bytes)) << ::testing::PrintToString(bytes);
    // Line ends and commas are never swallowed into a character.
    for (char structural : {'\n', ','}) {
      EXPECT_EQ(std::count(text.begin(), text.end(), structural),
                std::count(bytes.begin(), bytes.end(), structural));
    }
    const std::string back = Utf8ToCp932(text);
    EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\n'));
  }
}

TEST(Cp932, CutNeverSplitsACharacter) {
  EXPECT_EQ(Utf8ToCp932("aあい", 4), "a\x82\xa0");
  EXPECT_EQ(Utf8ToCp932("aあい", 5), "a\x82\xa0\x82\xa2");
  EXPECT_EQ(Utf8ToCp932("aé", 6), "a");
  EXPECT_EQ(Utf8ToCp932("aé", 7), "a&#xE9;");
  const std::string long300(300, 'x');
  EXPECT_EQ(Utf8ToCp932(long300, 255).size(), 255u);
}

// How the window shows bytes held by the records, and what it stores back.
TEST(Cp932, ShownTextAndNames) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string text;  // ShownText
    std::string name;  // ShownName
  } cases[] = {
      {"ASCII", "NS,IF", "NS,IF", "NS,IF"},
      {"cp932", "\x8a\xcf\x91\xaa", "観測", "観測"},
      {"NEC special character", "\x87\x90", "≒", "≒"},
      {"bytes of no character", "\x80\xff", "\uFFFD\uFFFD", "\uFFFD\uFFFD"},
      {"UTF-8 Japanese", "ノイズ", "ノイズ", "ノイズ"},
      // Two halfwidth katakana in cp932 are also the UTF-8 of "μ": a memo
      // is cp932 by the file's format, a Linux name UTF-8 when it can be.
      {"halfwidth katakana or mu", "\xce\xbc", "ﾎｼ", "μ"},
      {"UTF-8 accent", "café", "cafﾃｩ", "café"},
      {"a reference in a text, literal in a name", "&#x301C;", "〜", "&#x301C;"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.bytes), c.text) << c.why;
    EXPECT_EQ(ShownName(c.bytes), c.name) << c.why;
    // Unchanged, the bytes stay; changed, the text becomes cp932 once.
    EXPECT_EQ(StoredText(c.bytes, c.text), c.bytes) << c.why;
    EXPECT_EQ(StoredText(c.bytes, c.text + "!"), Utf8ToCp932(c.text + "!")) << c.why;
  }
}

TEST(Cp932, OtherSpellingsOfAName) {
  EXPECT_TRUE(OtherSpellings("2601021234.png").empty());
  EXPECT_EQ(OtherSpellings("観測.png"), std::vector<std::string>{"\x8a\xcf\x91\xaa.png"});
  EXPECT_EQ(OtherSpellings("\x8a\xcf\x91\xaa.png"), std::vector<std::string>{"観測.png"});
  EXPECT_EQ(OtherSpellings("流〜.png"), std::vector<std::string>{"\x97\xac&#x301C;.png"});
  EXPECT_EQ(OtherSpellings("\x97\xac&#x301C;.png"), std::vector<std::string>{"流〜.png"});
  // Both readings of bytes that are either.
  EXPECT_EQ(OtherSpellings("\xce\xbc"), (std::vector<std::string>{"\x83\xca", "ﾎｼ"}));
  // A name of no encoding has no other spelling.
  EXPECT_TRUE(OtherSpellings("\x80.png").empty());
}

}  // namespace
}  // namespace velt
