// The hourly report of a year of ten-minute images (52,560 lines): what
// veltview-report does, against reading the data file alone, which any
// report must do first.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_series.h"
#include "core/echo_data_file.h"
#include "core/hourly_report.h"
#include "core/safe_file.h"

namespace {

// A year's data file in a directory of its own: counts that vary, now and
// then a slot with few minutes and a noise code, memos with commas.
class YearDirectory {
public:
  explicit YearDirectory(std::int64_t images)
      : dir_(std::filesystem::temp_directory_path() / ("velt-bench-hourly-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    const std::vector<std::string> names = velt_bench::SeriesNames(images);
    std::string text;
    text.reserve(names.size() * 48);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool noisy = i % 97 < 5;
      text += names[i] + ",2025/01/01 00:00," + std::to_string(i * 7 % 23) + "," + std::to_string(i % 3) + ",0," +
              (noisy ? "2" : "10") + "," + (noisy ? (i % 2 ? "IF" : "NS,IF") : "") + "\r\n";
    }
    velt::WriteFileBytes(Paths().Data, text);
  }
  ~YearDirectory() { std::filesystem::remove_all(dir_); }
  velt::HourlyReportPaths Paths() const { return velt::ReportPathsIn(dir_.string()); }

private:
  std::filesystem::path dir_;
};

void BM_HourlyReport(benchmark::State& state) {
  const YearDirectory year(state.range(0));
  const velt::HourlyReportPaths paths = year.Paths();
  std::size_t hours = 0;
  for (auto _ : state) {
    hours = velt::WriteHourlyReport(paths, velt::ClockRefOf(2026, 12)).Hours.size();
    benchmark::DoNotOptimize(hours);
  }
  if (hours != std::size_t(state.range(0) / 6)) state.SkipWithError("hours lost in the report");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HourlyReport)->Arg(52560)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same data file read into a table, nothing more.
void BM_HourlyReportReadOnly(benchmark::State& state) {
  const YearDirectory year(state.range(0));
  const velt::HourlyReportPaths paths = year.Paths();
  velt::EchoTable table;
  for (auto _ : state) {
    table.InitTable(velt::ClockRefOf(2026, 12));
    velt::ReadDataFile(table, paths.Data);
    benchmark::DoNotOptimize(table.Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HourlyReportReadOnly)->Arg(52560)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
