#pragma once
// Shared by the benchmarks: the names of a run of images.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velt_bench {

// Names of consecutive images every `step` minutes (ten unless told) from
// 1 January 2025 00:00, YYMMDDhhmm.png as VeltFFT writes them.
inline std::vector<std::string> SeriesNames(std::int64_t count, int step = 10) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  int year = 25, month = 1, day = 1, minute = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d.png", year, month, day, minute / 60,
                  minute % 60);
    names.emplace_back(name);
    minute += step;
    if (minute == 1440) {
      minute = 0;
      if (++day > kDays[month - 1]) {
        day = 1;
        if (++month > 12) month = 1, ++year;
      }
    }
  }
  return names;
}

}  // namespace velt_bench
