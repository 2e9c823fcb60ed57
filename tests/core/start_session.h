#pragma once
// Start-up as the main window does it, through the files only: table, data
// file, listing, marks.

#include <string>
#include <vector>

#include "core/echo_data_file.h"
#include "core/mark_list_file.h"
#include "core/temp_dir.h"

namespace velt::testing {

inline void StartSession(EchoTable& table, const TempDir& dir, const std::vector<std::string>& listing) {
  table.InitTable(ClockRefOf(2026, 12));
  ReadDataFile(table, dir / "veltdata.csv");
  table.AddFiles(listing);
  LoadMarkList(table, dir / "marklist.txt");
}

}  // namespace velt::testing
