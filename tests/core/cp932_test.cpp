#include "core/cp932.h"

#include <gtest/gtest.h>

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

TEST(Cp932, CutNeverSplitsACharacter) {
  EXPECT_EQ(Utf8ToCp932("aあい", 4), "a\x82\xa0");
  EXPECT_EQ(Utf8ToCp932("aあい", 5), "a\x82\xa0\x82\xa2");
  EXPECT_EQ(Utf8ToCp932("aé", 6), "a");
  EXPECT_EQ(Utf8ToCp932("aé", 7), "a&#xE9;");
  const std::string long300(300, 'x');
  EXPECT_EQ(Utf8ToCp932(long300, 255).size(), 255u);
}

}  // namespace
}  // namespace velt
