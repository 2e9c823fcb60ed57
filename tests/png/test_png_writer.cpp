// The PNG writer: formats, chunks, filters and the image data, checked by
// taking its output apart and by libpng as an independent decoder.

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "png/png_writer.h"
#include "png/zuzizi.h"
#include "png_writer_support.h"

namespace velt {
namespace {

using testing::Chunk;
using testing::Chunks;
using testing::ChunkTypes;
using testing::Encode;
using testing::Find;
using testing::InflatedImageData;
using testing::TestBitmap;
using testing::TestMask;

// Packs red into the low byte, green into bits 8 to 15 and blue into bits 16 to 23, the layout
// ColorAt returns; Rgb(1, 2, 3) is 0x030201.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// The weights 77 + 150 + 29 sum to 256, so the shift by 8 keeps the result in 0..255: pure red
// gives 19635 >> 8 = 76, pure green 149, pure blue 28, and white 255.
int Grey(uint32_t c) { return int(((c & 0xFF) * 77 + ((c >> 8) & 0xFF) * 150 + ((c >> 16) & 0xFF) * 29) >> 8); }

struct Header {
  uint32_t Width, Height;
  int Depth, ColourType, Interlace;
};

Header HeaderOf(const std::vector<Chunk>& chunks) {
  const Chunk& c = chunks.at(0);
  EXPECT_EQ(c.Type, "IHDR");
  EXPECT_EQ(c.Data.size(), 13u);
  // IHDR holds the width and height as big-endian words, then depth in byte 8, colour type in byte
  // 9 and interlace in byte 12; bytes 10 and 11 are not read.
  return {testing::LongBE(&c.Data[0]), testing::LongBE(&c.Data[4]), c.Data[8], c.Data[9], c.Data[12]};
}

// ---------------------------------------------------------------------------
// Every source format in every output mode, filter and interlace, decoded by
// libpng and compared pixel by pixel with what the bitmap shows.

struct FormatCase {
  PixelFormat Format;
  bool Grey;
  bool Mask;
};

// Each instance is a source format case, the FilterMode value and the Interlace value given to the
// writer.
class WriterRoundTrip : public ::testing::TestWithParam<std::tuple<FormatCase, int /*filter*/, int /*interlace*/>> {};

// The 8-bit RGBA colour libpng should see for a pixel.
uint32_t ExpectedRgba(const Dib& dib, const Dib* mask, bool grey, int x, int y) {
  uint32_t colour = dib.ColorAt(x, y);
  uint32_t alpha = 255;
  int bits = dib.BitsPerPixel();
  // The mask is used only for grey output from 8 bits or more, or for colour output above 8 bits,
  // so palette images and 1- or 4-bit grey keep full alpha, as the format table below requires.
  bool maskUsed = mask && (grey ? (bits >= 8) : (bits > 8));
  // A mask byte is transparency: 0 gives alpha 255 and 200 gives 55.
  if (maskUsed) alpha = 255 - mask->ScanLine(y)[x];
  if (grey) {
    int v = Grey(colour);
    if (bits == 4) {
      const PaletteEntry& e = dib.Palette()[dib.IndexAt(x, y)];
      // Palette grey with weights summing to 256, shifted by 12 to a 4-bit level, then times 17 to
      // widen it as a decoder does (v * 17 equals v << 4 | v): white gives 15, then 255.
      v = ((e.red * 77 + e.green * 150 + e.blue * 29) >> 12) * 17;
    }
    if (bits == 1) {
      // Sample 1 is white: inverted when entry 1 is the darker one.
      const auto& p = dib.Palette();
      // When entry 1 is darker than entry 0 the indices are flipped, so that sample 1 is always
      // the lighter colour.
      bool invert = Grey(Rgb(p[1].red, p[1].green, p[1].blue)) < Grey(Rgb(p[0].red, p[0].green, p[0].blue));
      v = (dib.IndexAt(x, y) ^ (invert ? 1 : 0)) ? 255 : 0;
    }
    colour = Rgb(v, v, v);
  }
  // Alpha goes in the top byte, above the Rgb layout.
  return colour | alpha << 24;
}

TEST_P(WriterRoundTrip, LibpngSeesTheBitmap) {
  const FormatCase& fc = std::get<0>(GetParam());
  const int filter = std::get<1>(GetParam());
  const int interlace = std::get<2>(GetParam());
  // A single pixel and two odd sizes, so that low depths end rows in part of a byte and short
  // Adam7 passes are met.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 9}, std::pair{37, 22}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    // The seed depends on width and filter, so each size and filter mode encodes different pixels.
    Dib dib = TestBitmap(w, h, fc.Format, uint32_t(w * 31 + filter));
    Dib mask = TestMask(w, h);
    std::vector<uint8_t> png = Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.FilterMode = uint8_t(filter);
      s.Interlace = uint8_t(interlace);
      s.Grayscale = fc.Grey;
      if (fc.Mask) s.SetMask(&mask);
    });
    std::vector<Chunk> chunks = Chunks(png);
    Header header = HeaderOf(chunks);
    EXPECT_EQ(header.Interlace, interlace);
    EXPECT_EQ(ChunkTypes(chunks).back(), "IEND");

    // Every row carries the filter type the mode asks for (adaptive: any).
    std::vector<uint8_t> data = InflatedImageData(chunks);
    // Only plain rows with a fixed filter are checked, since mode 0 may pick any type per row and
    // Adam7 rows differ in length from pass to pass.
    if (interlace == 0 && filter >= 1) {
      // Samples per pixel from the colour type: 2 has three, 6 four, 4 two, and grey or palette
      // one; times depth gives bits per pixel.
      int bitsPerPixel = header.Depth * (header.ColourType == 2 ? 3 : header.ColourType == 6 ? 4 : header.ColourType == 4 ? 2 : 1);
      // Bytes rounded up plus the filter-type byte: 13 pixels of 4 bits are 52 bits, so 7 bytes
      // plus 1 gives 8.
      size_t rowLength = (size_t(w) * bitsPerPixel + 7) / 8 + 1;
      ASSERT_EQ(data.size(), rowLength * h);
      // FilterMode n from 2 to 5 asks for PNG filter type n - 1, while mode 1 and modes above 5,
      // such as 9, write type 0.
      int expectedType = filter == 1 || filter > 5 ? 0 : filter - 1;
      for (int y = 0; y < h; ++y) EXPECT_EQ(data[y * rowLength], expectedType) << "row " << y;
    }

#if VELT_HAVE_LIBPNG
    testing::LibpngImage decoded = testing::DecodeWithLibpng(png);
    ASSERT_EQ(decoded.Width, w);
    ASSERT_EQ(decoded.Height, h);
    // Every mismatch is counted, but only the first four are reported, so a wrong format does not
    // flood the log.
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (decoded.At(x, y) != ExpectedRgba(dib, fc.Mask ? &mask : nullptr, fc.Grey, x, y) && ++mismatches < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " libpng " << decoded.At(x, y) << " expected "
                        << ExpectedRgba(dib, fc.Mask ? &mask : nullptr, fc.Grey, x, y);
#endif
  }
}

