/*
 * Implements the PNG picture: decoding through a TZUZIZIReadStream into either its own bitmaps or
 * attached external ones, copying settings and metadata between pictures, resizing and drawing the
 * effective image, and registering the format. Decode wires the picture's handlers and metadata
 * destinations into a fresh reader. It lends the picture's progress handler to the target bitmap
 * for the call, then copies the reader's results back. Both Assign overloads, the palette and size
 * setters and each decode end with Changed().
 */
#include "png/zuzizi.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "png/png_reader.h"

namespace velt {

PngTime PngTime::NowUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  PngTime t;
  // std::tm counts years from 1900 and months from 0, hence the offsets.
  t.Year = static_cast<uint16_t>(utc.tm_year + 1900);
  t.Month = static_cast<uint8_t>(utc.tm_mon + 1);
  t.Day = static_cast<uint8_t>(utc.tm_mday);
  t.Hour = static_cast<uint8_t>(utc.tm_hour);
  t.Minute = static_cast<uint8_t>(utc.tm_min);
  t.Second = static_cast<uint8_t>(utc.tm_sec);
  return t;
}

TZUZIZI::TZUZIZI() : ModTime(PngTime::NowUtc()) {}
TZUZIZI::~TZUZIZI() = default;

void TZUZIZI::Decode(ByteStream& stream, Dib& image, Dib& mask) {
  TZUZIZIReadStream reader;
  reader.OnDecodeRow = OnDecodeRow;
  reader.OnNeedKey = OnNeedKey;
  reader.RowKey = RowKey;
  reader.CheckMacBinary = CheckMacBinary;
  reader.Allow16BitRGB = Allow16BitRGB;
  // The reader fills ModTime, Primaries and GifExtension through these pointers; TakeMetadata does
  // not copy them.
  reader.ModTimeDest = &ModTime;
  reader.PrimariesDest = &Primaries;
  reader.GifExtensionDest = &GifExtension;
  MaskBitmap.Clear();
  reader.MaskTarget = &mask;
  // The picture's progress handler is lent to the bitmap while it decodes.
  struct Lend {
    Dib& image;
    Dib::ProgressEvent saved;
    bool lent;
    // The destructor puts the bitmap's own handler back on every exit, including an exception from
    // DecodeToBitmap; when the picture has no handler, nothing is swapped.
    ~Lend() {
      if (lent) image.OnProgress = std::move(saved);
    }
  } lend{image, {}, static_cast<bool>(OnProgress)};
  if (lend.lent) lend.saved = std::exchange(image.OnProgress, OnProgress);
  reader.DecodeToBitmap(&image, stream, 0);
  // Runs only after a successful decode, so a decode that throws leaves the copied metadata fields
  // as they were.
  TakeMetadata(reader);
}

void TZUZIZI::TakeMetadata(const TZUZIZIReadStream& reader) {
  HasAlpha = reader.HasAlpha;
  Comment = reader.Comment;
  BackgroundColor = reader.BackgroundColor;
  TransparentColor = reader.TransparentColor;
  Interlaced = static_cast<uint8_t>(reader.Interlace);
  Gamma = reader.Gamma;
  PhysUnit = reader.PhysUnit;
  PhysX = reader.PhysX;
  PhysY = reader.PhysY;
  SignificantBits = reader.SignificantBits;
  BitDepth = reader.BitDepth;
  Grayscale = reader.IsGray;
  // The picture's transparency is the bitmap's own (Transparent() reads it).
  Changed();
}

void TZUZIZI::LoadFromStream(ByteStream& stream) { Decode(stream, EffectiveImage(), EffectiveMask()); }

void TZUZIZI::ReadData(ByteStream& stream) {
  ExternalImage = nullptr;
  ExternalMask = nullptr;
  Decode(stream, ImageBitmap, MaskBitmap);
}

