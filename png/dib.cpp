/*
 * Implements the bitmap's format table, its row-stride arithmetic and its pixel storage. Allocate
 * sizes a zero-filled buffer from the width, height and stored bits per pixel; SetSize and
 * SetPixelFormat both go through it, and SetSize then copies back the rows the old and new sizes
 * share. ColorAt turns any layout into red | green << 8 | blue << 16, using IndexAt and the
 * palette for the indexed formats.
 */
#include "png/dib.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velt {

int BitsOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::Bits1: return 1;
    case PixelFormat::Bits4: return 4;
    case PixelFormat::Bits8: return 8;
    case PixelFormat::Bits15: return 15;
    case PixelFormat::Bits16: return 16;
    case PixelFormat::Bits32: return 32;
    // Custom uses the 15-bit 5-5-5 layout, the same one ColorAt reads for Bits15.
    case PixelFormat::Custom: return 15;
    case PixelFormat::Device:
    case PixelFormat::Bits24: return 24;
  }
  // Reached only for a value outside the enumerators, which gets the same 24 bits as Device.
  return 24;
}

PixelFormat FormatOfBits(int bits) {
  switch (bits) {
    case 1: return PixelFormat::Bits1;
    case 4: return PixelFormat::Bits4;
    case 8: return PixelFormat::Bits8;
    case 15: return PixelFormat::Bits15;
    case 16: return PixelFormat::Bits16;
    case 32: return PixelFormat::Bits32;
    default: return PixelFormat::Bits24;
  }
}

int64_t RowStride(int64_t width, int bits) {
  if (width < 0 || bits <= 0) return -1;
  // 16 bytes of headroom below 2^31 keep every caller's "+ 4" and rounding safe.
  if (width > (int64_t{0x7FFFFFF0} * 8 - 7) / bits) return -1;
  // Width 10 at 4 bits gives (40 + 7) / 8 = 5 bytes, padded to 8; width 3 at 24 bits gives 9
  // bytes, padded to 12.
  return ((width * bits + 7) / 8 + 3) & ~int64_t{3};
}

Dib::Dib(int width, int height, PixelFormat format) : format_(format) { SetSize(width, height); }

Dib::Dib(const Dib& other)
    : width_(other.width_), height_(other.height_), format_(other.format_), stride_(other.stride_),
      pixels_(other.pixels_), palette_(other.palette_), transparent_(other.transparent_),
      transparentColor_(other.transparentColor_) {}

Dib& Dib::operator=(const Dib& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    stride_ = other.stride_;
    pixels_ = other.pixels_;
    palette_ = other.palette_;
    transparent_ = other.transparent_;
    transparentColor_ = other.transparentColor_;
  }
  return *this;
}

void Dib::Clear() {
  width_ = height_ = stride_ = 0;
  format_ = PixelFormat::Bits24;
  pixels_.clear();
  pixels_.shrink_to_fit();
  palette_.clear();
  transparent_ = false;
  transparentColor_ = -1;
}

void Dib::Allocate() {
  // A 15-bit pixel is stored in a 16-bit word: its rows are as long as 16-bit ones.
  const int storedBits = BitsPerPixel() == 15 ? 16 : BitsPerPixel();
  int64_t stride = RowStride(width_, storedBits);
  // The whole buffer, stride times height, must also stay below 2^31 bytes; dividing instead of
  // multiplying avoids overflow, and a height of 0 skips the check and gives an empty buffer.
  if (stride < 0 || (height_ > 0 && stride > int64_t{0x7FFFFFFF} / height_))
    throw std::length_error("bitmap too large");
  stride_ = static_cast<int>(stride);
  // Every byte starts at zero, so a format change through here leaves a black or index-0 picture.
  pixels_.assign(static_cast<size_t>(stride_) * height_, 0);
}

void Dib::SetPixelFormat(PixelFormat format) {
  if (format == format_) return;
  format_ = format;
  Allocate();
}

void Dib::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw std::length_error("negative bitmap size");
  // Matching sizes still allocate while the buffer is empty, as on the first call from the
  // constructor.
  if (width == width_ && height == height_ && !pixels_.empty()) return;
  std::vector<uint8_t> old = std::move(pixels_);
  int oldStride = stride_, oldHeight = height_;
  width_ = width;
  height_ = height;
  Allocate();
  // Each shared row keeps its first min(old, new) stride bytes: going from 10 x 5 at 24 bits
  // (stride 32) to 4 x 8 (stride 12) copies 12 bytes of each of the 5 old rows.
  int rows = std::min(oldHeight, height_);
  int bytes = std::min(oldStride, stride_);
  for (int y = 0; y < rows && bytes > 0; ++y)
    std::memcpy(pixels_.data() + static_cast<size_t>(y) * stride_, old.data() + static_cast<size_t>(y) * oldStride,
                bytes);
}

void Dib::SetPalette(std::vector<PaletteEntry> entries) {
  // Entries beyond the 256th are dropped.
  if (entries.size() > 256) entries.resize(256);
  palette_ = std::move(entries);
}

int Dib::IndexAt(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  switch (format_) {
    // Pixel 10 is in byte 1, at bit 7 - 2 = 5.
    case PixelFormat::Bits1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even pixels are in the high nibble.
    case PixelFormat::Bits4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case PixelFormat::Bits8: return row[x];
    default: return 0;
  }
}

uint32_t Dib::ColorAt(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
  switch (format_) {
    case PixelFormat::Bits1:
    case PixelFormat::Bits4:
    case PixelFormat::Bits8: {
      size_t i = static_cast<size_t>(IndexAt(x, y));
      if (i >= palette_.size()) return 0;
      const PaletteEntry& e = palette_[i];
      return rgb(e.red, e.green, e.blue);
    }
    case PixelFormat::Bits15:
    case PixelFormat::Custom: {
      uint32_t w = row[2 * x] | row[2 * x + 1] << 8;
      uint32_t r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
      // 5-bit channels widen by repeating their top bits: 31 becomes 255, and 16 becomes 132.
      return rgb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
    }
    case PixelFormat::Bits16: {
      uint32_t w = row[2 * x] | row[2 * x + 1] << 8;
      uint32_t r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
      // Green has 6 bits here, so 63 becomes 255.
      return rgb(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    }
    // Bytes are stored blue, green, red, so byte 2 is red.
    case PixelFormat::Bits32: return rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    case PixelFormat::Device:
    case PixelFormat::Bits24: return rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  return 0;
}

}  // namespace velt