const FormatCase kFormats[] = {
    {PixelFormat::Bits1, false, false},  {PixelFormat::Bits1, true, false},  {PixelFormat::Bits4, false, false},
    {PixelFormat::Bits4, true, false},   {PixelFormat::Bits8, false, false}, {PixelFormat::Bits8, false, true},
    {PixelFormat::Bits8, true, false},   {PixelFormat::Bits8, true, true},   {PixelFormat::Bits15, false, false},
    {PixelFormat::Bits16, false, true},  {PixelFormat::Bits16, true, false}, {PixelFormat::Bits24, false, false},
    {PixelFormat::Bits24, false, true},  {PixelFormat::Bits24, true, true},  {PixelFormat::Bits32, false, false},
    {PixelFormat::Bits32, false, true},  {PixelFormat::Bits32, true, false},
};

// Each of the 17 format cases runs with seven filter modes and both interlace values, 238 cases in
// all.
INSTANTIATE_TEST_SUITE_P(AllFormats, WriterRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Values(0, 1, 2, 3, 4, 5, 9),
                                            ::testing::Values(0, 1)),
                         [](const auto& info) {
                           const FormatCase& f = std::get<0>(info.param);
                           // Builds names such as bits8_grey_mask_filter3_adam7 from the bit
                           // count, the flags, the filter mode and interlace.
                           return "bits" + std::to_string(BitsOf(f.Format)) + (f.Grey ? "_grey" : "") +
                                  (f.Mask ? "_mask" : "") + "_filter" + std::to_string(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) ? "_adam7" : "");
                         });

// ---------------------------------------------------------------------------
// The format-choice table.

TEST(WriterFormat, ChoiceBySourceModeAndMask) {
  Dib mask = TestMask(5, 4);
  // The mask of the wrong size and the 24-bit mask are both set aside, so their cases expect
  // colour type 2, the same as with no mask.
  Dib wrongSize = TestMask(4, 4);
  Dib mask24(5, 4, PixelFormat::Bits24);
  // Each case gives the expected IHDR depth and colour type, and whether a PLTE chunk is written.
  struct Case {
    const char* name;
    PixelFormat format;
    bool grey;
    const Dib* mask;
    int depth, colourType;
    bool plte;
  } cases[] = {
      {"24 bits plain", PixelFormat::Bits24, false, nullptr, 8, 2, false},
      {"24 bits with mask", PixelFormat::Bits24, false, &mask, 8, 6, false},
      {"mask of another size is ignored", PixelFormat::Bits24, false, &wrongSize, 8, 2, false},
      {"mask that is not 8 bits is ignored", PixelFormat::Bits24, false, &mask24, 8, 2, false},
      {"32 bits plain", PixelFormat::Bits32, false, nullptr, 8, 2, false},
      {"15 bits", PixelFormat::Bits15, false, nullptr, 8, 2, false},
      {"8-bit palette", PixelFormat::Bits8, false, nullptr, 8, 3, true},
      {"palette ignores the mask", PixelFormat::Bits8, false, &mask, 8, 3, true},
      {"4-bit palette", PixelFormat::Bits4, false, nullptr, 4, 3, true},
      {"1-bit palette", PixelFormat::Bits1, false, nullptr, 1, 3, true},
      {"8-bit grey", PixelFormat::Bits8, true, nullptr, 8, 0, false},
      {"8-bit grey with mask", PixelFormat::Bits8, true, &mask, 8, 4, false},
      {"4-bit grey keeps its depth and drops the mask", PixelFormat::Bits4, true, &mask, 4, 0, false},
      {"1-bit grey", PixelFormat::Bits1, true, nullptr, 1, 0, false},
      {"24-bit grey becomes 8 bits", PixelFormat::Bits24, true, nullptr, 8, 0, false},
      {"16-bit grey with mask", PixelFormat::Bits16, true, &mask, 8, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib = TestBitmap(5, 4, c.format);
    auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.Grayscale = c.grey;
      s.SetMask(c.mask);
    }));
    Header h = HeaderOf(chunks);
    EXPECT_EQ(h.Depth, c.depth);
    EXPECT_EQ(h.ColourType, c.colourType);
    EXPECT_EQ(Find(chunks, "PLTE") != nullptr, c.plte);
    // PLTE carries three bytes for every entry of the bitmap's palette.
    if (c.plte) { EXPECT_EQ(Find(chunks, "PLTE")->Data.size(), dib.Palette().size() * 3); }
  }
}

TEST(WriterFormat, PaletteAlphaLayoutWhenPermitted) {
  // Indices as grey samples with 255 - mask as alpha, the palette beside
  // them, flagged in the private chunk. Only on request: nothing in the
  // program asks for it.
  Dib dib(2, 1, PixelFormat::Bits8);
  // Entries list blue, green, red and a fourth byte, which is why PLTE below holds each triple
  // reversed.
  dib.SetPalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
  // Only pixel 0 is set to index 1; the expected data shows pixel 1 as index 0.
  dib.ScanLine(0)[0] = 1;
  Dib mask(2, 1, PixelFormat::Bits8);
  mask.ScanLine(0)[0] = 0;
  mask.ScanLine(0)[1] = 200;
  auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.PaletteAlphaAllowed = true;
    s.SetMask(&mask);
  }));
  Header h = HeaderOf(chunks);
  EXPECT_EQ(h.ColourType, 4);
  EXPECT_EQ(h.Depth, 8);
  EXPECT_EQ(Find(chunks, "PLTE")->Data, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  // Byte 5 of the private chunk flags this layout; byte 4 flags the row transform, as the row
  // tests below check.
  EXPECT_EQ(Find(chunks, "tpNG")->Data[5], 1);
  // After the filter byte, each pixel is its index and then 255 minus its mask byte: index 1 with
  // alpha 255, then index 0 with alpha 55.
  EXPECT_EQ(InflatedImageData(chunks), (std::vector<uint8_t>{0, 1, 255, 0, 55}));
  // Not for grey output, and not without a usable mask.
  auto grey = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.PaletteAlphaAllowed = true;
    s.Grayscale = true;
    s.SetMask(&mask);
  }));
  // Grey output keeps the flag at 0 and writes no palette.
  EXPECT_EQ(Find(grey, "tpNG")->Data[5], 0);
  EXPECT_EQ(Find(grey, "PLTE"), nullptr);
  auto noMask = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.PaletteAlphaAllowed = true; }));
  // Without a mask the same bitmap is an ordinary palette image, colour type 3.
  EXPECT_EQ(HeaderOf(noMask).ColourType, 3);
}

TEST(WriterFormat, TheImageItselfIsNeverItsMask) {
  Dib dib(4, 4, PixelFormat::Bits8);
  // 256 zeroed entries make an 8-bit image that grey output may pair with a mask.
  dib.SetPalette(std::vector<PaletteEntry>(256));
  auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.Grayscale = true;
    s.SetMask(&dib);
  }));
  // Colour type 0 rather than 4: a bitmap given as its own mask adds no alpha.
  EXPECT_EQ(HeaderOf(chunks).ColourType, 0);
}

