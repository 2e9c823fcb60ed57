#pragma once
// Helpers of the writer tests: encode a bitmap into memory, take the result
// apart chunk by chunk (checking every CRC), inflate the image data, and
// decode it independently with libpng.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "png/byte_stream.h"
#include "png/dib.h"
#include "png/png_writer.h"
#include "png/zuzizi.h"

#if VELT_HAVE_LIBPNG
#include <png.h>
#endif

namespace velt::testing {

inline const PngTime kFixedTime{2026, 12, 12, 15, 4, 5};

// Encodes with a fixed clock; configure sets the options.
inline std::vector<uint8_t> Encode(const Dib& bitmap, const std::function<void(TZUZIZIWriteStream&)>& configure = {}) {
  TZUZIZIWriteStream writer;
  writer.Clock = [] { return kFixedTime; };
  if (configure) configure(writer);
  MemoryStream out;
  writer.EncodeFromBitmap(bitmap, out);
  return out.Bytes();
}

struct Chunk {
  std::string Type;
  std::vector<uint8_t> Data;
};

inline uint32_t LongBE(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The chunks of a PNG file; throws when the signature, a length or a CRC is wrong.
inline std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) throw std::runtime_error("no signature");
  std::vector<Chunk> chunks;
  size_t at = 8;
  while (at < png.size()) {
    if (png.size() - at < 12) throw std::runtime_error("truncated chunk");
    uint32_t length = LongBE(&png[at]);
    if (png.size() - at - 12 < length) throw std::runtime_error("truncated chunk data");
    Chunk c;
    c.Type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
    c.Data.assign(png.begin() + static_cast<long>(at + 8), png.begin() + static_cast<long>(at + 8 + length));
    uint32_t crc = static_cast<uint32_t>(crc32(0, &png[at + 4], length + 4));
    if (crc != LongBE(&png[at + 8 + length])) throw std::runtime_error("bad CRC in " + c.Type);
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return chunks;
}

inline std::vector<std::string> ChunkTypes(const std::vector<Chunk>& chunks) {
  std::vector<std::string> types;
  for (const Chunk& c : chunks) types.push_back(c.Type);
  return types;
}

inline const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (const Chunk& c : chunks)
    if (c.Type == type) return &c;
  return nullptr;
}

// The inflated contents of all IDAT chunks (filter-type bytes included).
inline std::vector<uint8_t> InflatedImageData(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> compressed;
  for (const Chunk& c : chunks)
    if (c.Type == "IDAT") compressed.insert(compressed.end(), c.Data.begin(), c.Data.end());
  z_stream z{};
  inflateInit(&z);
  std::vector<uint8_t> out;
  uint8_t buf[16384];
  z.next_in = compressed.data();
  z.avail_in = static_cast<uInt>(compressed.size());
  int ret;
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    ret = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
  } while (ret == Z_OK);
  inflateEnd(&z);
  if (ret != Z_STREAM_END) throw std::runtime_error("image data does not inflate to its end");
  return out;
}

// A reproducible bitmap of any format: rows of a smooth ramp, of noise, of
// one value and of short runs, so that every filter type has something to win.
inline Dib TestBitmap(int width, int height, PixelFormat format, uint32_t seed = 1) {
  Dib dib(width, height, format);
  std::mt19937 rng(seed);
  int bits = dib.BitsPerPixel();
  if (bits <= 8) {
    std::vector<PaletteEntry> palette(size_t{1} << bits);
    for (auto& e : palette) e = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
    dib.SetPalette(palette);
  }
  int bytes = static_cast<int>((int64_t{width} * bits + 7) / 8);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.ScanLine(y);
    for (int i = 0; i < bytes; ++i) {
      switch (y % 4) {
        case 0: row[i] = uint8_t(i * 3 + y); break;
        case 1: row[i] = uint8_t(rng()); break;
        case 2: row[i] = uint8_t(y * 7); break;
        default: row[i] = uint8_t((i / 5) * 40 + (rng() & 3)); break;
      }
    }
  }
  return dib;
}

// The picture of a file as the program sees it: the colour and alpha of
// every pixel, then the transparent colour.
inline std::vector<uint32_t> SeenPixels(const std::string& path) {
  TZUZIZI png;
  png.LoadFromFile(path);
  std::vector<uint32_t> seen;
  const Dib& image = png.ImageBitmap;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      seen.push_back(image.ColorAt(x, y) | uint32_t(png.HasAlpha ? png.MaskBitmap.ScanLine(y)[x] : 0) << 24);
  seen.push_back(uint32_t(png.TransparentColor));
  return seen;
}

inline Dib TestMask(int width, int height, uint32_t seed = 7) {
  Dib mask(width, height, PixelFormat::Bits8);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) mask.ScanLine(y)[x] = (x + y) % 3 == 0 ? 0 : uint8_t(rng());
  return mask;
}

#if VELT_HAVE_LIBPNG
struct LibpngImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // 8 bits per sample, row after row
  uint32_t At(int x, int y) const {
    const uint8_t* p = &Rgba[(static_cast<size_t>(y) * Width + x) * 4];
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
};

// libpng's reading of the file as 8-bit RGBA; throws with libpng's message.
inline LibpngImage DecodeWithLibpng(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  image.format = PNG_FORMAT_RGBA;
  LibpngImage out;
  out.Width = static_cast<int>(image.width);
  out.Height = static_cast<int>(image.height);
  out.Rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.Rgba.data(), 0, nullptr))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  if (image.warning_or_error) throw std::runtime_error(std::string("libpng warning: ") + image.message);
  return out;
}
#endif

}  // namespace velt::testing
