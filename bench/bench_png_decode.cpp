// Decoding speed of our PNG reader against libpng's simplified API and
// against zlib inflating the image data alone (the floor no decoder can
// beat), on spectrograms like the ones the observers tally.
//
// The images are made here with zlib: level 9, filter None on every row,
// 32 KiB IDAT chunks, as recompressed files are.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#if VELT_HAVE_LIBPNG
#include <png.h>
#endif

#include "bench/bench_memory.h"
#include "png/byte_stream.h"
#include "png/zuzizi.h"

namespace velt {
namespace {

// One generated test image: the PNG file, its compressed image data alone for the zlib-only runs,
// and rawSize, the inflated byte count including each row's filter byte, which all throughput
// figures use.
struct TestImage {
  int width = 0, height = 0;
  bool paletted = true;
  std::vector<uint8_t> file;  // the whole PNG
  std::vector<uint8_t> idat;  // the concatenated IDAT data
  size_t rawSize = 0;         // inflated size
};

// Appends v most significant byte first, the byte order PNG uses for lengths and sizes.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length) {
  PutBE32(out, static_cast<uint32_t>(length));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (length) out.insert(out.end(), data, data + length);
  // The CRC runs from start over the four type bytes and the data, length + 4 bytes, leaving out
  // the length field as PNG requires.
  PutBE32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(length + 4))));
}

// A spectrogram: a noise floor, a few steady carriers, and sparse echoes,
// short bright streaks that fade, as a meteor echo looks. Palette indices.
std::vector<uint8_t> SpectrogramIndices(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(28.0, 6.0);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  // Each pixel starts as noise around 28, clamped to 0..255 before narrowing to a byte.
  for (auto& p : pixels) p = static_cast<uint8_t>(std::clamp(noise(random), 0.0, 255.0));
  for (int carrier = 0; carrier < 3; ++carrier) {
    int y = static_cast<int>(random() % height);
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = 150;
  }
  // One echo per 20000 pixels: 25 for 720 x 720, 600 for 4000 x 3000.
  int echoes = width * height / 20000;
  for (int e = 0; e < echoes; ++e) {
    int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
    int length = 2 + static_cast<int>(random() % 30), span = 3 + static_cast<int>(random() % 40);
    // An echo covers 2 to 31 columns and 3 to 42 rows, cut at the image edge; its value drops by 6
    // per column plus up to 19 at random, never below 60, so it fades to the right.
    for (int dx = 0; dx < length && x0 + dx < width; ++dx)
      for (int dy = 0; dy < span && y0 + dy < height; ++dy)
        pixels[static_cast<size_t>(y0 + dy) * width + x0 + dx] =
            static_cast<uint8_t>(std::max(60, 250 - dx * 6 - static_cast<int>(random() % 20)));
  }
  return pixels;
}

// Channel 0 is red, 1 green, 2 blue, the order the palette and RGB rows are written in; index 200
// gives 255, 200, 55.
uint8_t Colour(int index, int channel) {
  // A blue-to-yellow ramp as the spectrogram program draws.
  switch (channel) {
    case 0: return static_cast<uint8_t>(std::min(255, index * 2));
    case 1: return static_cast<uint8_t>(index);
    default: return static_cast<uint8_t>(255 - index);
  }
}

TestImage MakeImage(int width, int height, bool paletted) {
  TestImage image;
  image.width = width;
  image.height = height;
  image.paletted = paletted;
  // A fixed seed makes the same pixels every run, so figures can be compared between runs.
  std::vector<uint8_t> indices = SpectrogramIndices(width, height, 7);
  const size_t rowLength = static_cast<size_t>(width) * (paletted ? 1 : 3);
  std::vector<uint8_t> raw;
  // Each row is one filter byte and rowLength samples: 721 bytes per row for a 720-wide paletted
  // image, 2161 for RGB.
  raw.reserve((rowLength + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter None
    const uint8_t* row = &indices[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      if (paletted) raw.push_back(row[x]);
      else
        for (int c = 0; c < 3; ++c) raw.push_back(Colour(row[x], c));
    }
  }
  image.rawSize = raw.size();
  // compress2 needs the worst-case size up front; the buffer is then cut to what it wrote, a zlib
  // stream as IDAT data holds.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  image.idat.resize(packedSize);
  compress2(image.idat.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  image.idat.resize(packedSize);

  std::vector<uint8_t>& f = image.file;
  const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  f.assign(signature, signature + 8);
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, static_cast<uint32_t>(width));
  PutBE32(ihdr, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 3 (palette) or 2 (RGB), then default compression, filter and
  // interlace methods.
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(paletted ? 3 : 2), 0, 0, 0});
  PutChunk(f, "IHDR", ihdr.data(), ihdr.size());
  if (paletted) {
    std::vector<uint8_t> plte;
    // All 256 entries, 768 bytes, since index values can reach 255.
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) plte.push_back(Colour(i, c));
    PutChunk(f, "PLTE", plte.data(), plte.size());
  }
  // Splits the stream into 32 KiB chunks; a 70000-byte stream would give 32768, 32768 and 4464.
  for (size_t at = 0; at < image.idat.size(); at += 32768)
    PutChunk(f, "IDAT", image.idat.data() + at, std::min<size_t>(32768, image.idat.size() - at));
  PutChunk(f, "IEND", nullptr, 0);
  return image;
}

