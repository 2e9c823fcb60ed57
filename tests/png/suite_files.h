// The PngSuite conformance images kept in the repository: the images under
// png/, their reference pixels (RGBA, 8 bits per channel) under rgba8/.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velt::testing {

inline std::filesystem::path SuiteDir() { return std::filesystem::path(VELT_TESTDATA_DIR) / "pngsuite"; }

inline std::filesystem::path SuiteImage(const std::string& stem) { return SuiteDir() / "png" / (stem + ".png"); }

// The names (without .png) of the suite's images, sorted. A missing or
// unreadable directory gives an empty list, never an exception: the list
// feeds test registration, which runs before any test can report anything,
// and the missing directory is reported by a test of its own.
inline std::vector<std::string> SuiteNames() {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(SuiteDir() / "png", error), end;
  for (; !error && it != end; it.increment(error))
    if (it->path().extension() == ".png") names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velt::testing
