/*
 * Runs a per-file step over a fixed list of names on a pool of jthreads that share one
 * mutex-guarded cursor. Start launches the workers. Each worker takes the next index and reports
 * Started under the lock, then runs the step outside it and reports Finished. An atomic count of
 * live workers lets the last one to leave fire Ended. RequestStop and the destructor only keep
 * workers from taking further files.
 */
#include "png/recompress_batch.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace velt {

PngSave::PngSave(std::vector<std::string> names, unsigned workers, Events events, Step step)
    : names_(std::move(names)),
      workerCount_(std::max(1u, workers)),
      events_(std::move(events)),
      step_(step ? std::move(step) : Step(RecompressImage)) {}

PngSave::~PngSave() {
  RequestStop();
  Wait();
}

unsigned PngSave::WorkersFor(std::size_t files) {
  // hardware_concurrency may report 0, hence the floor of 1; e.g. 3 files on 8 cores give 3
  // workers, and 0 files give 1.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<std::size_t>(files, 1, cores));
}

void PngSave::Start() {
  if (!workers_.empty()) return;
  running_ = workerCount_;
  workers_.reserve(workerCount_);
  for (unsigned i = 0; i < workerCount_; ++i) workers_.emplace_back([this, stop = stop_.get_token()] { Work(stop); });
}

void PngSave::RequestStop() { stop_.request_stop(); }

void PngSave::Wait() {
  for (std::jthread& worker : workers_)
    if (worker.joinable()) worker.join();
}

void PngSave::Work(std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::size_t index;
    {
      // The start is reported under the same lock as the taking, so the
      // window hears of the files in list order.
      std::lock_guard<std::mutex> lock(taking_);
      if (next_ >= names_.size()) break;
      index = next_++;
      if (events_.Started) events_.Started(index);
    }
    BatchFileResult result;
    try {
      result.Outcome = step_(names_[index]).Outcome;
    } catch (const std::exception& e) {
      result.Error = e.what();
      if (result.Error.empty()) result.Error = names_[index];
    } catch (...) {
      result.Error = names_[index] + ": unknown error";
    }
    if (events_.Finished) events_.Finished(index, result);
  }
  if (running_.fetch_sub(1) == 1 && events_.Ended) events_.Ended();
}

}  // namespace velt
