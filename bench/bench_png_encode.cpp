// Encoding speed of our PNG writer against libpng, both at deflate level 9
// with filter None on every row (the recompression settings), and against
// zlib deflating the same filtered rows alone: the floor no encoder beats.
//
// Images: a ten-minute spectrogram as the observers tally them (720 x 720,
// 8-bit palette, noise floor with sparse bright echoes), its 24-bit twin,
// and a 4000 x 3000 8-bit picture made of 30 such spectrograms.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#if VELT_HAVE_LIBPNG
#include <png.h>
#endif

#include "app/sample/sample_day.h"
#include "png/byte_stream.h"
#include "png/png_writer.h"

namespace velt {
namespace {

Dib Spectrogram8(uint32_t seed = 1) {
  SpectrogramOptions o;
  o.Seed = seed;
  o.Hour = 5;  // near the dawn maximum: many echoes
  o.Label = "2026/12/13 05:00";
  return MakeSpectrogram(o);
}

Dib TwentyFourBitTwin(const Dib& source) {
  Dib twin(source.Width(), source.Height(), PixelFormat::Bits24);
  const auto& palette = source.Palette();
  for (int y = 0; y < source.Height(); ++y) {
    const uint8_t* in = source.ScanLine(y);
    uint8_t* out = twin.ScanLine(y);
    for (int x = 0; x < source.Width(); ++x) {
      const PaletteEntry& e = palette[in[x]];
      out[3 * x] = e.blue;
      out[3 * x + 1] = e.green;
      out[3 * x + 2] = e.red;
    }
  }
  return twin;
}

Dib Large8() {
  Dib large(4000, 3000, PixelFormat::Bits8);
  large.SetPalette(SamplePalette());
  uint32_t seed = 100;
  for (int top = 0; top < 3000; top += 720) {
    for (int left = 0; left < 4000; left += 720) {
      Dib tile = Spectrogram8(seed++);
      for (int y = 0; y < 720 && top + y < 3000; ++y)
        std::memcpy(large.ScanLine(top + y) + left, tile.ScanLine(y), static_cast<size_t>(std::min(720, 4000 - left)));
    }
  }
  return large;
}

const Dib& Image(int which) {
  static const Dib spectrogram8 = Spectrogram8();
  static const Dib spectrogram24 = TwentyFourBitTwin(spectrogram8);
  static const Dib large8 = Large8();
  return which == 0 ? spectrogram8 : which == 1 ? spectrogram24 : large8;
}

void SetBytes(benchmark::State& state, const Dib& dib, size_t outputSize) {
  int64_t raw = int64_t{dib.Width()} * dib.Height() * (dib.BitsPerPixel() / 8);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * raw);
  state.counters["png_bytes"] = static_cast<double>(outputSize);
}

// The same sink for both encoders: bytes appended to a vector that starts
// with 1 MiB reserved, so that neither pays for a different container.
class VectorSink : public ByteStream {
public:
  explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}
  int64_t Size() override { return static_cast<int64_t>(out_.size()); }
  int64_t Position() override { return Size(); }
  void Seek(int64_t) override {}
  int64_t Read(void*, int64_t) override { return 0; }
  void Write(const void* src, int64_t count) override {
    const auto* p = static_cast<const uint8_t*>(src);
    out_.insert(out_.end(), p, p + count);
  }

private:
  std::vector<uint8_t>& out_;
};

void BM_EncodeOurs(benchmark::State& state, int which) {
  const Dib& dib = Image(which);
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    out.reserve(1 << 20);
    VectorSink sink(out);
    TZUZIZIWriteStream writer;
    writer.CompressionLevel = 9;
    writer.FilterMode = 1;
    writer.EncodeFromBitmap(dib, sink);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, dib, size);
}

// zlib alone over the rows as the writer hands them over: a filter-type
// byte and the samples (RGB for the 24-bit image), deflated in one call.
void BM_DeflateAlone(benchmark::State& state, int which) {
  const Dib& dib = Image(which);
  const int bytesPerPixel = dib.BitsPerPixel() / 8;
  const size_t rowLength = size_t(dib.Width()) * bytesPerPixel + 1;
  std::vector<uint8_t> rows(rowLength * dib.Height());
  for (int y = 0; y < dib.Height(); ++y) {
    uint8_t* out = &rows[rowLength * y];
    const uint8_t* in = dib.ScanLine(y);
    out[0] = 0;
    for (int x = 0; x < dib.Width() * bytesPerPixel; x += bytesPerPixel)
      for (int c = 0; c < bytesPerPixel; ++c) out[1 + x + c] = in[x + (bytesPerPixel == 3 ? 2 - c : c)];
  }
  std::vector<uint8_t> compressed(compressBound(rows.size()));
  size_t size = 0;
  for (auto _ : state) {
    uLongf length = compressed.size();
    if (compress2(compressed.data(), &length, rows.data(), rows.size(), 9) != Z_OK)
      state.SkipWithError("deflate failed");
    size = length;
  }
  SetBytes(state, dib, size);
}

#if VELT_HAVE_LIBPNG
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// One libpng encoding into out; false when libpng failed.
bool EncodeWithLibpng(const Dib& dib, const std::vector<png_color>& plte, std::vector<uint8_t>& out) {
  const bool palette = dib.BitsPerPixel() == 8;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, dib.Width(), dib.Height(), 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  if (!palette) png_set_bgr(png);
  for (int y = 0; y < dib.Height(); ++y) png_write_row(png, dib.ScanLine(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

void BM_EncodeLibpng(benchmark::State& state, int which) {
  const Dib& dib = Image(which);
  std::vector<png_color> plte;
  for (const PaletteEntry& e : dib.Palette()) plte.push_back({e.red, e.green, e.blue});
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    out.reserve(1 << 20);
    if (!EncodeWithLibpng(dib, plte, out)) {
      state.SkipWithError("libpng failed");
      break;
    }
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, dib, size);
}
#endif

void Register() {
  const char* names[] = {"Spectrogram8", "Spectrogram24", "Large8"};
  for (int i = 0; i < 3; ++i) {
    benchmark::RegisterBenchmark((std::string("BM_EncodeOurs_") + names[i]).c_str(), BM_EncodeOurs, i)
        ->Unit(benchmark::kMillisecond);
#if VELT_HAVE_LIBPNG
    benchmark::RegisterBenchmark((std::string("BM_EncodeLibpng_") + names[i]).c_str(), BM_EncodeLibpng, i)
        ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark((std::string("BM_DeflateAlone_") + names[i]).c_str(), BM_DeflateAlone, i)
        ->Unit(benchmark::kMillisecond);
  }
}

const bool registered = (Register(), true);

}  // namespace
}  // namespace velt
