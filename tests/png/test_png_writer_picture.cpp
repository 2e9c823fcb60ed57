// Saving through TZUZIZI and loading the result again with our own reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "png/png_writer.h"
#include "png/sfunc.h"
#include "png/zuzizi.h"
#include "png_writer_support.h"

namespace velt {
namespace {

using testing::Chunk;
using testing::Chunks;
using testing::Find;
using testing::TestBitmap;
using testing::TestMask;

// Encodes png into an in-memory stream and returns the bytes, so a test can inspect the chunks or
// load them back without touching the disk.
std::vector<uint8_t> Save(TZUZIZI& png) {
  MemoryStream out;
  png.SaveToStream(out);
  return out.Bytes();
}

// Reads bytes into png through a memory stream over the vector's data, so the vector must outlive
// the call.
void Load(TZUZIZI& png, const std::vector<uint8_t>& bytes) {
  MemoryStream in(bytes.data(), bytes.size());
  png.LoadFromStream(in);
}

// Compares by colour rather than by stored format, so a 15-bit source can match its 24-bit reload.
// The ASSERTs on size return from this helper only, not from the test. Only the first four
// mismatches are reported: ++bad < 5 holds for bad 1 to 4.
void ExpectSameColours(const Dib& a, const Dib& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  int bad = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ColorAt(x, y) != b.ColorAt(x, y) && ++bad < 5) ADD_FAILURE() << "pixel " << x << "," << y;
}

// Every bitmap format, plain and Adam7, grey and not, through save and load.
TEST(PictureRoundTrip, OwnReaderGetsTheSameImageBack) {
  // Each case gives the saved format, the grey and mask switches, and the format the reader is
  // expected to produce; 32, 15 and 16 bits come back as 24.
  struct Case {
    PixelFormat format;
    bool grey;
    bool mask;
    PixelFormat loaded;
  } cases[] = {
      {PixelFormat::Bits1, false, false, PixelFormat::Bits1},  {PixelFormat::Bits1, true, false, PixelFormat::Bits1},
      {PixelFormat::Bits4, false, false, PixelFormat::Bits4},  {PixelFormat::Bits8, false, false, PixelFormat::Bits8},
      {PixelFormat::Bits8, true, true, PixelFormat::Bits8},    {PixelFormat::Bits24, false, false, PixelFormat::Bits24},
      {PixelFormat::Bits24, false, true, PixelFormat::Bits24}, {PixelFormat::Bits32, false, true, PixelFormat::Bits24},
      {PixelFormat::Bits15, false, false, PixelFormat::Bits24}, {PixelFormat::Bits16, false, false, PixelFormat::Bits24},
  };
  // Ten cases, two interlace settings and three filter modes give sixty round trips of a 23 by 17
  // bitmap.
  for (const Case& c : cases) {
    for (int interlaced : {0, 1}) {
      for (int filter : {0, 1, 5}) {
        // Labels any failure below with its case, interlace setting and filter mode.
        SCOPED_TRACE(::testing::Message() << "bits " << BitsOf(c.format) << (c.grey ? " grey" : "") << (c.mask ? " mask" : "")
                                          << " interlaced " << interlaced << " filter " << filter);
        TZUZIZI png;
        png.ImageBitmap = TestBitmap(23, 17, c.format, 3);
        if (c.grey) {
          // A grey file's bitmap has the grey ramp of its depth.
          PaletteEntry ramp[256];
          // GrayPalette fills ramp and returns its entry count for the depth; only that many
          // entries become the palette.
          int n = GrayPalette(ramp, BitsOf(c.format));
          png.ImageBitmap.SetPalette(std::vector<PaletteEntry>(ramp, ramp + n));
        }
        if (c.mask) {
          png.MaskBitmap = TestMask(23, 17);
          png.HasAlpha = true;
        }
        png.Grayscale = c.grey;
        png.Interlaced = uint8_t(interlaced);
        png.FilterMode = uint8_t(filter);
        TZUZIZI back;
        Load(back, Save(png));
        EXPECT_EQ(back.ImageBitmap.Format(), c.loaded);
        EXPECT_EQ(back.Interlaced, interlaced);
        EXPECT_EQ(back.Grayscale, c.grey);
        ExpectSameColours(png.ImageBitmap, back.ImageBitmap);
        // Masks survive only at 8 bits or more; every masked case in the table is 8, 24 or 32
        // bits, so here this equals c.mask.
        bool maskKept = c.mask && BitsOf(c.format) >= 8;
        EXPECT_EQ(back.HasAlpha, maskKept);
        if (maskKept) {
          // Each mask row is compared over 23 bytes, one per pixel of the width.
          for (int y = 0; y < 17; ++y)
            EXPECT_EQ(0, std::memcmp(png.MaskBitmap.ScanLine(y), back.MaskBitmap.ScanLine(y), 23)) << "mask row " << y;
        }
      }
    }
  }
}

TEST(PictureSave, MetadataSurvivesAndCommentGainsLineEnd) {
  TZUZIZI png;
  png.ImageBitmap = TestBitmap(8, 8, PixelFormat::Bits24);
  png.Comment = "abc";
  png.PhysUnit = 1;
  png.PhysX = 3780;
  png.PhysY = 3780;
  png.BackgroundColor = 0x00102030;
  png.TransparentColor = 0x00405060;
  png.SignificantBits = 0x00070707;
  TZUZIZI back;
  Load(back, Save(png));
  EXPECT_EQ(back.Comment, "abc\r\n");
  // The test never sets a gamma, yet the reloaded value must be exactly 0.45455, compared as a
  // double without tolerance.
  EXPECT_EQ(back.Gamma, 0.45455);
  EXPECT_EQ(back.PhysX, 3780);
  EXPECT_EQ(back.BackgroundColor, 0x00102030);
  EXPECT_EQ(back.TransparentColor, 0x00405060);
  EXPECT_EQ(back.SignificantBits, 0x00070707);
  // Saved again, the comment chunk holds what the reader gave: abc CR LF.
  auto chunks = Chunks(Save(back));
  const Chunk* text = Find(chunks, "tEXt");
  ASSERT_NE(text, nullptr);
  // The chunk holds the keyword, a NUL and the text; the explicit length 13 keeps the embedded NUL
  // that a plain C string would stop at.
  EXPECT_EQ(std::string(text->Data.begin(), text->Data.end()), std::string("Comment\0abc\r\n", 13));
}

TEST(PictureSave, StoredTimeWhenCurrentTimeIsOff) {
  TZUZIZI png;
  png.ImageBitmap = TestBitmap(4, 4, PixelFormat::Bits8);
  png.UseCurrentTime = false;
  png.ModTime = PngTime{2001, 2, 3, 4, 5, 6};
  auto chunks = Chunks(Save(png));
  // The year takes two big-endian bytes, 2001 being 0x07D1, followed by month, day, hour, minute
  // and second.
  EXPECT_EQ(Find(chunks, "tIME")->Data, (std::vector<uint8_t>{0x07, 0xD1, 2, 3, 4, 5, 6}));
  TZUZIZI back;
  Load(back, Save(png));
  EXPECT_EQ(back.ModTime, png.ModTime);
}

TEST(PictureSave, PartialPaletteAlphaIsNotKept) {
  // A palette image loaded with a mask from palette alpha: written as colour
  // type 3 without tRNS.
  TZUZIZI png;
  png.ImageBitmap = TestBitmap(6, 6, PixelFormat::Bits8);
  png.MaskBitmap = TestMask(6, 6);
  png.HasAlpha = true;
  auto chunks = Chunks(Save(png));
  // chunks[0] is IHDR; byte 9 of its data is the colour type, 3 meaning palette.
  EXPECT_EQ(chunks[0].Data[9], 3);
  EXPECT_EQ(Find(chunks, "tRNS"), nullptr);
}

TEST(PictureSave, IdatSizeSetter) {
  TZUZIZI png;
  // The default is 32768; 255 and 100001 lie just outside the accepted range 256 to 100000, and a
  // refused value leaves the size as it was.
  EXPECT_EQ(png.IdatSize(), 32768);
  for (int32_t bad : {255, 100001}) {
    try {
      png.SetIdatSize(bad);
      ADD_FAILURE() << bad;
    } catch (const EZUZIZI& e) {
      EXPECT_STREQ(e.what(), "Write PNG Param: Err IDAT Size(min:256  max:100000)");
    }
  }
  EXPECT_EQ(png.IdatSize(), 32768);
  png.SetIdatSize(256);
  png.ImageBitmap = TestBitmap(64, 64, PixelFormat::Bits24);
  // Level 0 stores 64 rows of 193 bytes, 12352 in all, so the data spans many chunks, and every
  // chunk but the last must be exactly 256 bytes.
  png.CompressionLevel = 0;
  auto chunks = Chunks(Save(png));
  std::vector<size_t> sizes;
  for (const Chunk& c : chunks)
    if (c.Type == "IDAT") sizes.push_back(c.Data.size());
  ASSERT_GT(sizes.size(), 2u);
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 256u);
  png.SetIdatSize(100000);
  EXPECT_EQ(png.IdatSize(), 100000);
}

