// The text viewer and the graph over a year of ten-minute records (52,560
// records with data, one memo in seven in Japanese).
//
// The viewer must open a year in well under a second: the benchmark makes the
// window, fills it, shows it and paints it once, then closes it. Its reference,
// in the same run, is the table's own part: the data lines listed and joined
// into the one text the window takes.
//
// The graph redraws at every step of its track bar: one drawing sorts the
// table, reads it and draws the plot. Its reference is the sort and the read
// of the table alone.
//
// The hourly counts window reads the table whenever it is shown and on
// "再計算": the figures of every hour, the month's chart drawn and painted.
// Its reference is the figures alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "bench/bench_series.h"
#include "core/dialogs.h"
#include "core/echo_table.h"
#include "core/hourly_counts.h"
#include "settings/settings.h"
#include "ui/graf_form.h"
#include "ui/hourly_form.h"
#include "ui/view_csv.h"

namespace {

velt::EchoTable& YearTable() {
  static velt::EchoTable table = [] {
    velt::EchoTable t;
    t.InitTable(velt::ClockRefOf(2026, 12));
    const std::vector<std::string> names = velt_bench::SeriesNames(52560);
    t.Reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
      t.StoreFromFile(names[i], std::to_string(i % 23), std::to_string(i % 3), "", "10",
                      i % 7 == 0 ? "流星,IF" : "NS");
    return t;
  }();
  return table;
}

void BM_TextViewerOpenYear(benchmark::State& state) {
  velt_bench::Application();
  const velt::EchoTable& table = YearTable();
  for (auto _ : state) {
    velt::TViewCSV viewer(velt::ViewKind::EchoData, table);
    viewer.show();
    QApplication::processEvents();  // the first paint
    viewer.hide();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(table.Size()));
}
BENCHMARK(BM_TextViewerOpenYear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_TextViewerLinesOnlyYear(benchmark::State& state) {
  const velt::EchoTable& table = YearTable();
  for (auto _ : state) {
    const std::vector<std::string> lines = velt::ViewLines(table, velt::ViewKind::EchoData);
    std::string all;
    for (const std::string& line : lines) all.append(line).push_back('\n');
    benchmark::DoNotOptimize(QString::fromUtf8(all.data(), qsizetype(all.size())).size());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(table.Size()));
}
BENCHMARK(BM_TextViewerLinesOnlyYear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GraphPlotYear(benchmark::State& state) {
  velt_bench::Application();
  velt::ScriptedDialogs dialogs;
  velt::TGrafForm graf(YearTable(), dialogs);
  auto* trackBar = graf.findChild<QSlider*>("TrackBarS");
  graf.PlotGraf();
  int p = 0;
  for (auto _ : state) {
    trackBar->setValue(p);  // one drawing, as a step of the track bar
    p = (p + 97) % (trackBar->maximum() + 1);
  }
  if (!dialogs.Log().empty()) state.SkipWithError(dialogs.Log().front().text.c_str());
  state.SetItemsProcessed(state.iterations() * int64_t(YearTable().Size()));
}
BENCHMARK(BM_GraphPlotYear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GraphSeriesOnlyYear(benchmark::State& state) {
  velt::EchoTable& table = YearTable();
  for (auto _ : state) {
    table.SortByTime();
    benchmark::DoNotOptimize(velt::CollectSeries(table.Records()).max);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(table.Size()));
}
BENCHMARK(BM_GraphSeriesOnlyYear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_HourFormRecalculateYear(benchmark::State& state) {
  velt_bench::Application();
  velt::ScriptedDialogs dialogs;
  velt::TCnfData cnf;
  cnf.NoiseKey1 = "流星";
  velt::THourForm form(YearTable(), cnf, dialogs);
  form.ShowHourly();
  QApplication::processEvents();
  for (auto _ : state) {
    form.Recalculate();
    form.repaint();
  }
  if (!dialogs.Log().empty()) state.SkipWithError(dialogs.Log().front().text.c_str());
  if (form.Tally().Hours.size() != YearTable().Size() / 6) state.SkipWithError("hours lost in the window");
  form.hide();
  state.SetItemsProcessed(state.iterations() * int64_t(YearTable().Size()));
}
BENCHMARK(BM_HourFormRecalculateYear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_HourFormFiguresOnlyYear(benchmark::State& state) {
  const velt::EchoTable& table = YearTable();
  const velt::CodeMatcher codes(velt::ReportCodes({"流星"}));
  for (auto _ : state) benchmark::DoNotOptimize(velt::HourlyCounts(table.Records(), codes).Hours.size());
  state.SetItemsProcessed(state.iterations() * int64_t(table.Size()));
}
BENCHMARK(BM_HourFormFiguresOnlyYear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
