/*
 * Checks three groups of low-level helpers: the palette helpers, MemoryStream, and the buffered
 * reader TGLDCustomReadStream. The reader tests attach a reader to a source with BeginRead, read,
 * skip or block-read through it, and then inspect its public state: Buffer, BufCursor, Limit,
 * Position, EndError and Stopped. An in-memory source is read in place without a buffer, while a
 * PlainStream source goes through a buffer of kStreamBufferSize bytes. The progress test drives
 * the phase bookkeeping through an override of DoProgress.
 */
#include <gtest/gtest.h>

#include "png/byte_stream.h"
#include "png/sfunc.h"

namespace velt {
namespace {

TEST(NearestPaletteIndex, ExactMatchFirstThenLowestOfEqualDistance) {
  // Here the entries differ only in their third byte, and 15 matches index 2 exactly even though
  // index 0 comes first.
  std::vector<PaletteEntry> palette = {{0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 15, 0}};
  EXPECT_EQ(NearestPaletteIndex(palette, 15), 2);                      // exact
  // 15 lies 5 away from both 10 and 20, so the tie goes to index 0.
  EXPECT_EQ(NearestPaletteIndex({{0, 0, 10, 0}, {0, 0, 20, 0}}, 15), 0);  // a tie keeps the lower index
  EXPECT_EQ(NearestPaletteIndex({}, 0), -1);
}

TEST(GrayPalette, RampPerDepth) {
  PaletteEntry out[256];
  // Depth 16 is capped at 256 entries like depth 8, and each ramp ends at full white.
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
  // A view over const bytes throws VeltError on writes.
  EXPECT_THROW(view.Write(bytes, 1), VeltError);
  MemoryStream owned;
  owned.Write(bytes, 3);
  owned.Seek(1);
  // An owned stream writes at its position, overwriting and growing: 1,2,3, then a seek to 1, then
  // 1,2,3 gives 1,1,2,3.
  owned.Write(bytes, 3);
  EXPECT_EQ(owned.Bytes(), (std::vector<uint8_t>{1, 1, 2, 3}));
}

}  // namespace
}  // namespace velt

#include "png/read_stream.h"
#include "png_builder.h"