TEST(WriterFormat, PaletteAndSamplesAsStored) {
  Dib dib(3, 2, PixelFormat::Bits8);
  dib.SetPalette({{3, 2, 1, 0}, {6, 5, 4, 0}, {9, 8, 7, 0}});
  uint8_t rows[2][3] = {{0, 1, 2}, {2, 2, 1}};
  for (int y = 0; y < 2; ++y) std::memcpy(dib.ScanLine(y), rows[y], 3);
  auto chunks = Chunks(Encode(dib));
  EXPECT_EQ(Find(chunks, "PLTE")->Data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Each row is filter byte 0 followed by the indices unchanged.
  EXPECT_EQ(InflatedImageData(chunks), (std::vector<uint8_t>{0, 0, 1, 2, 0, 2, 2, 1}));
}

TEST(WriterFormat, FourthByteOf32BitPixelsAndMaskAsAlpha) {
  Dib dib(2, 1, PixelFormat::Bits32);
  const uint8_t px[8] = {10, 20, 30, 99, 40, 50, 60, 77};  // blue, green, red, unused
  std::memcpy(dib.ScanLine(0), px, 8);
  // Stored blue, green, red and a fourth byte; the output has red, green, blue and drops the
  // fourth byte: one filter byte and two 3-byte pixels.
  EXPECT_EQ(InflatedImageData(Chunks(Encode(dib))), (std::vector<uint8_t>{0, 30, 20, 10, 60, 50, 40}));
  Dib mask(2, 1, PixelFormat::Bits8);
  mask.ScanLine(0)[0] = 0;    // opaque
  mask.ScanLine(0)[1] = 255;  // fully transparent
  auto withMask = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) { s.SetMask(&mask); }));
  // With the mask each pixel gains a fourth sample, 255 minus the mask byte: 0 becomes 255 and 255
  // becomes 0.
  EXPECT_EQ(InflatedImageData(withMask), (std::vector<uint8_t>{0, 30, 20, 10, 255, 60, 50, 40, 0}));
}

TEST(WriterFormat, FifteenBitRowsHoldSixteenBitWords) {
  // 23 pixels of 5-5-5 are 46 bytes, though 23 x 15 bits fit in 44.
  Dib dib(23, 2, PixelFormat::Bits15);
  // 46 bytes rounded up to a multiple of 4 gives a stride of 48.
  EXPECT_EQ(dib.Stride(), 48);
  uint16_t white = 0x7FFF;
  // Offset 44 is pixel 22, two bytes per pixel.
  std::memcpy(dib.ScanLine(1) + 44, &white, 2);
  EXPECT_EQ(dib.ColorAt(22, 1), Rgb(255, 255, 255));
  std::vector<uint8_t> data = InflatedImageData(Chunks(Encode(dib)));
  // The last three bytes of the image data are that pixel widened to 8 bits a channel.
  EXPECT_EQ(std::vector<uint8_t>(data.end() - 3, data.end()), (std::vector<uint8_t>{255, 255, 255}));
}

TEST(WriterFormat, HighColourWidening) {
  Dib d15(1, 1, PixelFormat::Bits15), d16(1, 1, PixelFormat::Bits16);
  // 5-5-5: red 31, green 16, blue 1; 5-6-5: red 1, green 63, blue 16.
  uint16_t w15 = 31 << 10 | 16 << 5 | 1, w16 = 1 << 11 | 63 << 5 | 16;
  std::memcpy(d15.ScanLine(0), &w15, 2);
  std::memcpy(d16.ScanLine(0), &w16, 2);
  auto c15 = Chunks(Encode(d15));
  auto c16 = Chunks(Encode(d16));
  // A 5-bit value v widens to v << 3 | v >> 2: 31 gives 248 | 7 = 255, 16 gives 132 and 1 gives 8,
  // written red, green, blue.
  EXPECT_EQ(InflatedImageData(c15), (std::vector<uint8_t>{0, 255, 132, 8}));
  // The 6-bit green widens as v << 2 | v >> 4: 63 gives 252 | 3 = 255.
  EXPECT_EQ(InflatedImageData(c16), (std::vector<uint8_t>{0, 8, 255, 132}));
  // sBIT records the source bits of each channel, so a reader knows the 8-bit samples came from 5
  // or 6 bits.
  EXPECT_EQ(Find(c15, "sBIT")->Data, (std::vector<uint8_t>{5, 5, 5}));
  EXPECT_EQ(Find(c16, "sBIT")->Data, (std::vector<uint8_t>{5, 6, 5}));
  Dib mask(1, 1, PixelFormat::Bits8);
  auto masked = Chunks(Encode(d16, [&](TZUZIZIWriteStream& s) { s.SetMask(&mask); }));
  // With a mask the alpha channel adds a fourth entry of 8.
  EXPECT_EQ(Find(masked, "sBIT")->Data, (std::vector<uint8_t>{5, 6, 5, 8}));
}

TEST(WriterFormat, OneBitGreyWritesWhiteAsOne) {
  Dib dib(8, 1, PixelFormat::Bits1);
  // The pixels hold indices 1, 0, 1, then zeros.
  dib.ScanLine(0)[0] = 0b10100000;
  dib.SetPalette({{255, 255, 255, 0}, {0, 0, 0, 0}});  // white, black
  auto grey = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Grayscale = true; }));
  // With entry 0 white, every bit is flipped so that 1 means white in the grey output.
  EXPECT_EQ(InflatedImageData(grey), (std::vector<uint8_t>{0, 0b01011111}));
  dib.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});  // black, white: as stored
  grey = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Grayscale = true; }));
  EXPECT_EQ(InflatedImageData(grey), (std::vector<uint8_t>{0, 0b10100000}));
}

TEST(WriterFormat, GreyLevelsFromThePalette) {
  Dib dib(3, 1, PixelFormat::Bits8);
  dib.SetPalette({{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}});  // red, green, blue
  const uint8_t row[3] = {0, 1, 2};
  std::memcpy(dib.ScanLine(0), row, 3);
  auto chunks = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Grayscale = true; }));
  // The grey levels are those of Grey: red 76, green 149, blue 28, each after the filter byte 0.
  EXPECT_EQ(InflatedImageData(chunks), (std::vector<uint8_t>{0, 76, 149, 28}));
  // Without palette entries the indices are the grey levels.
  dib.SetPalette({});
  chunks = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Grayscale = true; }));
  EXPECT_EQ(InflatedImageData(chunks), (std::vector<uint8_t>{0, 0, 1, 2}));
}

TEST(WriterFormat, PaletteBitmapWithoutEntriesGetsTheGreyRamp) {
  Dib dib(2, 1, PixelFormat::Bits4);
  auto chunks = Chunks(Encode(dib));
  ASSERT_NE(Find(chunks, "PLTE"), nullptr);
  // A 4-bit bitmap with no entries gets 16 entries of three bytes.
  EXPECT_EQ(Find(chunks, "PLTE")->Data.size(), 16u * 3);
  // Byte 3 is the first byte of entry 1: the ramp steps by 255 / 15 = 17.
  EXPECT_EQ(Find(chunks, "PLTE")->Data[3], 17);
}

