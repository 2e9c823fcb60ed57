#pragma once
// Hand-made PNG files for the codec tests: chunks framed with zlib's CRC,
// image data deflated from raw rows (each row with its filter-type byte).

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "png/byte_stream.h"

namespace velt::testing_png {

using Bytes = std::vector<uint8_t>;

inline void PutBE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline Bytes Deflate(const Bytes& raw, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
  out.resize(size);
  return out;
}

class PngBuilder {
public:
  PngBuilder& Signature() {
    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    bytes.insert(bytes.end(), signature, signature + 8);
    return *this;
  }
  PngBuilder& Chunk(const std::string& type, const Bytes& data, bool badCrc = false) {
    PutBE32(bytes, static_cast<uint32_t>(data.size()));
    size_t start = bytes.size();
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + start, static_cast<uInt>(data.size() + 4)));
    PutBE32(bytes, badCrc ? ~crc : crc);
    return *this;
  }
  PngBuilder& Ihdr(uint32_t width, uint32_t height, int depth, int colourType, int interlace = 0,
                   int compression = 0, int filter = 0) {
    Bytes data;
    PutBE32(data, width);
    PutBE32(data, height);
    data.insert(data.end(), {uint8_t(depth), uint8_t(colourType), uint8_t(compression), uint8_t(filter),
                             uint8_t(interlace)});
    return Chunk("IHDR", data);
  }
  // The image data from raw rows, in IDAT chunks of at most chunkSize bytes.
  PngBuilder& Idat(const Bytes& raw, size_t chunkSize = 1 << 20) {
    Bytes packed = Deflate(raw);
    for (size_t at = 0; at < packed.size(); at += chunkSize)
      Chunk("IDAT", Bytes(packed.begin() + at, packed.begin() + std::min(packed.size(), at + chunkSize)));
    return *this;
  }
  PngBuilder& Iend() { return Chunk("IEND", {}); }
  // Signature and header in one go.
  PngBuilder& Start(uint32_t width, uint32_t height, int depth, int colourType, int interlace = 0) {
    return Signature().Ihdr(width, height, depth, colourType, interlace);
  }

  Bytes bytes;
};

inline Bytes Text(const std::string& keyword, const std::string& text) {
  Bytes data(keyword.begin(), keyword.end());
  data.push_back(0);
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// A source that keeps its bytes to itself (no Memory()), so the reader goes
// through its 64 KiB buffer, and hands them out in pieces of at most
// `piece` bytes per read call.
class PlainStream : public ByteStream {
public:
  explicit PlainStream(Bytes bytes, int64_t piece = 1 << 30) : bytes_(std::move(bytes)), piece_(piece) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() override { return position_; }
  void Seek(int64_t position) override { position_ = position; }
  int64_t Read(void* dest, int64_t count) override {
    int64_t n = std::min({count, piece_, Size() - position_});
    if (n <= 0) return 0;
    std::memcpy(dest, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    ++reads;
    return n;
  }
  void Write(const void*, int64_t) override {}
  int reads = 0;

private:
  Bytes bytes_;
  int64_t piece_;
  int64_t position_ = 0;
};

}  // namespace velt::testing_png
