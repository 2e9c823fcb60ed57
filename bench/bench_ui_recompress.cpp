// The recompression window over a year of names (52,560) whose files take
// no time (each is already smaller than a re-save would be): what the window
// itself costs per file, against the same pool of workers without a window.
// The window must keep up with its workers whatever their pace: it should
// cost no more than a few times the pool alone.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "core/dialogs.h"
#include "png/recompress_batch.h"
#include "settings/settings.h"
#include "ui/png_form.h"

namespace {

const std::vector<std::string>& Year() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int i = 0; i < 52560; ++i) {
      std::string name(1, 'y');  // appended, not "y" + ...: GCC 12 warns wrongly at -O3 (-Wrestrict)
      name += std::to_string(i);
      name += ".png";
      n.push_back(std::move(name));
    }
    return n;
  }();
  return names;
}

velt::RecompressResult NothingToDo(const std::string&) {
  return velt::RecompressResult{velt::RecompressOutcome::AlreadySmaller};
}

void BM_RecompressWindowYear(benchmark::State& state) {
  velt_bench::Application();
  velt::ScriptedDialogs dialogs;
  velt::TCnfData cnf;
  velt::TPNGForm window(dialogs, cnf);
  window.SetWorkers(2);
  window.SetStep(NothingToDo);
  for (auto _ : state) window.RecompressAll(Year());
  state.SetItemsProcessed(state.iterations() * int64_t(Year().size()));
}
BENCHMARK(BM_RecompressWindowYear)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: the same workers and steps, reporting to nobody.
void BM_RecompressPoolYear(benchmark::State& state) {
  for (auto _ : state) {
    velt::PngSave save(Year(), 2, {}, NothingToDo);
    save.Start();
    save.Wait();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(Year().size()));
}
BENCHMARK(BM_RecompressPoolYear)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
