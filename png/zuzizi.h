#pragma once
// TZUZIZI, the PNG picture of the program, and EZUZIZI, its error.
//
// How the streams are meant to be used:
//   - Load:  TZUZIZI png; png.LoadFromFile("06251230.png");  (or
//     LoadFromStream on any ByteStream). A MemoryStream is decoded in place,
//     without a copy; a FileStream is read in 64 KiB blocks. The picture is
//     ImageBitmap (or ExternalImage when a caller attached one); alpha, when
//     the file had any, is the 8-bit MaskBitmap (0 opaque, 255 transparent)
//     and HasAlpha is set.
//   - Save:  png.CompressionLevel = 9; png.SaveToFile(name);  SaveToStream
//     writes through a TZUZIZIWriteStream into any ByteStream (a MemoryStream
//     grows as needed). The metadata read from a file (Comment, Gamma, pHYs,
//     bKGD, tRNS, ...) is written back.
//   - Below the picture: TZUZIZIReadStream (png/png_reader.h) decodes with
//     DecodeToBitmap(bitmap, source, length), and TZUZIZIWriteStream encodes
//     with EncodeFromBitmap(bitmap, target). Each stream object serves one
//     image and is then thrown away.
//   - Every failure of the codec is an EZUZIZI with a fixed English message;
//     failures of the file or stream (FileError) pass through unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "png/byte_stream.h"
#include "png/dib.h"
#include "png/graphic.h"

namespace velt {

class TZUZIZIReadStream;
class TZUZIZIWriteStream;

class EZUZIZI : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
};

// The tIME record: year in host order, then month, day, hour, minute, second.
struct PngTime {
  uint16_t Year = 0;
  uint8_t Month = 0;
  uint8_t Day = 0;
  uint8_t Hour = 0;
  uint8_t Minute = 0;
  uint8_t Second = 0;
  friend bool operator==(const PngTime&, const PngTime&) = default;
  // The current UTC time.
  static PngTime NowUtc();
};

// Colours of BackgroundColor and TransparentColor: red | green << 8 |
// blue << 16 for a colour, kPaletteIndexFlag | index for a palette index,
// -1 for none.
inline constexpr int32_t kPaletteIndexFlag = 0x01000000;
// While reading: a tRNS chunk gave a palette alpha table.
inline constexpr int32_t kAlphaTablePresent = 0x01FFFFFF;

class TZUZIZI : public Graphic {
public:
  // Raised when a file says its rows are transformed; the handler may supply
  // or replace the key.
  using NeedKeyEvent = std::function<void(TZUZIZIReadStream& sender, std::string& key)>;
  // Row transforms: the raw row after the filter-type byte, the key, the row
  // number from 0 (across Adam7 passes), the row length without the type byte.
  using DecodeRowEvent =
      std::function<void(TZUZIZIReadStream& sender, uint8_t* row, const std::string& key, int rowNumber, int length)>;
  using EncodeRowEvent =
      std::function<void(TZUZIZIWriteStream& sender, uint8_t* row, const std::string& key, int rowNumber, int length)>;

  TZUZIZI();
  ~TZUZIZI() override;

  // --- Settings and metadata, in the order the file format keeps them ---
  int32_t CompressionLevel = -1;  // zlib level when saving; -1 zlib's default
  uint8_t FilterMode = 1;         // 0 adaptive, 1 None, 2 Sub, 3 Up, 4 Average, 5 Paeth
  uint8_t Interlaced = 0;         // 1 = Adam7
  bool Grayscale = false;         // the file was grey; saving writes grey again
  Dib* ExternalMask = nullptr;    // used in place of MaskBitmap when set
  Dib MaskBitmap;                 // 8-bit alpha mask: 0 opaque, 255 transparent
  Dib* ExternalImage = nullptr;   // used in place of ImageBitmap when set
  Dib ImageBitmap;
  bool HasAlpha = false;
  int32_t BitDepth = 0;
  int32_t BackgroundColor = -1;
  int32_t TransparentColor = -1;
  std::string Comment;
  double Gamma = 0.45455;
  std::string RowKey;
  int32_t SignificantBits = 0;  // sBIT red, green, blue, alpha in bytes 0..3
  uint8_t PhysUnit = 0;         // 0 unknown, 1 metre (2 = per inch when saving)
  int32_t PhysX = 0;
  int32_t PhysY = 0;
  bool CheckMacBinary = true;
  bool UseCurrentTime = true;
  PngTime ModTime;  // the current UTC time at construction
  std::array<uint32_t, 8> Primaries{};
  std::array<uint8_t, 4> GifExtension{};
  bool Allow16BitRGB = false;
  NeedKeyEvent OnNeedKey;
  EncodeRowEvent OnEncodeRow;
  DecodeRowEvent OnDecodeRow;

  // Bytes per IDAT chunk when saving, 256..100000 (default 32768); the
  // setter refuses anything else with an EZUZIZI before anything is written.
  int32_t IdatSize() const { return idatSize_; }
  void SetIdatSize(int32_t size);

  Dib& EffectiveImage() { return ExternalImage ? *ExternalImage : ImageBitmap; }
  const Dib& EffectiveImage() const { return ExternalImage ? *ExternalImage : ImageBitmap; }
  Dib& EffectiveMask() { return ExternalMask ? *ExternalMask : MaskBitmap; }
  const Dib& EffectiveMask() const { return ExternalMask ? *ExternalMask : MaskBitmap; }

  // --- Loading and saving ---
  void LoadFromStream(ByteStream& stream) override;
  using Graphic::LoadFromFile;
  void SaveToStream(ByteStream& stream);
  // Creates or truncates the file; a file that fails half-way is left as
  // far as it got.
  void SaveToFile(const std::string& name);
  // Persistence inside other data: ReadData decodes into the own bitmaps
  // (detaching the external ones); WriteData encodes with the default
  // settings, never interlaced, stamped with the current time.
  void ReadData(ByteStream& stream);
  void WriteData(ByteStream& stream);

  // --- Copies ---
  // From another TZUZIZI: both bitmaps and every field (external bitmaps by
  // reference).
  void Assign(const TZUZIZI& source);
  // From a plain bitmap: ImageBitmap takes it.
  void Assign(const Dib& source);
  // The effective image bitmap (the mask is not passed on).
  void AssignTo(Dib& target) const override;

  // --- Members that act on the effective image bitmap ---
  bool Empty() const override { return EffectiveImage().Empty(); }
  int Width() const override { return EffectiveImage().Width(); }
  int Height() const override { return EffectiveImage().Height(); }
  const std::vector<PaletteEntry>& Palette() const { return EffectiveImage().Palette(); }
  void SetPalette(std::vector<PaletteEntry> palette);
  // Resize the image and the effective mask, each when not empty.
  void SetWidth(int width);
  void SetHeight(int height);
  bool Transparent() const { return EffectiveImage().Transparent(); }
  void SetTransparent(bool on);
  // Stretch-draws the picture onto a 24- or 32-bit canvas bitmap (nearest
  // pixel; the mask is not used).
  void Draw(Dib& canvas, const Rect& rect) const;

private:
  // Copies the metadata of a finished decoding.
  void TakeMetadata(const TZUZIZIReadStream& reader);
  void Decode(ByteStream& stream, Dib& image, Dib& mask);

  int32_t idatSize_ = 32768;
};

// The picture-loader registration of the program: "PNG", "PNG Format".
void RegisterPngFormat();
void UnregisterPngFormat();

}  // namespace velt
