// Every PngSuite image through the reader: the accepted ones against the
// suite's reference pixels (RGBA, 8 bits), the broken x*.png ones against the
// exact behaviour of the reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "png/tool/pam.h"
#include "png/zuzizi.h"
#include "suite_files.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

using testing::SuiteDir;
using testing::SuiteImage;
using testing::SuiteNames;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The broken files: the message each one fails with, or "" for the ones that
// load quietly.
const std::map<std::string, std::string> kBroken = {
    {"xc1n0g08", "Read Header(PNG): Error ColorType"},   // colour type 1
    {"xc9n2c08", "Read Header(PNG): Error ColorType"},   // colour type 9: low bits give 1
    {"xcrn0g04", "PNG LoadStream: Not PNG Format"},      // CR LF mangled in the signature
    {"xlfn0g04", "PNG LoadStream: Not PNG Format"},      // LF mangled
    {"xs1n0g01", "PNG LoadStream: Not PNG Format"},      // signature bytes wrong
    {"xs2n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs4n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs7n0g01", "PNG LoadStream: Not PNG Format"},
    {"xd0n2c08", "Read Header(PNG): Error BitDepth"},    // colour, depth 0
    {"xd3n2c08", "Read Header(PNG): Error BitDepth"},    // depth 3
    {"xd9n2c08", "Read Header(PNG): Error BitDepth"},    // depth 99
    {"xdtn0g01", ""},                                    // no IDAT: ends quietly, nothing decoded
};

class PngSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DecodesAsSpecified) {
  const std::string name = GetParam();
  std::vector<uint8_t> file = ReadAll(SuiteImage(name));
  ASSERT_FALSE(file.empty());
  MemoryStream source(file.data(), file.size());
  TZUZIZI png;
  auto broken = kBroken.find(name);
  if (broken != kBroken.end() && !broken->second.empty()) {
    try {
      png.LoadFromStream(source);
      FAIL() << "loaded";
    } catch (const EZUZIZI& e) {
      EXPECT_STREQ(e.what(), broken->second.c_str());
    }
    return;
  }
  ASSERT_NO_THROW(png.LoadFromStream(source));
  if (broken != kBroken.end()) {
    EXPECT_TRUE(png.Empty());
    return;
  }
  std::vector<uint8_t> reference = ReadAll(SuiteDir() / "rgba8" / (name + ".rgba"));
  std::vector<uint8_t> ours = RgbaPixels(png);
  ASSERT_EQ(ours.size(), reference.size()) << png.Width() << " x " << png.Height();
  int bad = 0;
  for (size_t i = 0; i < ours.size() && bad < 5; i += 4) {
    bool colourOk = std::equal(&ours[i], &ours[i] + 3, &reference[i]);
    bool alphaOk = ours[i + 3] == reference[i + 3];
    if (!colourOk || !alphaOk) {
      ++bad;
      ADD_FAILURE() << "pixel " << i / 4 << ": ours " << int(ours[i]) << "," << int(ours[i + 1]) << ","
                    << int(ours[i + 2]) << "," << int(ours[i + 3]) << " reference " << int(reference[i]) << ","
                    << int(reference[i + 1]) << "," << int(reference[i + 2]) << "," << int(reference[i + 3]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, PngSuite, ::testing::ValuesIn(SuiteNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
// Without the images there is nothing to instantiate; SuiteData.IsPresent
// says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PngSuite);

// The images and their reference pixels are all there: every accepted image
// has its reference, and the suite is whole (175 images, 163 accepted).
TEST(SuiteData, IsPresent) {
  const std::vector<std::string> names = SuiteNames();
  ASSERT_FALSE(names.empty()) << "no PngSuite images in " << (SuiteDir() / "png").string();
  EXPECT_EQ(names.size(), 175u) << "in " << (SuiteDir() / "png").string();
  for (const std::string& name : names) {
    if (kBroken.count(name)) continue;
    EXPECT_TRUE(fs::is_regular_file(SuiteDir() / "rgba8" / (name + ".rgba")))
        << "no reference pixels for " << name << " in " << (SuiteDir() / "rgba8").string();
  }
}

}  // namespace
}  // namespace velt