TEST(WriterFormat, NoMorePaletteEntriesThanTheDepthAddresses) {
  Dib dib(3, 1, PixelFormat::Bits1);
  dib.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}, {4, 5, 6, 0}});
  auto chunks = Chunks(Encode(dib));
  // One bit addresses two entries, so only 6 bytes are written although four entries are set.
  EXPECT_EQ(Find(chunks, "PLTE")->Data.size(), 6u);
}

TEST(WriterFormat, InterlaceByteIsAdam7OnlyForOne) {
  Dib dib = TestBitmap(9, 9, PixelFormat::Bits8);
  auto chunks = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Interlace = 2; }));
  // Only the value 1 asks for Adam7; 2 writes an interlace byte of 0.
  EXPECT_EQ(HeaderOf(chunks).Interlace, 0);
  // Nine rows, each of 9 index bytes plus the filter byte.
  EXPECT_EQ(InflatedImageData(chunks).size(), 9u * 10);  // nine plain rows
}

TEST(WriterFormat, AnEmptyBitmapIsRefused) {
  Dib empty;
  try {
    Encode(empty);
    FAIL() << "no error";
  } catch (const EZUZIZI& e) {
    // An empty bitmap raises EZUZIZI with this exact message instead of writing a file.
    EXPECT_STREQ(e.what(), "Write Image (PNG): Write Error");
  }
}

// ---------------------------------------------------------------------------
// Chunks: order, conditions, layouts.

TEST(WriterChunks, OrderWithEveryChunkPresent) {
  Dib dib = TestBitmap(4, 3, PixelFormat::Bits8);
  std::array<uint32_t, 8> primaries{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  std::array<uint8_t, 4> gif{1, 0, 0, 10};
  auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.Comment = "abc";
    s.Gamma = 0.45455;
    s.Primaries = &primaries;
    s.GifExtension = &gif;
    // One byte per channel, low byte first, as the sBIT cases below show.
    s.SignificantBits = 0x00080808;
    // The top byte 0x01 marks the low bits as a palette index, here index 2.
    s.BackgroundColor = 0x01000002;
    s.TransparentColor = 0x01000003;
    s.PhysX = s.PhysY = 3780;
    s.PhysUnit = 1;
    // A small IDAT size splits the image data over several chunks.
    s.SetIdatSize(256);
  }));
  std::vector<std::string> types = ChunkTypes(chunks);
  std::vector<std::string> expected = {"IHDR", "tIME", "tEXt", "tEXt", "tpNG", "gIFg", "gAMA", "cHRM",
                                       "sBIT", "PLTE", "bKGD", "tRNS", "pHYs"};
  // At least one IDAT and the IEND must follow the listed chunks.
  ASSERT_GT(types.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + long(expected.size())), expected);
  for (size_t i = expected.size(); i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT");
  EXPECT_EQ(types.back(), "IEND");
  EXPECT_TRUE(chunks.back().Data.empty());

  EXPECT_EQ(chunks[1].Data, (std::vector<uint8_t>{0x07, 0xEA, 12, 12, 15, 4, 5}));  // the injected clock
  // A tEXt chunk is a keyword, a NUL byte and the text.
  EXPECT_EQ(std::string(chunks[2].Data.begin(), chunks[2].Data.end()), std::string("Comment\0abc", 11));
  EXPECT_EQ(std::string(chunks[3].Data.begin(), chunks[3].Data.end()), std::string("Software\0ZUZIZI ver 3.4", 23));
  EXPECT_EQ(chunks[4].Data, (std::vector<uint8_t>{'V', 'A', 'V', '3', 0, 0, 0, 0}));
  EXPECT_EQ(chunks[5].Data, (std::vector<uint8_t>{1, 0, 0, 10}));
  // Gamma is written times 100000: 0.45455 gives 45455.
  EXPECT_EQ(testing::LongBE(chunks[6].Data.data()), 45455u);
  // The eighth 4-byte value of cHRM starts at offset 28.
  EXPECT_EQ(testing::LongBE(&chunks[7].Data[28]), 6000u);
  EXPECT_EQ(chunks[8].Data, (std::vector<uint8_t>{8, 8, 8}));
  // A palette image gets a one-byte bKGD, the index itself.
  EXPECT_EQ(chunks[10].Data, (std::vector<uint8_t>{2}));
  // tRNS for a palette lists an alpha for each entry up to the chosen one: entries 0 to 2 opaque,
  // entry 3 transparent.
  EXPECT_EQ(chunks[11].Data, (std::vector<uint8_t>{255, 255, 255, 0}));
  // 3780 is 0x0EC4 in each big-endian word, followed by the unit byte.
  EXPECT_EQ(chunks[12].Data, (std::vector<uint8_t>{0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1}));
}

TEST(WriterChunks, MinimalFileHasOnlySoftwareAndPrivateChunk) {
  Dib dib = TestBitmap(4, 3, PixelFormat::Bits24);
  auto types = ChunkTypes(Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.UseCurrentTime = false; })));
  // Without a clock time and with no stored time, only the Software text and the private chunk
  // join the required chunks.
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tEXt", "tpNG", "IDAT", "IEND"}));
}

TEST(WriterChunks, TimeStamp) {
  Dib dib = TestBitmap(2, 2, PixelFormat::Bits24);
  struct Case {
    const char* name;
    bool useCurrent;
    std::optional<PngTime> modTime;
    bool written;
  } cases[] = {
      {"current time from the clock", true, std::nullopt, true},
      {"stored time", false, PngTime{1999, 1, 31, 23, 59, 60}, true},
      {"second 61 is not a time", false, PngTime{1999, 1, 31, 23, 59, 61}, false},
      {"year 0", false, PngTime{0, 1, 1, 0, 0, 0}, false},
      {"month 13", false, PngTime{2000, 13, 1, 0, 0, 0}, false},
      {"day 0", false, PngTime{2000, 1, 0, 0, 0, 0}, false},
      {"hour 24", false, PngTime{2000, 1, 1, 24, 0, 0}, false},
      {"minute 60", false, PngTime{2000, 1, 1, 0, 60, 0}, false},
      {"no stored time", false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.UseCurrentTime = c.useCurrent;
      // The pointer is to the value inside the case array, which lives for the whole loop.
      s.ModTime = c.modTime ? &*c.modTime : nullptr;
    }));
    const Chunk* t = Find(chunks, "tIME");
    ASSERT_EQ(t != nullptr, c.written);
    // Byte 6 of tIME is the second, after a 2-byte year, month, day, hour and minute.
    if (t && c.modTime) { EXPECT_EQ(t->Data[6], c.modTime->Second); }
  }
  // The system clock by default: this year, in UTC.
  TZUZIZIWriteStream plain;
  // The default clock is the system clock in UTC, so the year can only be checked for a lower
  // bound.
  PngTime now = plain.Clock();
  EXPECT_GE(now.Year, 2024);
}

