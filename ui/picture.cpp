/*
 * Converts a decoded Dib into a Format_RGB32 QImage, writing straight into its scan lines. Palette
 * formats go through a 256-entry lookup table, 24- and 32-bit pixels are reordered from their
 * blue-green-red bytes, and any other format is read pixel by pixel through Dib::ColorAt.
 */
#include "ui/picture.h"

#include <array>
#include <cstdint>
#include <new>

namespace velt {
namespace {

// Dib colours are red | green << 8 | blue << 16.
QRgb FromDibColor(uint32_t c) {
  return qRgb(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

std::array<QRgb, 256> PaletteTable(const Dib& dib) {
  std::array<QRgb, 256> table;
  // Indices past the palette's end stay black.
  table.fill(qRgb(0, 0, 0));
  const auto& palette = dib.Palette();
  for (size_t i = 0; i < palette.size() && i < table.size(); ++i)
    table[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
  return table;
}

}  // namespace

QImage ToQImage(const Dib& dib) {
  QImage image;
  ConvertInto(dib, image);
  return image;
}

void ConvertInto(const Dib& dib, QImage& image) {
  if (dib.Empty()) {
    image = QImage();
    return;
  }
  const int w = dib.Width(), h = dib.Height();
  // Only an unshared buffer of the right size and format is reused, so the writes through bits()
  // below change this image alone.
  if (image.size() != QSize(w, h) || image.format() != QImage::Format_RGB32 || !image.isDetached())
    image = QImage(w, h, QImage::Format_RGB32);
  // A failed allocation gives a null QImage rather than an exception; it is turned into bad_alloc
  // here.
  if (image.isNull()) throw std::bad_alloc();
  const int stride = image.bytesPerLine();
  uchar* bits = image.bits();

  switch (dib.Format()) {
    case PixelFormat::Bits1:
    case PixelFormat::Bits4:
    case PixelFormat::Bits8: {
      const auto table = PaletteTable(dib);
      const int bpp = dib.BitsPerPixel();
      const int perByte = 8 / bpp;
      const unsigned mask = (1u << bpp) - 1;
      for (int y = 0; y < h; ++y) {
        const uint8_t* in = dib.ScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(bits + size_t(y) * stride);
        if (bpp == 8) {
          for (int x = 0; x < w; ++x) out[x] = table[in[x]];
        } else {
          for (int x = 0; x < w; ++x) {
            // For 4 bits (perByte 2), x=0 takes shift 4 (the high nibble) and x=1 shift 0; for 1
            // bit, x=0 takes shift 7 and x=7 shift 0.
            const int shift = 8 - bpp * (x % perByte + 1);  // most significant bits first
            out[x] = table[(in[x / perByte] >> shift) & mask];
          }
        }
      }
      break;
    }
    case PixelFormat::Bits24:
    case PixelFormat::Bits32: {
      const int step = dib.Format() == PixelFormat::Bits24 ? 3 : 4;
      for (int y = 0; y < h; ++y) {
        const uint8_t* in = dib.ScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(bits + size_t(y) * stride);
        // The Dib holds blue, green, red in that byte order; a 32-bit pixel's fourth byte is
        // skipped.
        for (int x = 0; x < w; ++x, in += step) out[x] = qRgb(in[2], in[1], in[0]);
      }
      break;
    }
    default:
      for (int y = 0; y < h; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(bits + size_t(y) * stride);
        for (int x = 0; x < w; ++x) out[x] = FromDibColor(dib.ColorAt(x, y));
      }
      break;
  }
}

}  // namespace velt
