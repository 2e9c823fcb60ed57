// The batch recompression over 24 images of the sample day (720 x 720,
// 8-bit palette, as the FFT program saves them at zlib's default level):
// with one worker and with two (real time: the workers run side by side),
// and the floor, zlib deflating the same unfiltered rows at level 9 alone.
// Each run starts from the files as they were made; restoring them is not
// timed. Every re-save is flushed to the disk, so the disk counts as well.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sample/sample_day.h"
#include "png/recompress_batch.h"
#include "png/zuzizi.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

constexpr int kImages = 24;

// The sample images, made once per run of the benchmarks.
struct SampleImages {
  fs::path pristine;
  fs::path work;
  std::vector<std::string> names;

  SampleImages() {
    const fs::path top = fs::temp_directory_path() / ("velt_bench_recompress_" + std::to_string(::getpid()));
    pristine = top / "day";
    work = top / "work";
    fs::remove_all(top);
    fs::create_directories(pristine);
    fs::create_directories(work);
    SampleDayOptions options;
    options.Images = kImages;
    names = MakeSampleDay(pristine.string(), options);
  }
  ~SampleImages() { fs::remove_all(pristine.parent_path()); }

  // The work directory back to the files as they were made; their paths.
  std::vector<std::string> Restore() const {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      fs::copy_file(pristine / name, work / name, fs::copy_options::overwrite_existing);
      paths.push_back((work / name).string());
    }
    return paths;
  }
};

const SampleImages& Images() {
  static const SampleImages images;
  return images;
}

void BM_RecompressBatch(benchmark::State& state) {
  const SampleImages& images = Images();
  const unsigned workers = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> paths = images.Restore();
    state.ResumeTiming();
    PngSave save(std::move(paths), workers, {});
    save.Start();
    save.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_RecompressBatch)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// zlib alone over the rows the writer deflates (filter type 0 and the
// palette indices of each row), one image after another.
void BM_RecompressDeflateFloor(benchmark::State& state) {
  const SampleImages& images = Images();
  std::vector<std::vector<uint8_t>> rows;
  for (const std::string& name : images.names) {
    TZUZIZI png;
    png.LoadFromFile((images.pristine / name).string());
    const Dib& image = png.ImageBitmap;
    std::vector<uint8_t> raw;
    for (int y = 0; y < image.Height(); ++y) {
      raw.push_back(0);
      raw.insert(raw.end(), image.ScanLine(y), image.ScanLine(y) + image.Width());
    }
    rows.push_back(std::move(raw));
  }
  std::vector<uint8_t> out;
  for (auto _ : state) {
    for (const std::vector<uint8_t>& raw : rows) {
      uLongf size = compressBound(static_cast<uLong>(raw.size()));
      out.resize(size);
      compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_RecompressDeflateFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velt
