#include <gtest/gtest.h>

#include "png/byte_stream.h"
#include "png/sfunc.h"

namespace velt {
namespace {

TEST(NearestPaletteIndex, ExactMatchFirstThenLowestOfEqualDistance) {
  std::vector<PaletteEntry> palette = {{0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 15, 0}};
  EXPECT_EQ(NearestPaletteIndex(palette, 15), 2);                      // exact
  EXPECT_EQ(NearestPaletteIndex({{0, 0, 10, 0}, {0, 0, 20, 0}}, 15), 0);  // a tie keeps the lower index
  EXPECT_EQ(NearestPaletteIndex({}, 0), -1);
}

TEST(GrayPalette, RampPerDepth) {
  PaletteEntry out[256];
  struct Case { int depth, count, last; } cases[] = {{1, 2, 255}, {2, 4, 255}, {4, 16, 255}, {8, 256, 255}, {16, 256, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(GrayPalette(out, c.depth), c.count) << c.depth;
    EXPECT_EQ(out[c.count - 1], (PaletteEntry{uint8_t(c.last), uint8_t(c.last), uint8_t(c.last), 0})) << c.depth;
  }
}

TEST(MemoryStream, ViewReadsInPlaceAndRefusesWrites) {
  const uint8_t bytes[] = {1, 2, 3};
  MemoryStream view(bytes, sizeof bytes);
  EXPECT_EQ(view.Memory(), bytes);
  EXPECT_EQ(view.Size(), 3);
  EXPECT_THROW(view.Write(bytes, 1), VeltError);
  MemoryStream owned;
  owned.Write(bytes, 3);
  owned.Seek(1);
  owned.Write(bytes, 3);
  EXPECT_EQ(owned.Bytes(), (std::vector<uint8_t>{1, 1, 2, 3}));
}

}  // namespace
}  // namespace velt
