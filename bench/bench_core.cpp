// Echo data round trip: the work of one session over a month or a year of
// ten-minute images, from the listing to the saved file and back.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/echo_data_file.h"
#include "core/echo_table.h"
#include "core/text_file.h"
#include "bench/bench_series.h"

namespace {

void BM_EchoTableRoundTrip(benchmark::State& state) {
  const std::vector<std::string> names = velt_bench::SeriesNames(state.range(0));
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
BENCHMARK(BM_EchoTableRoundTrip)->Arg(5256)->Arg(52560)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference for the round trip: the same file written, flushed to the disk,
// read and split into lines, without any table.
void BM_EchoDataBytesOnly(benchmark::State& state) {
  const std::vector<std::string> names = velt_bench::SeriesNames(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velt-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "veltdata.csv").string();
  std::string text;
  for (const std::string& name : names) text += name + ",2025/01/01 00:00,3,1,0,10,NS,IF\r\n";

  for (auto _ : state) {
    velt::WriteFileBytes(path, text);
    const std::string back = velt::ReadFileBytes(path);
    benchmark::DoNotOptimize(velt::SplitLines(back).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EchoDataBytesOnly)->Arg(5256)->Arg(52560)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up with a year's data file: read it into an empty table, then add the
// listing. Every name is looked up twice; the time per record should not
// grow with the size of the year.
void BM_ReadDataFileAndListing(benchmark::State& state) {
  const std::vector<std::string> names = velt_bench::SeriesNames(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velt-bench-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "veltdata.csv").string();
  velt::EchoTable table;
  table.InitTable(velt::ClockRefOf(2026, 12));
  table.AddFiles(names);
  for (const std::string& name : names) table.CommitRecord(name, "3", "1", "10", "NS,IF", "", false);
  velt::WriteDataFile(table, path);

  for (auto _ : state) {
    table.InitTable(velt::ClockRefOf(2026, 12));
    velt::ReadDataFile(table, path);
    table.AddFiles(names);
    benchmark::DoNotOptimize(table.Size());
  }
  if (table.Size() != names.size()) state.SkipWithError("records lost in reading");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadDataFileAndListing)->Arg(5256)->Arg(52560)->Unit(benchmark::kMillisecond);

// Reference for the start-up: the same file read, decoded and split into
// lines, without any table.
void BM_ReadDataBytesOnly(benchmark::State& state) {
  const std::vector<std::string> names = velt_bench::SeriesNames(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velt-bench-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "veltdata.csv").string();
  std::string text;
  for (const std::string& name : names) text += name + ",2025/01/01 00:00,3,1,0,10,NS,IF\r\n";
  velt::WriteFileBytes(path, text);

  for (auto _ : state) {
    const std::string back = velt::Cp932ToUtf8(velt::ReadFileBytes(path));
    benchmark::DoNotOptimize(velt::SplitLines(back).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadDataBytesOnly)->Arg(5256)->Arg(52560)->Unit(benchmark::kMillisecond);

// Sorting the table by time, as every save and the graph do. The time per
// record of a year should be at most 1.5 times that of a month.
void SortTableByTime(benchmark::State& state, const velt::EchoTable& prepared) {
  velt::EchoTable table;
  for (auto _ : state) {
    state.PauseTiming();
    table = prepared;  // the previous copy is freed here, outside the timing
    state.ResumeTiming();
    table.SortByTime();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prepared.Size()));
}

// As after start-up with a partial tally: the data file's records first, in
// time order, with every other hour's images missing from it; the listing
// appends those images after them.
void PartialTally(velt::EchoTable& table, std::int64_t images) {
  const std::vector<std::string> names = velt_bench::SeriesNames(images);
  table.InitTable(velt::ClockRefOf(2026, 12));
  for (std::size_t i = 0; i < names.size(); ++i)
    if ((i / 6) % 2 == 0) table.StoreFromFile(names[i], "3", "1", "0", "10", "NS");
  table.AddFiles(names);
}

void BM_SortByTimePartial(benchmark::State& state) {
  velt::EchoTable table;
  PartialTally(table, state.range(0));
  SortTableByTime(state, table);
}
BENCHMARK(BM_SortByTimePartial)->Arg(4320)->Arg(52560)->Unit(benchmark::kMillisecond);

// A complete series of five-minute images in order: never a ten-minute run.
void BM_SortByTimeFiveMinute(benchmark::State& state) {
  velt::EchoTable table;
  table.InitTable(velt::ClockRefOf(2026, 12));
  table.AddFiles(velt_bench::SeriesNames(state.range(0), 5));
  SortTableByTime(state, table);
}
BENCHMARK(BM_SortByTimeFiveMinute)->Arg(4320)->Arg(52560)->Unit(benchmark::kMillisecond);

// The four searches (Home, End, PageUp, PageDown) on the table as after
// start-up with a partial tally, each from where it walks furthest: End from
// the first record to the only mark, on the last; Home from that last record
// back to the start, finding none; PageDown from the first record across
// the data file's records to the first image they lack; PageUp from the
// last of the data file's records back across them, finding none. A
// search walks the records in table order: a year's walk must stay far
// below a frame (16 ms), so that no search ever stalls the window. (A
// month's records fit in the cache and a year's do not, so the time per
// record is not that of a month.)
void BM_SearchesPartial(benchmark::State& state) {
  velt::EchoTable table;
  PartialTally(table, state.range(0));
  const std::string first = table.Records().front().FileName;
  const std::string last = table.Records().back().FileName;
  table.SetMarked(last);
  std::size_t found = 0;
  for (auto _ : state) {
    found += table.NextMarked(first).size();
    found += table.PrevMarked(last).size();
    found += table.NextUnfilled(first).size();
    found += table.PrevUnfilled(table.Records()[table.Size() / 2 - 1].FileName).size();
    benchmark::DoNotOptimize(found);
  }
  if (table.NextMarked(first) != last) state.SkipWithError("End does not find the mark at the end");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.Size()));
}
BENCHMARK(BM_SearchesPartial)->Arg(4320)->Arg(52560)->Unit(benchmark::kMicrosecond);

}  // namespace