void TZUZIZI::Assign(const TZUZIZI& source) {
  if (&source == this) return;
  // ExternalImage is cleared first and set from source only after the bitmaps are copied;
  // idatSize_ is copied directly, without the setter's range check.
  ExternalImage = nullptr;
  ImageBitmap = source.ImageBitmap;
  MaskBitmap = source.MaskBitmap;
  idatSize_ = source.idatSize_;
  CompressionLevel = source.CompressionLevel;
  FilterMode = source.FilterMode;
  Interlaced = source.Interlaced;
  Grayscale = source.Grayscale;
  ExternalMask = source.ExternalMask;
  ExternalImage = source.ExternalImage;
  HasAlpha = source.HasAlpha;
  BitDepth = source.BitDepth;
  BackgroundColor = source.BackgroundColor;
  TransparentColor = source.TransparentColor;
  Comment = source.Comment;
  Gamma = source.Gamma;
  RowKey = source.RowKey;
  SignificantBits = source.SignificantBits;
  PhysUnit = source.PhysUnit;
  PhysX = source.PhysX;
  PhysY = source.PhysY;
  CheckMacBinary = source.CheckMacBinary;
  UseCurrentTime = source.UseCurrentTime;
  ModTime = source.ModTime;
  Primaries = source.Primaries;
  GifExtension = source.GifExtension;
  Allow16BitRGB = source.Allow16BitRGB;
  OnNeedKey = source.OnNeedKey;
  OnEncodeRow = source.OnEncodeRow;
  OnDecodeRow = source.OnDecodeRow;
  Changed();
}

void TZUZIZI::Assign(const Dib& source) {
  ExternalImage = nullptr;
  // Copying a bitmap onto itself is skipped; the mask and every other field stay as they are.
  if (&source != &ImageBitmap) ImageBitmap = source;
  Changed();
}

void TZUZIZI::AssignTo(Dib& target) const {
  if (&target != &EffectiveImage()) target = EffectiveImage();
}

void TZUZIZI::SetPalette(std::vector<PaletteEntry> palette) {
  EffectiveImage().SetPalette(std::move(palette));
  Changed();
}

void TZUZIZI::SetWidth(int width) {
  if (!EffectiveImage().Empty()) EffectiveImage().SetWidth(width);
  if (!EffectiveMask().Empty()) EffectiveMask().SetWidth(width);
  Changed();
}

void TZUZIZI::SetHeight(int height) {
  if (!EffectiveImage().Empty()) EffectiveImage().SetHeight(height);
  if (!EffectiveMask().Empty()) EffectiveMask().SetHeight(height);
  Changed();
}

void TZUZIZI::SetTransparent(bool on) {
  // Only a change is passed on, and unlike the other setters this one does not call Changed().
  if (EffectiveImage().Transparent() != on) EffectiveImage().SetTransparent(on);
}

void TZUZIZI::Draw(Dib& canvas, const Rect& rect) const {
  const Dib& image = EffectiveImage();
  int canvasBits = canvas.BitsPerPixel();
  if (image.Empty() || (canvasBits != 24 && canvasBits != 32)) return;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  int bytes = canvasBits / 8;
  // Rows and columns are clipped to the canvas, so a rect that lies partly off it draws only its
  // visible part.
  for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, canvas.Height()); ++y) {
    // Nearest-pixel mapping in 64 bits; e.g. a 200-wide rect over a 100-wide image maps canvas x -
    // left = 150 to source column 75.
    int sy = static_cast<int>(int64_t{y - rect.top} * image.Height() / h);
    uint8_t* line = canvas.ScanLine(y);
    for (int x = std::max(rect.left, 0); x < std::min(rect.right, canvas.Width()); ++x) {
      int sx = static_cast<int>(int64_t{x - rect.left} * image.Width() / w);
      uint32_t c = image.ColorAt(sx, sy);
      // Bytes go blue, green, red into each canvas pixel; the fourth byte of a 32-bit pixel is
      // left untouched.
      line[bytes * x] = static_cast<uint8_t>(c >> 16);
      line[bytes * x + 1] = static_cast<uint8_t>(c >> 8);
      line[bytes * x + 2] = static_cast<uint8_t>(c);
    }
  }
}

void RegisterPngFormat() {
  PictureFormats::Register("PNG", "PNG Format", [] { return std::make_unique<TZUZIZI>(); });
}

void UnregisterPngFormat() { PictureFormats::Unregister("PNG"); }

}  // namespace velt
