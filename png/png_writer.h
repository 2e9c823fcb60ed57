#pragma once
// The PNG encoder: one bitmap (1, 4, 8, 15, 16, 24 or 32 bits per pixel),
// with an optional 8-bit alpha mask (0 opaque, 255 fully transparent), into
// one PNG stream.
//
// Layout of what is written, in this order, each ancillary chunk only when
// it has something to say:
//   signature, IHDR, tIME, tEXt "Comment", tEXt "Software", tpNG, gIFg,
//   gAMA, cHRM, sBIT, PLTE, bKGD, tRNS, pHYs, IDAT..., IEND
// Output formats:
//   grey          Grayscale set: depth 1, 4 or 8 (wider sources become 8),
//                 colour type 4 (grey + alpha) when 8 bits and a mask is used
//   palette       1-, 4- and 8-bit sources: colour type 3, the bitmap's palette
//   colour        15-, 16-, 24- and 32-bit sources: colour type 2, or 6 with
//                 a mask; 8 bits per sample
// The private chunk tpNG ("VAV3", row-transform flag, palette-alpha flag,
// two zero bytes) lets our own reader recognise rows that a row handler
// changed.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "png/write_stream.h"
#include "png/zuzizi.h"

namespace velt {

// The adaptive filter's score of one filtered row of n bytes (the filter-type
// byte included). Higher is better. A row of at most 8 distinct byte values
// is "uniform" and taken at once by the adaptive choice.
struct FilterScore {
  int64_t Score = 0;
  bool Uniform = false;
};
FilterScore ScoreFilteredRow(const uint8_t* row, int n, int dataBits);

// The accepted IDAT chunk sizes of a picture's settings, 256..100000; any
// other value raises EZUZIZI "Write PNG Param: Err IDAT Size(min:256  max:100000)".
void CheckIdatSize(int32_t size);

class TZUZIZIWriteStream : public TGLDCustomGraphicWriteStream {
public:
  // (sender, row samples without the filter-type byte, key, row number from
  // 0 across all passes, row length without the filter-type byte). May change
  // the row in place.
  using EncodeRowEvent = TZUZIZI::EncodeRowEvent;
  using ClockEvent = std::function<PngTime()>;

  TZUZIZIWriteStream();
  ~TZUZIZIWriteStream() override;

  // IdatSize by way of CheckIdatSize.
  void SetIdatSize(int32_t size) {
    CheckIdatSize(size);
    IdatSize = size;
  }

  // Options, set before EncodeFromBitmap.
  int32_t IdatSize = 32768;       // bytes per IDAT chunk; <= 0 or > 262,143 means 32,768
  int32_t CompressionLevel = -1;  // zlib level 0..9; anything else is zlib's default
  uint8_t FilterMode = 1;         // 0 adaptive, 1 None, 2 Sub, 3 Up, 4 Average, 5 Paeth; > 5 None
  uint8_t Interlace = 0;          // 1 = Adam7
  bool Grayscale = false;
  int32_t BackgroundColor = -1;   // a colour, 0x01000000 | index, or -1
  int32_t TransparentColor = -1;  // likewise
  std::string Comment;
  double Gamma = 0;
  int32_t SignificantBits = 0;    // red, green, blue, alpha in bytes 0..3
  uint8_t PhysUnit = 0;           // 0 unknown, 1 metre, 2 inch (converted to metre)
  int32_t PhysX = 0;
  int32_t PhysY = 0;
  bool WriteSignature = true;
  bool PaletteAlphaAllowed = false;
  bool UseCurrentTime = true;
  const PngTime* ModTime = nullptr;
  const std::array<uint32_t, 8>* Primaries = nullptr;
  const std::array<uint8_t, 4>* GifExtension = nullptr;
  std::string RowKey;
  EncodeRowEvent OnEncodeRow;
  // Where "the current UTC time" comes from; tests inject a fixed one.
  ClockEvent Clock = PngTime::NowUtc;

  // A mask bitmap offered with the image; used only when it is another
  // bitmap, not empty, of the image's size and 8 bits per pixel.
  void SetMask(const Dib* mask) { offeredMask_ = mask; }

  // Decided per image; readable after encoding.
  int SourceBits = 0;
  int PngBits = 0;
  int DataBits = 0;
  bool GrayMode = false;
  bool PaletteAlphaMode = false;
  bool MaskUsed = false;
  std::array<uint8_t, 256> GrayTable{};

protected:
  void EncodeImage() override;

private:
  struct Pass;
  struct Deflater;

  void WriteChunk(const char type[4], const uint8_t* data, uint32_t length);
  void WriteHeaderChunks(uint8_t depth, uint8_t colourType);
  int GreyOf(uint32_t colour) const;
  int PaletteIndexOf(int32_t value) const;
  int ColourOf(int32_t value) const;
  void BuildGrayTable();
  void WriteImageData();
  void ConvertRow(const Pass& pass, int y, uint8_t* out) const;
  const uint8_t* FilterRow(int length);

  const Dib* offeredMask_ = nullptr;
  const Dib* mask_ = nullptr;
  bool invertBits_ = false;
  int paletteOutCount_ = 0;
  // Row buffers: raw current and previous rows and two filtered rows, each
  // with the filter-type byte in front of the samples, then the histogram.
  uint8_t* rawRow_ = nullptr;
  uint8_t* prevRow_ = nullptr;
  uint8_t* bestRow_ = nullptr;
  uint8_t* trialRow_ = nullptr;
};

}  // namespace velt
