#pragma once
// Our own small device-independent bitmap: the picture the PNG reader decodes
// into and the writer encodes from. Rows are stored top-down, each padded to
// RowStride bytes (a multiple of 4). Pixel layouts:
//   1, 4, 8 bits   palette indices, most significant bits first in a byte
//   15 bits        16-bit little-endian words 0RRRRRGGGGGBBBBB (5-5-5)
//   16 bits        16-bit little-endian words RRRRRGGGGGGBBBBB (5-6-5)
//   24 bits        blue, green, red bytes
//   32 bits        blue, green, red and an unused byte
// Colours handed in and out as one integer are red | green << 8 | blue << 16;
// a palette index is 0x01000000 | index.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velt {

enum class PixelFormat { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32, Custom };

// Bits per pixel of a format as the codec counts them: Custom counts as 15,
// Device as 24.
int BitsOf(PixelFormat format);
// The format for a bits-per-pixel value; anything unknown gives 24 bits.
PixelFormat FormatOfBits(int bits);

// One palette entry, in the order the codec keeps them: blue, green, red, 0.
struct PaletteEntry {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// ((width * bits + 7) div 8 + 3) with the two low bits cleared, computed
// without overflow; -1 when the row would not fit in 31 bits.
int64_t RowStride(int64_t width, int bits);

enum class ProgressStage { Starting, Running, Ending };
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Dib {
public:
  using ChangeEvent = std::function<void(Dib& sender)>;
  using ProgressEvent = std::function<void(Dib& sender, ProgressStage stage, int percent,
                                           bool redrawNow, const Rect& rect, const std::string& message)>;

  Dib() = default;
  Dib(int width, int height, PixelFormat format);

  // Copies take pixels, palette and transparency, never the events.
  Dib(const Dib& other);
  Dib& operator=(const Dib& other);
  Dib(Dib&&) noexcept = default;
  Dib& operator=(Dib&&) noexcept = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  PixelFormat Format() const { return format_; }
  int BitsPerPixel() const { return BitsOf(format_); }
  int Stride() const { return stride_; }

  // Back to an empty 0 x 0 bitmap of 24 bits without palette or transparency.
  void Clear();
  // A new format drops the pixels (all zero afterwards); the size stays.
  void SetPixelFormat(PixelFormat format);
  // A new size keeps the pixels of the area both sizes share; new ones are 0.
  // Throws std::length_error when the pixels would not fit in memory limits
  // (more than 2^31 bytes).
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }

  uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* ScanLine(int y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }

  const std::vector<PaletteEntry>& Palette() const { return palette_; }
  // At most 256 entries are kept.
  void SetPalette(std::vector<PaletteEntry> entries);

  // The colour of a pixel (palette looked up), red | green << 8 | blue << 16.
  // An index beyond the palette reads as black.
  uint32_t ColorAt(int x, int y) const;
  // The palette index of a pixel of a 1-, 4- or 8-bit bitmap; 0 otherwise.
  int IndexAt(int x, int y) const;

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on) { transparent_ = on; }
  int32_t TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(int32_t color) { transparentColor_ = color; }

  // Raised by Changed(); the codec detaches it while decoding.
  ChangeEvent OnChange;
  ProgressEvent OnProgress;
  void Changed() {
    if (OnChange) OnChange(*this);
  }

private:
  void Allocate();

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Bits24;
  int stride_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<PaletteEntry> palette_;
  bool transparent_ = false;
  int32_t transparentColor_ = -1;
};

}  // namespace velt
