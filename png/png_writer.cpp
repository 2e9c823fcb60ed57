/*
 * Encodes a bitmap as a PNG stream: EncodeImage chooses the bit depth and colour type from the
 * source depth, the Grayscale and palette-alpha options and an optional 8-bit mask,
 * WriteHeaderChunks emits IHDR and the ancillary chunks, and WriteImageData converts, filters and
 * deflates the rows into IDAT chunks before IEND closes the stream. The format fields set in
 * EncodeImage (SourceBits, PngBits, GrayMode, MaskUsed, DataBits, mask_) are read by every later
 * step, so the calls must keep this order. paletteOutCount_ is set when PLTE is written, before
 * bKGD and tRNS use it. The four row buffers exist only while WriteImageData runs.
 */
#include "png/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "png/sfunc.h"
#include "png/zuzizi.h"

namespace velt {

namespace {

// Thrown for an empty bitmap, a negative row stride and any deflate failure.
constexpr char kWriteError[] = "Write Image (PNG): Write Error";
constexpr char kSoftware[] = "ZUZIZI ver 3.4";
// Written only when WriteSignature is set, so the chunks can also go into a stream that already
// has the signature.
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Adam7: first column, column step, first row, row step of the seven passes.
constexpr int kAdam7[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                              {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

// Big-endian as PNG requires: 0x01020304 becomes 01 02 03 04.
void PutLongBE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Only the low 16 bits are kept: 300 becomes 01 2C.
void PutWordBE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// The weighted sum behind every grey level: 256 times the grey of a colour.
constexpr uint32_t GreySum(uint32_t r, uint32_t g, uint32_t b) { return r * 77 + g * 150 + b * 29; }

// Grey level of a colour (red | green << 8 | blue << 16), 0..255.
int GreyLevel(uint32_t colour) {
  // The weights total 256, so white 0xFFFFFF gives 65280 >> 8 = 255 and pure red gives 19635 >> 8
  // = 76.
  return static_cast<int>(GreySum(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF) >> 8);
}

// A top byte of 1 marks the low 24 bits as a palette index rather than a colour; -1 has top byte
// 255, so it is never taken as an index.
bool IsIndexValue(int32_t value) { return (static_cast<uint32_t>(value) >> 24) == 1; }

// Copies the top bits into the freed low bits so the range ends meet: 31 gives 248 | 7 = 255 and 0
// stays 0; Widen6 gives 63 -> 252 | 3 = 255.
uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Widen6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// PNG filter types 1..4 (Sub, Up, Average, Paeth) of raw into out[1..len],
// with the type byte in out[0]. bpp is the filter distance in bytes.
void ApplyFilter(int type, const uint8_t* raw, const uint8_t* prev, int len, int bpp, uint8_t* out) {
  out[0] = static_cast<uint8_t>(type);
  uint8_t* o = out + 1;
  // The first bpp bytes have no left neighbour and count it as zero; min keeps rows shorter than
  // bpp inside bounds.
  int head = std::min(bpp, len);
  switch (type) {
    case 1:
      for (int i = 0; i < head; ++i) o[i] = raw[i];
      for (int i = bpp; i < len; ++i) o[i] = static_cast<uint8_t>(raw[i] - raw[i - bpp]);
      break;
    case 2:
      for (int i = 0; i < len; ++i) o[i] = static_cast<uint8_t>(raw[i] - prev[i]);
      break;
    case 3:
      // With the left byte taken as zero, Average subtracts only half the byte above.
      for (int i = 0; i < head; ++i) o[i] = static_cast<uint8_t>(raw[i] - (prev[i] >> 1));
      for (int i = bpp; i < len; ++i) o[i] = static_cast<uint8_t>(raw[i] - ((raw[i - bpp] + prev[i]) >> 1));
      break;
    case 4:
      // With a and c both zero, Paeth always predicts the byte above, so these bytes use Up.
      for (int i = 0; i < head; ++i) o[i] = static_cast<uint8_t>(raw[i] - prev[i]);
      for (int i = bpp; i < len; ++i) {
        int a = raw[i - bpp], b = prev[i], c = prev[i - bpp];
        int p = a + b - c;
        int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Ties go to left, then above, then upper-left.
        int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        o[i] = static_cast<uint8_t>(raw[i] - pred);
      }
      break;
  }
}

}  // namespace

// Accepts 256 to 100000 inclusive and throws EZUZIZI otherwise.
void CheckIdatSize(int32_t size) {
  if (size < 256 || size > 100000) throw EZUZIZI("Write PNG Param: Err IDAT Size(min:256  max:100000)");
}

// Builds a histogram of the byte values, counts the distinct values and keeps the three largest
// counts; n includes the filter type byte.
FilterScore ScoreFilteredRow(const uint8_t* row, int n, int dataBits) {
  uint32_t counts[256] = {};
  for (int i = 0; i < n; ++i) ++counts[row[i]];
  int64_t distinct = 0, t1 = 0, t2 = 0, t3 = 0;
  for (uint32_t c : counts) {
    if (c == 0) continue;
    ++distinct;
    int64_t v = c;
    // A count equal to the current first moves into the second slot, so two equally frequent
    // values fill both slots.
    if (v > t1) {
      t3 = t2, t2 = t1, t1 = v;
    } else if (v > t2) {
      t3 = t2, t2 = v;
    } else if (v > t3) {
      t3 = v;
    }
  }
  FilterScore result;
  // The share test divides first, so only a row of one single value passes it.
  if (distinct <= 8 || (n > 0 && (t1 / n) * 100 >= 90)) {
    // Uniform tells FilterRow to take this candidate at once without scoring.
    result.Uniform = true;
    return result;
  }
  // Fewer distinct values and larger top counts raise the score: 8-bit data with n 101, 50
  // distinct values and top counts summing to 30 gives 1346.67 + 297.03, so 1643.
  double score = dataBits >= 8 ? static_cast<double>(n) / 1.5 / distinct * 1000 + static_cast<double>(t1 + t2 + t3) / n * 1000
                               : static_cast<double>(n) / 1.5 / distinct * 1500 + static_cast<double>(t1 + t2) / n * 1000;
  result.Score = static_cast<int64_t>(score);
  return result;
}

// Geometry of one pass over the bitmap.
struct TZUZIZIWriteStream::Pass {
  // The defaults describe one full-image pass, as used without interlacing.
  int FirstColumn = 0, ColumnStep = 1, FirstRow = 0, RowStep = 1;
  int Width = 0, Height = 0;
};

// zlib's deflate into an IDAT-sized output buffer; every full buffer becomes
// one IDAT chunk.
struct TZUZIZIWriteStream::Deflater {
  z_stream Stream{};
  // Set only after deflateInit2 succeeds, so an exception that unwinds earlier never calls
  // deflateEnd on an unset stream.
  bool Started = false;
  std::vector<uint8_t> Out;
  ~Deflater() {
    if (Started) deflateEnd(&Stream);
  }
};

TZUZIZIWriteStream::TZUZIZIWriteStream() = default;
TZUZIZIWriteStream::~TZUZIZIWriteStream() = default;

void TZUZIZIWriteStream::WriteChunk(const char type[4], const uint8_t* data, uint32_t length) {
  // The CRC covers the type and the data, but not the length.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
  if (length > 0) crc = crc32(crc, data, length);
  WriteLongBE(length);
  WriteBlock(type, 4);
  // An empty chunk (IEND) has no data block: a zero-length block would be
  // taken as a stop request.
  if (length > 0) WriteBlock(data, length);
  WriteLongBE(static_cast<uint32_t>(crc));
}

int TZUZIZIWriteStream::GreyOf(uint32_t colour) const {
  int v = GreyLevel(colour);
  // Quantises to the output depth: grey 200 gives 1 at 1 bit and 12 at 4 bits.
  if (PngBits == 1) return v >= 128 ? 1 : 0;
  if (PngBits == 4) return v >> 4;
  return v;
}

// The palette index a bKGD or tRNS value stands for in palette output, or -1.
int TZUZIZIWriteStream::PaletteIndexOf(int32_t value) const {
  int index;
  // An index value is used directly; a colour maps to its nearest entry in the bitmap palette.
  if (IsIndexValue(value))
    index = value & 0xFFFFFF;
  else
    index = NearestPaletteIndex(Bitmap->Palette(), value & 0xFFFFFF);
  // An index beyond the written palette would make the chunk invalid.
  if (index < 0 || index >= paletteOutCount_) return -1;
  return index;
}

// The colour a bKGD or tRNS value stands for in grey output, or -1.
int TZUZIZIWriteStream::ColourOf(int32_t value) const {
  // Only a palette source (8 bits or fewer) turns an index value into its palette colour;
  // otherwise the low 24 bits are taken as the colour.
  if (IsIndexValue(value) && SourceBits <= 8) return PaletteColour(Bitmap->Palette(), value & 0xFFFFFF);
  return value & 0xFFFFFF;
}

void TZUZIZIWriteStream::EncodeImage() {
  const Dib& bmp = *Bitmap;
  if (bmp.Empty()) throw EZUZIZI(kWriteError);  // PNG has no empty images
  SourceBits = bmp.BitsPerPixel();
  // 15- and 16-bit sources are written as 24-bit colour; every other depth starts as the source
  // depth.
  PngBits = (SourceBits == 15 || SourceBits == 16) ? 24 : SourceBits;

  const Dib* offered = offeredMask_;
  // The mask must be a separate 8-bit bitmap of exactly the bitmap's size; any other mask is
  // ignored.
  bool maskUsable = offered && offered != Bitmap && !offered->Empty() && offered->Width() == bmp.Width() &&
                    offered->Height() == bmp.Height() && offered->BitsPerPixel() == 8;
  // Palette-alpha mode takes the grey path below and writes the 8-bit indices as grey samples with
  // alpha (colour type 4); PLTE and the tpNG flag carry the real colours.
  PaletteAlphaMode = PaletteAlphaAllowed && SourceBits == 8 && maskUsable && !Grayscale;

  ResetProgress();
  BeginPhase(1, 10, 30);
  if (WriteSignature) WriteBlock(kSignature, 8);

  uint8_t depth, colourType;
  GrayMode = Grayscale || PaletteAlphaMode;
  MaskUsed = false;
  if (GrayMode) {
    // Grey output has depths 1, 4 and 8; 24- and 32-bit sources fall to 8.
    if (PngBits != 1 && PngBits != 4 && PngBits != 8) PngBits = 8;
    depth = static_cast<uint8_t>(PngBits);
    // Alpha is written only at depth 8; a 1- or 4-bit grey image drops the mask.
    MaskUsed = maskUsable && depth == 8;
    colourType = MaskUsed ? 4 : 0;
    // DataBits is the bits per pixel of the rows as deflated: 16 grey with alpha, 24 RGB, 32 RGBA.
    DataBits = MaskUsed ? 16 : depth;
  } else if (PngBits <= 8) {
    depth = static_cast<uint8_t>(PngBits);
    colourType = 3;
    DataBits = PngBits;
  } else {
    depth = 8;
    MaskUsed = maskUsable;
    colourType = MaskUsed ? 6 : 2;
    DataBits = MaskUsed ? 32 : 24;
  }
  // mask_ stays null unless the colour type carries alpha, so ConvertRow reads the mask only then.
  mask_ = MaskUsed ? offered : nullptr;

  WriteHeaderChunks(depth, colourType);
  UpdateProgress(10);
  // Once Stopped is set, no more data is written and IEND is left out.
  if (!Stopped) WriteImageData();
  if (!Stopped) {
    WriteChunk("IEND", nullptr, 0);
    EndProgress();
  }
}

void TZUZIZIWriteStream::WriteHeaderChunks(uint8_t depth, uint8_t colourType) {
  const Dib& bmp = *Bitmap;
  uint8_t ihdr[13];
  // IHDR holds width, height, depth, colour type, then compression and filter method 0 and the
  // interlace flag.
  PutLongBE(ihdr, static_cast<uint32_t>(bmp.Width()));
  PutLongBE(ihdr + 4, static_cast<uint32_t>(bmp.Height()));
  ihdr[8] = depth;
  ihdr[9] = colourType;
  ihdr[10] = 0;
  ihdr[11] = 0;
  ihdr[12] = Interlace == 1 ? 1 : 0;  // the data is Adam7 only for 1
  WriteChunk("IHDR", ihdr, 13);

  // tIME: only a plausible date; a leap second is allowed.
  PngTime when{};
  bool haveTime = false;
  // With UseCurrentTime but no Clock, no tIME is written at all.
  if (UseCurrentTime && Clock) {
    when = Clock();
    haveTime = true;
  } else if (!UseCurrentTime && ModTime) {
    when = *ModTime;
    haveTime = true;
  }
  if (haveTime && when.Year != 0 && when.Month >= 1 && when.Month <= 12 && when.Day >= 1 && when.Day <= 31 &&
      when.Hour < 24 && when.Minute < 60 && when.Second < 61) {
    uint8_t t[7];
    PutWordBE(t, when.Year);
    t[2] = when.Month;
    t[3] = when.Day;
    t[4] = when.Hour;
    t[5] = when.Minute;
    t[6] = when.Second;
    WriteChunk("tIME", t, 7);
  }

  auto writeText = [this](std::string_view keyword, const std::string& text) {
    // Empty text is skipped, as is a keyword of 80 or more characters, above PNG's 79-byte limit.
    if (text.empty() || keyword.size() >= 80) return;
    // Keyword, one NUL separator, then the text with no terminator.
    std::vector<uint8_t> data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.insert(data.end(), text.begin(), text.end());
    WriteChunk("tEXt", data.data(), static_cast<uint32_t>(data.size()));
  };
  writeText("Comment", Comment);
  writeText("Software", kSoftware);

  // Private chunk: byte 4 says rows went through OnEncodeRow, byte 5 flags the palette-alpha
  // layout.
  uint8_t tpng[8] = {'V', 'A', 'V', '3', 0, 0, 0, 0};
  tpng[4] = (!RowKey.empty() && OnEncodeRow) ? 1 : 0;
  tpng[5] = PaletteAlphaMode ? 1 : 0;
  WriteChunk("tpNG", tpng, 8);

  // Written only when at least one of the four bytes is non-zero.
  if (GifExtension && ((*GifExtension)[0] || (*GifExtension)[1] || (*GifExtension)[2] || (*GifExtension)[3]))
    WriteChunk("gIFg", GifExtension->data(), 4);

  // Trunc(Gamma x 100000), but a value read from a gAMA chunk (n / 100000)
  // must give n back: a product a rounding error below a whole number
  // counts as that number.
  double gammaProduct = Gamma * 100000;
  if (std::abs(gammaProduct - std::round(gammaProduct)) < 1e-6) gammaProduct = std::round(gammaProduct);
  double gammaScaled = std::trunc(gammaProduct);
  // A Gamma of 0.45455 writes 45455; zero or a negative Gamma writes no gAMA.
  if (gammaScaled > 0) {
    uint8_t g[4];
    PutLongBE(g, static_cast<uint32_t>(std::min(gammaScaled, 4294967295.0)));
    WriteChunk("gAMA", g, 4);
  }

  // The first two values must both be non-zero, or no cHRM is written.
  if (Primaries && (*Primaries)[0] != 0 && (*Primaries)[1] != 0) {
    uint8_t c[32];
    for (int i = 0; i < 8; ++i) PutLongBE(c + 4 * i, (*Primaries)[i]);
    WriteChunk("cHRM", c, 32);
  }

  uint32_t sbit = static_cast<uint32_t>(SignificantBits);
  if (SourceBits == 15 || SourceBits == 16) {
    // Red in the low byte, then green, blue and alpha: 5/5/5 for 15-bit and 5/6/5 for 16-bit
    // sources.
    sbit = 5u | (SourceBits == 16 ? 6u : 5u) << 8 | 5u << 16;
    if (MaskUsed) sbit |= 8u << 24;
  }
  // A top byte of 128 or more makes the value negative and skips sBIT; grey output never writes
  // one.
  if (static_cast<int32_t>(sbit) > 0 && !GrayMode) {
    // Every sample written is 8 bits wide (palette entries included), so a
    // significance outside 1..8 would make the chunk invalid.
    uint8_t s[4];
    // 0x00060606 gives 6, 6, 6; a zero channel becomes 1.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<uint8_t>(std::clamp<int>((sbit >> (8 * i)) & 0xFF, 1, 8));
    WriteChunk("sBIT", s, MaskUsed ? 4 : 3);
  }

  paletteOutCount_ = 0;
  // PLTE goes with palette output and with palette-alpha mode, where it carries the colours the
  // grey samples index.
  if ((!GrayMode || PaletteAlphaMode) && PngBits <= 8) {
    std::vector<PaletteEntry> entries = bmp.Palette();
    // Colour type 3 cannot do without a palette: a bitmap that has none is
    // written with the grey ramp its indices mean.
    if (entries.empty() && !GrayMode) {
      PaletteEntry ramp[256];
      int n = GrayPalette(ramp, PngBits);
      entries.assign(ramp, ramp + n);
    }
    // No more entries than the bit depth can address.
    size_t limit = PngBits >= 8 ? 256 : size_t{1} << PngBits;
    if (entries.size() > limit) entries.resize(limit);
    if (!entries.empty()) {
      std::vector<uint8_t> plte;
      plte.reserve(entries.size() * 3);
      for (const PaletteEntry& e : entries) {
        plte.push_back(e.red);
        plte.push_back(e.green);
        plte.push_back(e.blue);
      }
      WriteChunk("PLTE", plte.data(), static_cast<uint32_t>(plte.size()));
      // Stays 0 when no PLTE was written, so PaletteIndexOf then rejects every index and no
      // palette bKGD or tRNS follows.
      paletteOutCount_ = static_cast<int>(entries.size());
    }
  }

  // bKGD and tRNS share the value rules; the palette form differs.
  auto colourChunk = [&](const char type[4], int32_t value, bool transparency) {
    // -1 means no value is set.
    if (value == -1) return;
    if (GrayMode) {
      int colour = ColourOf(value);
      if (colour < 0) return;
      uint8_t d[2];
      // Grey output stores one 16-bit sample at the output depth.
      PutWordBE(d, static_cast<uint32_t>(GreyOf(static_cast<uint32_t>(colour))));
      WriteChunk(type, d, 2);
    } else if (PngBits <= 8) {
      int index = PaletteIndexOf(value);
      if (index < 0) return;
      if (!transparency) {
        uint8_t d = static_cast<uint8_t>(index);
        WriteChunk(type, &d, 1);
      } else {
        // Alpha entries up to the index, all opaque but the last: index 3 gives FF FF FF 00.
        std::vector<uint8_t> alpha(static_cast<size_t>(index) + 1, 255);
        alpha.back() = 0;
        WriteChunk(type, alpha.data(), static_cast<uint32_t>(alpha.size()));
      }
    } else {
      // Each channel goes into its own 16-bit word, red from the low byte.
      uint32_t v = static_cast<uint32_t>(value);
      uint8_t d[6];
      PutWordBE(d, v & 0xFF);
      PutWordBE(d + 2, (v >> 8) & 0xFF);
      PutWordBE(d + 4, (v >> 16) & 0xFF);
      WriteChunk(type, d, 6);
    }
  };
  colourChunk("bKGD", BackgroundColor, false);
  // With an alpha channel (colour types 4 and 6) no tRNS is written.
  if (!MaskUsed) colourChunk("tRNS", TransparentColor, true);

  if (PhysX >= 1 && PhysY >= 1) {
    uint32_t x = static_cast<uint32_t>(PhysX), y = static_cast<uint32_t>(PhysY);
    // Unit 1 is per metre; per inch (2) is converted below; any other value writes unit 0, a pure
    // aspect ratio.
    uint8_t unit = PhysUnit == 1 ? 1 : 0;
    if (PhysUnit == 2) {
      // Per inch to per metre; the result is limited to PNG's 31 bits.
      auto perMetre = [](uint32_t v) {
        // 96 per inch gives trunc(37.795 x 100) = 3779 per metre.
        double m = std::trunc(static_cast<double>(v) * 100 / 254 * 100);
        return static_cast<uint32_t>(std::min(m, 2147483647.0));
      };
      x = perMetre(x);
      y = perMetre(y);
      unit = 1;
    }
    uint8_t p[9];
    PutLongBE(p, x);
    PutLongBE(p + 4, y);
    p[8] = unit;
    WriteChunk("pHYs", p, 9);
  }
}

void TZUZIZIWriteStream::BuildGrayTable() {
  GrayTable.fill(0);
  invertBits_ = false;
  // The table serves only grey output of palette sources of 8 bits or fewer; other paths leave it
  // zeroed.
  if (!GrayMode || PaletteAlphaMode || SourceBits > 8) return;
  const std::vector<PaletteEntry>& pal = Bitmap->Palette();
  if (pal.empty()) {
    // Without a palette the index is taken as the grey level itself.
    for (int i = 0; i < (1 << SourceBits); ++i) GrayTable[i] = static_cast<uint8_t>(i);
    return;
  }
  auto sumOf = [](const PaletteEntry& e) { return GreySum(e.red, e.green, e.blue); };
  if (SourceBits == 1) {
    // A 1-bit row uses no table: its bits are inverted when entry 1 is darker than entry 0, so a 1
    // is always the lighter grey.
    invertBits_ = pal.size() >= 2 && (sumOf(pal[1]) >> 8) < (sumOf(pal[0]) >> 8);
    return;
  }
  // 4-bit grey levels are the top four bits of the 8-bit ones.
  const int shift = SourceBits == 4 ? 12 : 8;
  for (size_t i = 0; i < pal.size() && i < 256; ++i) GrayTable[i] = static_cast<uint8_t>(sumOf(pal[i]) >> shift);
}

// The PNG samples of bitmap row y for one pass, into out.
void TZUZIZIWriteStream::ConvertRow(const Pass& pass, int y, uint8_t* out) const {
  const Dib& bmp = *Bitmap;
  const uint8_t* src = bmp.ScanLine(y);
  const uint8_t* m = mask_ ? mask_->ScanLine(y) : nullptr;
  const int n = pass.Width, x0 = pass.FirstColumn, dx = pass.ColumnStep;
  const bool whole = dx == 1;

  switch (SourceBits) {
    case 1:
    case 4: {
      const bool grey4 = GrayMode && SourceBits == 4;
      const bool invert = GrayMode && SourceBits == 1 && invertBits_;
      // Unconverted rows without interlacing are copied whole, stride bytes.
      if (whole && !grey4) {
        std::memcpy(out, src, static_cast<size_t>(bmp.Stride()));
        if (invert)
          for (int i = 0, len = (n + 7) / 8; i < len; ++i) out[i] = static_cast<uint8_t>(~out[i]);
        return;
      }
      if (SourceBits == 1) {
        std::memset(out, 0, static_cast<size_t>((n + 7) / 8));
        for (int k = 0; k < n; ++k) {
          int x = x0 + k * dx;
          // Reads bit x most significant first and places it as bit k of the packed output.
          int bit = ((src[x >> 3] >> (7 - (x & 7))) & 1) ^ (invert ? 1 : 0);
          out[k >> 3] |= static_cast<uint8_t>(bit << (7 - (k & 7)));
        }
      } else {
        std::memset(out, 0, static_cast<size_t>((n + 1) / 2));
        for (int k = 0; k < n; ++k) {
          int x = x0 + k * dx;
          // An even pixel is the high nibble, an odd one the low.
          int v = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
          if (grey4) v = GrayTable[v] & 0x0F;
          out[k >> 1] |= static_cast<uint8_t>((k & 1) ? v : v << 4);
        }
      }
      return;
    }
    case 8:
      if (PaletteAlphaMode) {
        for (int k = 0, x = x0; k < n; ++k, x += dx) {
          out[2 * k] = src[x];
          // The mask is inverted into alpha: mask 0 gives alpha 255 (opaque).
          out[2 * k + 1] = static_cast<uint8_t>(255 - m[x]);
        }
      } else if (GrayMode) {
        if (m) {
          for (int k = 0, x = x0; k < n; ++k, x += dx) {
            out[2 * k] = GrayTable[src[x]];
            out[2 * k + 1] = static_cast<uint8_t>(255 - m[x]);
          }
        } else {
          for (int k = 0, x = x0; k < n; ++k, x += dx) out[k] = GrayTable[src[x]];
        }
      } else if (whole) {
        std::memcpy(out, src, static_cast<size_t>(bmp.Stride()));
      } else {
        for (int k = 0, x = x0; k < n; ++k, x += dx) out[k] = src[x];
      }
      return;
    default:
      break;
  }

  // 15-, 16-, 24- and 32-bit sources: colour, or grey of the colour.
  const int step = (SourceBits == 32) ? 4 : (SourceBits == 24 ? 3 : 2);
  const bool is565 = SourceBits == 16;
  uint8_t* o = out;
  for (int k = 0, x = x0; k < n; ++k, x += dx) {
    const uint8_t* p = src + static_cast<size_t>(x) * step;
    uint8_t r, g, b;
    if (step == 2) {
      // The 16-bit pixel is read little-endian.
      uint32_t w = p[0] | p[1] << 8;
      if (is565) {
        // 5-6-5 layout: w = 0xF800 gives red 255, green 0, blue 0.
        r = Widen5((w >> 11) & 31), g = Widen6((w >> 5) & 63), b = Widen5(w & 31);
      } else {
        r = Widen5((w >> 10) & 31), g = Widen5((w >> 5) & 31), b = Widen5(w & 31);
      }
    } else {
      // 24- and 32-bit pixels are stored blue, green, red; a 32-bit pixel's fourth byte is not
      // read.
      b = p[0], g = p[1], r = p[2];
    }
    if (GrayMode) {
      *o++ = static_cast<uint8_t>(GreySum(r, g, b) >> 8);
    } else {
      o[0] = r, o[1] = g, o[2] = b;
      o += 3;
    }
    // Alpha follows the colour or grey sample of each pixel.
    if (m) *o++ = static_cast<uint8_t>(255 - m[x]);
  }
}

// Filters the raw row (rawRow_, samples from offset 1) by FilterMode and
// returns the filtered row with its type byte, length + 1 bytes.
const uint8_t* TZUZIZIWriteStream::FilterRow(int length) {
  // Filter distance in whole bytes, at least 1: DataBits 1 gives 1, 24 gives 3.
  const int bpp = (DataBits + 7) / 8;
  const uint8_t* raw = rawRow_ + 1;
  const uint8_t* prev = prevRow_ + 1;
  // FilterMode above 5 counts as 1 (None); 2 to 5 pick filter type mode - 1; below 1 is adaptive.
  const int mode = FilterMode > 5 ? 1 : FilterMode;
  // Type byte 0 (None), for returning rawRow_ as is.
  rawRow_[0] = 0;
  if (mode == 1) return rawRow_;
  if (mode >= 2) {
    ApplyFilter(mode - 1, raw, prev, length, bpp, bestRow_);
    return bestRow_;
  }

  // Adaptive: None first, then Sub, Up, Average, Paeth; a uniform candidate
  // wins at once, otherwise only a strictly higher score replaces the best.
  const int n = length + 1;
  FilterScore none = ScoreFilteredRow(rawRow_, n, DataBits);
  // 4-bit rows always stay unfiltered in adaptive mode.
  if (none.Uniform || PngBits == 4) return rawRow_;
  // For 1- and 8-bit rows None's score is doubled, so a filter must beat twice that to replace it.
  int64_t bestScore = (PngBits == 1 || PngBits == 8) ? none.Score * 2 : none.Score;
  const uint8_t* best = rawRow_;
  for (int type = 1; type <= 4; ++type) {
    // Writes into whichever of bestRow_ and trialRow_ is not the current best, so the best
    // survives the trial.
    uint8_t* trial = best == bestRow_ ? trialRow_ : bestRow_;
    ApplyFilter(type, raw, prev, length, bpp, trial);
    FilterScore s = ScoreFilteredRow(trial, n, DataBits);
    if (s.Uniform) return trial;
    if (s.Score > bestScore) {
      best = trial;
      bestScore = s.Score;
    }
  }
  return best;
}

void TZUZIZIWriteStream::WriteImageData() {
  const Dib& bmp = *Bitmap;
  const int width = bmp.Width(), height = bmp.Height();

  // Four row buffers and the histogram in one 32-byte aligned block.
  int64_t stride = RowStride(width, std::max(DataBits, PngBits));
  if (stride < 0) throw EZUZIZI(kWriteError);
  // Room for the type byte and slack, rounded up to 32: stride 100 gives 128 bytes per buffer.
  const size_t rowBytes = static_cast<size_t>((stride + 39) & ~int64_t{31});
  const size_t total = rowBytes * 4 + 1024;
  std::unique_ptr<uint8_t, decltype(&std::free)> block(static_cast<uint8_t*>(std::aligned_alloc(32, total)),
                                                        &std::free);
  if (!block) throw std::bad_alloc();
  // Zeroing clears the slack bytes as well as the first previous row.
  std::memset(block.get(), 0, total);
  rawRow_ = block.get();
  prevRow_ = rawRow_ + rowBytes;
  bestRow_ = prevRow_ + rowBytes;
  trialRow_ = bestRow_ + rowBytes;
  // Nulls the member pointers on every exit, so they never point into the freed block.
  struct ClearRows {
    TZUZIZIWriteStream* s;
    ~ClearRows() { s->rawRow_ = s->prevRow_ = s->bestRow_ = s->trialRow_ = nullptr; }
  } clearRows{this};

  BuildGrayTable();

  Deflater z;
  // A level outside 0 to 9 uses zlib's default.
  const int level = (CompressionLevel >= 0 && CompressionLevel <= 9) ? CompressionLevel : Z_DEFAULT_COMPRESSION;
  // IdatSize outside 1 to 262143 falls back to 32768.
  const int idatSize = (IdatSize <= 0 || IdatSize > 262143) ? 32768 : IdatSize;
  z.Out.resize(static_cast<size_t>(idatSize));
  // windowBits 15 gives the zlib wrapper PNG needs.
  if (deflateInit2(&z.Stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw EZUZIZI(kWriteError);
  z.Started = true;
  z.Stream.next_out = z.Out.data();
  z.Stream.avail_out = static_cast<uInt>(idatSize);
  auto emitFull = [&] {
    // A chunk is written only once the buffer is full, which is why every IDAT but the last has
    // exactly idatSize bytes.
    if (z.Stream.avail_out == 0) {
      WriteChunk("IDAT", z.Out.data(), static_cast<uint32_t>(idatSize));
      z.Stream.next_out = z.Out.data();
      z.Stream.avail_out = static_cast<uInt>(idatSize);
    }
  };

  std::vector<Pass> passes;
  if (Interlace == 1) {
    for (const auto& a : kAdam7) {
      Pass p{a[0], a[1], a[2], a[3], 0, 0};
      // Width 10 gives 2 pixels for pass 1 and (10 - 4 + 7) / 8 = 1 for pass 2; empty passes are
      // skipped.
      p.Width = width > p.FirstColumn ? (width - p.FirstColumn + p.ColumnStep - 1) / p.ColumnStep : 0;
      p.Height = height > p.FirstRow ? (height - p.FirstRow + p.RowStep - 1) / p.RowStep : 0;
      if (p.Width > 0 && p.Height > 0) passes.push_back(p);
    }
  } else {
    passes.push_back(Pass{0, 1, 0, 1, width, height});
  }
  int64_t totalRows = 0;
  for (const Pass& p : passes) totalRows += p.Height;
  BeginPhase(1, static_cast<int32_t>(totalRows), 0);

  const bool transform = !RowKey.empty() && OnEncodeRow;
  int counter = 0;
  for (const Pass& pass : passes) {
    if (Stopped) break;
    // Width 10 at 1 bit gives 2 bytes, before the type byte.
    const int length = static_cast<int>((int64_t{pass.Width} * DataBits + 7) / 8);
    // The first row of each pass is filtered against zeros.
    std::memset(prevRow_, 0, rowBytes);
    for (int k = 0; k < pass.Height && !Stopped; ++k) {
      const int y = pass.FirstRow + k * pass.RowStep;
      ConvertRow(pass, y, rawRow_ + 1);
      // The handler sees the raw samples before filtering; counter runs on across passes.
      if (transform) OnEncodeRow(*this, rawRow_ + 1, RowKey, counter, length);
      const uint8_t* filtered = FilterRow(length);
      z.Stream.next_in = const_cast<Bytef*>(filtered);
      z.Stream.avail_in = static_cast<uInt>(length + 1);
      while (z.Stream.avail_in > 0) {
        if (deflate(&z.Stream, Z_NO_FLUSH) != Z_OK) throw EZUZIZI(kWriteError);
        emitFull();
      }
      // The row just written becomes the previous row; deflate has already taken all of filtered
      // by this point.
      std::swap(rawRow_, prevRow_);
      ++counter;
      // Progress is reported at counts 2, 6, 10 and so on, or at every row when the image is under
      // 4 rows tall.
      if (counter % 4 == 2 || height < 4) UpdateProgress(counter);
    }
  }

  for (;;) {
    int ret = deflate(&z.Stream, Z_FINISH);
    // Z_OK and Z_BUF_ERROR mean more output is pending; a full buffer is flushed and deflate
    // called again.
    if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) throw EZUZIZI(kWriteError);
    if (ret == Z_STREAM_END) {
      emitFull();
      break;
    }
    emitFull();
  }
  // The partly filled last buffer becomes the final IDAT.
  const uint32_t rest = static_cast<uint32_t>(idatSize) - z.Stream.avail_out;
  if (rest > 0) WriteChunk("IDAT", z.Out.data(), rest);
}

}  // namespace velt