namespace velt {
namespace {

using testing_png::Bytes;
using testing_png::PlainStream;

// Derived only so that the tests have a concrete instance of the base class.
class Reader : public TGLDCustomReadStream {};

Bytes Counting(size_t size) {
  Bytes bytes(size);
  // The i / 256 term makes each 256-byte block differ from the one before, since i * 7 alone
  // repeats every 256 bytes, so a read from the wrong block would be caught.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

TEST(ReadStream, EmptySourceEndsAtOnceWithoutBuffer) {
  for (bool inMemory : {true, false}) {
    Bytes none;
    MemoryStream memory(none.data(), 0);
    PlainStream plain(none);
    Reader reader;
    // Both kinds of source must end at once, and neither allocates a buffer.
    reader.BeginRead(inMemory ? static_cast<ByteStream&>(memory) : plain, 0);
    EXPECT_TRUE(reader.EndError);
    EXPECT_EQ(reader.Buffer, nullptr);
    EXPECT_EQ(reader.ReadByte(), 0);
  }
}

TEST(ReadStream, InMemorySourceIsReadInPlace) {
  Bytes bytes = Counting(300);
  MemoryStream source(bytes.data(), bytes.size());
  source.Seek(10);
  Reader reader;
  reader.BeginRead(source, 0);
  // The cursor points into the source at its current position 10, and Limit is the 290 bytes left
  // behind it.
  EXPECT_EQ(reader.Buffer, nullptr);
  EXPECT_EQ(reader.BufCursor, bytes.data() + 10);
  EXPECT_EQ(reader.Limit, 290);
  EXPECT_EQ(reader.ReadByte(), bytes[10]);
}

TEST(ReadStream, MacBinaryHeaderIsSkippedOnlyWhenAskedFor) {
  Bytes bytes = Counting(200);
  // Bytes 0 and 74 are set to zero so that the header check succeeds when it is enabled; Position
  // then already counts the 128 skipped bytes.
  bytes[0] = 0;
  bytes[74] = 0;
  for (bool inMemory : {true, false})
    for (bool check : {true, false}) {
      MemoryStream memory(bytes.data(), bytes.size());
      PlainStream plain(bytes);
      Reader reader;
      reader.CheckMacBinary = check;
      reader.BeginRead(inMemory ? static_cast<ByteStream&>(memory) : plain, 0);
      EXPECT_EQ(reader.MacBinaryFound, check);
      EXPECT_EQ(reader.Position, check ? 128 : 0);
      EXPECT_EQ(reader.ReadByte(), bytes[check ? 128 : 0]);
    }
  // 128 bytes exactly are too few to hold a header and anything behind it.
  Bytes short128(bytes.begin(), bytes.begin() + 128);
  MemoryStream memory(short128.data(), short128.size());
  Reader reader;
  reader.CheckMacBinary = true;
  reader.BeginRead(memory, 0);
  EXPECT_FALSE(reader.MacBinaryFound);
}

TEST(ReadStream, IntegersStraddlingTheBufferEndAreBigEndian) {
  Bytes bytes = Counting(kStreamBufferSize + 16);
  // Starting 1, 2 or 3 bytes before the buffer end makes the four-byte read straddle the refill.
  for (int before : {kStreamBufferSize - 1, kStreamBufferSize - 2, kStreamBufferSize - 3}) {
    PlainStream plain(bytes, 1000);  // a source that delivers in small pieces
    Reader reader;
    reader.BeginRead(plain, 0);
    reader.SkipBytes(before);
    const uint8_t* p = &bytes[before];
    EXPECT_EQ(reader.ReadLongBE(), uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    EXPECT_EQ(reader.ReadWordBE(), uint16_t(p[4] << 8 | p[5]));
    EXPECT_FALSE(reader.EndError);
  }
}

TEST(ReadStream, LargeBlocksAndSkipsAcrossTheBuffer) {
  Bytes bytes = Counting(3 * kStreamBufferSize + 100);
  PlainStream plain(bytes);
  plain.Seek(5);
  Reader reader;
  reader.BeginRead(plain, 0);
  reader.SkipBytes(10);
  Bytes block(2 * kStreamBufferSize + 7);
  reader.ReadBlock(block.data(), static_cast<int32_t>(block.size()));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 15));
  reader.SkipBytes(kStreamBufferSize - 20);  // beyond what is buffered
  // Skips 5 at the source, 10, the block and the long skip; Position counts from the source's
  // position at BeginRead, hence the 5 is subtracted.
  int32_t at = 5 + 10 + static_cast<int32_t>(block.size()) + kStreamBufferSize - 20;
  EXPECT_EQ(reader.ReadByte(), bytes[at]);
  EXPECT_EQ(reader.Position, at + 1 - 5);
  reader.EndRead();
  // The source stands just behind what was consumed.
  EXPECT_EQ(plain.Position(), at + 1);
}

TEST(ReadStream, ReadingPastTheLimitSetsEndErrorAndYieldsZeros) {
  Bytes bytes = Counting(64);
  MemoryStream memory(bytes.data(), bytes.size());
  Reader reader;
  // With a length of 10, bytes 8 and 9 are the last readable ones; the next read yields 0, sets
  // EndError and leaves Position at 10.
  reader.BeginRead(memory, 10);  // only 10 bytes of the source
  reader.SkipBytes(8);
  EXPECT_EQ(reader.ReadWordBE(), uint16_t(bytes[8] << 8 | bytes[9]));
  EXPECT_FALSE(reader.EndError);
  EXPECT_EQ(reader.ReadByte(), 0);
  EXPECT_TRUE(reader.EndError);
  reader.EndError = false;  // (only to show that the position did not move)
  EXPECT_EQ(reader.Position, 10);
}

TEST(ReadStream, LengthBeyondAnInMemorySourceIsCutToIt) {
  Bytes bytes = Counting(16);
  MemoryStream memory(bytes.data(), bytes.size());
  Reader reader;
  // 1000 is cut to the 16 bytes present, so a 20-byte block overruns and sets EndError.
  reader.BeginRead(memory, 1000);
  EXPECT_EQ(reader.Limit, 16);
  Bytes out(20);
  reader.ReadBlock(out.data(), 20);
  EXPECT_TRUE(reader.EndError);
}

TEST(ReadStream, ZeroLengthReadOrSkipStopsEverything) {
  Bytes bytes = Counting(64);
  for (int which : {0, 1}) {
    MemoryStream memory(bytes.data(), bytes.size());
    Reader reader;
    reader.BeginRead(memory, 0);
    uint8_t dummy = 0;
    // A zero count sets Stopped without EndError; after that reads give 0 and skips leave Position
    // at 0.
    if (which == 0) reader.ReadBlock(&dummy, 0);
    else reader.SkipBytes(0);
    EXPECT_TRUE(reader.Stopped);
    EXPECT_FALSE(reader.EndError);
    EXPECT_EQ(reader.ReadLongBE(), 0u);
    reader.SkipBytes(4);
    EXPECT_EQ(reader.Position, 0);
  }
}

TEST(ReadStream, ProgressPhases) {
  struct Recorder : TGLDCustomReadStream {
    std::vector<int> seen;
    bool DoProgress(int percent) override {
      seen.push_back(percent);
      return false;
    }
  } reader;
  reader.ResetProgress();
  // 30 % of 99 is 29.7, kept as 29; 5 of 10 units is then 29 * 5 / 10, which is 14.
  reader.BeginPhase(1, 10, 30);  // 30 % of 99 = 29
  EXPECT_EQ(reader.PhaseSpan, 29);
  reader.UpdateProgress(5);   // 14
  reader.UpdateProgress(5);   // no growth: not reported
  reader.UpdateProgress(50);  // clamped to the phase
  // A zero percentage takes what is left of 99, that is 99 - 29 = 70, and a zero total becomes 1.
  reader.BeginPhase(1, 0, 0);  // the rest: 70
  EXPECT_EQ(reader.PhaseTotal, 1);
  EXPECT_EQ(reader.PhaseSpan, 70);
  reader.UpdateProgress(1);
  reader.EndProgress();
  // ResetProgress reports 0, one unit of one gives 29 + 70 = 99, and EndProgress reports 100.
  EXPECT_EQ(reader.seen, (std::vector<int>{0, 14, 29, 99, 100}));
}

}  // namespace
}  // namespace velt