// The writer saves the external image and mask instead of its own bitmaps, lends its OnProgress to
// the external image while saving, and then puts the image's own handler back.
TEST(PictureSave, ExternalBitmapsAndProgressLending) {
  TZUZIZI png;
  Dib external = TestBitmap(5, 5, PixelFormat::Bits24);
  Dib externalMask = TestMask(5, 5);
  png.ExternalImage = &external;
  png.ExternalMask = &externalMask;
  png.HasAlpha = true;
  int own = 0, lent = 0;
  external.OnProgress = [&](Dib&, ProgressStage, int, bool, const Rect&, const std::string&) { ++own; };
  png.OnProgress = [&](Dib&, ProgressStage, int, bool, const Rect&, const std::string&) { ++lent; };
  auto chunks = Chunks(Save(png));
  // Colour type 6 is RGB with alpha.
  EXPECT_EQ(chunks[0].Data[9], 6);  // the external mask is the alpha
  EXPECT_GT(lent, 0);
  EXPECT_EQ(own, 0);
  ASSERT_TRUE(external.OnProgress);  // given back
  // Calling the restored handler directly shows it counts into own again.
  external.OnProgress(external, ProgressStage::Starting, 0, false, Rect{}, "");
  EXPECT_EQ(own, 1);
}

// WriteData writes nothing for an empty bitmap; otherwise it disregards the set Interlaced,
// FilterMode, CompressionLevel and row transform and uses its defaults.
TEST(PictureSave, WriteDataUsesDefaultsAndSkipsEmpty) {
  TZUZIZI png;
  MemoryStream empty;
  png.WriteData(empty);
  EXPECT_EQ(empty.Size(), 0);
  png.ImageBitmap = Dib(16, 16, PixelFormat::Bits24);  // all black: compresses well
  png.Interlaced = 1;
  png.FilterMode = 3;
  png.CompressionLevel = 0;
  png.RowKey = "k";
  png.OnEncodeRow = [](TZUZIZIWriteStream&, uint8_t*, const std::string&, int, int) { FAIL() << "no transform"; };
  MemoryStream out;
  png.WriteData(out);
  auto chunks = Chunks(out.Bytes());
  // Byte 12 of IHDR is the interlace method.
  EXPECT_EQ(chunks[0].Data[12], 0);  // never interlaced
  EXPECT_NE(Find(chunks, "tIME"), nullptr);
  EXPECT_EQ(Find(chunks, "tpNG")->Data[4], 0);
  std::vector<uint8_t> data = testing::InflatedImageData(chunks);
  // The first inflated byte is the filter type of the first row.
  EXPECT_EQ(data[0], 0);  // filter None, the default
  // The stored image data alone would be 16 rows of 49 bytes, 784 in all, so staying under 300
  // shows the data was deflated.
  EXPECT_LT(out.Size(), 300);  // compressed at the default level, not stored
}

// Saves to the gtest temporary directory, reloads with the reader and removes the file; a path
// inside a missing directory must throw FileError.
TEST(PictureSave, SaveToFileWritesAndReportsFailures) {
  std::string dir = ::testing::TempDir();
  std::string name = dir + "/velt_writer_save.png";
  TZUZIZI png;
  png.ImageBitmap = TestBitmap(9, 9, PixelFormat::Bits8);
  png.SaveToFile(name);
  TZUZIZI back;
  back.LoadFromFile(name);
  ExpectSameColours(png.ImageBitmap, back.ImageBitmap);
  std::remove(name.c_str());
  EXPECT_THROW(png.SaveToFile(dir + "/no/such/dir/x.png"), FileError);
}

}  // namespace
}  // namespace velt
