// Cost of stepping to the next image in the real main window (offscreen):
// commit the fields, decode the PNG, convert it, rebuild the strips, the
// magnifier and the time mark, fill the fields. The reference is the decoding
// of the same files alone, in the same run; the step should cost at most
// 1.3 times the decoding.
//
// The images are a sample observation day (144 spectrograms, 720 x 720,
// 8-bit palette) made once in a temporary directory.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/sample/sample_day.h"
#include "bench/bench_app.h"
#include "core/dialogs.h"
#include "core/echo_journal.h"
#include "png/zuzizi.h"
#include "ui/form1.h"

namespace {

struct Fixture {
  QApplication& app = velt_bench::Application();
  QTemporaryDir dir;
  std::vector<std::string> files;  // full paths, in list order
  velt::ScriptedDialogs dialogs;
  std::unique_ptr<velt::TForm1> form;

  Fixture() {
    velt::MakeSampleDay(dir.path().toStdString(), velt::SampleDayOptions{});
    QDir listing(dir.path());
    for (const QString& f : listing.entryList({"*.png"}, QDir::Files, QDir::Name))
      files.push_back(listing.filePath(f).toStdString());
  }

  velt::TForm1& Form() {
    // The program lives beside the images: its default image directory is
    // theirs, and there is no settings file.
    if (!form) form = std::make_unique<velt::TForm1>(dialogs, dir.filePath("veltview").toStdString());
    return *form;
  }
  // Each benchmark closes the window it used: a window still shown when the
  // program exits would be torn down after parts of Qt it needs.
  // Its tally is dropped with its recovery journal, so that the next window
  // starts as the first did, without the restore question.
  void CloseForm() {
    if (!form) return;
    form->hide();
    form.reset();
    QFile::remove(dir.filePath(velt::JournalFileName));
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ImageSwitch(benchmark::State& state) {
  Fixture& f = Shared();
  velt::TForm1& form = f.Form();
  auto* echo = form.findChild<QLineEdit*>("EchoEcho");
  const int count = int(form.FileNames().size());
  int step = 0;
  for (auto _ : state) {
    echo->setText(QString::number(step % 7));
    if (form.SelectedIndex() >= count - 1) {
      form.ApplyFilePath(std::string(form.FileNames().front()));  // back to the first image: the same work
    } else {
      form.NextImage();
    }
    ++step;
  }
  if (!f.dialogs.Log().empty()) state.SkipWithError(f.dialogs.Log().front().text.c_str());
  state.SetItemsProcessed(state.iterations());
  f.CloseForm();
}
BENCHMARK(BM_ImageSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ImageSwitchDecodeOnly(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) {
    velt::TZUZIZI png;
    png.LoadFromFile(f.files[i]);
    benchmark::DoNotOptimize(png.EffectiveImage().ScanLine(0));
    i = (i + 1) % f.files.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageSwitchDecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// For information: the step followed by the repaint of the window, which
// stretches the new picture to the main image control (AND-shrinking).
void BM_ImageSwitchAndPaint(benchmark::State& state) {
  Fixture& f = Shared();
  velt::TForm1& form = f.Form();
  const int count = int(form.FileNames().size());
  for (auto _ : state) {
    if (form.SelectedIndex() >= count - 1) {
      form.ApplyFilePath(std::string(form.FileNames().front()));
    } else {
      form.NextImage();
    }
    QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations());
  f.CloseForm();
}
BENCHMARK(BM_ImageSwitchAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
