// A year of ten-minute images in one directory (52,560 hard links of one
// small sample spectrogram), in the real main window, offscreen.
//
// BM_StepAt: one step to the next image (NextImage) at the start of the list
// and near its end; the step near the end should cost at most 1.15 times the
// step at the start. BM_OpenYearWindow, for information: the window's whole
// start-up on the year, the first image shown.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/sample/sample_day.h"
#include "bench/bench_app.h"
#include "bench/bench_series.h"
#include "core/dialogs.h"
#include "ui/form1.h"

namespace {

constexpr int YearOfSlots = 52560;

struct YearDirectory {
  QApplication& app = velt_bench::Application();
  QTemporaryDir dir;
  std::vector<std::string> names = velt_bench::SeriesNames(YearOfSlots);
  velt::ScriptedDialogs dialogs;
  std::unique_ptr<velt::TForm1> form;

  YearDirectory() {
    QTemporaryDir source;
    velt::SampleDayOptions one;
    one.Images = 1;
    one.Width = 629;
    one.Height = 400;
    const std::string image =
        source.path().toStdString() + "/" + velt::MakeSampleDay(source.path().toStdString(), one).front();
    for (const std::string& name : names) ::link(image.c_str(), (dir.path().toStdString() + "/" + name).c_str());
  }

  // The program lives beside the images: its image directory is theirs.
  std::string ProgramPath() const { return dir.filePath("veltview").toStdString(); }
  velt::TForm1& Form() {
    if (!form) form = std::make_unique<velt::TForm1>(dialogs, ProgramPath());
    return *form;
  }
  void CloseForm() {
    if (!form) return;
    form->hide();
    form.reset();
  }
};

YearDirectory& Year() {
  static YearDirectory year;
  return year;
}

void BM_StepAt(benchmark::State& state) {
  YearDirectory& year = Year();
  velt::TForm1& form = year.Form();
  const std::string from = year.names[static_cast<std::size_t>(state.range(0))];
  form.ApplyFilePath(from);
  for (auto _ : state) {
    form.NextImage();
    state.PauseTiming();
    form.ApplyFilePath(from);
    state.ResumeTiming();
  }
  if (form.FileNames().size() != year.names.size()) state.SkipWithError("the list is not complete");
  if (!year.dialogs.Log().empty()) state.SkipWithError(year.dialogs.Log().front().text.c_str());
  state.SetItemsProcessed(state.iterations());
  year.CloseForm();
}
BENCHMARK(BM_StepAt)->Arg(0)->Arg(52000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenYearWindow(benchmark::State& state) {
  YearDirectory& year = Year();
  year.CloseForm();
  for (auto _ : state) {
    year.Form();
    state.PauseTiming();
    year.CloseForm();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * YearOfSlots);
}
BENCHMARK(BM_OpenYearWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
