// The directory chooser on a directory of a whole year of images (52,560
// ten-minute slots, empty files named YYMMDDhhmm.png). What matters is that
// the window is never held up: the counter max_stall_ms is the longest time
// the event loop did not run while the chooser moved to the directory and
// filled its file list. The reference is what a listing on the window's
// thread would hold it up for: the same directory read and sorted there by
// the main window's listing.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "bench/bench_app.h"
#include "ui/dir_form.h"
#include "core/directory_listing.h"

namespace {

constexpr int YearOfSlots = 365 * 144;

struct Year {
  QTemporaryDir dir;
  std::string images;
  std::string small;

  Year() {
    velt_bench::Application();
    images = dir.filePath("year").toStdString();
    small = dir.filePath("small").toStdString();
    QDir().mkpath(QString::fromStdString(images));
    QDir().mkpath(QString::fromStdString(small));
    for (int i = 0; i < YearOfSlots; ++i) {
      const int day = i / 144, slot = i % 144;
      const QString name = QString("26%1%2%3%40.png")
                               .arg(day / 31 + 1, 2, 10, QLatin1Char('0'))
                               .arg(day % 31 + 1, 2, 10, QLatin1Char('0'))
                               .arg(slot / 6, 2, 10, QLatin1Char('0'))
                               .arg(slot % 6);
      QFile file(QString::fromStdString(images) + "/" + name);
      if (!file.open(QIODevice::WriteOnly)) std::abort();
    }
  }
};

Year& SharedYear() {
  static Year year;
  return year;
}

void BM_DirChooserFillYear(benchmark::State& state) {
  Year& year = SharedYear();
  velt::TDirForm form(nullptr, [] { return std::vector<velt::Volume>{{"/", "/"}}; });
  form.FormCreate(year.small);
  form.show();
  double worstStall = 0;
  for (auto _ : state) {
    form.ShowDirectory(year.small);
    while (form.Listing() || form.ReadingTree()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // A timer that wants to run all the time: the gaps between its runs are
    // the stalls of the event loop.
    QElapsedTimer clock;
    double last = 0, stall = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const double now = clock.nsecsElapsed() / 1e6;
      stall = std::max(stall, now - last);
      last = now;
    });
    clock.start();
    const double before = clock.nsecsElapsed() / 1e6;
    form.ShowDirectory(year.images);
    stall = std::max(stall, clock.nsecsElapsed() / 1e6 - before);
    last = clock.nsecsElapsed() / 1e6;
    tick.start();
    while (form.Listing() || form.ReadingTree()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();  // the paint of the filled list
    stall = std::max(stall, clock.nsecsElapsed() / 1e6 - last);
    tick.stop();
    if (form.FileNames().size() != YearOfSlots) state.SkipWithError("the list is not complete");
    worstStall = std::max(worstStall, stall);
  }
  state.counters["max_stall_ms"] = worstStall;
  form.hide();
}
BENCHMARK(BM_DirChooserFillYear)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// Reference: the listing done where the window runs.
void BM_DirListingOnWindowThreadReference(benchmark::State& state) {
  Year& year = SharedYear();
  for (auto _ : state) {
    velt::NameList names = velt::ListFileNames(year.images, "*.png");
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_DirListingOnWindowThreadReference)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace
