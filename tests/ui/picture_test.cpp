// The decoded bitmap as the window draws it: every pixel format of our
// bitmaps converted to the 32-bit picture, checked pixel by pixel against the
// bitmap's own colour read-out.
#include "ui/picture.h"

#include <gtest/gtest.h>

#include <random>

namespace velt {
namespace {

QRgb Expected(const Dib& dib, int x, int y) {
  const uint32_t c = dib.ColorAt(x, y);
  return qRgb(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// 13 columns, so that packed rows end inside a byte; random bytes; a palette
// of 7 entries, so that larger indices read as black.
Dib RandomDib(PixelFormat format, unsigned seed) {
  Dib dib(13, 5, format);
  std::mt19937 random(seed);
  std::vector<PaletteEntry> palette;
  for (int i = 0; i < 7; ++i)
    palette.push_back({uint8_t(random()), uint8_t(random()), uint8_t(random()), 0});
  dib.SetPalette(palette);
  for (int y = 0; y < dib.Height(); ++y)
    for (int i = 0; i < dib.Stride(); ++i) dib.ScanLine(y)[i] = uint8_t(random());
  return dib;
}

TEST(ConvertInto, EveryPixelFormatReadsAsTheBitmapsColours) {
  const PixelFormat formats[] = {PixelFormat::Bits1,  PixelFormat::Bits4,  PixelFormat::Bits8, PixelFormat::Bits15,
                                 PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};
  for (PixelFormat format : formats) {
    const Dib dib = RandomDib(format, unsigned(BitsOf(format)));
    const QImage image = ToQImage(dib);
    ASSERT_EQ(image.size(), QSize(13, 5));
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(image.pixel(x, y), Expected(dib, x, y)) << BitsOf(format) << " bits at " << x << "," << y;
  }
  EXPECT_TRUE(ToQImage(Dib()).isNull());
}

// The picture's buffer is reused from one image to the next, but never one
// that another copy still shares.
TEST(ConvertInto, ReusesOnlyABufferNoOneElseHolds) {
  const Dib first = RandomDib(PixelFormat::Bits8, 1), second = RandomDib(PixelFormat::Bits24, 2);
  QImage image;
  ConvertInto(first, image);
  const QImage kept = image;
  ConvertInto(second, image);
  EXPECT_EQ(kept.pixel(3, 2), Expected(first, 3, 2));
  EXPECT_EQ(image.pixel(3, 2), Expected(second, 3, 2));

  const uchar* buffer = image.constBits();
  ConvertInto(first, image);
  EXPECT_EQ(image.constBits(), buffer);
  EXPECT_EQ(image.pixel(12, 4), Expected(first, 12, 4));
}

}  // namespace
}  // namespace velt
