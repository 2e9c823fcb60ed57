// Fuzz entry point of the PNG reader: every input is decoded twice, once in
// place from memory and once through the 64 KiB buffered path of a stream
// that does not live in memory. Any input must end in a picture or an
// EZUZIZI, never in a crash, a leak or undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "png/png_reader.h"
#include "png/zuzizi.h"

namespace {

// A source that hides its memory, so the reader buffers it, and hands out
// its bytes in small pieces.
class PlainStream : public velt::ByteStream {
public:
  PlainStream(const uint8_t* data, size_t size) : data_(data), size_(static_cast<int64_t>(size)) {}
  int64_t Size() override { return size_; }
  int64_t Position() override { return position_; }
  void Seek(int64_t position) override { position_ = position < 0 ? 0 : position; }
  int64_t Read(void* dest, int64_t count) override {
    if (count <= 0 || position_ >= size_) return 0;
    int64_t n = count < size_ - position_ ? count : size_ - position_;
    std::memcpy(dest, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  void Write(const void*, int64_t) override { throw velt::VeltError("read only"); }

private:
  const uint8_t* data_;
  int64_t size_;
  int64_t position_ = 0;
};

// Pictures beyond this many pixels are only read for their header: the
// memory they would take is not what the fuzzer should look for.
constexpr int64_t kMaxPixels = int64_t{1} << 21;

bool SmallEnough(const uint8_t* data, size_t size) {
  for (bool macBinary : {true, false}) {
    velt::MemoryStream source(data, size);
    velt::TZUZIZIReadStream header;
    header.CheckMacBinary = macBinary;
    try {
      header.DecodeToBitmap(nullptr, source, 0);
    } catch (const velt::VeltError&) {
      // A later failure (a second IHDR, say) still lets a full decode
      // allocate for the first header: its size counts all the same.
    }
    if (int64_t{header.Width} * header.Height > kMaxPixels) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!SmallEnough(data, size)) return 0;
  {
    velt::MemoryStream source(data, size);
    velt::TZUZIZI png;
    try {
      png.LoadFromStream(source);
      if (!png.Empty()) (void)png.EffectiveImage().ColorAt(png.Width() - 1, png.Height() - 1);
    } catch (const velt::VeltError&) {
    }
  }
  {
    PlainStream source(data, size);
    velt::TZUZIZI png;
    png.CheckMacBinary = false;
    png.Allow16BitRGB = true;  // the 15- and 16-bit output the program never asks for
    try {
      png.LoadFromStream(source);
    } catch (const velt::VeltError&) {
    }
  }
  return 0;
}
