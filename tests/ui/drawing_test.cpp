/*
 * Checks the pixel-level drawing helpers on tiny RGB32 images: StretchCopy when enlarging and
 * shrinking, at edges and with indexed sources, one-pixel lines, and the XOR combine of an
 * overlay. Expected pixels are worked out by hand from the source colours. Each test pins one rule
 * for how a target pixel is chosen or merged.
 */
#include "ui/drawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace velt {
namespace {

// Full ARGB words with opaque alpha, so they compare equal to what QImage::pixel returns for RGB32
// images.
constexpr QRgb White = 0xffffffffu;
constexpr QRgb Black = 0xff000000u;

QImage Filled(int w, int h, QRgb color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y); }

TEST(StretchCopy, EnlargingRepeatsWholePixels) {
  QImage from(2, 1, QImage::Format_RGB32);
  from.setPixel(0, 0, qRgb(10, 20, 30));
  from.setPixel(1, 0, qRgb(200, 100, 50));
  QImage to = Filled(4, 2, White);
  // Two source pixels over four columns, and one row over two, give each source pixel a 2 by 2
  // block.
  StretchCopy(from, from.rect(), to);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(At(to, 0, y), qRgb(10, 20, 30));
    EXPECT_EQ(At(to, 1, y), qRgb(10, 20, 30));
    EXPECT_EQ(At(to, 2, y), qRgb(200, 100, 50));
    EXPECT_EQ(At(to, 3, y), qRgb(200, 100, 50));
  }
}

TEST(StretchCopy, ShrinkingAndsTheCoveredPixels) {
  QImage from(4, 2, QImage::Format_RGB32);
  from.setPixel(0, 0, qRgb(0xf0, 0x0f, 0xff));
  from.setPixel(1, 0, qRgb(0x3c, 0xff, 0xff));
  from.setPixel(0, 1, qRgb(0xff, 0xff, 0x81));
  from.setPixel(1, 1, qRgb(0xff, 0xff, 0xff));
  from.setPixel(2, 0, White);
  from.setPixel(3, 0, White);
  from.setPixel(2, 1, White);
  from.setPixel(3, 1, qRgb(1, 2, 3));
  QImage to = Filled(2, 1, White);
  // Each target pixel ANDs its 2 by 2 source block channel by channel. Red is 0xf0 & 0x3c & 0xff &
  // 0xff = 0x30, green is 0x0f, and blue is 0x81. The right block ANDs three whites with (1, 2,
  // 3).
  StretchCopy(from, from.rect(), to);
  EXPECT_EQ(At(to, 0, 0), qRgb(0x30, 0x0f, 0x81));
  EXPECT_EQ(At(to, 1, 0), qRgb(1, 2, 3));
}

// Squeezing 250 rows into 82 (the widest display range): every source row
// lands in exactly one strip row, and a dark row always shows (dark wins).
TEST(StretchCopy, EverySqueezedRowShowsOnceAndDarkWins) {
  // Moves the black row through all 250 positions, so rounding that drops or doubles any source
  // row fails at that row. Checking column 1 suffices because every column is alike.
  for (int dark = 0; dark < 250; ++dark) {
    QImage from = Filled(3, 250, White);
    for (int x = 0; x < 3; ++x) from.setPixel(x, dark, Black);
    QImage to = Filled(3, 82, White);
    StretchCopy(from, from.rect(), to);
    int darkRows = 0;
    for (int y = 0; y < 82; ++y) darkRows += At(to, 1, y) == Black;
    ASSERT_EQ(darkRows, 1) << "source row " << dark;
  }
}

TEST(StretchCopy, EnlargingKeepsEveryRowInOrder) {
  QImage from(1, 75, QImage::Format_RGB32);
  for (int y = 0; y < 75; ++y) from.setPixel(0, y, qRgb(y, 0, 0));
  QImage to = Filled(1, 82, White);
  StretchCopy(from, from.rect(), to);
  std::vector<int> shown;
  for (int y = 0; y < 82; ++y) {
    const int r = qRed(At(to, 0, y));
    // Collapses repeats, so 75 distinct values in order mean no row was skipped or reordered when
    // stretched to 82.
    if (shown.empty() || shown.back() != r) shown.push_back(r);
  }
  ASSERT_EQ(shown.size(), 75u);
  for (int i = 0; i < 75; ++i) EXPECT_EQ(shown[i], i);
}