TEST(WriterChunks, GammaCommentAndTextConditions) {
  Dib dib = TestBitmap(2, 2, PixelFormat::Bits24);
  // Zero and negative gamma are both treated as unset.
  EXPECT_EQ(Find(Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Gamma = 0; })), "gAMA"), nullptr);
  EXPECT_EQ(Find(Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Gamma = -1; })), "gAMA"), nullptr);
  auto g = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Gamma = 1.0; }));
  EXPECT_EQ(testing::LongBE(Find(g, "gAMA")->Data.data()), 100000u);
  // A value read from a file (n / 100000) is written back as n, although the
  // product of the double falls just short of n for many n (7, 13, 28, ...).
  for (uint32_t n : {7u, 13u, 28u, 45455u, 220000u}) {
    // The writer can neither simply truncate, which would turn 7 into 6, nor round to nearest,
    // since 0.4545599 below must give 45455, not 45456.
    auto c = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) { s.Gamma = n / 100000.0; }));
    EXPECT_EQ(testing::LongBE(Find(c, "gAMA")->Data.data()), n);
  }
  // A true fraction is still cut off.
  auto f = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) { s.Gamma = 0.4545599; }));
  EXPECT_EQ(testing::LongBE(Find(f, "gAMA")->Data.data()), 45455u);
  // An empty comment writes only the Software chunk.
  auto t = Chunks(Encode(dib));
  int texts = 0;
  // Counts the tEXt chunks; only the Software one is expected.
  for (const Chunk& c : t) texts += c.Type == "tEXt";
  EXPECT_EQ(texts, 1);
}

TEST(WriterChunks, PrimariesNeedTheirFirstTwoValues) {
  Dib dib = TestBitmap(2, 2, PixelFormat::Bits24);
  std::array<uint32_t, 8> noWhite{0, 32900, 1, 1, 1, 1, 1, 1};
  // A first value of 0 is enough to drop cHRM, even though the others are set.
  EXPECT_EQ(Find(Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) { s.Primaries = &noWhite; })), "cHRM"), nullptr);
  std::array<uint8_t, 4> noGif{};
  // A GIF extension of all zero bytes writes no gIFg.
  EXPECT_EQ(Find(Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) { s.GifExtension = &noGif; })), "gIFg"), nullptr);
}

TEST(WriterChunks, SignificantBits) {
  struct Case {
    const char* name;
    PixelFormat format;
    bool grey;
    int32_t value;
    std::vector<uint8_t> expected;  // empty: no chunk
  } cases[] = {
      {"colour from the settings", PixelFormat::Bits24, false, 0x00060708, {8, 7, 6}},
      {"none when 0", PixelFormat::Bits24, false, 0, {}},
      {"none in grey mode", PixelFormat::Bits24, true, 0x00060708, {}},
      {"palette keeps three bytes", PixelFormat::Bits8, false, 0x00050505, {5, 5, 5}},
      {"depths beyond 8 bits are limited to the 8-bit samples", PixelFormat::Bits24, false, 0x00100C10, {8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib = TestBitmap(2, 2, c.format);
    auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.Grayscale = c.grey;
      s.SignificantBits = c.value;
    }));
    const Chunk* sbit = Find(chunks, "sBIT");
    if (c.expected.empty()) {
      EXPECT_EQ(sbit, nullptr);
    } else {
      ASSERT_NE(sbit, nullptr);
      EXPECT_EQ(sbit->Data, c.expected);
    }
  }
}

TEST(WriterChunks, BackgroundAndTransparency) {
  // Palette: black, grey 128, white, red.
  std::vector<PaletteEntry> palette = {{0, 0, 0, 0}, {128, 128, 128, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
  Dib mask(2, 2, PixelFormat::Bits8);
  struct Case {
    const char* name;
    PixelFormat format;
    bool grey;
    bool mask;
    int32_t background, transparent;
    std::vector<uint8_t> bkgd, trns;  // empty: no chunk
  } cases[] = {
      {"palette index", PixelFormat::Bits8, false, false, 0x01000002, 0x01000001, {2}, {255, 0}},
      {"palette colour mapped to the nearest entry", PixelFormat::Bits8, false, false, int32_t(Rgb(250, 10, 10)),
       int32_t(Rgb(120, 130, 128)), {3}, {255, 0}},
      {"palette index beyond the palette", PixelFormat::Bits8, false, false, 0x01000009, 0x01000004, {}, {}},
      {"colour", PixelFormat::Bits24, false, false, int32_t(Rgb(1, 2, 3)), int32_t(Rgb(4, 5, 255)),
       {0, 1, 0, 2, 0, 3}, {0, 4, 0, 5, 0, 255}},
      {"colour with a mask has no tRNS", PixelFormat::Bits24, false, true, int32_t(Rgb(1, 2, 3)),
       int32_t(Rgb(4, 5, 6)), {0, 1, 0, 2, 0, 3}, {}},
      {"grey from a palette index", PixelFormat::Bits8, true, false, 0x01000003, 0x01000002, {0, 76}, {0, 255}},
      {"grey from a colour", PixelFormat::Bits24, true, false, int32_t(Rgb(0, 255, 0)), int32_t(Rgb(0, 0, 255)),
       {0, 149}, {0, 28}},
      {"grey with alpha has no tRNS", PixelFormat::Bits8, true, true, -1, 0x01000002, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib dib(2, 2, c.format);
    // Only images of 8 bits or fewer get the palette.
    if (BitsOf(c.format) <= 8) dib.SetPalette(palette);
    auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.Grayscale = c.grey;
      if (c.mask) s.SetMask(&mask);
      s.BackgroundColor = c.background;
      s.TransparentColor = c.transparent;
    }));
    const Chunk* b = Find(chunks, "bKGD");
    const Chunk* t = Find(chunks, "tRNS");
    EXPECT_EQ(b ? b->Data : std::vector<uint8_t>{}, c.bkgd);
    EXPECT_EQ(t ? t->Data : std::vector<uint8_t>{}, c.trns);
  }
}

TEST(WriterChunks, LowDepthGreyBackground) {
  Dib dib(2, 2, PixelFormat::Bits1);
  dib.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
  auto one = Chunks(Encode(dib, [](TZUZIZIWriteStream& s) {
    s.Grayscale = true;
    s.BackgroundColor = int32_t(Rgb(200, 200, 200));
  }));
  // Grey 200 reduced to one bit keeps its top bit, 1.
  EXPECT_EQ(Find(one, "bKGD")->Data, (std::vector<uint8_t>{0, 1}));
  Dib four(2, 2, PixelFormat::Bits4);
  auto c4 = Chunks(Encode(four, [](TZUZIZIWriteStream& s) {
    s.Grayscale = true;
    s.BackgroundColor = int32_t(Rgb(200, 200, 200));
  }));
  // At four bits the level is 200 >> 4 = 12.
  EXPECT_EQ(Find(c4, "bKGD")->Data, (std::vector<uint8_t>{0, 12}));
}

