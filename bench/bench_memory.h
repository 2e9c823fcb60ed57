#pragma once
// Allocation accounting for the memory figures of the benchmarks: every
// operator new of the benchmark program goes through a counter, and the
// blocks handed out while counting is on are added up.

#include <cstdint>

namespace velt_bench {

// Counts from now on, from zero.
void StartCounting();
// Stops counting; the figures stay as they were.
void StopCounting();
// The most bytes that were handed out while counting and not yet given back,
// at any one time.
std::int64_t PeakBytes();

}  // namespace velt_bench
