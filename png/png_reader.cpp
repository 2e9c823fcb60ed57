#include "png/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "png/sfunc.h"

namespace velt {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr uint32_t kIHDR = ChunkTag("IHDR");
constexpr uint32_t kPLTE = ChunkTag("PLTE");
constexpr uint32_t kIDAT = ChunkTag("IDAT");
constexpr uint32_t kIEND = ChunkTag("IEND");
constexpr uint32_t kTRNS = ChunkTag("tRNS");
constexpr uint32_t kBKGD = ChunkTag("bKGD");
constexpr uint32_t kGAMA = ChunkTag("gAMA");
constexpr uint32_t kPHYS = ChunkTag("pHYs");
constexpr uint32_t kSBIT = ChunkTag("sBIT");
constexpr uint32_t kTEXT = ChunkTag("tEXt");
constexpr uint32_t kTIME = ChunkTag("tIME");
constexpr uint32_t kCHRM = ChunkTag("cHRM");
constexpr uint32_t kGIFG = ChunkTag("gIFg");
constexpr uint32_t kTPNG = ChunkTag("tpNG");
constexpr uint32_t kVAV3 = ChunkTag("VAV3");

// The texts of every refusal.
constexpr const char* kNotPng = "PNG LoadStream: Not PNG Format";
constexpr const char* kZlibError = "PNG LoadStream: Error ZLIB";
constexpr const char* kTwoHeaders = "Read Header(PNG): appear two IHDR";
constexpr const char* kBadColourType = "Read Header(PNG): Error ColorType";
constexpr const char* kBadCompression = "Read Header(PNG): not support Compression";
constexpr const char* kBadFilter = "Read Header(PNG): not supprt Filter";
constexpr const char* kBadInterlace = "Read Header(PNG): not interlace type";
constexpr const char* kBadGreyDepth = "Read Header(PNG): Error Bitdepth";
constexpr const char* kBadDepth = "Read Header(PNG): Error BitDepth";
constexpr const char* kAlphaDepth = "Read Header(PNG): not Use AlphaChannel";
constexpr const char* kBadSize = "Read Header(PNG): Error Image Size";
constexpr const char* kReadError = "Read Image (PNG): Read Error";

// Inflate takes its input from the current IDAT chunk in blocks of at most
// this many bytes.
constexpr int32_t kInflateBlock = 32768;
// Room for the rows inflated in one go.
constexpr size_t kBatchBytes = 65536;

// Adam7: first column, column step, first row, row step of the seven passes.
struct Pass {
  int x0, dx, y0, dy;
};
constexpr Pass kAdam7[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                            {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

void* ZAlloc(void*, uInt items, uInt size) { return ::operator new(size_t{items} * size, std::nothrow); }
void ZFree(void*, void* p) { ::operator delete(p); }

inline uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes one row's filter in place; false for an unknown filter type.
bool Unfilter(int type, uint8_t* cur, const uint8_t* prev, size_t length, size_t bpp) {
  switch (type) {
    case 0: return true;
    case 1:
      for (size_t i = bpp; i < length; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < length; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      return true;
    case 3: {
      size_t head = std::min(bpp, length);
      for (size_t i = 0; i < head; ++i) cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
      for (size_t i = bpp; i < length; ++i) cur[i] = static_cast<uint8_t>(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
      return true;
    }
    case 4: {
      size_t head = std::min(bpp, length);
      for (size_t i = 0; i < head; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      if (bpp == 1) {
        int a = cur[0], c = prev[0];
        for (size_t i = 1; i < length; ++i) {
          int b = prev[i];
          a = static_cast<uint8_t>(cur[i] + Paeth(a, b, c));
          cur[i] = static_cast<uint8_t>(a);
          c = b;
        }
      } else {
        for (size_t i = bpp; i < length; ++i)
          cur[i] = static_cast<uint8_t>(cur[i] + Paeth(cur[i - bpp], prev[i], prev[i - bpp]));
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace

// The row conversions, chosen once per image from the colour type and the
// bit depth.
enum class TZUZIZIReadStream::Convert {
  Copy,         // grey and palette 1, 4, 8 bits: as stored
  Widen2,       // 2-bit samples to 4-bit ones
  Grey16,       // high byte
  GreyAlpha8,   // grey, mask = 255 - alpha
  GreyAlpha16,  // the same from high bytes
  Rgb8,         // red, green, blue -> blue, green, red
  Rgb16,
  Rgba8,
  Rgba16,
  Rgb555,  // 15- or 16-bit output of 5-5-5 or 5-6-5 colour files
  Rgb565,
};

// zlib and the row buffers of one image. The compressed data is handed to
// zlib straight from the read buffer (or the source's memory): no copy.
struct TZUZIZIReadStream::Inflater {
  z_stream zs{};
  bool started = false;
  uint32_t offered = 0;  // bytes handed to zlib at the last supply
  std::unique_ptr<uint8_t[]> rows;  // current and previous data rows, converted row, mask row
  uint8_t* cur = nullptr;
  uint8_t* prev = nullptr;
  uint8_t* converted = nullptr;
  uint8_t* maskRow = nullptr;
  // Rows are inflated several at a time (zlib's fast path wants room), into
  // a batch of whole rows of at most kBatchBytes, never past the last row.
  std::unique_ptr<uint8_t[]> batch;
  size_t batchRows = 1;
  ~Inflater() {
    if (started) inflateEnd(&zs);
  }
};

TZUZIZIReadStream::TZUZIZIReadStream() = default;
TZUZIZIReadStream::~TZUZIZIReadStream() = default;

void TZUZIZIReadStream::ResetState() {
  mask_ = nullptr;
  HasAlpha = IsGray = PaletteAlphaMode = NeedMask = false;
  Interlace = 0;
  ColourKind = -1;
  Comment.clear();
  BackgroundColor = TransparentColor = -1;
  SignificantBits = 0;
  Gamma = 0;
  AlphaTable.fill(255);
  if (ModTimeDest) *ModTimeDest = PngTime{};
  if (GifExtensionDest) GifExtensionDest->fill(0);
  if (PrimariesDest) PrimariesDest->fill(0);
  BitDepth = 0;
  HeaderSeen = ImageDone = EndSeen = PaletteSeen = PrivateSeen = false;
  keyText_.clear();
}

void TZUZIZIReadStream::DecodeImage() {
  ResetProgress();
  BeginPhase(0, 0, 30);
  ResetState();
  ReadSignature();
  while (!EndError && !Stopped && !EndSeen) {
    uint32_t length = ReadLongBE();
    // A length beyond 2^31 - 1 is beyond any source we read: skipping it
    // runs into the end.
    ChunkLeft = static_cast<int32_t>(std::min<uint32_t>(length, 0x7FFFFFFF));
    ChunkType = ReadLongBE();
    HandleChunk();
    if (ChunkLeft > 0) SkipBytes(ChunkLeft);
    SkipBytes(4);  // the CRC, never checked
  }
  if (Bitmap && !EndError && !Stopped && !HasAlpha && TransparentColor != -1) {
    Bitmap->SetTransparent(true);
    Bitmap->SetTransparentColor(TransparentColor);
  }
  if (NeedMask && mask_) {
    FillMaskFromPalette();
    HasAlpha = true;
  }
  EndProgress();
}

void TZUZIZIReadStream::ReadSignature() {
  uint8_t signature[8] = {};
  ReadBlock(signature, 8);
  if (std::memcmp(signature, kSignature, 8) != 0) throw EZUZIZI(kNotPng);
}

void TZUZIZIReadStream::HandleChunk() {
  if (ChunkType == kIDAT) {
    ReadImage();  // keeps ChunkLeft itself: the data may run over several chunks
    return;
  }
  int32_t start = Position;
  switch (ChunkType) {
    case kIHDR:
      if (HeaderSeen) throw EZUZIZI(kTwoHeaders);
      ReadHeader();
      break;
    case kPLTE:
      if (BeforeData() && !PaletteSeen && (ColourKind != 0 || (HasAlpha && FileDepth == 8 && PaletteAlphaMode)))
        ReadPalette();
      break;
    case kIEND: EndSeen = true; break;
    case kTRNS:
      if (BeforeData() && !HasAlpha) ReadTransparency();
      break;
    case kBKGD:
      if (BeforeData()) ReadBackground();
      break;
    case kGAMA:
      if (BeforeData() && !PaletteSeen) Gamma = ReadLongBE() / 100000.0;
      break;
    case kPHYS:
      if (BeforeData()) {
        PhysX = static_cast<int32_t>(ReadLongBE());
        PhysY = static_cast<int32_t>(ReadLongBE());
        PhysUnit = ReadByte();
      }
      break;
    case kSBIT:
      if (BeforeData() && !PaletteSeen && (ColourKind == 2 || ColourKind == 3)) {
        uint32_t bits = ReadByte();
        bits |= uint32_t{ReadByte()} << 8;
        bits |= uint32_t{ReadByte()} << 16;
        if (HasAlpha) bits |= uint32_t{ReadByte()} << 24;
        SignificantBits = static_cast<int32_t>(bits);
      }
      break;
    case kTEXT: ReadText(); break;
    case kTIME:
      if (ChunkLeft == 7 && ModTimeDest) {
        PngTime t;
        t.Year = ReadWordBE();
        t.Month = ReadByte();
        t.Day = ReadByte();
        t.Hour = ReadByte();
        t.Minute = ReadByte();
        t.Second = ReadByte();
        *ModTimeDest = t;
      }
      break;
    case kCHRM:
      if (BeforeData() && !PaletteSeen && ChunkLeft == 32 && PrimariesDest)
        for (uint32_t& value : *PrimariesDest) value = ReadLongBE();
      break;
    case kGIFG:
      if (BeforeData() && !PaletteSeen && ChunkLeft == 4 && GifExtensionDest)
        for (uint8_t& value : *GifExtensionDest) value = ReadByte();
      break;
    case kTPNG:
      if (BeforeData() && !PrivateSeen) ReadPrivate();
      break;
    default: break;  // unknown chunks, critical or not, are skipped
  }
  ChunkLeft -= Position - start;
}

void TZUZIZIReadStream::ReadHeader() {
  rawWidth_ = ReadLongBE();
  rawHeight_ = ReadLongBE();
  FileDepth = ReadByte();
  int colourType = ReadByte() & 7;
  int compression = ReadByte();
  int filter = ReadByte();
  int interlace = ReadByte();
  Width = static_cast<int32_t>(std::min<uint32_t>(rawWidth_, 0x7FFFFFFF));
  Height = static_cast<int32_t>(std::min<uint32_t>(rawHeight_, 0x7FFFFFFF));
  if (colourType == 1 || colourType == 5 || colourType == 7) throw EZUZIZI(kBadColourType);
  HasAlpha = (colourType & 4) != 0;
  ColourKind = colourType & 3;
  IsGray = ColourKind == 0;
  if (compression > 1) throw EZUZIZI(kBadCompression);
  if (filter > 1) throw EZUZIZI(kBadFilter);
  if (interlace > 1) throw EZUZIZI(kBadInterlace);
  Interlace = interlace;
  HeaderSeen = true;
}

void TZUZIZIReadStream::ReadPalette() {
  int n = std::min(ChunkLeft / 3, 256);
  PaletteEntry* palette = PaletteBuffer();
  uint8_t rgb[256 * 3] = {};
  // A chunk without a whole entry is a zero-length read: it stops decoding.
  ReadBlock(rgb, n * 3);
  for (int i = 0; i < n; ++i) palette[i] = PaletteEntry{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
  PaletteCount = n;
  PaletteSeen = true;
}

// A grey or colour value of tRNS and bKGD, as a colour.
uint32_t TZUZIZIReadStream::ReadGreyOrColour() {
  if (ColourKind == 0) {
    uint32_t v = ReadWordBE();
    if (FileDepth == 16)
      v >>= 8;
    else if (FileDepth == 1 || FileDepth == 2 || FileDepth == 4)
      // A sample of a low depth names the grey level of the ramp the bitmap
      // gets, so that it matches the pixels' colour.
      v = (v & ((1u << FileDepth) - 1)) * (255u / ((1u << FileDepth) - 1));
    else
      v &= 0xFF;
    return v * 0x010101u;
  }
  uint32_t r = ReadWordBE(), g = ReadWordBE(), b = ReadWordBE();
  if (FileDepth == 16)
    r >>= 8, g >>= 8, b >>= 8;
  else
    r &= 0xFF, g &= 0xFF, b &= 0xFF;
  return r | g << 8 | b << 16;
}

void TZUZIZIReadStream::ReadTransparency() {
  if (ColourKind == 3) {
    ReadBlock(AlphaTable.data(), std::min(ChunkLeft, PaletteCount));
    TransparentColor = kAlphaTablePresent;
  } else if (ColourKind == 0 || ColourKind == 2) {
    TransparentColor = static_cast<int32_t>(ReadGreyOrColour());
  }
}

void TZUZIZIReadStream::ReadBackground() {
  if (ColourKind == 3) {
    BackgroundColor = kPaletteIndexFlag | ReadByte();
  } else if (ColourKind == 0 && PaletteAlphaMode) {
    BackgroundColor = kPaletteIndexFlag | (ReadWordBE() & 0xFF);
  } else if (ColourKind == 0 || ColourKind == 2) {
    BackgroundColor = static_cast<int32_t>(ReadGreyOrColour());
  }
}

void TZUZIZIReadStream::ReadText() {
  // The text is read whole (an empty chunk is a zero-length read and stops
  // decoding); a length beyond the source ends the decoding rather than
  // reserving memory for it.
  if (ChunkLeft > Remaining()) {
    EndError = true;
    return;
  }
  std::string chunk(static_cast<size_t>(ChunkLeft), '\0');
  ReadBlock(chunk.data(), ChunkLeft);
  if (EndError || Stopped) return;
  size_t zero = chunk.find('\0');
  if (zero == std::string::npos || chunk.compare(0, zero, "Comment") != 0) return;
  if (zero + 1 >= chunk.size()) return;
  if (!Comment.empty()) Comment += "\r\n";
  Comment.append(chunk, zero + 1, std::string::npos);
  Comment += "\r\n";
}

void TZUZIZIReadStream::ReadPrivate() {
  PrivateSeen = true;
  uint32_t tag = ReadLongBE();
  if (ChunkLeft > 4 && tag == kVAV3) {
    if (ReadByte() != 0) {
      keyText_ = RowKey;
      if (OnNeedKey) OnNeedKey(*this, keyText_);
    }
    if (ChunkLeft > 5 && ReadByte() == 1 && PaletteAlphaAllowed) PaletteAlphaMode = true;
  }
}

void TZUZIZIReadStream::ChooseFormat() {
  const int d = FileDepth;
  int bits = 0;
  Convert convert = Convert::Copy;
  switch (ColourKind) {
    case 0:
      if (HasAlpha) {
        if (d == 1 || d == 2 || d == 4) throw EZUZIZI(kAlphaDepth);
        if (d != 8 && d != 16) throw EZUZIZI(kBadGreyDepth);
        bits = 8;
        convert = d == 8 ? Convert::GreyAlpha8 : Convert::GreyAlpha16;
      } else {
        if (d == 1 || d == 4 || d == 8) bits = d;
        else if (d == 2) bits = 4, convert = Convert::Widen2;
        else if (d == 16) bits = 8, convert = Convert::Grey16;
        else throw EZUZIZI(kBadGreyDepth);
      }
      DataBits = HasAlpha ? 2 * d : d;
      BitDepth = d;
      break;
    case 2:
      if (d != 8 && d != 16) throw EZUZIZI(kBadDepth);
      bits = 24;
      convert = HasAlpha ? (d == 8 ? Convert::Rgba8 : Convert::Rgba16) : (d == 8 ? Convert::Rgb8 : Convert::Rgb16);
      if (Allow16BitRGB && !HasAlpha && SignificantBits == 0x050505) bits = 15, convert = Convert::Rgb555;
      if (Allow16BitRGB && !HasAlpha && SignificantBits == 0x050605) bits = 16, convert = Convert::Rgb565;
      DataBits = (HasAlpha ? 4 : 3) * d;
      BitDepth = 3 * d;
      break;
    case 3:
      if (d == 1 || d == 4 || d == 8) bits = d;
      else if (d == 2) bits = 4, convert = Convert::Widen2;
      else throw EZUZIZI(kBadDepth);
      DataBits = d;
      BitDepth = d;
      break;
    default: throw EZUZIZI(kBadColourType);
  }
  // Refuse what cannot be held before anything is allocated: an empty image,
  // a side beyond 2^31 - 1, a row or a bitmap beyond 2^31 bytes.
  auto fits = [this](int bitsPerPixel) {
    int64_t stride = RowStride(rawWidth_, bitsPerPixel == 15 ? 16 : bitsPerPixel);
    return stride >= 0 && stride <= int64_t{0x7FFFFFFF} / rawHeight_;
  };
  bool maskLikely = MaskTarget && (HasAlpha || TransparentColor == kAlphaTablePresent);
  if (rawWidth_ == 0 || rawHeight_ == 0 || rawWidth_ > 0x7FFFFFFF || rawHeight_ > 0x7FFFFFFF ||
      RowStride(rawWidth_, DataBits) < 0 || !fits(bits) || (maskLikely && !fits(8)))
    throw EZUZIZI(kBadSize);
  BitsPerPixel = bits;
  convert_ = convert;
}

void TZUZIZIReadStream::PrepareBitmap() {
  if (IsGray && !PaletteAlphaMode && BitsPerPixel <= 8) PaletteCount = GrayPalette(PaletteBuffer(), FileDepth);
  if (TransparentColor == kAlphaTablePresent) {
    int zeros = 0, opaque = 0, zeroIndex = 0;
    for (int i = 0; i < 256; ++i) {
      if (AlphaTable[i] == 0) ++zeros, zeroIndex = i;
      else if (AlphaTable[i] == 255) ++opaque;
    }
    if (zeros == 1 && opaque == 255) {
      TransparentColor = kPaletteIndexFlag | zeroIndex;
    } else {
      TransparentColor = -1;
      NeedMask = true;
    }
  }
  TGLDCustomGraphicReadStream::PrepareBitmap();
  if ((HasAlpha || NeedMask) && MaskTarget) {
    Dib& mask = *MaskTarget;
    mask.Clear();
    mask.SetTransparent(false);
    mask.SetPixelFormat(PixelFormat::Bits8);
    mask.SetSize(Width, Height);
    PaletteEntry ramp[256];
    mask.SetPalette(MakePalette(ramp, GrayPalette(ramp, 8)));
    mask_ = &mask;
  }
}

void TZUZIZIReadStream::ReadImage() {
  if (ImageDone) return;  // later IDAT chunks are skipped whole
  if (!Bitmap || !HeaderSeen) {
    ImageDone = true;
    return;
  }
  ChooseFormat();
  inflater_ = std::make_unique<Inflater>();
  Inflater& z = *inflater_;
  z.zs.zalloc = ZAlloc;
  z.zs.zfree = ZFree;
  if (inflateInit(&z.zs) != Z_OK) throw EZUZIZI(kZlibError);
  z.started = true;
  // CRCs are not checked either; the image ends with its last row, not with
  // the zlib stream.
  inflateValidate(&z.zs, 0);
  struct Finish {
    TZUZIZIReadStream& self;
    ~Finish() {
      self.inflater_.reset();
      self.BeginPhase(1, 0, 0);
      self.ImageDone = true;
    }
  } finish{*this};
  PrepareBitmap();
  DecodeRows();
}

// Hands zlib the next bytes of the image data, moving on to the next IDAT
// chunk when the current one is used up. False when there is none.
bool TZUZIZIReadStream::Supply() {
  Inflater& z = *inflater_;
  while (ChunkLeft <= 0) {
    SkipBytes(4);
    uint32_t length = ReadLongBE();
    uint32_t type = ReadLongBE();
    if (EndError || Stopped || type != kIDAT) return false;
    ChunkType = type;
    ChunkLeft = static_cast<int32_t>(std::min<uint32_t>(length, 0x7FFFFFFF));
    // An empty IDAT chunk after the first leaves the inflater without input.
    if (ChunkLeft == 0) return false;
  }
  if (BufLeft == 0 && !EndError && !Stopped && Position < Limit) Refill(0);
  int32_t n = std::min({BufLeft, ChunkLeft, kInflateBlock});
  if (n <= 0) {
    EndError = true;
    return false;
  }
  z.zs.next_in = const_cast<Bytef*>(BufCursor);
  z.zs.avail_in = static_cast<uInt>(n);
  z.offered = static_cast<uint32_t>(n);
  return true;
}

// Accounts for what zlib took of the bytes offered.
void TZUZIZIReadStream::Consume() {
  Inflater& z = *inflater_;
  auto used = static_cast<int32_t>(z.offered - z.zs.avail_in);
  BufCursor += used;
  BufLeft -= used;
  Position += used;
  ChunkLeft -= used;
  z.offered = z.zs.avail_in;
}

// Inflates up to length bytes; returns how many arrived (fewer on a failure).
size_t TZUZIZIReadStream::InflateRows(uint8_t* out, size_t length) {
  Inflater& z = *inflater_;
  z.zs.next_out = out;
  z.zs.avail_out = static_cast<uInt>(length);
  while (z.zs.avail_out > 0) {
    if (z.zs.avail_in == 0) {
      if (!Supply()) break;
    }
    uInt inBefore = z.zs.avail_in, outBefore = z.zs.avail_out;
    int result = inflate(&z.zs, Z_NO_FLUSH);
    Consume();
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) break;
    if (z.zs.avail_in == inBefore && z.zs.avail_out == outBefore && z.zs.avail_in > 0) break;
  }
  return length - z.zs.avail_out;
}

void TZUZIZIReadStream::DecodeRows() {
  Inflater& z = *inflater_;
  const int width = Width, height = Height;
  const size_t dataStride = static_cast<size_t>(RowStride(width, DataBits));
  // 15-bit pixels are stored as 16-bit words.
  const size_t bitmapStride = static_cast<size_t>(RowStride(width, BitsPerPixel == 15 ? 16 : BitsPerPixel));
  const size_t maskStride = static_cast<size_t>(RowStride(width, 8));
  // Two data rows (a filter-type byte in front), the converted row and the
  // mask row of an interlaced pass.
  const size_t dataRoom = dataStride + 8;
  z.rows.reset(new uint8_t[2 * dataRoom + bitmapStride + 4 + maskStride + 4]());
  z.cur = z.rows.get();
  z.prev = z.cur + dataRoom;
  z.converted = z.prev + dataRoom;
  z.maskRow = z.converted + bitmapStride + 4;
  z.batchRows = std::max<size_t>(1, kBatchBytes / (dataStride + 1));
  z.batch.reset(new uint8_t[z.batchRows * (dataStride + 1)]);

  const int passCount = Interlace ? 7 : 1;
  const Pass plain{0, 1, 0, 1};
  int64_t totalRows = 0;
  for (int p = 0; p < passCount; ++p) {
    const Pass& pass = Interlace ? kAdam7[p] : plain;
    if (pass.x0 < width && pass.y0 < height) totalRows += (height - pass.y0 + pass.dy - 1) / pass.dy;
  }
  BeginPhase(1, static_cast<int32_t>(totalRows), 98);

  const size_t bpp = std::max(1, DataBits / 8);
  const bool transform = !keyText_.empty() && OnDecodeRow;
  const int bitmapBits = BitsPerPixel;
  int32_t counter = 0;
  for (int p = 0; p < passCount && !EndError && !Stopped; ++p) {
    const Pass& pass = Interlace ? kAdam7[p] : plain;
    if (pass.x0 >= width || pass.y0 >= height) continue;
    const int passWidth = (width - pass.x0 + pass.dx - 1) / pass.dx;
    const size_t rowLength = (static_cast<size_t>(passWidth) * DataBits + 7) / 8;
    std::memset(z.prev, 0, rowLength + 1);
    const int passRows = (height - pass.y0 + pass.dy - 1) / pass.dy;
    size_t batched = 0, batchAt = 0;  // rows inflated into the batch, rows used of it
    bool inflateFailed = false;
    for (int y = pass.y0; y < height; y += pass.dy) {
      if (batchAt == batched) {
        if (inflateFailed) throw EZUZIZI(kReadError);
        const int rowIndex = (y - pass.y0) / pass.dy;
        const size_t want = std::min<size_t>(z.batchRows, static_cast<size_t>(passRows - rowIndex));
        const size_t got = InflateRows(z.batch.get(), want * (rowLength + 1));
        batched = got / (rowLength + 1);
        batchAt = 0;
        // The whole rows that did arrive are placed before the failure is
        // raised.
        inflateFailed = batched < want;
        if (batched == 0) throw EZUZIZI(kReadError);
      }
      std::memcpy(z.cur, z.batch.get() + batchAt++ * (rowLength + 1), rowLength + 1);
      if (!Unfilter(z.cur[0], z.cur + 1, z.prev + 1, rowLength, bpp)) throw EZUZIZI(kReadError);
      if (transform) {
        std::memcpy(z.prev, z.cur, rowLength + 1);
        OnDecodeRow(*this, z.cur + 1, keyText_, counter, static_cast<int>(rowLength));
      }
      uint8_t* maskLine = mask_ ? mask_->ScanLine(y) : nullptr;
      if (!Interlace) {
        ConvertRow(z.cur + 1, passWidth, Bitmap->ScanLine(y), maskLine);
      } else {
        ConvertRow(z.cur + 1, passWidth, z.converted, maskLine ? z.maskRow : nullptr);
        uint8_t* line = Bitmap->ScanLine(y);
        for (int k = 0, x = pass.x0; k < passWidth; ++k, x += pass.dx) {
          switch (bitmapBits) {
            case 1: {
              int bit = (z.converted[k >> 3] >> (7 - (k & 7))) & 1;
              uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
              line[x >> 3] = static_cast<uint8_t>(bit ? line[x >> 3] | m : line[x >> 3] & ~m);
              break;
            }
            case 4: {
              int v = (k & 1) ? z.converted[k >> 1] & 0x0F : z.converted[k >> 1] >> 4;
              uint8_t& b = line[x >> 1];
              b = static_cast<uint8_t>((x & 1) ? (b & 0xF0) | v : (b & 0x0F) | v << 4);
              break;
            }
            case 8: line[x] = z.converted[k]; break;
            case 15:
            case 16: std::memcpy(line + 2 * x, z.converted + 2 * k, 2); break;
            default: std::memcpy(line + 3 * x, z.converted + 3 * k, 3); break;
          }
          if (maskLine) maskLine[x] = z.maskRow[k];
        }
      }
      if (!transform) std::swap(z.cur, z.prev);
      ++counter;
      if (counter % 4 == 2 || height < 4) UpdateProgress(counter);
      if (Stopped) break;
    }
  }
}

void TZUZIZIReadStream::ConvertRow(const uint8_t* in, int pixels, uint8_t* out, uint8_t* mask) const {
  const auto n = static_cast<size_t>(pixels);
  switch (convert_) {
    case Convert::Copy: std::memcpy(out, in, (n * BitsPerPixel + 7) / 8); break;
    case Convert::Widen2:
      // Two 2-bit samples of a byte half make one byte of two nibbles.
      for (size_t k = 0; k < n; k += 2) {
        int shift = 6 - 2 * static_cast<int>(k & 3);
        int hi = (in[k >> 2] >> shift) & 3;
        int lo = k + 1 < n ? (in[(k + 1) >> 2] >> (shift - 2)) & 3 : 0;
        out[k >> 1] = static_cast<uint8_t>(hi << 4 | lo);
      }
      break;
    case Convert::Grey16:
      for (size_t k = 0; k < n; ++k) out[k] = in[2 * k];
      break;
    case Convert::GreyAlpha8:
      for (size_t k = 0; k < n; ++k) out[k] = in[2 * k];
      if (mask)
        for (size_t k = 0; k < n; ++k) mask[k] = static_cast<uint8_t>(255 - in[2 * k + 1]);
      break;
    case Convert::GreyAlpha16:
      for (size_t k = 0; k < n; ++k) out[k] = in[4 * k];
      if (mask)
        for (size_t k = 0; k < n; ++k) mask[k] = static_cast<uint8_t>(255 - in[4 * k + 2]);
      break;
    case Convert::Rgb8:
      for (size_t k = 0; k < n; ++k) {
        out[3 * k] = in[3 * k + 2];
        out[3 * k + 1] = in[3 * k + 1];
        out[3 * k + 2] = in[3 * k];
      }
      break;
    case Convert::Rgb16:
      for (size_t k = 0; k < n; ++k) {
        out[3 * k] = in[6 * k + 4];
        out[3 * k + 1] = in[6 * k + 2];
        out[3 * k + 2] = in[6 * k];
      }
      break;
    case Convert::Rgba8:
      for (size_t k = 0; k < n; ++k) {
        out[3 * k] = in[4 * k + 2];
        out[3 * k + 1] = in[4 * k + 1];
        out[3 * k + 2] = in[4 * k];
      }
      if (mask)
        for (size_t k = 0; k < n; ++k) mask[k] = static_cast<uint8_t>(255 - in[4 * k + 3]);
      break;
    case Convert::Rgba16:
      for (size_t k = 0; k < n; ++k) {
        out[3 * k] = in[8 * k + 4];
        out[3 * k + 1] = in[8 * k + 2];
        out[3 * k + 2] = in[8 * k];
      }
      if (mask)
        for (size_t k = 0; k < n; ++k) mask[k] = static_cast<uint8_t>(255 - in[8 * k + 6]);
      break;
    case Convert::Rgb555:
    case Convert::Rgb565: {
      // 16-bit little-endian words from the (high bytes of the) samples.
      const size_t step = FileDepth == 16 ? 6 : 3, off = FileDepth == 16 ? 2 : 1;
      for (size_t k = 0; k < n; ++k) {
        unsigned r = in[step * k], g = in[step * k + off], b = in[step * k + 2 * off];
        unsigned w = convert_ == Convert::Rgb555 ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                                                 : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        out[2 * k] = static_cast<uint8_t>(w);
        out[2 * k + 1] = static_cast<uint8_t>(w >> 8);
      }
      break;
    }
  }
}

void TZUZIZIReadStream::FillMaskFromPalette() {
  if (!Bitmap || mask_->Width() != Bitmap->Width() || mask_->Height() != Bitmap->Height()) return;
  const int bits = Bitmap->BitsPerPixel();
  if (bits != 1 && bits != 4 && bits != 8) return;
  for (int y = 0; y < Bitmap->Height(); ++y) {
    uint8_t* maskLine = mask_->ScanLine(y);
    for (int x = 0; x < Bitmap->Width(); ++x)
      maskLine[x] = static_cast<uint8_t>(255 - AlphaTable[Bitmap->IndexAt(x, y)]);
  }
}

}  // namespace velt