#if VELT_HAVE_LIBPNG
// Metadata that does not fit the output (an sBIT deeper than the samples, a
// palette index beyond the palette, a 1-bit image with four palette entries)
// never makes the file invalid: libpng reads every combination without a
// warning.
TEST(WriterChunks, EveryMetadataCombinationIsValidPng) {
  std::array<uint32_t, 8> primaries{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  std::array<uint8_t, 4> gif{1, 0, 0, 10};
  const int32_t values[] = {0x01000001, 0x010000FF, 0x01FFFFFF, int32_t(Rgb(200, 100, 50))};
  // sBIT values of 8, 16 and 5 bits against every depth, so some exceed the samples they describe.
  const int32_t significant[] = {0x08080808, 0x10101010, 0x00000005};
  // Seven formats, two output modes, with and without mask, four values and three sBIT settings
  // give 336 encodes.
  for (PixelFormat format : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits15,
                             PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32}) {
    for (bool grey : {false, true}) {
      for (bool withMask : {false, true}) {
        for (int32_t value : values) {
          for (int32_t sbit : significant) {
            SCOPED_TRACE(::testing::Message() << "bits " << BitsOf(format) << (grey ? " grey" : "")
                                              << (withMask ? " mask" : "") << std::hex << " value " << value
                                              << " sBIT " << sbit);
            Dib dib = TestBitmap(11, 7, format);
            // Four entries on a 1-bit image, more than its two indices address.
            if (BitsOf(format) == 1) dib.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}, {1, 2, 3, 0}, {4, 5, 6, 0}});
            Dib mask = TestMask(11, 7);
            std::vector<uint8_t> png = Encode(dib, [&](TZUZIZIWriteStream& s) {
              s.Grayscale = grey;
              if (withMask) s.SetMask(&mask);
              // The comment ends in CR LF to test text the writer has to accept.
              s.Comment = "abc\r\n";
              s.Gamma = 0.45455;
              s.Primaries = &primaries;
              s.GifExtension = &gif;
              s.SignificantBits = sbit;
              s.BackgroundColor = value;
              s.TransparentColor = value;
              s.PhysUnit = 2;
              // The largest int32 as pixels per unit, with the per-inch unit that is converted.
              s.PhysX = s.PhysY = 2147483647;
            });
            EXPECT_NO_THROW(testing::DecodeWithLibpng(png));
          }
        }
      }
    }
  }
}
#endif

TEST(WriterChunks, PhysicalPixelSize) {
  struct Case {
    uint8_t unit;
    int32_t x, y;
    uint32_t outX, outY;
    int outUnit;
    bool written;
  } cases[] = {
      {0, 1, 2, 1, 2, 0, true},         {1, 3780, 3780, 3780, 3780, 1, true},
      {2, 72, 96, 2834, 3779, 1, true},  // per inch to per metre, truncated
      {7, 5, 6, 5, 6, 0, true},         {1, 0, 3780, 0, 0, 0, false},
      {1, 3780, -1, 0, 0, 0, false},
  };
  Dib dib = TestBitmap(2, 2, PixelFormat::Bits24);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "unit " << int(c.unit) << " " << c.x << "," << c.y);
    auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.PhysUnit = c.unit;
      s.PhysX = c.x;
      s.PhysY = c.y;
    }));
    const Chunk* p = Find(chunks, "pHYs");
    ASSERT_EQ(p != nullptr, c.written);
    if (!p) continue;
    EXPECT_EQ(testing::LongBE(&p->Data[0]), c.outX);
    EXPECT_EQ(testing::LongBE(&p->Data[4]), c.outY);
    EXPECT_EQ(p->Data[8], c.outUnit);
  }
}

TEST(WriterChunks, IdatSizeSetterLimits) {
  TZUZIZIWriteStream s;
  // The setter takes 256 to 100000 inclusive; 255, 100001, 0 and -1 throw this message.
  for (int32_t bad : {255, 100001, 0, -1}) {
    try {
      s.SetIdatSize(bad);
      ADD_FAILURE() << bad << " accepted";
    } catch (const EZUZIZI& e) {
      EXPECT_STREQ(e.what(), "Write PNG Param: Err IDAT Size(min:256  max:100000)");
    }
  }
  s.SetIdatSize(256);
  EXPECT_EQ(s.IdatSize, 256);
  s.SetIdatSize(100000);
  EXPECT_EQ(s.IdatSize, 100000);
}

TEST(WriterChunks, IdatChunksAreFullUpToTheLast) {
  Dib dib = TestBitmap(64, 64, PixelFormat::Bits24);
  // Assigning the field directly skips the setter's check, and 0 then falls back to 32768.
  for (int32_t size : {256, 1000, 100000, 0 /* falls back to 32768 */}) {
    SCOPED_TRACE(size);
    auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
      s.IdatSize = size;
      // 64 rows of 192 bytes plus a filter byte make 12352 bytes before the stored blocks'
      // overhead.
      s.CompressionLevel = 0;  // stored: about 12 KiB of image data
    }));
    std::vector<size_t> sizes;
    for (const Chunk& c : chunks)
      if (c.Type == "IDAT") sizes.push_back(c.Data.size());
    size_t full = size == 0 ? 32768 : size_t(size);
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], full);
    EXPECT_GT(sizes.back(), 0u);
    EXPECT_LE(sizes.back(), full);
    // 12352 bytes in 256-byte chunks need more than 40 of them.
    if (size == 256) { EXPECT_GT(sizes.size(), 40u); }
  }
}

TEST(WriterChunks, CompressionLevels) {
  Dib dib = TestBitmap(64, 64, PixelFormat::Bits8);
  size_t stored = Encode(dib, [](TZUZIZIWriteStream& s) { s.CompressionLevel = 0; }).size();
  size_t best = Encode(dib, [](TZUZIZIWriteStream& s) { s.CompressionLevel = 9; }).size();
  size_t outOfRange = Encode(dib, [](TZUZIZIWriteStream& s) { s.CompressionLevel = 12; }).size();
  size_t defaulted = Encode(dib).size();
  // Stored output is larger than the 64 rows of 64 bytes plus filter byte.
  EXPECT_GT(stored, 64u * 65);
  EXPECT_LT(best, stored);
  // A level out of range gives the same size as the default level.
  EXPECT_EQ(outOfRange, defaulted);
}

// ---------------------------------------------------------------------------
// The adaptive filter.

