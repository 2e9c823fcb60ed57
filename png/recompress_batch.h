#pragma once
// PngSave: the recompression of a whole list of image files, by a small pool
// of worker threads that each re-save one file at a time with the one safe
// step of png/recompress.h.
//
// The pool owns a copy of the names and nothing else that anyone shares: it
// touches no window. It reports through three events, called on the worker
// threads; a window hands them on to its own thread. Each worker takes the
// next file of the list, so files start in list order and the bytes of each
// file are those a one-at-a-time run writes. Memory is one file's bitmaps
// per worker, whatever the length of the list.
//
// Stopping asks the workers to take no further file; the file each of them
// has in hand is finished (the re-save is replaced whole or not at all).

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "png/recompress.h"

namespace velt {

// What became of one file of the batch.
struct BatchFileResult {
  RecompressOutcome Outcome = RecompressOutcome::Recompressed;
  std::string Error;  // why the file could not be read or written; empty when it could
  bool Failed() const { return !Error.empty(); }
  // Failed, or left untouched because a re-save would lose information.
  bool Problem() const { return Failed() || IsRefusal(Outcome); }
};

class PngSave {
public:
  // The per-file step; RecompressImage unless a test gives another.
  using Step = std::function<RecompressResult(const std::string& name)>;
  struct Events {
    // A worker takes file `index` of the list (in list order).
    std::function<void(std::size_t index)> Started;
    // File `index` is done, failed or refused.
    std::function<void(std::size_t index, const BatchFileResult& result)> Finished;
    // The last worker has ended: every file taken has been reported before.
    // Called on that worker's thread, so it must not wait for the pool.
    std::function<void()> Ended;
  };

  PngSave(std::vector<std::string> names, unsigned workers, Events events, Step step = {});
  // Asks the workers to stop and waits for them.
  ~PngSave();
  PngSave(const PngSave&) = delete;
  PngSave& operator=(const PngSave&) = delete;

  // Starts the workers (once). An empty list ends at once.
  void Start();
  // No further file is started; the files in hand are finished. Any thread
  // may ask, at any time.
  void RequestStop();
  // Waits until every worker has ended.
  void Wait();

  const std::vector<std::string>& Names() const { return names_; }
  unsigned Workers() const { return workerCount_; }

  // As many workers as the machine has cores, but no more than there are
  // files, and at least one.
  static unsigned WorkersFor(std::size_t files);

private:
  void Work(std::stop_token stop);

  const std::vector<std::string> names_;
  const unsigned workerCount_;
  const Events events_;
  const Step step_;
  std::mutex taking_;  // taking the next index and reporting its start, as one
  std::size_t next_ = 0;
  std::atomic<unsigned> running_{0};
  std::stop_source stop_;
  std::vector<std::jthread> workers_;  // last: joined before anything else goes
};

}  // namespace velt