TEST(StretchCopy, PixelsBeyondThePictureAreBlack) {
  const QImage from = Filled(2, 2, White);
  QImage to = Filled(4, 4, qRgb(7, 7, 7));
  // Each source pixel fills a 2 by 2 block. The window from (1, 1) to (2, 2) reaches past the 2 by
  // 2 picture, so the blocks from column 2 or row 2 come out black.
  StretchCopy(from, QRect(1, 1, 2, 2), to);  // only (1, 1) is inside
  EXPECT_EQ(At(to, 0, 0), White);
  EXPECT_EQ(At(to, 1, 1), White);
  EXPECT_EQ(At(to, 2, 0), Black);
  EXPECT_EQ(At(to, 0, 2), Black);
  EXPECT_EQ(At(to, 3, 3), Black);
}

TEST(StretchCopy, IndexedPicturesAreReadByTheirColours) {
  QImage from(2, 1, QImage::Format_Indexed8);
  from.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
  // setPixel on an Indexed8 image takes a colour-table index. The copy must output the table
  // colours, here in swapped order.
  from.setPixel(0, 0, 1);
  from.setPixel(1, 0, 0);
  QImage to = Filled(2, 1, White);
  StretchCopy(from, from.rect(), to);
  EXPECT_EQ(At(to, 0, 0), qRgb(4, 5, 6));
  EXPECT_EQ(At(to, 1, 0), qRgb(1, 2, 3));
}

TEST(Lines, CoverTheFirstPointAndStopBeforeTheSecond) {
  QImage image = Filled(5, 5, Black);
  DrawLine(image, {2, 0}, {2, 4}, qRgb(128, 128, 0));
  // The start point (2, 0) is drawn and the end point (2, 4) stays black.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(At(image, 2, y), y < 4 ? qRgb(128, 128, 0) : Black) << y;
  EXPECT_EQ(At(image, 1, 0), Black);
}

TEST(Lines, InvertingTwiceRestoresThePicture) {
  QImage image(6, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) image.setPixel(x, y, qRgb(x * 40, y * 40, 77));
  const QImage before = image.copy();
  InvertLine(image, {3, -2}, {3, 9});  // clipped to the picture
  // Inversion is 255 minus each channel, and pixel (3, 2) had (120, 80, 77). The line from row -2
  // to 9 is clipped to the six rows.
  EXPECT_EQ(At(image, 3, 2), qRgb(255 - 120, 255 - 80, 255 - 77));
  EXPECT_EQ(At(image, 2, 2), At(before, 2, 2));
  InvertLine(image, {3, -2}, {3, 9});
  EXPECT_EQ(image, before);
}

TEST(XorCombine, BlackLeavesThePictureAndColoursFlipBits) {
  QImage image = Filled(3, 3, qRgb(0x0f, 0xf0, 0x55));
  QImage overlay = Filled(2, 2, Black);
  overlay.setPixel(1, 1, qRgb(128, 128, 0));
  // The 2 by 2 overlay lands at (1, 1). Its black pixel leaves image (1, 1) alone, and its olive
  // pixel flips red and green at image (2, 2). Image (0, 0) lies outside the overlay and is
  // untouched.
  XorCombine(image, overlay, {1, 1});
  EXPECT_EQ(At(image, 1, 1), qRgb(0x0f, 0xf0, 0x55));
  EXPECT_EQ(At(image, 2, 2), qRgb(0x0f ^ 128, 0xf0 ^ 128, 0x55));
  EXPECT_EQ(At(image, 0, 0), qRgb(0x0f, 0xf0, 0x55));
}

}  // namespace
}  // namespace velt
