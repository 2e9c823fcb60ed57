// Opening an image directory: the listing read, sorted and held, and the
// table of one fresh record per image built from it, for a month and a year
// of ten-minute images. The time per image of the year should be at most 1.3
// times that of the month; the memory at the peak is reported per image.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_memory.h"
#include "bench/bench_series.h"
#include "core/directory_listing.h"
#include "core/echo_table.h"

namespace {

// A directory of that many images (empty files: the listing never opens
// them), made once per run and removed at its end.
class ImageDirectory {
public:
  explicit ImageDirectory(std::int64_t images)
      : path_(std::filesystem::temp_directory_path() /
              ("velt-bench-dir-" + std::to_string(::getpid()) + "-" + std::to_string(images))) {
    std::filesystem::create_directories(path_);
    for (const std::string& name : velt_bench::SeriesNames(images)) {
      const int fd = ::open((path_ / name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  ~ImageDirectory() { std::filesystem::remove_all(path_); }
  std::string Path() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

const ImageDirectory& DirectoryOf(std::int64_t images) {
  static std::map<std::int64_t, ImageDirectory> made;
  return made.try_emplace(images, images).first->second;
}

void BM_OpenDirectory(benchmark::State& state) {
  const std::int64_t images = state.range(0);
  const std::string path = DirectoryOf(images).Path();
  // What the window holds after opening the directory; freed outside the
  // timing.
  struct Opened {
    velt::NameList names;
    velt::EchoTable table;
  };
  const auto open = [&path](Opened& opened) {
    opened.table.InitTable(velt::ClockRefOf(2026, 12));
    opened.names = velt::ListFileNames(path, "*.png");
    opened.table.AddFiles(opened.names);
  };
  for (auto _ : state) {
    auto opened = std::make_unique<Opened>();
    open(*opened);
    state.PauseTiming();
    opened.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * images);

  // Once more, counting what it holds at its peak.
  Opened opened;
  velt_bench::StartCounting();
  open(opened);
  velt_bench::StopCounting();
  if (opened.names.size() != static_cast<std::size_t>(images) || opened.table.Size() != opened.names.size())
    state.SkipWithError("the listing is not complete");
  state.counters["peak_bytes_per_image"] = static_cast<double>(velt_bench::PeakBytes()) / static_cast<double>(images);
}
BENCHMARK(BM_OpenDirectory)->Arg(4320)->Arg(52560)->Unit(benchmark::kMillisecond);

}  // namespace
