/*
 * Tests the PNG reader TZUZIZI by building files in memory with PngBuilder and loading them
 * through a MemoryStream, or through the buffered PlainStream, and then checking the EZUZIZI
 * message text or the decoded image, mask and metadata. Rows, PlainRaw and Adam7Raw produce raw
 * filtered scanlines. Idat takes those raw rows, while Chunk("IDAT", ...) takes bytes that are
 * already deflated. Load returns the error text, so an empty string means the load succeeded. Most
 * tests are tables of cases checked in one loop, and several check what a picture keeps after a
 * failed load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "png/graphic.h"
#include "png/png_reader.h"
#include "png/zuzizi.h"
#include "png_builder.h"

namespace velt {
namespace {

using testing_png::Bytes;
using testing_png::PlainStream;
using testing_png::PngBuilder;
using testing_png::Text;

// Raw rows with filter None: each row is its type byte and the given bytes.
Bytes Rows(std::initializer_list<Bytes> rows) {
  // For {{1, 2, 3}, {4}} the result is 0 1 2 3 0 4: a row of n samples takes n + 1 bytes.
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(0);
    for (std::uint8_t byte : row) raw.push_back(byte);  // not insert: GCC 12 warns wrongly at -O3 (-Warray-bounds)
  }
  return raw;
}

// Loads, returning the EZUZIZI text or "" when it loaded.
std::string Load(TZUZIZI& png, const Bytes& file) {
  // The stream reads straight from the caller's buffer, so `file` must stay alive for the whole
  // load.
  MemoryStream source(file.data(), file.size());
  // Only EZUZIZI is turned into text. Any other exception leaves the test body, and gtest reports
  // it as a failure.
  try {
    png.LoadFromStream(source);
  } catch (const EZUZIZI& e) {
    return e.what();
  }
  return "";
}

std::string LoadMessage(const Bytes& file) {
  // A fresh picture for each call keeps one case's state out of the next.
  TZUZIZI png;
  return Load(png, file);
}

// A 2 x 2 8-bit RGB picture, valid, for the cases that change one thing.
PngBuilder SmallRgb() {
  // Start(2, 2, 8, 2) is width 2, height 2, bit depth 8, colour type 2 (RGB), so each row holds 2
  // pixels of 3 bytes, which is the 6 bytes each row below gives.
  PngBuilder b;
  b.Start(2, 2, 8, 2).Idat(Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})).Iend();
  return b;
}

TEST(PngReader, HeaderRefusalsAndAcceptances) {
  // Every case reuses these RGB rows even when the header names another depth or colour type. The
  // header check fails before the rows are decoded.
  const Bytes rgbRows = Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"colour type 1", PngBuilder().Start(2, 2, 8, 1).Idat(rgbRows).Iend().bytes, "Read Header(PNG): Error ColorType"},
      {"colour type 5", PngBuilder().Start(2, 2, 8, 5).Idat(rgbRows).Iend().bytes, "Read Header(PNG): Error ColorType"},
      {"colour type 7", PngBuilder().Start(2, 2, 8, 7).Idat(rgbRows).Iend().bytes, "Read Header(PNG): Error ColorType"},
      {"grey+alpha at 4 bits", PngBuilder().Start(2, 2, 4, 4).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): not Use AlphaChannel"},
      {"grey+alpha at 3 bits", PngBuilder().Start(2, 2, 3, 4).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): Error Bitdepth"},
      {"colour at 4 bits", PngBuilder().Start(2, 2, 4, 2).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): Error BitDepth"},
      {"grey at 3 bits", PngBuilder().Start(2, 2, 3, 0).Idat(rgbRows).Iend().bytes, "Read Header(PNG): Error Bitdepth"},
      {"palette at 16 bits", PngBuilder().Start(2, 2, 16, 3).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): Error BitDepth"},
      {"compression 1 passes", PngBuilder().Signature().Ihdr(2, 2, 8, 2, 0, 1, 0).Idat(rgbRows).Iend().bytes, ""},
      {"filter method 1 passes", PngBuilder().Signature().Ihdr(2, 2, 8, 2, 0, 0, 1).Idat(rgbRows).Iend().bytes, ""},
      {"compression 2", PngBuilder().Signature().Ihdr(2, 2, 8, 2, 0, 2, 0).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): not support Compression"},
      {"filter method 2", PngBuilder().Signature().Ihdr(2, 2, 8, 2, 0, 0, 2).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): not supprt Filter"},
      {"interlace 2", PngBuilder().Start(2, 2, 8, 2, 2).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): not interlace type"},
      {"two IHDR", PngBuilder().Start(2, 2, 8, 2).Ihdr(2, 2, 8, 2).Idat(rgbRows).Iend().bytes,
       "Read Header(PNG): appear two IHDR"},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "PNG LoadStream: Not PNG Format"},
      {"shorter than a signature", Bytes{137, 80, 78}, "PNG LoadStream: Not PNG Format"},
  };
  // The messages are matched character for character, so each expected text must match the
  // reader's wording exactly, including its spelling and capitals.
  for (const Case& c : cases) EXPECT_EQ(LoadMessage(c.file), c.message) << c.what;
}

TEST(PngReader, ImagesThatCannotBeHeldAreRefusedBeforeAllocating) {
  // Each case must fail in the header check, before any bitmap is allocated. Worked sizes: 60000 x
  // 60000 x 3 bytes is about 10.8e9, and 50000 x 50000 mask bytes is 2.5e9, both beyond 2^31 =
  // 2147483648. A single row of 0x7FFFFFFF 16-bit RGBA pixels at 8 bytes each is about 17e9.
  const char* message = "Read Header(PNG): Error Image Size";
  struct Case {
    const char* what;
    uint32_t width, height;
    int depth, colourType;
  } cases[] = {
      {"zero width", 0, 10, 8, 2},
      {"zero height", 10, 0, 8, 2},
      {"width beyond 2^31 - 1", 0x80000000u, 1, 8, 0},
      {"height beyond 2^31 - 1", 1, 0xFFFFFFFFu, 8, 0},
      {"bitmap beyond 2^31 bytes", 60000, 60000, 8, 2},
      {"16-bit RGBA row beyond 2^31 bytes", 0x7FFFFFFF, 1, 16, 6},
      {"8-bit mask beyond 2^31 bytes", 50000, 50000, 8, 4},
  };
  for (const Case& c : cases) {
    // The one-byte IDAT is never reached, because the header size check throws first.
    Bytes file = PngBuilder().Start(c.width, c.height, c.depth, c.colourType).Idat(Rows({{0}})).Iend().bytes;
    TZUZIZI png;
    EXPECT_EQ(Load(png, file), message) << c.what;
    // Empty() shows that a refused header leaves no image behind.
    EXPECT_TRUE(png.Empty()) << c.what;
  }
}

TEST(PngReader, BrokenStreamsFailOrEndQuietlyAsTheFileSays) {
  const Bytes rows = Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  const Bytes packed = testing_png::Deflate(rows);
  // The deflated stream is cut in the middle so that it can be spread over two IDAT chunks. The
  // casts to long are for iterator arithmetic.
  const Bytes half(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
  const Bytes rest(packed.begin() + static_cast<long>(packed.size() / 2), packed.end());
  Bytes badFilter = rows;
  // Byte 7 is the filter byte of the second row: byte 0 is row 0's filter and bytes 1..6 are its
  // samples. Filter 5 is outside the valid types 0..4.
  badFilter[7] = 5;
  Bytes badAdler = packed;
  // The last byte of a zlib stream belongs to its Adler-32 checksum, so flipping it breaks only
  // the checksum.
  badAdler.back() ^= 0xFF;
  // Dropping the last 4 bytes removes the whole Adler-32 trailer but keeps all the deflated rows.
  const Bytes noAdler(packed.begin(), packed.end() - 4);

  struct Case {
    const char* what;
    Bytes file;
    const char* message;
    // When true, a successful load must leave the picture empty. When false, it must hold a
    // decoded image.
    bool endsBeforeTheImage = false;  // quietly, with nothing decoded
  } cases[] = {
      {"ends inside the image data", PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", half).bytes,
       "Read Image (PNG): Read Error"},
      {"image data split over two chunks", PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", half).Chunk("IDAT", rest).Iend().bytes,
       ""},
      {"empty first IDAT, data in the second",
       PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", {}).Chunk("IDAT", packed).Iend().bytes, ""},
      {"empty IDAT after the first", PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", half).Chunk("IDAT", {}).Chunk("IDAT", rest).Iend().bytes,
       "Read Image (PNG): Read Error"},
      {"another chunk inside the image data",
       PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", half).Chunk("tEXt", Text("a", "b")).Chunk("IDAT", rest).Iend().bytes,
       "Read Image (PNG): Read Error"},
      // The image ends with its last row: the zlib stream's checksum and end
      // are never needed.
      {"wrong zlib checksum", PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", badAdler).Iend().bytes, ""},
      {"zlib stream cut after the last row", PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", noAdler).Iend().bytes, ""},
      {"unknown filter type", PngBuilder().Start(2, 2, 8, 2).Idat(badFilter).Iend().bytes,
       "Read Image (PNG): Read Error"},
      {"garbage instead of deflate data", PngBuilder().Start(2, 2, 8, 2).Chunk("IDAT", Bytes(40, 0xA5)).Iend().bytes,
       "Read Image (PNG): Read Error"},
      {"ends before any image data", PngBuilder().Start(2, 2, 8, 2).bytes, "", true},
      {"no image data at all", PngBuilder().Start(2, 2, 8, 2).Iend().bytes, "", true},
      {"IDAT before the header", PngBuilder().Signature().Idat(rows).Ihdr(2, 2, 8, 2).Iend().bytes, "", true},
      {"tRNS of a palette image without palette",
       PngBuilder().Start(2, 2, 8, 3).Chunk("tRNS", {0}).Idat(Rows({{0, 0}, {0, 0}})).Iend().bytes, "", true},
      // A zero-length read stops the decoding quietly: an empty palette or
      // text chunk is such a read.
      {"empty PLTE", PngBuilder().Start(2, 2, 8, 3).Chunk("PLTE", {}).Idat(Rows({{0, 0}, {0, 0}})).Iend().bytes, "",
       true},
      {"PLTE shorter than one entry",
       PngBuilder().Start(2, 2, 8, 3).Chunk("PLTE", {1, 2}).Idat(Rows({{0, 0}, {0, 0}})).Iend().bytes, "", true},
      {"empty tEXt", PngBuilder().Start(2, 2, 8, 2).Chunk("tEXt", {}).Idat(rows).Iend().bytes, "", true},
  };
  for (const Case& c : cases) {
    TZUZIZI png;
    EXPECT_EQ(Load(png, c.file), c.message) << c.what;
    // Only successful loads are checked for emptiness, since the message of a failed load is
    // already compared above.
    if (*c.message == '\0') {
      EXPECT_EQ(png.Empty(), c.endsBeforeTheImage) << c.what;
    }
  }
}

TEST(PngReader, ChunkLengthsBeyondTheFileNeverReadOutside) {
  // The first 33 bytes of this file are the 8-byte signature and the IHDR chunk, which is 12 bytes
  // of framing and 13 bytes of data.
  Bytes file = SmallRgb().bytes;
  // An unknown chunk, then a tEXt chunk, claiming more than the file holds,
  // before the image data: decoding ends quietly with nothing decoded.
  for (const char* type : {"zzZZ", "tEXt", "PLTE", "IDAT"})
    for (uint32_t length : {0x7FFFFFF0u, 0xFFFFFFFFu, 200u}) {
      // The chunk is cut right after IHDR, so the forged chunk is the first thing after the
      // header.
      Bytes bad(file.begin(), file.begin() + 33);  // signature and IHDR
      // The claimed length is big-endian and is followed by only 9 data bytes. 0x7FFFFFF0 and
      // 0xFFFFFFFF overflow 32-bit position arithmetic, while 200 only runs past the end.
      testing_png::PutBE32(bad, length);
      bad.insert(bad.end(), type, type + 4);
      bad.insert(bad.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
      TZUZIZI png;
      std::string message = Load(png, bad);
      // Either outcome is accepted. What matters is that the read stays inside the buffer and
      // throws nothing but EZUZIZI.
      EXPECT_TRUE(message.empty() || message == "Read Image (PNG): Read Error") << type << " " << length;
      // The buffered path is run only to show that it neither crashes nor throws another exception
      // type. Its message is not compared.
      PlainStream plain(bad);
      TZUZIZI viaBuffer;
      try {
        viaBuffer.LoadFromStream(plain);
      } catch (const EZUZIZI&) {
      }
    }
}

TEST(PngReader, EveryTruncationOfAFileFailsCleanly) {
  // A fixed seed gives the same pixels on every run, so a failure at a given size can be
  // reproduced.
  std::mt19937 random(5);
  // The picture is 40 pixels x 3 bytes x 30 rows, so each row is 120 bytes.
  Bytes pixels(40 * 3 * 30);
  for (auto& p : pixels) p = static_cast<uint8_t>(random());
  Bytes raw;
  for (int y = 0; y < 30; ++y) {
    // y % 5 cycles through filter types 0..4, so the decoder applies each kind of unfiltering to
    // the random bytes.
    raw.push_back(static_cast<uint8_t>(y % 5));  // every filter type
    raw.insert(raw.end(), pixels.begin() + y * 120, pixels.begin() + (y + 1) * 120);
  }
  // The file mixes an interlaced header, a tEXt chunk and an RGB tRNS chunk, so that cuts fall
  // inside each kind of chunk.
  Bytes file = PngBuilder()
                   .Start(40, 30, 8, 2, 1)
                   .Chunk("tEXt", Text("Comment", "x"))
                   .Chunk("tRNS", {0, 1, 0, 2, 0, 3})
                   .Idat(raw, 100)
                   .Iend()
                   .bytes;
  // Every prefix is tried, from 0 bytes up to one byte short of the whole file.
  for (size_t size = 0; size < file.size(); ++size) {
    Bytes cut(file.begin(), file.begin() + static_cast<long>(size));
    TZUZIZI png;
    std::string message;
    // Load already catches EZUZIZI, so a throw here can only be some other exception type.
    EXPECT_NO_THROW(message = Load(png, cut)) << size;
    PlainStream plain(cut, 7);
    TZUZIZI viaBuffer;
    std::string viaBufferMessage;
    try {
      viaBuffer.LoadFromStream(plain);
    } catch (const EZUZIZI& e) {
      viaBufferMessage = e.what();
    }
    // The in-memory and buffered paths must report the same message for every cut.
    EXPECT_EQ(message, viaBufferMessage) << size;
  }
}

TEST(PngReader, CorruptCrcsAreNotChecked) {
  PngBuilder b;
  b.Signature();
  Bytes ihdr;
  // The IHDR data is built by hand: width 2 and height 2 as big-endian 32-bit values, then depth
  // 8, colour type 2 and three zero bytes.
  testing_png::PutBE32(ihdr, 2);
  testing_png::PutBE32(ihdr, 2);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  // The third argument of true is passed to every chunk. The load must still succeed and decode
  // the pixels correctly.
  b.Chunk("IHDR", ihdr, true)
      .Chunk("IDAT", testing_png::Deflate(Rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})), true)
      .Chunk("IEND", {}, true);
  TZUZIZI png;
  EXPECT_EQ(Load(png, b.bytes), "");
  // ColorAt packs red into the low byte. Pixel (1, 1) is the second pixel of row 1, which holds
  // the samples 10, 11 and 12.
  EXPECT_EQ(png.EffectiveImage().ColorAt(1, 1), 10u | 11u << 8 | 12u << 16);
}

TEST(PngReader, MacBinaryHeaderIsSkippedWhenAskedFor) {
  Bytes file = SmallRgb().bytes;
  // A 128-byte prefix with byte 1 set to 10 is what the reader skips when CheckMacBinary is on.
  // The PNG signature follows at offset 128.
  Bytes wrapped(128, 0);
  wrapped[1] = 10;
  wrapped.insert(wrapped.end(), file.begin(), file.end());
  TZUZIZI png;
  EXPECT_EQ(Load(png, wrapped), "");
  EXPECT_EQ(png.Width(), 2);
  TZUZIZI strict;
  // Without the skip, the prefix's first bytes are taken as the signature, and the check fails.
  strict.CheckMacBinary = false;
  EXPECT_EQ(Load(strict, wrapped), "PNG LoadStream: Not PNG Format");
}

TEST(PngReader, TheSourceStandsBehindTheConsumedBytes) {
  Bytes file = SmallRgb().bytes;
  const size_t pngSize = file.size();
  // Four trailing bytes after IEND show where the reader stops.
  file.insert(file.end(), {'t', 'a', 'i', 'l'});
  for (bool inMemory : {true, false}) {
    MemoryStream memory(file.data(), file.size());
    PlainStream plain(file);
    // The cast gives both branches of ?: the same type, so one reference can name either stream.
    ByteStream& source = inMemory ? static_cast<ByteStream&>(memory) : plain;
    TZUZIZI png;
    png.LoadFromStream(source);
    // Both stream kinds must be left just after IEND, with no read-ahead consumed beyond it.
    EXPECT_EQ(source.Position(), static_cast<int64_t>(pngSize));
  }
}

TEST(PngReader, PaletteTransparency) {
  // Four palette entries: red, green, blue and a dark grey of 9, 9, 9. The single row uses indices
  // 0 to 3.
  const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  const Bytes rows = Rows({{0, 1, 2, 3}});
  struct Case {
    const char* what;
    Bytes trns;
    int32_t transparentColor;  // after loading
    bool hasAlpha;
    Bytes mask;  // per pixel, when hasAlpha
  } cases[] = {
      {"one entry 0, others 255", {255, 0, 255}, kPaletteIndexFlag | 1, false, {}},
      {"one entry 0, the rest missing", {0}, kPaletteIndexFlag | 0, false, {}},
      {"a partial value", {255, 128, 0}, -1, true, {0, 127, 255, 0}},
      {"two entries 0", {0, 0}, -1, true, {255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes file = PngBuilder().Start(4, 1, 8, 3).Chunk("PLTE", palette).Chunk("tRNS", c.trns).Idat(rows).Iend().bytes;
    TZUZIZI png;
    ASSERT_EQ(Load(png, file), "") << c.what;
    EXPECT_EQ(png.TransparentColor, c.transparentColor) << c.what;
    EXPECT_EQ(png.HasAlpha, c.hasAlpha) << c.what;
    // Transparent() holds just when one transparent colour stands for the alpha, and not when a
    // mask does.
    EXPECT_EQ(png.Transparent(), !c.hasAlpha) << c.what;
    if (!c.hasAlpha) {
      EXPECT_EQ(png.EffectiveImage().TransparentColor(), c.transparentColor) << c.what;
      EXPECT_TRUE(png.MaskBitmap.Empty()) << c.what;
    } else {
      // The assert keeps the 4-byte ScanLine read inside the mask's width.
      ASSERT_EQ(png.MaskBitmap.Width(), 4);
      EXPECT_EQ(Bytes(png.MaskBitmap.ScanLine(0), png.MaskBitmap.ScanLine(0) + 4), c.mask) << c.what;
    }
  }
}

TEST(PngReader, AlphaChannelsBecomeTheMask) {
  // RGBA 8: alpha 255 -> mask 0, alpha 0 -> mask 255; grey+alpha 16 takes the
  // high bytes.
  Bytes rgba = PngBuilder().Start(3, 1, 8, 6).Idat(Rows({{10, 20, 30, 255, 1, 2, 3, 0, 4, 5, 6, 100}})).Iend().bytes;
  TZUZIZI png;
  ASSERT_EQ(Load(png, rgba), "");
  EXPECT_TRUE(png.HasAlpha);
  EXPECT_FALSE(png.Transparent());
  // The alpha moves to the mask, so the image itself keeps only 24-bit RGB.
  EXPECT_EQ(png.EffectiveImage().BitsPerPixel(), 24);
  EXPECT_EQ(Bytes(png.MaskBitmap.ScanLine(0), png.MaskBitmap.ScanLine(0) + 3), (Bytes{0, 255, 155}));
  EXPECT_EQ(png.EffectiveImage().ColorAt(0, 0), 10u | 20u << 8 | 30u << 16);

  // Each pixel is a 16-bit grey and a 16-bit alpha. Their high bytes are grey 0x12 and 0xAB, and
  // alpha 0xFF and 0x01, which give masks 0 and 254.
  Bytes greyAlpha = PngBuilder().Start(2, 1, 16, 4).Idat(Rows({{0x12, 0x34, 0xFF, 0x00, 0xAB, 0xCD, 0x01, 0xFF}})).Iend().bytes;
  TZUZIZI grey;
  ASSERT_EQ(Load(grey, greyAlpha), "");
  EXPECT_TRUE(grey.Grayscale);
  EXPECT_EQ(grey.EffectiveImage().BitsPerPixel(), 8);
  EXPECT_EQ(grey.EffectiveImage().ScanLine(0)[1], 0xAB);
  EXPECT_EQ(Bytes(grey.MaskBitmap.ScanLine(0), grey.MaskBitmap.ScanLine(0) + 2), (Bytes{0, 254}));

  // A caller's mask bitmap takes the alpha instead.
  Dib external;
  TZUZIZI attached;
  // With ExternalMask set, the alpha goes into the caller's Dib, which must outlive the load, and
  // the picture's own MaskBitmap stays empty.
  attached.ExternalMask = &external;
  ASSERT_EQ(Load(attached, rgba), "");
  // The second RGBA pixel has alpha 0, so its mask byte is 255.
  EXPECT_EQ(external.ScanLine(0)[1], 255);
  EXPECT_TRUE(attached.MaskBitmap.Empty());
}

TEST(PngReader, SixteenBitColourKeepsTheHighBytes) {
  // Every 16-bit sample keeps only its high byte. tRNS 0x1122, 0x3344, 0x5566 gives 0x11, 0x33,
  // 0x55, and bKGD 0xAA01, 0xBB02, 0xCC03 gives 0xAA, 0xBB, 0xCC.
  Bytes file = PngBuilder()
                   .Start(1, 1, 16, 2)
                   .Chunk("tRNS", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66})
                   .Chunk("bKGD", {0xAA, 0x01, 0xBB, 0x02, 0xCC, 0x03})
                   .Idat(Rows({{0x11, 0x99, 0x33, 0x98, 0x55, 0x97}}))
                   .Iend()
                   .bytes;
  TZUZIZI png;
  ASSERT_EQ(Load(png, file), "");
  // BitDepth reports bits per pixel as in the file: 3 samples x 16 bits = 48.
  EXPECT_EQ(png.BitDepth, 48);
  // The pixel's low bytes 0x99, 0x98 and 0x97 differ from the tRNS low bytes, but only the high
  // bytes reach the image, so it equals the transparent colour.
  EXPECT_EQ(png.EffectiveImage().ColorAt(0, 0), 0x11u | 0x33u << 8 | 0x55u << 16);
  EXPECT_EQ(png.TransparentColor, 0x11 | 0x33 << 8 | 0x55 << 16);
  EXPECT_EQ(png.BackgroundColor, 0xAA | 0xBB << 8 | 0xCC << 16);
  EXPECT_TRUE(png.Transparent());
}

TEST(PngReader, GreyTransparencyNamesTheGreyLevelOfTheRamp) {
  struct Case {
    int depth;
    Bytes row;
    uint16_t sample;
    int32_t colour;
  } cases[] = {
      {1, {0x80}, 1, 0xFFFFFF}, {2, {0x80}, 2, 0xAAAAAA}, {4, {0xF0}, 15, 0xFFFFFF}, {8, {0x40}, 0x40, 0x404040},
      {16, {0x40, 0x00}, 0x4012, 0x404040},
  };
  for (const Case& c : cases) {
    // The tRNS grey is one big-endian 16-bit value. For depths up to 8 its high byte is 0.
    Bytes trns = {uint8_t(c.sample >> 8), uint8_t(c.sample)};
    Bytes file = PngBuilder().Start(1, 1, c.depth, 0).Chunk("tRNS", trns).Idat(Rows({c.row})).Iend().bytes;
    TZUZIZI png;
    ASSERT_EQ(Load(png, file), "") << c.depth;
    EXPECT_EQ(png.TransparentColor, c.colour) << c.depth;
    EXPECT_EQ(png.EffectiveImage().ColorAt(0, 0), static_cast<uint32_t>(c.colour)) << c.depth;
  }
}

// The grey level a low-depth sample names is what the writer turns back
// into the sample: re-saving such a file (as the automatic recompression
// does) keeps its transparent and background grey.
TEST(PngReader, LowDepthGreyTransparencyAndBackgroundSurviveASave) {
  // Chunks start after the 8-byte signature. Each is a 4-byte length, a 4-byte type, the data and
  // a 4-byte CRC, which is why the next chunk is 12 + length bytes on. An absent type gives empty
  // Bytes.
  auto chunkData = [](const Bytes& file, const std::string& type) {
    for (size_t at = 8; at + 12 <= file.size();) {
      uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
      if (std::string(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8) == type)
        return Bytes(file.begin() + static_cast<long>(at) + 8, file.begin() + static_cast<long>(at + 8 + length));
      // size_t{length} makes the sum a size_t, so a huge length cannot wrap around in 32 bits.
      at += 12 + size_t{length};
    }
    return Bytes{};
  };
  struct Case {
    int depth;
    Bytes row;
    uint8_t trns, bkgd;            // samples in the file
    int savedDepth;
    uint8_t savedTrns, savedBkgd;  // in the saved file (2-bit files are saved with 4 bits)
  } cases[] = {
      {1, {0x80}, 1, 0, 1, 1, 0},
      {2, {0x80}, 2, 3, 4, 10, 15},
      {4, {0xF0}, 15, 7, 4, 15, 7},
  };
  for (const Case& c : cases) {
    Bytes file = PngBuilder()
                     .Start(1, 1, c.depth, 0)
                     .Chunk("bKGD", {0, c.bkgd})
                     .Chunk("tRNS", {0, c.trns})
                     .Idat(Rows({c.row}))
                     .Iend()
                     .bytes;
    TZUZIZI png;
    ASSERT_EQ(Load(png, file), "") << c.depth;
    MemoryStream out;
    png.SaveToStream(out);
    const Bytes saved = out.Owned();
    // Byte 8 of the IHDR data is the bit depth, after the 4-byte width and the 4-byte height.
    EXPECT_EQ(chunkData(saved, "IHDR").at(8), c.savedDepth) << c.depth;
    EXPECT_EQ(chunkData(saved, "tRNS"), (Bytes{0, c.savedTrns})) << c.depth;
    EXPECT_EQ(chunkData(saved, "bKGD"), (Bytes{0, c.savedBkgd})) << c.depth;
    TZUZIZI again;
    ASSERT_EQ(Load(again, saved), "") << c.depth;
    EXPECT_EQ(again.TransparentColor, png.TransparentColor) << c.depth;
    EXPECT_EQ(again.BackgroundColor, png.BackgroundColor) << c.depth;
    // Each row's first sample equals its tRNS sample, so after the round trip the pixel still
    // shows the transparent grey.
    EXPECT_EQ(again.EffectiveImage().ColorAt(0, 0), static_cast<uint32_t>(again.TransparentColor)) << c.depth;
  }
}

TEST(PngReader, ChunksAfterTheImageDataAreIgnored) {
  // Chunks placed after IDAT must not change the loaded picture. tRNS, bKGD and gAMA there leave
  // their fields at -1, -1 and 0.
  Bytes file = PngBuilder()
                   .Start(2, 1, 8, 2)
                   .Idat(Rows({{1, 2, 3, 4, 5, 6}}))
                   .Chunk("tRNS", {0, 1, 0, 2, 0, 3})
                   .Chunk("bKGD", {0, 1, 0, 2, 0, 3})
                   .Chunk("gAMA", {0, 1, 0, 0})
                   .Chunk("tEXt", Text("Comment", "late"))
                   .Iend()
                   .bytes;
  TZUZIZI png;
  ASSERT_EQ(Load(png, file), "");
  EXPECT_EQ(png.TransparentColor, -1);
  EXPECT_EQ(png.BackgroundColor, -1);
  EXPECT_DOUBLE_EQ(png.Gamma, 0);
  // Each tEXt text is appended with a trailing "\r\n".
  EXPECT_EQ(png.Comment, "late\r\n");  // tEXt is read wherever it stands
  EXPECT_FALSE(png.Transparent());
}

TEST(PngReader, MetadataChunks) {
  Bytes time = {0x07, 0xEA, 6, 25, 12, 30, 59};
  Bytes chrm;
  for (uint32_t v = 1; v <= 8; ++v) testing_png::PutBE32(chrm, v * 1000);
  // Only texts under the exact keyword "Comment" are kept. Each one adds a "\r\n", so the empty
  // text adds a bare line break between "abc" and "de".
  Bytes file = PngBuilder()
                   .Start(1, 1, 8, 2)
                   .Chunk("tEXt", Text("Comment", "abc"))
                   .Chunk("tEXt", Text("comment", "ignored: the keyword is case-sensitive"))
                   .Chunk("tEXt", Text("Comment", ""))
                   .Chunk("tEXt", Text("Comment", "de"))
                   .Chunk("tIME", time)
                   .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
                   .Chunk("pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x14, 1})
                   .Chunk("sBIT", {5, 6, 5})
                   .Chunk("cHRM", chrm)
                   .Chunk("gIFg", {1, 2, 3, 4})
                   .Chunk("bKGD", {0, 1, 0, 2, 0, 3})
                   .Idat(Rows({{1, 2, 3}}))
                   .Iend()
                   .bytes;
  TZUZIZI png;
  ASSERT_EQ(Load(png, file), "");
  EXPECT_EQ(png.Comment, "abc\r\n\r\nde\r\n");
  EXPECT_EQ(png.ModTime, (PngTime{2026, 6, 25, 12, 30, 59}));
  // gAMA 0x0000B18F is 45455, stored in units of 1/100000.
  EXPECT_DOUBLE_EQ(png.Gamma, 45455 / 100000.0);
  // pHYs 0x0B13 and 0x0B14 are 2835 and 2836 pixels per unit, and its last byte, 1, is the unit.
  EXPECT_EQ(png.PhysX, 2835);
  EXPECT_EQ(png.PhysY, 2836);
  EXPECT_EQ(png.PhysUnit, 1);
  // The three sBIT bytes are packed into one value, one byte each.
  EXPECT_EQ(png.SignificantBits, 0x050605);
  EXPECT_EQ(png.Primaries[0], 1000u);
  EXPECT_EQ(png.Primaries[7], 8000u);
  EXPECT_EQ(png.GifExtension, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(png.BackgroundColor, 1 | 2 << 8 | 3 << 16);
  // BitDepth for 8-bit RGB is 24 bits per pixel, not the per-sample depth.
  EXPECT_EQ(png.BitDepth, 24);
  EXPECT_FALSE(png.Grayscale);
  EXPECT_EQ(png.Interlaced, 0);
}

// Declared here because the next test uses it before its definition below.
Bytes Adam7Raw(const std::vector<Bytes>& unpacked, int width, int bitsPerPixel);

TEST(PngReader, SixteenBitOutputOnlyWhenPermitted) {
  // sBIT 5, 6, 5 marks 5-6-5 significant bits. 0xF8, 0xFC, 0xF8 are those bits all set, so the
  // 16-bit form widens back to 0xFFFFFF.
  Bytes file = PngBuilder().Start(1, 1, 8, 2).Chunk("sBIT", {5, 6, 5}).Idat(Rows({{0xF8, 0xFC, 0xF8}})).Iend().bytes;
  TZUZIZI plain;
  ASSERT_EQ(Load(plain, file), "");
  EXPECT_EQ(plain.EffectiveImage().BitsPerPixel(), 24);
  TZUZIZI permitted;
  permitted.Allow16BitRGB = true;
  ASSERT_EQ(Load(permitted, file), "");
  EXPECT_EQ(permitted.EffectiveImage().Format(), PixelFormat::Bits16);
  // Without Allow16BitRGB the same file stays 24-bit, so a 16-bit form appears only when the
  // caller allows it.
  EXPECT_EQ(permitted.EffectiveImage().ColorAt(0, 0), 0xFFFFFFu);

  // 5-5-5 files, wide and interlaced: every pixel lands in its 16-bit word.
  const int width = 101;
  Bytes row;
  // Red rises as x * 2, green stays at 0xFF and blue falls as 255 - x, so every column holds a
  // different colour.
  for (int x = 0; x < width; ++x) row.insert(row.end(), {uint8_t(x * 2), 0xFF, uint8_t(255 - x)});
  Bytes raw;
  // The comma operator runs two inserts for each row: the filter byte 0, then the samples.
  for (int y = 0; y < 3; ++y) raw.insert(raw.end(), {0}), raw.insert(raw.end(), row.begin(), row.end());
  // Adam7Raw takes the same three rows unfiltered and lays them out by interlace pass.
  std::vector<Bytes> lines(3, row);
  for (int interlace : {0, 1}) {
    Bytes wide = PngBuilder()
                     .Start(width, 3, 8, 2, interlace)
                     .Chunk("sBIT", {5, 5, 5})
                     .Idat(interlace ? Adam7Raw(lines, width, 24) : raw)
                     .Iend()
                     .bytes;
    TZUZIZI png;
    png.Allow16BitRGB = true;
    ASSERT_EQ(Load(png, wide), "") << interlace;
    ASSERT_EQ(png.EffectiveImage().Format(), PixelFormat::Bits15);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; x += 25) {
        // A 5-bit sample is widened by repeating its top bits. At x = 25, red 50 becomes 6, then 6
        // << 3 | 6 >> 2 = 49, and blue 230 becomes 28, then 231. Green 31 widens back to 255.
        uint32_t r = (x * 2) >> 3, b = (255 - x) >> 3;
        EXPECT_EQ(png.EffectiveImage().ColorAt(x, y), (r << 3 | r >> 2) | 0xFFu << 8 | (b << 3 | b >> 2) << 16)
            << interlace << " " << x << "," << y;
      }
  }
}

// The raw data of an Adam7 image from its rows of packed samples.
Bytes Adam7Raw(const std::vector<Bytes>& unpacked, int width, int bitsPerPixel) {
  // Each pass is {x start, x step, y start, y step}, the seven Adam7 passes in order.
  static const int pass[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                 {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
  const int height = static_cast<int>(unpacked.size());
  // At 24 and 32 bits this is 3 and 4 bytes per pixel. Below 8 bits each unpacked byte is one
  // sample, and the samples are packed instead.
  const int bytesPerPixel = std::max(1, bitsPerPixel / 8);
  Bytes raw;
  for (const auto& p : pass) {
    // A pass with no pixels writes no rows and no filter bytes, so images narrower than 5 or
    // shorter than 5 skip some passes.
    if (p[0] >= width || p[2] >= height) continue;
    for (int y = p[2]; y < height; y += p[3]) {
      raw.push_back(0);
      Bytes row;
      int bitPos = 0;
      for (int x = p[0]; x < width; x += p[1]) {
        if (bitsPerPixel < 8) {
          // A new byte starts every 8 bits, and samples fill it from the most significant bit.
          if (bitPos % 8 == 0) row.push_back(0);
          int v = unpacked[y][x];
          // At 2 bits per pixel with bitPos 2, the shift is 8 - 2 - 2 = 4, so the second sample
          // takes bits 5..4.
          row.back() = static_cast<uint8_t>(row.back() | v << (8 - bitsPerPixel - bitPos % 8));
          bitPos += bitsPerPixel;
        } else {
          row.insert(row.end(), &unpacked[y][x * bytesPerPixel], &unpacked[y][x * bytesPerPixel] + bytesPerPixel);
        }
      }
      raw.insert(raw.end(), row.begin(), row.end());
    }
  }
  return raw;
}

// The non-interlaced form of the same packing, with every row led by filter byte 0.
Bytes PlainRaw(const std::vector<Bytes>& unpacked, int width, int bitsPerPixel) {
  Bytes raw;
  for (const Bytes& line : unpacked) {
    raw.push_back(0);
    if (bitsPerPixel >= 8) {
      raw.insert(raw.end(), line.begin(), line.end());
      continue;
    }
    // The row is rounded up to whole bytes: 13 pixels at 1 bit need (13 + 7) / 8 = 2 bytes.
    Bytes row((width * bitsPerPixel + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
      row[x * bitsPerPixel / 8] = static_cast<uint8_t>(row[x * bitsPerPixel / 8] |
                                                       line[x] << (8 - bitsPerPixel - x * bitsPerPixel % 8));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

TEST(PngReader, Adam7DecodesLikeThePlainImage) {
  struct Case {
    int depth, colourType, bitsPerPixel;
  } cases[] = {{1, 0, 1}, {2, 3, 2}, {4, 3, 4}, {8, 3, 8}, {8, 2, 24}, {16, 4, 32}, {8, 6, 32}};
  // All 256 entries are 77, so every random index names a valid entry.
  const Bytes palette(3 * 256, 77);
  std::mt19937 random(3);
  for (const Case& c : cases)
    for (const std::pair<int, int>& size : {std::pair{1, 1}, std::pair{13, 11}, std::pair{3, 9}, std::pair{9, 2}}) {
      const int width = size.first, height = size.second;
      const int bytesPerPixel = std::max(1, c.bitsPerPixel / 8);
      std::vector<Bytes> unpacked(height);
      for (Bytes& line : unpacked) {
        line.resize(static_cast<size_t>(width) * (c.bitsPerPixel < 8 ? 1 : bytesPerPixel));
        // Packed samples are kept within the depth's range. Wider formats take any byte value.
        for (auto& v : line) v = static_cast<uint8_t>(random() & (c.bitsPerPixel < 8 ? (1 << c.bitsPerPixel) - 1 : 255));
      }
      auto make = [&](int interlace, const Bytes& raw) {
        PngBuilder b;
        b.Start(width, height, c.depth, c.colourType, interlace);
        if (c.colourType == 3) b.Chunk("PLTE", palette);
        return b.Idat(raw).Iend().bytes;
      };
      TZUZIZI plain, adam7;
      ASSERT_EQ(Load(plain, make(0, PlainRaw(unpacked, width, c.bitsPerPixel))), "");
      ASSERT_EQ(Load(adam7, make(1, Adam7Raw(unpacked, width, c.bitsPerPixel))), "");
      EXPECT_EQ(adam7.Interlaced, 1);
      const Dib& a = plain.EffectiveImage();
      const Dib& b = adam7.EffectiveImage();
      ASSERT_EQ(a.Width(), b.Width());
      for (int y = 0; y < height; ++y) {
        // Only the bytes the pixels use are compared, so row padding may differ. int64 keeps the
        // product from overflowing.
        const int used = static_cast<int>((static_cast<int64_t>(width) * a.BitsPerPixel() + 7) / 8);
        EXPECT_TRUE(std::equal(a.ScanLine(y), a.ScanLine(y) + used, b.ScanLine(y)))
            << c.depth << "/" << c.colourType << " " << width << "x" << height << " row " << y;
        if (plain.HasAlpha) {
          EXPECT_TRUE(std::equal(plain.MaskBitmap.ScanLine(y), plain.MaskBitmap.ScanLine(y) + width,
                                 adam7.MaskBitmap.ScanLine(y)));
        }
      }
    }
}

TEST(PngReader, LowDepthsAreWidenedOrCopied) {
  // Grey 2-bit samples 0..3 become 4-bit values with a 4-entry ramp.
  Bytes grey2 = PngBuilder().Start(5, 1, 2, 0).Idat(Rows({{0x1B, 0x80}})).Iend().bytes;  // 0 1 2 3 2
  TZUZIZI png;
  ASSERT_EQ(Load(png, grey2), "");
  const Dib& image = png.EffectiveImage();
  EXPECT_EQ(image.BitsPerPixel(), 4);
  EXPECT_EQ(image.Palette().size(), 4u);
  int expected[5] = {0, 1, 2, 3, 2};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(image.IndexAt(x, 0), expected[x]);
  // Index 2 on the 4-entry ramp is 2 x 0x55 = 0xAA in each channel.
  EXPECT_EQ(image.ColorAt(2, 0), 0xAAAAAAu);
  EXPECT_TRUE(png.Grayscale);
  // BitDepth reports the file's depth, 2, even though the image is widened to 4 bits.
  EXPECT_EQ(png.BitDepth, 2);
}

TEST(PngReader, PaletteIndicesBeyondThePaletteAreHarmless) {
  // The palette has a single entry. Indices 200 and 255 lie beyond it, and tRNS gives alpha 128 to
  // index 0 only.
  Bytes file = PngBuilder().Start(3, 1, 8, 3).Chunk("PLTE", {1, 2, 3}).Chunk("tRNS", {128}).Idat(Rows({{0, 200, 255}})).Iend().bytes;
  TZUZIZI png;
  ASSERT_EQ(Load(png, file), "");
  // An index with no palette entry reads as black, 0.
  EXPECT_EQ(png.EffectiveImage().ColorAt(1, 0), 0u);
  // The mask is 255 minus alpha: 255 - 128 = 127.
  EXPECT_EQ(png.MaskBitmap.ScanLine(0)[0], 127);
  EXPECT_EQ(png.MaskBitmap.ScanLine(0)[2], 0);  // no tRNS byte: opaque
}

TEST(PngReader, ProgressIsReportedThroughThePicture) {
  std::vector<std::pair<ProgressStage, int>> seen;
  TZUZIZI png;
  // The picture's handler must see Starting at 0, then strictly rising Running reports, then
  // Ending at 100.
  png.OnProgress = [&](Dib&, ProgressStage stage, int percent, bool, const Rect&, const std::string&) {
    seen.emplace_back(stage, percent);
  };
  Bytes raw;
  // Forty one-pixel RGB rows give the reader several rows over which to report progress.
  for (int y = 0; y < 40; ++y) raw.insert(raw.end(), {0, uint8_t(y), 0, 0});
  bool ownHandlerCalled = false;
  // The bitmap's own handler must stay silent during the load and be put back afterwards.
  png.ImageBitmap.OnProgress = [&](Dib&, ProgressStage, int, bool, const Rect&, const std::string&) {
    ownHandlerCalled = true;
  };
  ASSERT_EQ(Load(png, PngBuilder().Start(1, 40, 8, 2).Idat(raw).Iend().bytes), "");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), std::make_pair(ProgressStage::Starting, 0));
  EXPECT_EQ(seen.back(), std::make_pair(ProgressStage::Ending, 100));
  for (size_t i = 1; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, ProgressStage::Running);
    // Index 1 is compared with the Starting report at 0, so the first Running report must already
    // be above 0.
    EXPECT_GT(seen[i].second, seen[i - 1].second);
  }
  EXPECT_FALSE(ownHandlerCalled);
  EXPECT_TRUE(png.ImageBitmap.OnProgress);  // its own handler is back
}

TEST(PngReader, ChangeEventIsDetachedWhileDecodingAndRestored) {
  TZUZIZI png;
  int bitmapChanges = 0, pictureChanges = 0;
  png.ImageBitmap.OnChange = [&](Dib&) { ++bitmapChanges; };
  png.OnChange = [&](Graphic&) { ++pictureChanges; };
  // A successful load fires the picture's OnChange once. The bitmap's OnChange never fires,
  // because it is detached during decoding.
  ASSERT_EQ(Load(png, SmallRgb().bytes), "");
  EXPECT_EQ(pictureChanges, 1);
  EXPECT_TRUE(png.ImageBitmap.OnChange);
  // 4-bit RGB fails the header check. The picture's OnChange does not fire, and the bitmap's
  // handler must still be reattached.
  EXPECT_NE(Load(png, PngBuilder().Start(2, 2, 4, 2).Idat(Rows({{0}})).bytes), "");
  EXPECT_TRUE(png.ImageBitmap.OnChange);  // also after a failure
  EXPECT_EQ(pictureChanges, 1);
  EXPECT_EQ(bitmapChanges, 0);
}

TEST(PngReader, FailureLeavesThePicturesMetadata) {
  TZUZIZI png;
  ASSERT_EQ(Load(png, PngBuilder().Start(1, 1, 8, 2).Chunk("tEXt", Text("Comment", "kept")).Idat(Rows({{1, 2, 3}})).Iend().bytes), "");
  // The 2-byte IDAT of an RGBA file fails in decoding, after its tEXt and alpha header have been
  // read.
  Bytes broken = PngBuilder().Start(1, 1, 8, 6).Chunk("tEXt", Text("Comment", "new")).Chunk("IDAT", {1, 2}).Iend().bytes;
  EXPECT_EQ(Load(png, broken), "Read Image (PNG): Read Error");
  // A failed load leaves the earlier comment and alpha state in place, so "new" and the RGBA
  // header's alpha never reach the picture.
  EXPECT_EQ(png.Comment, "kept\r\n");
  EXPECT_FALSE(png.HasAlpha);
}

TEST(PngReader, RowTransformOnlyForFilesThatSayTheirRowsAreTransformed) {
  const Bytes clear = {10, 20, 30, 40, 50, 60};
  Bytes scrambled = clear;
  // XOR with 0x5A, the code of 'Z', scrambles the samples. XOR with the same key puts them back.
  for (auto& v : scrambled) v ^= 0x5A;
  Bytes tpng = {'V', 'A', 'V', '3', 1, 0, 0, 0};
  auto file = [&](bool flagged) {
    PngBuilder b;
    b.Start(2, 1, 8, 2);
    // Only a file with this tpNG chunk makes the reader call OnNeedKey and OnDecodeRow.
    if (flagged) b.Chunk("tpNG", tpng);
    return b.Idat(Rows({scrambled})).Iend().bytes;
  };
  std::vector<std::string> keysAsked;
  TZUZIZI png;
  png.RowKey = "";
  // The handler receives the current RowKey, "", and replaces it with "Z".
  png.OnNeedKey = [&](TZUZIZIReadStream&, std::string& key) {
    keysAsked.push_back(key);
    key.assign(1, 'Z');  // not = "Z": GCC 12 warns wrongly at -O3 (-Wrestrict)
  };
  png.OnDecodeRow = [](TZUZIZIReadStream&, uint8_t* row, const std::string& key, int rowNumber, int length) {
    EXPECT_EQ(rowNumber, 0);
    // The single row is number 0, and it is unscrambled in place over its whole length.
    for (int i = 0; i < length; ++i) row[i] ^= static_cast<uint8_t>(key[0]);
  };
  ASSERT_EQ(Load(png, file(true)), "");
  EXPECT_EQ(keysAsked, std::vector<std::string>{""});
  EXPECT_EQ(png.EffectiveImage().ColorAt(0, 0), 10u | 20u << 8 | 30u << 16);
  ASSERT_EQ(Load(png, file(false)), "");
  // Without the chunk no callback runs, so the scrambled samples are loaded as they are and no key
  // is asked for.
  EXPECT_EQ(png.EffectiveImage().ColorAt(0, 0), uint32_t(10 ^ 0x5A) | uint32_t(20 ^ 0x5A) << 8 | uint32_t(30 ^ 0x5A) << 16);
  EXPECT_EQ(keysAsked.size(), 1u);
}

TEST(PngReader, LoadsFromFilesAndReportsMissingOnes) {
  // The file is written to the system temp directory and removed before the second load.
  const auto path = std::filesystem::temp_directory_path() / "velt_png_reader_test.png";
  Bytes file = SmallRgb().bytes;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
  TZUZIZI png;
  png.LoadFromFile(path.string());
  EXPECT_EQ(png.Width(), 2);
  std::filesystem::remove(path);
  // A missing file throws FileError, not EZUZIZI.
  EXPECT_THROW(png.LoadFromFile(path.string()), FileError);
}

TEST(PngReader, CopiesOfThePicture) {
  TZUZIZI png;
  // Pixel 0 has alpha 0 and pixel 1 has alpha 255, so their masks are 255 and 0.
  ASSERT_EQ(Load(png, PngBuilder().Start(2, 1, 8, 6).Chunk("tEXt", Text("Comment", "c")).Idat(Rows({{1, 2, 3, 0, 4, 5, 6, 255}})).Iend().bytes), "");
  TZUZIZI copy;
  // Assign copies the comment, the alpha state, the mask and the pixels.
  copy.Assign(png);
  EXPECT_EQ(copy.Comment, "c\r\n");
  EXPECT_TRUE(copy.HasAlpha);
  EXPECT_EQ(copy.MaskBitmap.ScanLine(0)[0], 255);
  EXPECT_EQ(copy.EffectiveImage().ColorAt(1, 0), 4u | 5u << 8 | 6u << 16);
  Dib plain;
  // AssignTo copies the pixels into a plain Dib, which then has the picture's width and colours.
  copy.AssignTo(plain);
  EXPECT_EQ(plain.Width(), 2);
  EXPECT_EQ(plain.ColorAt(0, 0), 1u | 2u << 8 | 3u << 16);
  TZUZIZI fromBitmap;
  fromBitmap.Assign(plain);
  EXPECT_EQ(fromBitmap.Width(), 2);
}

TEST(PngReader, DrawStretchesAndResizingTakesTheMask) {
  TZUZIZI png;
  // Pixel 0 is opaque, with alpha 255, and pixel 1 is transparent, with alpha 0.
  ASSERT_EQ(Load(png, PngBuilder().Start(2, 1, 8, 6).Idat(Rows({{1, 2, 3, 255, 4, 5, 6, 0}})).Iend().bytes), "");
  Dib canvas(6, 3, PixelFormat::Bits32);
  // The picture is stretched into the 4 x 2 area at x 1..4 and y 1..2. Pixels outside that area
  // must stay 0.
  png.Draw(canvas, Rect{1, 1, 5, 3});  // 2 x 1 onto 4 x 2
  EXPECT_EQ(canvas.ColorAt(0, 0), 0u);
  EXPECT_EQ(canvas.ColorAt(1, 1), 1u | 2u << 8 | 3u << 16);
  EXPECT_EQ(canvas.ColorAt(2, 2), 1u | 2u << 8 | 3u << 16);
  EXPECT_EQ(canvas.ColorAt(4, 2), 4u | 5u << 8 | 6u << 16);
  EXPECT_EQ(canvas.ColorAt(5, 2), 0u);
  // Resizing the picture resizes the mask with it, and the mask keeps its values in the columns
  // both widths share.
  png.SetWidth(5);
  EXPECT_EQ(png.Width(), 5);
  EXPECT_EQ(png.MaskBitmap.Width(), 5);
  EXPECT_EQ(png.MaskBitmap.ScanLine(0)[1], 255);  // kept where both sizes share
}

TEST(PngReader, RegisteredAsThePictureFormatForPng) {
  // After registering, a path ending in ".png" finds the entry even though a directory in the path
  // has a dot of its own.
  RegisterPngFormat();
  const PictureFormats::Entry* entry = PictureFormats::ForFile("dir.x/06251230.png");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Extension, "PNG");
  EXPECT_EQ(entry->Description, "PNG Format");
  // Create takes the lower-case extension for the entry listed as "PNG".
  auto graphic = PictureFormats::Create("png");
  ASSERT_NE(dynamic_cast<TZUZIZI*>(graphic.get()), nullptr);
  // After unregistering, Find no longer returns the entry.
  UnregisterPngFormat();
  EXPECT_EQ(PictureFormats::Find("PNG"), nullptr);
}

// Inputs that once crashed or misbehaved under the fuzzer: each must load or
// fail with the codec's own error, through both the in-memory and the
// buffered path.
TEST(PngReader, FuzzRegressions) {
  // VELT_PNG_TEST_DIR is a macro the build defines. The test is skipped when the regressions
  // directory does not exist.
  const auto dir = std::filesystem::path(VELT_PNG_TEST_DIR) / "regressions";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no regression inputs";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), {});
    TZUZIZI png;
    EXPECT_NO_THROW(Load(png, file)) << entry.path();
    // Each input also goes through PlainStream with the argument 100. Only exceptions other than
    // EZUZIZI count as failures there.
    PlainStream plain(file, 100);
    TZUZIZI viaBuffer;
    try {
      viaBuffer.LoadFromStream(plain);
    } catch (const EZUZIZI&) {
    }
  }
}

}  // namespace
}  // namespace velt