TEST(AdaptiveFilter, Score) {
  // 20 bytes: the type byte and 19 samples.
  std::vector<uint8_t> nine(20);
  // Values 0 and 1 appear three times (at 0, 9, 18 and 1, 10, 19), the other seven twice.
  for (int i = 0; i < 20; ++i) nine[i] = uint8_t(i % 9);  // 9 distinct values: counts 3,3,2,...
  std::vector<uint8_t> twenty(20);
  for (int i = 0; i < 20; ++i) twenty[i] = uint8_t(i);
  std::vector<uint8_t> eight(20);
  for (int i = 0; i < 20; ++i) eight[i] = uint8_t(i % 8);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* row;
    int dataBits;
    bool uniform;
    int64_t score;
  } cases[] = {
      // 20 / 1.5 / 9 * 1000 = 1481.48..., (3 + 3 + 2) / 20 * 1000 = 400
      {"nine values, 8-bit data", &nine, 8, false, 1881},
      // 20 / 1.5 / 9 * 1500 = 2222.2..., (3 + 3) / 20 * 1000 = 300
      {"nine values, 4-bit data", &nine, 4, false, 2522},
      // 20 / 1.5 / 20 * 1000 = 666.6..., 3 / 20 * 1000 = 150
      {"all different", &twenty, 24, false, 816},
      {"eight values are uniform", &eight, 8, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterScore s = ScoreFilteredRow(c.row->data(), int(c.row->size()), c.dataBits);
    EXPECT_EQ(s.Uniform, c.uniform);
    if (!c.uniform) { EXPECT_EQ(s.Score, c.score); }
  }
}

// The filter type chosen for each row of an 8-bit grey image.
std::vector<int> ChosenFilters(const Dib& dib, bool grey) {
  auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.FilterMode = 0;
    s.Grayscale = grey;
  }));
  Header h = HeaderOf(chunks);
  // Used here only with 24-bit colour, colour type 2, and with a 4-bit palette, where one sample
  // per pixel is right.
  int bits = h.Depth * (h.ColourType == 2 ? 3 : 1);
  size_t rowLength = (size_t(dib.Width()) * bits + 7) / 8 + 1;
  std::vector<uint8_t> data = InflatedImageData(chunks);
  std::vector<int> types;
  // The first byte of each row is its filter type.
  for (size_t at = 0; at < data.size(); at += rowLength) types.push_back(data[at]);
  return types;
}

TEST(AdaptiveFilter, ChoicePerRow) {
  const int w = 64;
  Dib dib(w, 4, PixelFormat::Bits24);
  std::mt19937 rng(5);
  for (int x = 0; x < w * 3; ++x) {
    // Each byte is 7 more than the one before, so Sub, subtracting the byte one 3-byte pixel back,
    // leaves 21 in every byte past the first pixel.
    dib.ScanLine(0)[x] = uint8_t(x * 7);                  // a ramp: Sub makes it uniform
    dib.ScanLine(1)[x] = uint8_t(rng());                   // noise: any filter may win
    // Each byte is one more than the byte above, so Up leaves 1 everywhere.
    dib.ScanLine(2)[x] = uint8_t(dib.ScanLine(1)[x] + 1);  // the noise one brighter: Up is uniform
    dib.ScanLine(3)[x] = 9;                                // one value: None at once
  }
  std::vector<int> chosen = ChosenFilters(dib, false);
  ASSERT_EQ(chosen.size(), 4u);
  // PNG filter types: 1 Sub, 2 Up, 0 None; the noise row is not checked.
  EXPECT_EQ(chosen[0], 1);
  EXPECT_EQ(chosen[2], 2);
  EXPECT_EQ(chosen[3], 0);
}

TEST(AdaptiveFilter, FourBitRowsStayUnfiltered) {
  Dib dib = TestBitmap(40, 12, PixelFormat::Bits4);
  // Adaptive filtering never filters 4-bit palette rows.
  for (int t : ChosenFilters(dib, false)) EXPECT_EQ(t, 0);
}

// ---------------------------------------------------------------------------
// Row transform, progress and failures.

TEST(WriterRows, TransformSeesEveryRowAndIsFlagged) {
  Dib dib = TestBitmap(9, 9, PixelFormat::Bits8);
  std::vector<int> rows;
  auto chunks = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.Interlace = 1;
    s.RowKey = "key";
    s.OnEncodeRow = [&](TZUZIZIWriteStream&, uint8_t* row, const std::string& key, int number, int length) {
      EXPECT_EQ(key, "key");
      rows.push_back(number);
      for (int i = 0; i < length; ++i) row[i] ^= 0x5A;
    };
  }));
  std::vector<int> expected(rows.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = int(i);
  // Row numbers run from 0 across all Adam7 passes in the order they are written.
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(rows.size(), 19u);  // Adam7 pass heights of 9 rows: 2, 2, 1, 3, 2, 5, 4
  // Byte 4 of the private chunk tells a reader that rows were transformed.
  EXPECT_EQ(Find(chunks, "tpNG")->Data[4], 1);
  // Non-interlaced, filter None: the written samples are the changed ones.
  auto plain = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.RowKey = "k";
    s.OnEncodeRow = [](TZUZIZIWriteStream&, uint8_t* row, const std::string&, int, int length) {
      for (int i = 0; i < length; ++i) row[i] ^= 0xFF;
    };
  }));
  std::vector<uint8_t> data = InflatedImageData(plain);
  // data[0] is the filter byte, so data[1] is the first sample of row 0, inverted.
  EXPECT_EQ(data[1], uint8_t(~dib.ScanLine(0)[0]));
  // Filter Up takes the row above as it was written, transformed.
  auto up = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    // Mode 3 asks for PNG filter type 2, Up.
    s.FilterMode = 3;
    s.RowKey = "k";
    s.OnEncodeRow = [](TZUZIZIWriteStream&, uint8_t* row, const std::string&, int number, int length) {
      for (int i = 0; i < length; ++i) row[i] = uint8_t(row[i] + 1 + number);
    };
  }));
  data = InflatedImageData(up);
  // Nine 8-bit samples plus the filter byte.
  const size_t rowLength = 10;
  for (int i = 0; i < 9; ++i) {
    // Row 0 was written with 1 added and row 1 with 2 added; Up stores the difference of those
    // transformed bytes.
    uint8_t above = uint8_t(dib.ScanLine(0)[i] + 1), here = uint8_t(dib.ScanLine(1)[i] + 2);
    EXPECT_EQ(data[rowLength + 1 + i], uint8_t(here - above)) << "column " << i;
  }
  // Without a key no handler runs and the flag stays 0.
  bool called = false;
  auto unkeyed = Chunks(Encode(dib, [&](TZUZIZIWriteStream& s) {
    s.OnEncodeRow = [&](TZUZIZIWriteStream&, uint8_t*, const std::string&, int, int) { called = true; };
  }));
  EXPECT_FALSE(called);
  // With no key the handler is not called and byte 4 of the private chunk stays 0.
  EXPECT_EQ(Find(unkeyed, "tpNG")->Data[4], 0);
}

