/*
 * Replaces the global operator new and delete so each block carries a header in front. While
 * counting is on, each new block adds its size to a live total, and the highest value that total
 * reaches is kept. A benchmark brackets the code it measures with StartCounting and StopCounting,
 * then reads PeakBytes.
 */
#include "bench/bench_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::int64_t> gLive{0}, gPeak{0};

// Each block carries its size and whether it was counted, so that freeing a
// block made before the count began does not lower it.
struct Header {
  std::size_t size;
  std::size_t counted;
};
// Sixteen bytes keeps the pointer handed out, header + 1, as aligned as malloc's own block for any
// alignment up to 16.
static_assert(sizeof(Header) == 16);

void* CountedAlloc(std::size_t size) {
  auto* header = static_cast<Header*>(std::malloc(size + sizeof(Header)));
  if (!header) throw std::bad_alloc();
  header->size = size;
  header->counted = gCounting.load(std::memory_order_relaxed);
  if (header->counted) {
    // The += yields the new total, which is then compared with the peak.
    const std::int64_t live = gLive += static_cast<std::int64_t>(size);
    std::int64_t peak = gPeak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once the peak is at least
    // live, even when another thread raised it.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
  }
  return header + 1;
}

void CountedFree(void* p) {
  if (!p) return;
  Header* header = static_cast<Header*>(p) - 1;
  if (header->counted) gLive -= static_cast<std::int64_t>(header->size);
  std::free(header);
}

}  // namespace

namespace velt_bench {

void StartCounting() {
  gLive = 0;
  gPeak = 0;
  gCounting = true;
}

void StopCounting() { gCounting = false; }

std::int64_t PeakBytes() { return gPeak.load(); }

}  // namespace velt_bench

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
