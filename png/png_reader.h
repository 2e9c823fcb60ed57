#pragma once
// TZUZIZIReadStream: the PNG decoder. One object decodes one image:
//   TZUZIZIReadStream reader;
//   reader.DecodeToBitmap(&bitmap, source, 0);
// Rows are inflated one at a time, unfiltered and converted straight into
// the bitmap's rows; alpha goes to the mask target (8 bits, 0 opaque, 255
// transparent). CRCs are never checked; unknown chunks are skipped.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "png/read_stream.h"
#include "png/zuzizi.h"

struct z_stream_s;

namespace velt {

// Chunk types as the 32-bit big-endian value of their four letters.
constexpr uint32_t ChunkTag(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
         uint32_t(uint8_t(name[3]));
}

class TZUZIZIReadStream : public TGLDCustomGraphicReadStream {
public:
  TZUZIZIReadStream();
  ~TZUZIZIReadStream() override;

  // Chunk-order state.
  int32_t ChunkLeft = 0;
  uint32_t ChunkType = 0;
  bool HeaderSeen = false;
  bool ImageDone = false;
  bool EndSeen = false;
  bool PaletteSeen = false;
  bool PrivateSeen = false;

  // What the header and the chunks said.
  int32_t ColourKind = -1;  // -1 before IHDR, then 0 grey, 2 colour, 3 palette
  bool HasAlpha = false;
  bool IsGray = false;
  int32_t Interlace = 0;
  bool PaletteAlphaMode = false;
  bool NeedMask = false;
  int32_t DataBits = 0;  // bits per pixel of the inflated rows
  int32_t FileDepth = 0;  // the IHDR bit depth byte
  int32_t BackgroundColor = -1;
  int32_t TransparentColor = -1;
  int32_t SignificantBits = 0;
  double Gamma = 0;
  std::array<uint8_t, 256> AlphaTable{};

  // Options, set before decoding.
  Dib* MaskTarget = nullptr;  // where alpha goes; none: alpha is dropped
  PngTime* ModTimeDest = nullptr;
  std::array<uint32_t, 8>* PrimariesDest = nullptr;
  std::array<uint8_t, 4>* GifExtensionDest = nullptr;
  std::string RowKey;
  TZUZIZI::DecodeRowEvent OnDecodeRow;
  TZUZIZI::NeedKeyEvent OnNeedKey;
  bool Allow16BitRGB = false;
  // Permits the palette-alpha layout flagged by the private chunk; the
  // program leaves it off.
  bool PaletteAlphaAllowed = false;

  // The key text handed to the row handler (set from RowKey when a file
  // says its rows are transformed).
  const std::string& KeyText() const { return keyText_; }

protected:
  void DecodeImage() override;
  void PrepareBitmap() override;

private:
  struct Inflater;
  enum class Convert;

  void ResetState();
  void ReadSignature();
  void HandleChunk();
  bool BeforeData() const { return HeaderSeen && !ImageDone; }
  void ReadHeader();
  void ReadPalette();
  void ReadTransparency();
  void ReadBackground();
  void ReadText();
  void ReadPrivate();
  uint32_t ReadGreyOrColour();
  void ReadImage();
  void ChooseFormat();
  void DecodeRows();
  bool Supply();
  void Consume();
  size_t InflateRows(uint8_t* out, size_t length);
  void ConvertRow(const uint8_t* data, int pixels, uint8_t* out, uint8_t* mask) const;
  void FillMaskFromPalette();

  uint32_t rawWidth_ = 0, rawHeight_ = 0;  // from IHDR, checked at the first IDAT
  Dib* mask_ = nullptr;  // the mask in use
  std::string keyText_;
  std::unique_ptr<Inflater> inflater_;
  Convert convert_{};
};

}  // namespace velt