TEST(WriterRows, ProgressStartsRisesAndEnds) {
  Dib dib = TestBitmap(8, 40, PixelFormat::Bits24);
  std::vector<std::pair<ProgressStage, int>> seen;
  dib.OnProgress = [&](Dib& sender, ProgressStage stage, int percent, bool redraw, const Rect& rect,
                       const std::string& message) {
    EXPECT_EQ(&sender, &dib);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(rect.right, 0);
    EXPECT_TRUE(message.empty());
    seen.emplace_back(stage, percent);
  };
  Encode(dib);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front(), std::make_pair(ProgressStage::Starting, 0));
  EXPECT_EQ(seen.back(), std::make_pair(ProgressStage::Ending, 100));
  // The header phase takes 30 % of the 99 still open.
  EXPECT_EQ(seen[1], std::make_pair(ProgressStage::Running, 29));
  for (size_t i = 1; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, ProgressStage::Running);
    EXPECT_GT(seen[i].second, seen[i - 1].second);
    // Running values stay at 99 or below; only the Ending call reports 100.
    EXPECT_LE(seen[i].second, 99);
  }
}

// Counts the bytes written and throws FileError as soon as a write would pass room; the other
// members report that count or do nothing.
class FailingStream : public ByteStream {
public:
  explicit FailingStream(int64_t room) : room_(room) {}
  int64_t Size() override { return written_; }
  int64_t Position() override { return written_; }
  void Seek(int64_t) override {}
  int64_t Read(void*, int64_t) override { return 0; }
  void Write(const void*, int64_t count) override {
    if (written_ + count > room_) throw FileError("disk.png", "No space left on device");
    written_ += count;
  }

private:
  int64_t room_;
  int64_t written_ = 0;
};

TEST(WriterRows, TargetFailurePropagatesUnchanged) {
  Dib dib = TestBitmap(300, 300, PixelFormat::Bits24);
  // Room 0 fails on the first write, 100 in the header chunks, and 70000 inside the roughly 270 KB
  // of stored image data.
  for (int64_t room : {0, 100, 70000}) {
    FailingStream target(room);
    TZUZIZIWriteStream writer;
    writer.CompressionLevel = 0;
    // The stream's FileError must reach the caller as it is, not converted into EZUZIZI.
    EXPECT_THROW(writer.EncodeFromBitmap(dib, target), FileError) << room;
  }
}

// ---------------------------------------------------------------------------
// The buffered write stream.

class RecordingStream : public ByteStream {
public:
  // Logs the size of every Write and appends its bytes, so a test can see how the buffer was
  // flushed.
  int64_t Size() override { return int64_t(bytes.size()); }
  int64_t Position() override { return int64_t(bytes.size()); }
  void Seek(int64_t) override {}
  int64_t Read(void*, int64_t) override { return 0; }
  void Write(const void* src, int64_t count) override {
    writes.push_back(count);
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + count);
  }
  std::vector<int64_t> writes;
  std::vector<uint8_t> bytes;
};

// The base write stream with no overrides, to test its buffering directly.
class PlainWriteStream : public TGLDCustomWriteStream {};

TEST(WriteStream, BuffersSmallBlocksAndPassesLargeOnes) {
  RecordingStream target;
  PlainWriteStream s;
  s.BeginWrite(target);
  std::vector<uint8_t> block(70000, 7);
  s.WriteBlock(block.data(), 65000);
  EXPECT_TRUE(target.writes.empty());
  // The buffer holds up to 65535 bytes.
  s.WriteBlock(block.data(), 535);  // 65,535 bytes: still fits
  EXPECT_TRUE(target.writes.empty());
  s.WriteBlock(block.data(), 1);  // would make 65,536: flush first
  EXPECT_EQ(target.writes, (std::vector<int64_t>{65535}));
  s.WriteLongBE(0x01020304);
  // The buffer already holds the 1-byte block and the 4 bytes of the word: 1 + 4 + 65519 = 65524.
  s.WriteBlock(block.data(), 65519);  // below the direct size: 65,524 bytes buffered
  EXPECT_EQ(target.writes, (std::vector<int64_t>{65535}));
  // Blocks of 65520 bytes or more skip the buffer; 65519 was still buffered.
  s.WriteBlock(block.data(), 65520);  // direct, after flushing the buffer
  EXPECT_EQ(target.writes, (std::vector<int64_t>{65535, 65524, 65520}));
  s.FlushBuffer();
  EXPECT_EQ(target.writes.size(), 3u);
  EXPECT_EQ(s.BytesWritten, 65535 + 65524 + 65520);
  // The first flush held 65535 bytes and the next buffer began with the 1-byte block, so the word
  // occupies bytes 65536 to 65539, most significant byte first.
  EXPECT_EQ(std::vector<uint8_t>(target.bytes.begin() + 65536, target.bytes.begin() + 65540),
            (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(WriteStream, LongBEFlushesWhenItWouldOverfill) {
  RecordingStream target;
  PlainWriteStream s;
  s.BeginWrite(target);
  std::vector<uint8_t> block(65532, 1);
  s.WriteBlock(block.data(), 65532);
  // 65532 + 4 = 65536 would pass 65535, so the buffer is flushed before the word is added.
  s.WriteLongBE(0xAABBCCDD);  // 65,536 would not fit
  EXPECT_EQ(target.writes, (std::vector<int64_t>{65532}));
  s.FlushBuffer();
  EXPECT_EQ(std::vector<uint8_t>(target.bytes.end() - 4, target.bytes.end()),
            (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(WriteStream, ZeroLengthBlockStopsEverything) {
  RecordingStream target;
  PlainWriteStream s;
  s.BeginWrite(target);
  uint8_t b = 1;
  s.WriteBlock(&b, 1);
  s.WriteBlock(&b, 0);
  // A zero-length block sets Stopped, after which every write and flush passes nothing on, so only
  // the first byte reaches the target.
  EXPECT_TRUE(s.Stopped);
  s.WriteBlock(&b, 1);
  s.WriteLongBE(5);
  s.FlushBuffer();
  EXPECT_EQ(target.bytes, (std::vector<uint8_t>{1}));
}

TEST(WriteStream, ProgressPhases) {
  struct Recorder : TGLDCustomWriteStream {
    std::vector<int> reported;
    bool DoProgress(int percent) override {
      reported.push_back(percent);
      return false;
    }
  } s;
  s.ResetProgress();
  // The phase may use 30 % of the 99 points left, 29 in all.
  s.BeginPhase(1, 10, 30);  // 29 of 99
  EXPECT_EQ(s.PhaseSpan, 29);
  // 5 of 10 steps: 29 * 5 / 10 = 14.5, cut to 14.
  s.UpdateProgress(5);  // 14
  // The same percentage is not reported twice.
  s.UpdateProgress(5);  // nothing new
  // 20 of 10 steps gives 58, beyond the phase's span, with no clamp.
  s.UpdateProgress(20);  // no clamp: 58
  // A share of 0 takes all the remaining 99 - 29 = 70, and one step of a total taken as 1 reaches
  // 99.
  s.BeginPhase(1, 0, 0);  // all of the remaining 70; total 0 counts as 1
  EXPECT_EQ(s.ProgressBase, 29);
  EXPECT_EQ(s.PhaseSpan, 70);
  s.UpdateProgress(1);  // 99
  s.EndProgress();
  // ResetProgress reports 0 and EndProgress 100, around the three phase values.
  EXPECT_EQ(s.reported, (std::vector<int>{0, 14, 58, 99, 100}));
}

}  // namespace
}  // namespace velt
