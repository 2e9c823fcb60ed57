// Echo data round trip: the work of one session over a month or a year of
// ten-minute images, from the listing to the saved file and back.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/echo_data_file.h"
#include "core/echo_table.h"

namespace {

// Names of consecutive ten-minute images from 1 January 2025 00:00,
// YYMMDDhhmm.png as VeltFFT writes them.
std::vector<std::string> SeriesNames(std::int64_t count) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  int year = 25, month = 1, day = 1, minute = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d.png", year, month, day, minute / 60,
                  minute % 60);
    names.emplace_back(name);
    minute += 10;
    if (minute == 1440) {
      minute = 0;
      if (++day > kDays[month - 1]) {
        day = 1;
        if (++month > 12) month = 1, ++year;
      }
    }
  }
  return names;
}

void BM_EchoTableRoundTrip(benchmark::State& state) {
  const std::vector<std::string> names = SeriesNames(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velt-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "veltdata.csv").string();

  velt::EchoTable table;
  for (auto _ : state) {
    table.InitTable(velt::ClockRefOf(2026, 12));
    table.AddFiles(names);
    for (const std::string& name : names) table.CommitRecord(name, "3", "1", "10", "NS,IF", "", false);
    velt::WriteDataFile(table, path);
    table.ClearTable();
    velt::ReadDataFile(table, path);
    table.AddFiles(names);
    benchmark::DoNotOptimize(table.Size());
  }
  if (table.Size() != names.size()) state.SkipWithError("records lost in the round trip");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EchoTableRoundTrip)->Arg(5256)->Arg(52560)->Unit(benchmark::kMillisecond);

}  // namespace