// Each image is built once, on first use, and shared by every benchmark of its size and format.
const TestImage& Spectrogram8() {
  static const TestImage image = MakeImage(720, 720, true);
  return image;
}
const TestImage& Spectrogram24() {
  static const TestImage image = MakeImage(720, 720, false);
  return image;
}
const TestImage& Large8() {
  static const TestImage image = MakeImage(4000, 3000, true);
  return image;
}

// Throughput counts inflated bytes for every decoder, so their figures compare: 519120 per
// iteration for the paletted 720 x 720 image.
void SetBytes(benchmark::State& state, const TestImage& image) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.rawSize));
}

void DecodeOurs(benchmark::State& state, const TestImage& image) {
  for (auto _ : state) {
    // A fresh stream and decoder each iteration, so each decode starts from the file's first byte.
    MemoryStream source(image.file.data(), image.file.size());
    TZUZIZI png;
    png.LoadFromStream(source);
    // Touching the last row keeps the decoded bitmap observed so the work is not dropped.
    benchmark::DoNotOptimize(png.EffectiveImage().ScanLine(image.height - 1));
  }
  SetBytes(state, image);
}

void InflateOnly(benchmark::State& state, const TestImage& image) {
  // Output goes into one reused 64 KiB window, overwritten each pass, so only inflating is timed,
  // not storing the image.
  std::vector<uint8_t> out(65536);
  for (auto _ : state) {
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(image.idat.data());
    zs.avail_in = static_cast<uInt>(image.idat.size());
    int result = Z_OK;
    // Each pass refills the window; inflate returns Z_OK while it progresses, and the loop ends at
    // Z_STREAM_END or any other code.
    while (result == Z_OK) {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      result = inflate(&zs, Z_NO_FLUSH);
    }
    if (result != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, image);
}

#if VELT_HAVE_LIBPNG
void DecodeLibpng(benchmark::State& state, const TestImage& image) {
  for (auto _ : state) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Reads the header only; on failure the run stops with libpng's message.
    if (!png_image_begin_read_from_memory(&png, image.file.data(), image.file.size())) {
      state.SkipWithError(png.message);
      return;
    }
    // The same layout as our bitmap: indices and a colour map, or blue,
    // green, red bytes.
    png.format = image.paletted ? PNG_FORMAT_BGR_COLORMAP : PNG_FORMAT_BGR;
    // Sized for the requested format: one byte per pixel with a colour map, three for BGR.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    std::vector<uint8_t> colormap(image.paletted ? PNG_IMAGE_COLORMAP_SIZE(png) : 0);
    // A row stride of 0 asks for tightly packed rows.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data())) {
      state.SkipWithError(png.message);
      return;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  SetBytes(state, image);
}
#endif

void BM_DecodeOurs_Spectrogram8(benchmark::State& state) { DecodeOurs(state, Spectrogram8()); }
void BM_DecodeOurs_Spectrogram24(benchmark::State& state) { DecodeOurs(state, Spectrogram24()); }
void BM_DecodeOurs_Large8(benchmark::State& state) {
  const TestImage& image = Large8();
  DecodeOurs(state, image);
  // What one decode allocates beyond what was live before it.
  MemoryStream source(image.file.data(), image.file.size());
  TZUZIZI png;
  // Counting starts after the stream and decoder exist, so only what LoadFromStream allocates
  // enters the peak.
  velt_bench::StartCounting();
  png.LoadFromStream(source);
  velt_bench::StopCounting();
  // With a 4000-byte stride this bitmap is 12,000,000 bytes, about 11.44 MiB; beyond_bitmap_KiB is
  // the peak less that.
  const double bitmap = static_cast<double>(png.EffectiveImage().Stride()) * png.Height();
  state.counters["bitmap_MiB"] = bitmap / 1048576.0;
  state.counters["peak_alloc_MiB"] = static_cast<double>(velt_bench::PeakBytes()) / 1048576.0;
  state.counters["beyond_bitmap_KiB"] = (static_cast<double>(velt_bench::PeakBytes()) - bitmap) / 1024.0;
}
void BM_InflateOnly_Spectrogram8(benchmark::State& state) { InflateOnly(state, Spectrogram8()); }
void BM_InflateOnly_Spectrogram24(benchmark::State& state) { InflateOnly(state, Spectrogram24()); }
void BM_InflateOnly_Large8(benchmark::State& state) { InflateOnly(state, Large8()); }

BENCHMARK(BM_DecodeOurs_Spectrogram8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOurs_Spectrogram24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOurs_Large8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOnly_Spectrogram8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InflateOnly_Spectrogram24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InflateOnly_Large8)->Unit(benchmark::kMillisecond);

#if VELT_HAVE_LIBPNG
void BM_DecodeLibpng_Spectrogram8(benchmark::State& state) { DecodeLibpng(state, Spectrogram8()); }
void BM_DecodeLibpng_Spectrogram24(benchmark::State& state) { DecodeLibpng(state, Spectrogram24()); }
void BM_DecodeLibpng_Large8(benchmark::State& state) { DecodeLibpng(state, Large8()); }
BENCHMARK(BM_DecodeLibpng_Spectrogram8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLibpng_Spectrogram24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLibpng_Large8)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace velt
