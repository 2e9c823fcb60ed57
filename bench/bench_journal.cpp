// The recovery journal: what one commit adds to the step to the next image,
// the line of the record's state written to the journal file. The flush to
// the device runs on the journal's own thread and is not counted; its
// figure is given beside, for information.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/echo_journal.h"
#include "core/echo_table.h"

namespace {

struct JournalDir {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velt-bench-journal-" + std::to_string(::getpid()));
  JournalDir() { std::filesystem::create_directories(path); }
  ~JournalDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// One commit's line: the record's state formatted and written with one
// write(2). The journal is emptied now and then, as a save would.
void BM_JournalAppend(benchmark::State& state) {
  JournalDir dir;
  velt::EchoTable table;
  table.InitTable(velt::ClockRefOf(2026, 12));
  const std::string name = "2612130000.png";
  table.CommitRecord(name, "12", "3", "10", "NS,\x89J", "", true);  // memo "NS,雨"
  velt::EchoJournal journal;
  journal.SetDirectory(dir.path.string());
  long lines = 0;
  for (auto _ : state) {
    journal.Append(velt::FormatJournalLine(*table.Find(name)));
    if (++lines % 100000 == 0) {
      state.PauseTiming();
      journal.WaitFlushed();
      journal.Remove();
      state.ResumeTiming();
    }
  }
  journal.WaitFlushed();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JournalAppend);

// For information: a line and its flush to the device, waited for, as a
// journal flushed on the window's thread would cost each step.
void BM_JournalAppendAndFlush(benchmark::State& state) {
  JournalDir dir;
  velt::EchoTable table;
  table.InitTable(velt::ClockRefOf(2026, 12));
  const std::string name = "2612130000.png";
  table.CommitRecord(name, "12", "3", "10", "NS", "", true);
  velt::EchoJournal journal;
  journal.SetDirectory(dir.path.string());
  for (auto _ : state) {
    journal.Append(velt::FormatJournalLine(*table.Find(name)));
    journal.WaitFlushed();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JournalAppendAndFlush)->Unit(benchmark::kMicrosecond);

}  // namespace
